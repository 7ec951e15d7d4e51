// The PDF export of one log entry, as the log screens start it, for entries with long values
// and for entries of many rows.
//
// Each export reports the time to build the entry's HTML from the parsed group, the time from
// the chooser's answer to the result dialog (the printing: from the finished HTML to the
// written PDF), their sum, the processor time of the printing (all threads), the longest the
// window's event loop waited meanwhile (between two ticks of a 20 ms timer, or from the
// answer to the first tick or from the last tick to the result), the longest the progress
// window's line and bar stood still meanwhile (looked at each tick), the size and the pages of
// the PDF, and the process's peak memory over the export (building the HTML included). The
// entries: one value without a blank of 100 KB, 1 MB and 6 MB, one value of words of
// 1 MB and 6 MB, one test of 10,000 messages, one device of 100,000 properties of 20 characters
// and of 10,000 of 200, three tests of five messages, one device of 10,000 messages of its own;
// then the rows that should cost in proportion: one test of 10,000 and of
// 50,000 messages, and 500 and 1,000 tests of 60 messages, with the ratios of their times;
// with --huge, one test of 500,000 and of 1,000,000 messages (minutes and gigabytes).
//
//   pdf_export_bench [--rows-only] [--huge] [--only TEXT | --entry NAME] [--dpi D]
//                    [--keep FOLDER] [--quit MS]
//
// --rows-only leaves out the long values and the many properties; --only exports only the
// entries whose name contains TEXT (and prints no ratios), --entry only the one named NAME, so
// that a process times one entry ("1024 KB" also starts "1024 KB of words"). --dpi sets the
// physical DPI the program's bucket comes from (96 by default); the screen's own logical DPI
// comes from QT_FONT_DPI. --keep writes the PDFs into FOLDER and keeps them. --quit closes the
// program MS ms after the chooser's answer, over an earlier file of the name, and reports the
// time from the close to the result dialog, whether the earlier file was kept, and the time
// from the close to the end of the printing's thread (which a read under way finishes first).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "BenchLogGroups.h"
#include "core/KavriDpi.h"
#include "core/KavriTranslator.h"
#include "logs/export/PdfExport.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlGenerator.h"
#include "logs/reading/LogGroup.h"
#include "logs/reading/LogStatusBit.h"
#include "mordu_service/InputRequest.h"
#include "shell/KavriProgressDialog.h"
#include "support/BenchSupport.h"
#include "support/TempFolder.h"

namespace {

using namespace bench_logs;

struct Figures {
  double html_ms = 0;    // the entry's HTML built from the group
  double pdf_ms = 0;     // from the chooser's answer to the result dialog
  double cpu_ms = 0;     // processor time of the same, all threads
  double wait_ms = 0;    // the event loop's longest wait meanwhile
  double still_ms = 0;   // the progress window's longest time without a change
  double stop_ms = -1;   // from the program's close to the result dialog
  bool kept = false;     // the earlier file kept after a close
  double ended_ms = -1;  // from the close to the end of the printing's thread
  long long bytes = 0;   // of the PDF
  int pages = 0;
  long long peak_mb = 0;  // the process's peak resident memory meanwhile
};

// The process's peak resident memory from here on counts from what it holds now.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The process's peak resident memory in MB (VmHWM).
long long PeakMemoryMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) / 1024;
  }
  return 0;
}

// The pages of a PDF written by Qt: one "/Type /Page" object each.
int PagesOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  return file.readAll().count("/Type /Page\n");
}

