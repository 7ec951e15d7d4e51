// The exports of the log history as its user starts them: the shown entry as an HTML page, the
// click part of its PDF export (the entry built until its pages are laid out), and Export All.
//
// The log holds one run whose one test logged N errors (the newest, listed first) and 20
// ordinary runs. The screen searches it, opens the long entry and is clicked; the file chooser
// and the result dialog are answered by the export's test seams. Reported: the longest the
// window's event loop waited (the longest gap of a 20 ms timer from the click to the result
// dialog, or for the PDF to its pages being laid out), the time of the same, and the peak memory
// (VmHWM) of the process, reset just before the click, beside the memory held before it; and a
// hash of the files written, to compare the bytes of two versions.
//
// Also reported: the longest the progress window showed the same text and bar while the
// export ran, the bar counted in 600ths of its length (a finer move is less than a pixel of
// it), in all and in each of its steps (each text the window shows, its numbers and its time
// left out), with how long each step lasted and the longest the event loop waited in it; the
// longest its bar took to move on by a hundredth of its length, and how often and how far the
// bar went back (a bar without an end counts as empty). With
// --quit-after MS the program is closed MS after the click, as a session's end closes it, and
// the time from there to the export's end is reported instead of the files; with --cancel-after
// MS the progress window's CANCEL is clicked instead, and whether a result dialog followed is
// reported too. --runs N sets the number of ordinary runs listed after the long one (20).
// --dpi D sets the physical DPI the program's bucket comes from and, unless QT_FONT_DPI is
// set, the screen's logical DPI too, as on a screen of that resolution (96 by default).
//
//   export_bench --messages N --kind html|pdf|all [--runs N] [--dpi D] [--whole]
//                [--quit-after MS | --cancel-after MS]
//
// One export a process, so that each peak is its own. Without --whole the PDF's printing is not
// waited for: the process ends once the pages are being laid out. With --whole the PDF is timed
// to its result dialog, as the HTML is, and the window's figures cover every step of it.
#include <QApplication>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QResource>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/KavriDpi.h"
#include "core/KavriFonts.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "history/LogsScreen.h"
#include "logs/export/ReportDialogs.h"
#include "mordu_service/InputRequest.h"
#include "shell/ClickableQLabel.h"
#include "shell/KavriController.h"
#include "shell/KavriProgressDialog.h"
#include "support/Files.h"
#include "support/ProcessStatus.h"
#include "support/TempFolder.h"
#include "support/TestSettings.h"
#include "support/WaitUntil.h"

namespace {

constexpr int64_t kFirstRun = 1714521600;  // 2024-05-01 00:00:00 UTC

std::string TimeToken(int64_t seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
             .toString(QStringLiteral("yyyyMMddTHHmmss"))
             .toStdString() +
         "+0000";
}

// One module's block of a run whose first test logs `errors` errors.
void WriteRun(std::ofstream& out, int64_t run, int errors) {
  const std::string time = TimeToken(run);
  out << "+++ " << time << " MEMORY " << run << "\nUDI: DIMM-0\nMANUFACTURER: Kingston\n"
      << "PART_NUMBER: KHX2666C16/8G\nSIZE: 8192 MB\nSTART TESTS\n"
      << time << " START MARCH_C\n";
  char line[128];
  for (int i = 0; i < errors; ++i) {
    std::snprintf(line, sizeof line,
                  " ERROR Data mismatch at address 0x%012llX, expected 0x55AA, read 0x54AA\n",
                  0x100000ull + 8ull * static_cast<unsigned long long>(i));
    out << time << line;
  }
  out << time << " STOP MARCH_C " << (errors > 0 ? "FAILED" : "SUCCESS") << " 60 S\n"
      << time << " START WALKING_ONES\n"
      << time << " MESSAGE PATTERN_ERRORS 0 CODE 0\n"
      << time << " STOP WALKING_ONES SUCCESS 2 S\nSTOP TESTS 0\n--- MEMORY\n";
}

// The files under `folder`, names and bytes, as one hash: the same exports write the same.
QString HashOf(const QString& folder) {
  QStringList names;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
  names.sort();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const QString& name : names) {
    QFile file(folder + QStringLiteral("/") + name);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("unreadable");
    hash.addData(name.toUtf8() + '\0' + QByteArray::number(file.size()) + '\0');
    while (!file.atEnd()) hash.addData(file.read(1 << 20));
  }
  return QString::fromLatin1(hash.result().toHex().left(16)) +
         QStringLiteral(" (%1 files)").arg(names.size());
}

