// The log history over one large service log: how long a search takes until its results
// page shows and until the list is built, and how long Stop takes to be answered while a
// search reads the log.
//
//   log_history_bench [megabytes=200] [-v]
//
// Writes a log of at least the given size into the default log folder of a temporary system
// root (runs of the three demo modules' shape, about 80 a day over a year), then searches
// one day and one week of it as the screen does, three times each (best figure kept).
#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPushButton>
#include <QResource>
#include <QStackedWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "history/LogsScreen.h"
#include "shell/KavriController.h"
#include "support/Files.h"
#include "support/TestSettings.h"
#include "support/WaitUntil.h"

namespace {

constexpr int64_t kFirstRun = 1714521600;  // 2024-05-01 00:00:00 UTC
constexpr int64_t kRunSpacing = 1080;      // 80 runs a day

std::string TimeToken(int64_t seconds) {
  const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
  return time.toString(QStringLiteral("yyyyMMddTHHmmss")).toStdString() + "+0000";
}

// One block per device of each module, as the service writes one per Execute call.
uint64_t WriteLog(const std::string& path, uint64_t min_bytes, int64_t* last_run) {
  struct Module {
    const char* name;
    std::vector<const char*> tests;
  };
  const Module modules[] = {
      {"MEMORY", {"SPD_CHECK", "WALKING_ONES", "MARCH_C", "RANDOM_DATA"}},
      {"PROCESSOR", {"REGISTERS", "INSTRUCTION_SETS", "CACHE_TEST"}},
      {"STORAGE", {"SMART_STATUS", "REALLOCATED_SECTORS", "SHORT_SELF_TEST", "SURFACE_SCAN"}},
  };
  const char* results[] = {"SUCCESS", "SUCCESS", "SUCCESS", "WARNING", "FAILED"};
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  uint64_t written = 0;
  std::string block;
  int64_t run = kFirstRun;
  for (int n = 0; written < min_bytes; ++n, run += kRunSpacing) {
    for (const Module& module : modules) {
      for (int device = 0; device < 1 + n % 3; ++device) {
        int64_t now = run;
        block = "+++ " + TimeToken(now) + " " + module.name + " " + std::to_string(run) + "\n";
        block += std::string("UDI: ") + module.name + "-" + std::to_string(device) + "\n";
        block += "MANUFACTURER: Kingston\nPART_NUMBER: KHX2666C16/8G\nSERIAL_NUMBER: 2D1A" +
                 std::to_string(1000 + n % 9000) + "\nSIZE: 8192 MB\n";
        block += ">>> RESOURCE IO\nINDEX: 0\nSTART: 0xF090\nEND: 0xF097\n<<< RESOURCE\n";
        block += "START TESTS\n";
        for (size_t t = 0; t < module.tests.size(); ++t) {
          block += TimeToken(now) + " START " + module.tests[t] + "\n";
          block +=
              TimeToken(now) + " MESSAGE PATTERN_ERRORS " + std::to_string(n % 7) + " CODE 0\n";
          now += 2;
          block += TimeToken(now) + " STOP " + module.tests[t] + " " +
                   results[(n + t + device) % 5] + " 2 S\n";
        }
        block += "STOP TESTS MEM0-" + std::to_string(100000 + n % 900000) + "\n--- " + module.name +
                 "\n";
        out << block;
        written += block.size();
      }
    }
    *last_run = run;
  }
  return written;
}

struct Timing {
  double results_page_ms = 1e30;  // the search button to the results page
  double list_built_ms = 1e30;    // ... to the end of the search, list built
  int rows = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200;
  const bool verbose = argc > 2 && std::string(argv[2]) == "-v";
  setenv("TZ", "UTC", 1);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  setvbuf(stdout, nullptr, _IOLBF, 0);
  // The program's pictures, so that the screen looks up what it shows.
  QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"));

  harvel_test::TestSettings settings(HARVEL_FIXTURES_DIR "/mordu/basic");
  const std::string folder = settings.root() + "/var/lib/harvel/mordu";
  if (!harvel_test::MakeFolders(folder)) return 1;
  int64_t last_run = kFirstRun;
  const uint64_t bytes = WriteLog(folder + "/mordu.log", megabytes * 1024 * 1024, &last_run);
  const QDate first_day = QDateTime::fromSecsSinceEpoch(kFirstRun, Qt::UTC).date();
  const QDate last_day = QDateTime::fromSecsSinceEpoch(last_run, Qt::UTC).date();
  printf("log size: %.1f MB, runs from %s to %s\n", bytes / (1024.0 * 1024.0),
         first_day.toString(Qt::ISODate).toUtf8().constData(),
         last_day.toString(Qt::ISODate).toUtf8().constData());

