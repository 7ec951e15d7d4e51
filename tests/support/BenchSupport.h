#pragma once
// What the benchmarks of the graphical program share. Header only: its callers link the
// graphical program's library, and with it Qt's widgets.
#include <QApplication>
#include <QFont>
#include <QResource>
#include <QString>
#include <ctime>

namespace harvel_test {

// Processor time of the calling thread, which other work on a shared machine stretches less
// than it stretches wall time.
inline double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The pictures, the loading animation and the font, as the program has them; false when
// the resource file is missing.
inline bool UseProgramLook(const QString& resource_file) {
  if (!QResource::registerResource(resource_file)) return false;
  QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"));
  QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 8));
  return true;
}

}  // namespace harvel_test