// The progress window's text without the time it has been up, "(1:23)".
QString WithoutTime(QString text) {
  return text.remove(QRegularExpression(QStringLiteral(" ?\\(\\d+(:\\d+)+\\)"))).trimmed();
}

void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

}  // namespace

int main(int argc, char** argv) {
  int messages = 50000;
  std::string kind = "html";
  int quit_after_ms = -1;
  int cancel_after_ms = -1;
  int small_runs = 20;
  double dpi = 96;
  bool whole = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--messages") == 0 && i + 1 < argc) {
      messages = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc) {
      kind = argv[++i];
    } else if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
      quit_after_ms = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--cancel-after") == 0 && i + 1 < argc) {
      cancel_after_ms = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      small_runs = std::max(0, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--dpi") == 0 && i + 1 < argc) {
      dpi = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--whole") == 0) {
      whole = true;
    } else {
      std::fprintf(stderr,
                   "usage: export_bench --messages N --kind html|pdf|all [--runs N] [--dpi D] "
                   "[--whole] [--quit-after MS | --cancel-after MS]\n");
      return 2;
    }
  }
  if (kind != "html" && kind != "pdf" && kind != "all") return 2;
  unsetenv("TZ");
  tzset();
  // Offscreen unless told otherwise, so that a run can also be watched on a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_FONT_DPI")) {
    qputenv("QT_FONT_DPI", QByteArray::number(qRound(dpi)));
  }
  QApplication app(argc, argv);
  KavriDpi::SetPhysicalDpiForTesting(dpi);
  const harvel_test::TestSettings settings(HARVEL_FIXTURES_DIR "/mordu/basic");
  harvel_test::TempFolder out;
  const std::string folder = settings.root() + "/var/lib/harvel/mordu";
  if (!harvel_test::MakeFolders(folder) ||
      !QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"))) {
    return 1;
  }
  {
    std::ofstream log(folder + "/mordu.log", std::ios::binary | std::ios::trunc);
    for (int n = 0; n < small_runs; ++n) WriteRun(log, kFirstRun + 600 * n, n % 3);
    WriteRun(log, kFirstRun + 600 * small_runs, messages);
  }
  KavriFonts::InstallSubstitution();
  QApplication::setFont(QFont(KavriFonts::FAMILY, 8));
  KavriTranslator::InitTranslator();
  KavriTranslator::InstallKavriTranslator(new QTranslator(&app));
  const QString laying_out = KavriTranslate(TranslationKeys::PDF_LAYING_OUT);

  const QString chosen = QString::fromStdString(out.path()) +
                         (kind == "pdf" ? QStringLiteral("/entry.pdf") : QStringLiteral("/x.html"));
  const QString filter =
      KavriTranslate(kind == "pdf" ? TranslationKeys::PDF_FILES : TranslationKeys::HTML_FILES) +
      (kind == "pdf" ? QStringLiteral("(*.pdf)") : QStringLiteral("(*.html)"));
  QElapsedTimer clock;
  qint64 last_tick = -1;
  qint64 longest = 0;
  qint64 end_ns = -1;
  bool ok = false;
  long held_kb = 0;
  // The progress window's text and bar as last seen, and since when.
  QString shown;
  qint64 shown_since = -1;
  qint64 longest_still = 0;
  QString still_at;
  // Each step, in the order shown: of each text, its numbers and its time left out.
  struct Step {
    QString name;
    qint64 still = 0;  // the longest the window stood still in it
    qint64 first = -1;
    qint64 last = -1;
    qint64 wait = 0;  // the event loop's longest wait in it
  };
  std::vector<Step> steps;
  int shown_step = -1;  // the step of the state shown
  // The bar's share of its length when last seen, and how often and how far it went back.
  double bar_share = 0;
  int bar_backs = 0;
  double bar_back_most = 0;
  // The bar's value when it last moved on by a hundredth, and since when.
  int bar_mark = -1;
  qint64 bar_since = -1;
  qint64 longest_bar_still = 0;
  bool result_shown = false;
  const auto report = [&](const char* outcome) {
    const long peak_kb = harvel_test::StatusKb("VmHWM");
    std::printf(
        "%-5s %9d messages: longest wait %8.1f ms, time %9.1f ms, peak %7.1f MB "
        "(held before %7.1f MB), window still at most %8.1f ms, bar 1%% at most %8.1f ms, %s\n",
        kind.c_str(), messages, longest / 1e6, end_ns / 1e6, peak_kb / 1024.0, held_kb / 1024.0,
        longest_still / 1e6, longest_bar_still / 1e6, outcome);
    if (!still_at.isEmpty()) std::printf("      still at \"%s\"\n", still_at.toUtf8().constData());
    std::printf("      bar went back %d times, by %.1f%% at most\n", bar_backs,
                bar_back_most * 100);
    for (const Step& step : steps) {
      std::printf(
          "      step \"%s\" lasted %9.1f ms, still at most %8.1f ms, loop waited at most "
          "%7.1f ms\n",
          step.name.toUtf8().constData(), (step.last - step.first) / 1e6, step.still / 1e6,
          step.wait / 1e6);
    }
    std::fflush(stdout);
  };
  const auto end_here = [&] {
    end_ns = clock.nsecsElapsed();
    longest = std::max(longest, end_ns - last_tick);
  };
  QTimer ticks;
  ticks.setTimerType(Qt::PreciseTimer);
  ticks.setInterval(20);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    const qint64 waited = now - last_tick;
    longest = std::max(longest, waited);
    last_tick = now;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* window = qobject_cast<KavriProgressDialog*>(widget);
      if (window == nullptr || !window->isVisible()) continue;
      const QProgressBar* bar = window->progress_bar();
      const double share =
          bar->maximum() > 0 ? static_cast<double>(bar->value()) / bar->maximum() : 0;
      const QString state = window->text_label()->text() + QStringLiteral(" ") +
                            QString::number(static_cast<int>(share * 600));
      const QString name = WithoutTime(window->text_label()->text())
                               .remove(QRegularExpression(QStringLiteral("[0-9%]+")))
                               .simplified();
      auto it = std::find_if(steps.begin(), steps.end(),
                             [&](const Step& seen) { return seen.name == name; });
      if (it == steps.end()) it = steps.insert(steps.end(), Step{name, 0, now, now, 0});
      // A change shows only once the loop runs again: the state before it stood until now, a
      // wait of the loop included.
      const qint64 stood = shown_since < 0 ? 0 : now - shown_since;
      if (stood > longest_still) {
        longest_still = stood;
        still_at = shown;
      }
      if (shown_step >= 0) steps[shown_step].still = std::max(steps[shown_step].still, stood);
      if (shown_since < 0 || state != shown) {
        shown = state;
        shown_since = now;
        shown_step = static_cast<int>(it - steps.begin());
      }
      if (share < bar_share) {
        ++bar_backs;
        bar_back_most = std::max(bar_back_most, bar_share - share);
      }
      bar_share = share;
      it->last = now;
      it->wait = std::max(it->wait, waited);
      const int hundredth = std::max(1, bar->maximum() / 100);
      if (bar->maximum() > 0 && (bar_mark < 0 || bar->value() >= bar_mark + hundredth)) {
        bar_mark = bar->value();
        bar_since = now;
      }
      if (bar_since >= 0) longest_bar_still = std::max(longest_bar_still, now - bar_since);
    }
    if (kind != "pdf" || whole || cancel_after_ms >= 0) return;
    // The click part ends where the pages are laid out; the printing is not waited for.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* window = qobject_cast<KavriProgressDialog*>(widget);
      if (window != nullptr && window->isVisible() &&
          WithoutTime(window->text_label()->text()) == laying_out) {
        end_here();
        report(QFileInfo(chosen).exists() ? "written" : "laid out");
        _exit(0);
      }
    }
  });
  ReportDialogs::SetSaveFileChooserForTesting(
      [&](QWidget*, const QString&, const QString&, const QString&, QString* selected) {
        if (selected != nullptr) *selected = filter;
        return chosen;
      });
  ReportDialogs::SetResultDialogForTesting([&](QWidget*, mordu_service::InputRequest& request) {
    end_here();
    result_shown = true;
    ok = request.type_ == mordu_service::REQUEST_INFORMATION;
    request.answer_ = mordu_service::ANSWER_OK;
  });

  KavriController controller(nullptr);
  LogsScreen screen(&controller);
  controller.AddDefaultScreen(&screen);
  controller.resize(1024, 768);
  controller.show();
  if (!QTest::qWaitForWindowExposed(&controller)) return 1;
  controller.GoToScreen(&screen);
  screen.findChild<QDateEdit*>(QStringLiteral("from_dateEdit"))->setDate(QDate(2024, 5, 1));
  screen.findChild<QDateEdit*>(QStringLiteral("to_dateEdit"))->setDate(QDate(2024, 5, 1));
  screen.findChild<QPushButton*>(QStringLiteral("search_pushButton"))->click();
  QString message;
  if (!harvel_test::WaitUntil([&] { return !screen.isBusy(message); }, 3600000) ||
      screen.entries().size() != small_runs + 1) {
    std::fprintf(stderr, "the search did not list the runs\n");
    return 1;
  }
  QTableWidget* table = screen.findChild<QTableWidget*>(QStringLiteral("results_tableWidget"));
  QPushButton* button = screen.export_all_button();
  if (kind != "all") {
    // The long run is the newest: the first row.
    QTest::mouseClick(table->cellWidget(0, 0)->findChild<ClickableQLabel*>(), Qt::LeftButton);
    if (screen.current_entry() != 0) return 1;
    button = screen.export_entry_button();
  }
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  held_kb = harvel_test::StatusKb("VmRSS");
  ResetPeak();
  qint64 quit_ns = -1;
  QTimer quit;
  quit.setSingleShot(true);
  QObject::connect(&quit, &QTimer::timeout, [&] {
    quit_ns = clock.nsecsElapsed();
    if (cancel_after_ms < 0) {
      QCoreApplication::quit();
      return;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* window = qobject_cast<KavriProgressDialog*>(widget);
      if (window != nullptr && window->isVisible()) window->cancel_button()->click();
    }
  });
  ticks.start();
  clock.start();
  last_tick = 0;
  if (quit_after_ms >= 0) quit.start(quit_after_ms);
  if (cancel_after_ms >= 0) quit.start(cancel_after_ms);
  button->click();
  const qint64 returned_ns = clock.nsecsElapsed();
  ticks.stop();
  if (quit_after_ms >= 0 || cancel_after_ms >= 0) {
    if (quit_ns < 0) {
      std::printf("%-5s %9d messages: done before the quit, at %9.1f ms\n", kind.c_str(), messages,
                  returned_ns / 1e6);
      return 1;
    }
    std::printf("%-5s %9d messages: %s at %9.1f ms, export ended %8.1f ms after it, %s, %s\n",
                kind.c_str(), messages, cancel_after_ms >= 0 ? "cancel" : "quit", quit_ns / 1e6,
                (returned_ns - quit_ns) / 1e6, ok ? "written" : "stopped",
                result_shown ? "result shown" : "no result");
    std::printf("      left %s\n",
                QDir(QString::fromStdString(out.path()))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .join(QStringLiteral(" "))
                    .toUtf8()
                    .constData());
    std::fflush(stdout);
    _exit(0);
  }
  report(ok ? "written" : "FAILED");
  std::printf("      files %s\n", HashOf(QString::fromStdString(out.path())).toUtf8().constData());
  controller.RemoveDefaultScreen(&screen);
  return ok ? 0 : 1;
}