  auto controller = std::make_unique<KavriController>(nullptr);
  auto screen = std::make_unique<LogsScreen>(controller.get());
  controller->AddDefaultScreen(screen.get());
  controller->GoToScreen(screen.get());
  auto* from = screen->findChild<QDateEdit*>(QStringLiteral("from_dateEdit"));
  auto* to = screen->findChild<QDateEdit*>(QStringLiteral("to_dateEdit"));
  auto* search = screen->findChild<QPushButton*>(QStringLiteral("search_pushButton"));
  auto* pages = screen->findChild<QStackedWidget*>(QStringLiteral("logs_stackedWidget"));
  QString message;
  auto idle = [&] { return !screen->isBusy(message); };

  const QDate middle = first_day.addDays(first_day.daysTo(last_day) / 2);
  struct Interval {
    const char* name;
    QDate from, to;
  };
  const Interval intervals[] = {{"one day", middle, middle},
                                {"one week", middle, middle.addDays(6)}};
  for (const Interval& interval : intervals) {
    Timing best;
    for (int round = 0; round < 3; ++round) {
      to->setDate(QDate::currentDate());
      from->setDate(interval.from);
      to->setDate(interval.to);
      QElapsedTimer timer;
      double page_ms = 0;
      QMetaObject::Connection watch =
          QObject::connect(pages, &QStackedWidget::currentChanged, [&](int page) {
            if (page == LogsScreen::RESULTS_PAGE) page_ms = timer.nsecsElapsed() / 1e6;
          });
      timer.start();
      search->click();
      if (!harvel_test::WaitUntil(idle, 600000)) return 1;
      const double built_ms = timer.nsecsElapsed() / 1e6;
      QObject::disconnect(watch);
      if (verbose) {
        printf("  %s, round %d: results page %.0f ms, list built %.0f ms\n", interval.name, round,
               page_ms, built_ms);
      }
      best.results_page_ms = std::min(best.results_page_ms, page_ms);
      best.list_built_ms = std::min(best.list_built_ms, built_ms);
      best.rows = screen->entries().size();
    }
    printf("search of %s (%d rows): results page after %.0f ms, list built after %.0f ms\n",
           interval.name, best.rows, best.results_page_ms, best.list_built_ms);
  }

  // Stop while the log is being read: Stopped comes when the reader has reported its end.
  double stop_best = 1e30;
  for (int round = 0; round < 3; ++round) {
    bool stopped = false;
    QMetaObject::Connection watch = QObject::connect(screen.get(), &KavriScreen::Stopped,
                                                     [&](KavriScreen*) { stopped = true; });
    to->setDate(QDate::currentDate());
    from->setDate(middle);
    to->setDate(middle);
    search->click();
    QElapsedTimer started;
    started.start();
    harvel_test::WaitUntil([&] { return started.elapsed() >= 100; });
    QElapsedTimer timer;
    timer.start();
    screen->Stop();
    if (!harvel_test::WaitUntil([&] { return stopped; }, 600000)) return 1;
    stop_best = std::min(stop_best, timer.nsecsElapsed() / 1e6);
    QObject::disconnect(watch);
    if (verbose) printf("  stop, round %d: %.0f ms\n", round, timer.nsecsElapsed() / 1e6);
    // The stopped screen keeps its loading page: a fresh one for the next round, entered
    // before the old one goes.
    auto next = std::make_unique<LogsScreen>(controller.get());
    controller->AddDefaultScreen(next.get());
    controller->GoToScreen(next.get());
    controller->RemoveDefaultScreen(screen.get());
    screen = std::move(next);
    from = screen->findChild<QDateEdit*>(QStringLiteral("from_dateEdit"));
    to = screen->findChild<QDateEdit*>(QStringLiteral("to_dateEdit"));
    search = screen->findChild<QPushButton*>(QStringLiteral("search_pushButton"));
  }
  printf("stop 100 ms into a search: answered after %.0f ms\n", stop_best);
  screen.reset();
  controller.reset();
  return 0;
}