// The PDF export of `group`'s entry as the log screens start it; false when it failed.
bool ExportPdf(const LogGroup& group, const QString& path, int quit_ms, Figures* figures) {
  ResetPeakMemory();
  QElapsedTimer built;
  built.start();
  HtmlLogEntry entry = EntryOf(group);
  figures->html_ms = built.nsecsElapsed() / 1e6;
  QElapsedTimer clock;
  double cpu_answered = 0;
  double cpu_shown = 0;
  qint64 answered_ns = 0;
  qint64 shown_ns = 0;
  qint64 last_tick_ns = -1;
  qint64 longest_wait_ns = 0;
  bool saved = false;
  QString shown_state;
  qint64 changed_ns = -1;
  qint64 longest_still_ns = 0;
  qint64 quit_ns = -1;
  QTimer quit;
  quit.setSingleShot(true);
  QObject::connect(&quit, &QTimer::timeout, [&] {
    quit_ns = clock.nsecsElapsed();
    QCoreApplication::quit();
  });
  if (quit_ms >= 0) {
    QFile earlier(path);
    if (earlier.open(QIODevice::WriteOnly)) earlier.write("earlier");
  }
  // The window paints and takes input only when its event loop runs.
  QTimer ticks;
  ticks.setTimerType(Qt::PreciseTimer);
  ticks.setInterval(20);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (last_tick_ns >= 0) longest_wait_ns = std::max(longest_wait_ns, now - last_tick_ns);
    last_tick_ns = now;
    auto* window = qobject_cast<KavriProgressDialog*>(QApplication::activeModalWidget());
    if (window == nullptr) return;
    const QString state = window->text_label()->text() + QLatin1Char('/') +
                          QString::number(window->progress_bar()->value()) + QLatin1Char('/') +
                          QString::number(window->progress_bar()->maximum());
    if (state != shown_state || changed_ns < 0) {
      if (changed_ns >= 0) longest_still_ns = std::max(longest_still_ns, now - changed_ns);
      shown_state = state;
      changed_ns = now;
    }
  });
  ReportDialogs::SetSaveFileChooserForTesting(
      [&](QWidget*, const QString&, const QString&, const QString&, QString* selected) {
        if (selected != nullptr) *selected = QStringLiteral("PDF files (*.pdf)");
        answered_ns = clock.nsecsElapsed();
        last_tick_ns = answered_ns;
        cpu_answered = harvel_test::ProcessCpuMs();
        if (quit_ms >= 0) quit.start(quit_ms);
        return path;
      });
  ReportDialogs::SetResultDialogForTesting([&](QWidget*, mordu_service::InputRequest& request) {
    shown_ns = clock.nsecsElapsed();
    cpu_shown = harvel_test::ProcessCpuMs();
    longest_wait_ns = std::max(longest_wait_ns, shown_ns - last_tick_ns);
    saved = request.type_ == mordu_service::REQUEST_INFORMATION;
    request.answer_ = mordu_service::ANSWER_OK;
  });
  clock.start();
  ticks.start();
  HtmlGenerator generator;
  generator.ExportLogEntry(entry, 0, QStringLiteral("harvel_diagnostics_log.html"),
                           QStringLiteral("LOG_SAVED_HEADER"), QStringLiteral("LOG_SAVED_OK"),
                           QStringLiteral("ERROR"), QStringLiteral("LOG_SAVE_FAILED"));
  ReportDialogs::SetSaveFileChooserForTesting(nullptr);
  ReportDialogs::SetResultDialogForTesting(nullptr);
  figures->pdf_ms = (shown_ns - answered_ns) / 1e6;
  ticks.stop();
  figures->cpu_ms = cpu_shown - cpu_answered;
  figures->wait_ms = longest_wait_ns / 1e6;
  if (changed_ns >= 0) longest_still_ns = std::max(longest_still_ns, shown_ns - changed_ns);
  figures->still_ms = longest_still_ns / 1e6;
  quit.stop();
  if (quit_ns >= 0) {
    figures->stop_ms = (shown_ns - quit_ns) / 1e6;
    QFile earlier(path);
    figures->kept = earlier.open(QIODevice::ReadOnly) && earlier.readAll() == "earlier";
    // A printing let go during its read ends on its own; the program waits for it at its end.
    pdf_export::WaitForPrintingsLetGo();
    figures->ended_ms = (clock.nsecsElapsed() - quit_ns) / 1e6;
    // Ready for the next export: the loops of this thread may run again.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    return true;
  }
  figures->bytes = QFileInfo(path).size();
  figures->pages = PagesOf(path);
  figures->peak_mb = PeakMemoryMb();
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  // The program formats times in the machine's own zone.
  unsetenv("TZ");
  tzset();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bool values = true;
  bool huge = false;
  double dpi = 96;
  QString keep;
  QString only;
  QString entry;
  int quit_ms = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rows-only") == 0) {
      values = false;
    } else if (std::strcmp(argv[i], "--huge") == 0) {
      huge = true;
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = QString::fromUtf8(argv[++i]);
    } else if (std::strcmp(argv[i], "--entry") == 0 && i + 1 < argc) {
      entry = QString::fromUtf8(argv[++i]);
    } else if (std::strcmp(argv[i], "--dpi") == 0 && i + 1 < argc) {
      dpi = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--quit") == 0 && i + 1 < argc) {
      quit_ms = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
      keep = QString::fromUtf8(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: pdf_export_bench [--rows-only] [--huge] [--only TEXT | --entry NAME] "
                   "[--dpi D] [--keep FOLDER] [--quit MS]\n");
      return 2;
    }
  }
  if (!harvel_test::UseProgramLook(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"))) {
    std::fprintf(stderr, "no %s\n", HARVEL_BIN_DIR "/kavri.rcc");
    return 1;
  }
  // The program's own translations, as it installs them at start.
  KavriTranslator::InitTranslator();
  if (!KavriTranslator::InstallKavriTranslator(new QTranslator(&app))) {
    std::fprintf(stderr, "the program's translations are not in kavri.rcc\n");
    return 1;
  }
  KavriDpi::SetPhysicalDpiForTesting(dpi);

  struct Case {
    QString name;
    LogGroup group;
  };
  std::vector<Case> cases;
  if (values) {
    for (int kb : {100, 1024, 6144}) {
      cases.push_back({QStringLiteral("%1 KB").arg(kb), GroupWithValues({Dump(kb * 1024)})});
    }
    for (int kb : {1024, 6144}) {
      cases.push_back(
          {QStringLiteral("%1 KB of words").arg(kb), GroupWithValues({Words(kb * 1024)})});
    }
    cases.push_back({QStringLiteral("100,000 x 20 properties"), GroupWithProperties(100000, 20)});
    cases.push_back({QStringLiteral("10,000 x 200 properties"), GroupWithProperties(10000, 200)});
  }
  // An ordinary entry: a few tests of a few messages.
  cases.push_back({QStringLiteral("3 tests x 5"), GroupWithTests(3, 5)});
  cases.push_back({QStringLiteral("device of 10,000 messages"), GroupWithDeviceMessages(10000)});
  // The rows whose times are compared, at the end in this order.
  const size_t rows_from = cases.size();
  cases.push_back({QStringLiteral("10,000 messages"), GroupWithMessages(10000)});
  cases.push_back({QStringLiteral("50,000 messages"), GroupWithMessages(50000)});
  cases.push_back({QStringLiteral("500 tests x 60"), GroupWithTests(500, 60)});
  cases.push_back({QStringLiteral("1,000 tests x 60"), GroupWithTests(1000, 60)});
  if (huge) {
    cases.push_back({QStringLiteral("500,000 messages"), GroupWithMessages(500000)});
    cases.push_back({QStringLiteral("1,000,000 messages"), GroupWithMessages(1000000)});
  }

  harvel_test::TempFolder folder;
  std::printf("PDF export, %d DPI bucket, screen %d DPI\n", KavriDpi::Instance()->dpi(),
              qRound(app.primaryScreen()->logicalDotsPerInchY()));
  if (quit_ms >= 0) {
    std::printf("%-24s %9s %9s %6s %9s\n", "entry", "html ms", "stop ms", "kept", "ended ms");
  } else {
    std::printf("%-24s %9s %9s %9s %9s %9s %9s %10s %6s %8s\n", "entry", "html ms", "pdf ms",
                "whole ms", "pdf cpu", "wait ms", "still ms", "bytes", "pages", "peak MB");
  }
  std::vector<Figures> figures(cases.size());
  for (size_t n = 0; n < cases.size(); ++n) {
    const QString path = keep.isEmpty() ? QString::fromStdString(folder / "export.pdf")
                                        : keep + QStringLiteral("/export_%1.pdf").arg(n);
    const QByteArray name = cases[n].name.toUtf8();
    Figures& f = figures[n];
    if (!only.isEmpty() && !cases[n].name.contains(only)) continue;
    if (!entry.isEmpty() && cases[n].name != entry) continue;
    if (!ExportPdf(cases[n].group, path, quit_ms, &f)) {
      std::printf("%-24s not saved\n", name.constData());
      return 1;
    }
    if (quit_ms >= 0) {
      std::printf("%-24s %9.1f %9.1f %6s %9.1f\n", name.constData(), f.html_ms, f.stop_ms,
                  f.stop_ms < 0 ? "ended"
                  : f.kept      ? "yes"
                                : "NO",
                  f.ended_ms);
      std::fflush(stdout);
      continue;
    }
    std::printf("%-24s %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %10lld %6d %8lld\n", name.constData(),
                f.html_ms, f.pdf_ms, f.html_ms + f.pdf_ms, f.cpu_ms, f.wait_ms, f.still_ms, f.bytes,
                f.pages, f.peak_mb);
    std::fflush(stdout);
  }

  const auto ratio = [&](const char* what, size_t large, size_t small, double limit) {
    const Figures& a = figures[rows_from + large];
    const Figures& b = figures[rows_from + small];
    std::printf("%-36s pdf %5.2f  whole %5.2f  cpu %5.2f  (within %.1f)\n", what,
                a.pdf_ms / b.pdf_ms, (a.html_ms + a.pdf_ms) / (b.html_ms + b.pdf_ms),
                a.cpu_ms / b.cpu_ms, limit);
  };
  if (!only.isEmpty() || !entry.isEmpty() || quit_ms >= 0) return 0;
  std::printf("\nratios\n");
  ratio("50,000 messages / 10,000", 1, 0, 6.0);
  ratio("1,000 tests / 500", 3, 2, 2.5);
  if (huge) ratio("1,000,000 messages / 500,000", 5, 4, 2.5);
  return 0;
}
