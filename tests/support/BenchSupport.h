#pragma once
// What the benchmarks of the graphical program share. Header only: its callers link the
// graphical program's library, and with it Qt's widgets.
#include <QApplication>
#include <QFont>
#include <QResource>
#include <QString>
#include <ctime>

namespace harvel_test {

inline double CpuMs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Processor time of the calling thread, which other work on a shared machine stretches less
// than it stretches wall time.
inline double ThreadCpuMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }
// The same of all the process's threads, for work handed to threads of its own.
inline double ProcessCpuMs() { return CpuMs(CLOCK_PROCESS_CPUTIME_ID); }

// The pictures, the loading animation and the font, as the program has them; false when
// the resource file is missing.
inline bool UseProgramLook(const QString& resource_file) {
  if (!QResource::registerResource(resource_file)) return false;
  QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"));
  QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 8));
  return true;
}

}  // namespace harvel_test
