// The log history over one large service log. For searches of no run, one day, one week,
// eight weeks and the whole log it reports the rows listed, the time from the search button
// to the results page, to the end of the search (list built) and to the list painted on
// screen, the peak memory of the program, the time to open an entry from the middle of the
// list and to come back to the results (both until painted), and the time of Export All.
// It also reports how long Stop takes to be answered while a search reads the log.
//
//   log_history_bench [--megabytes N] [--rounds N] [--no-export]
//
// Writes a log of at least N megabytes (default 16) into the default log folder of a
// temporary system root: runs of the three demo modules' shape, 80 a day, so 240 rows a day
// from 2024-05-01 on. Every search runs in a process of its own, so that each peak memory is
// its own; with --rounds each search runs that many times and the best figures are kept.
// The search of no run is what reading the log costs; the per-row figure is the rest of the
// time to the painted list, divided by the rows.
//
// Then, as a user goes on in one session, searches in a row in one process: the whole log
// twice, eight weeks, the whole log twice; and, in another process, the whole log, Export All
// and the whole log again. Each step's peak is its own (the peak is reset before it), beside
// the memory the program holds once the step has ended.
//
// Last, logs whose one entry has 10,000, 30,000 and 100,000 devices, each with a few lines and
// one test: the time from the search button to the end of the search, and the times to read
// that entry's group from what the list keeps of it and its shown page from them (as opening it
// does, before the page is shown). Reading a device
// must not cost more the more devices its module already has. --devices-only runs just these.
#include <QAbstractItemModel>
#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QPushButton>
#include <QResource>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/KavriFonts.h"
#include "history/LogsScreen.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlGenerator.h"
#include "logs/reading/LogEntryRecords.h"
#include "logs/reading/LogFileParser.h"
#include "mordu_service/InputRequest.h"
#include "shell/ClickableQLabel.h"
#include "shell/KavriController.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ProcessStatus.h"
#include "support/TempFolder.h"
#include "support/TestSettings.h"
#include "support/WaitUntil.h"

using harvel_test::WaitUntil;

namespace {

constexpr int64_t kFirstRun = 1714521600;  // 2024-05-01 00:00:00 UTC
constexpr int64_t kRunSpacing = 1080;      // 80 runs a day
constexpr int kWaitMs = 3600000;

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

// One run of one module whose block holds `devices` devices, as a service writes a large
// inventory: a few device lines, a resource and one test each.
void WriteWideLog(const std::string& path, int devices) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string time = TimeToken(kFirstRun);
  out << "+++ " << time << " STORAGE " << kFirstRun << "\n";
  for (int d = 0; d < devices; ++d) {
    const std::string n = std::to_string(d);
    out << "UDI: PCI\\VEN_8086&DEV_2922&SUBSYS_" << n << "\nDISPLAY_NAME: Disk " << n
        << "\nMANUFACTURER: Kingston\nSERIAL_NUMBER: 2D1A" << n
        << "\n>>> RESOURCE IO\nINDEX: 0\nSTART: 0xF090\n<<< RESOURCE\nSTART TESTS\n"
        << time << " START SMART_STATUS\n"
        << time << " MESSAGE PATTERN_ERRORS 0 CODE 0\n"
        << time << " STOP SMART_STATUS SUCCESS 2 S\nSTOP TESTS 0\n";
  }
  out << "--- STORAGE\n";
}

// The first paint of a widget once `armed` answers true, on the clock of the measurement.
class PaintWatch : public QObject {
 public:
  PaintWatch(QWidget* widget, const QElapsedTimer* clock) : clock_(clock) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && painted_ns_ < 0 && armed_ && armed_()) {
      painted_ns_ = clock_->nsecsElapsed();
    }
    return false;
  }
  void Arm(std::function<bool()> armed) {
    painted_ns_ = -1;
    armed_ = std::move(armed);
  }
  // Waits for that paint; its time in ms, or -1 when none came within `timeout_ms`.
  double WaitPainted(int timeout_ms) {
    if (!WaitUntil([&] { return painted_ns_ >= 0; }, timeout_ms)) return -1;
    return painted_ns_ / 1e6;
  }

 private:
  const QElapsedTimer* clock_;
  std::function<bool()> armed_;
  qint64 painted_ns_ = -1;
};

// The service's default log of the settings' system root becomes `log`, and the program's
// pictures are registered as the program has them.
bool UseLog(const harvel_test::TestSettings& settings, const std::string& log) {
  const std::string folder = settings.root() + "/var/lib/harvel/mordu";
  return harvel_test::MakeFolders(folder) && harvel_test::LinkOrCopy(log, folder + "/mordu.log") &&
         QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"));
}

struct Figures {
  int rows = 0;
  double results_page_ms = 0;  // the search button to the results page
  double built_ms = 0;         // ... to the end of the search
  double shown_ms = 0;         // ... to the list painted
  double peak_mb = 0;          // peak memory of the program after the search
  double open_ms = 0;          // a row's click to the entry painted
  double back_ms = 0;          // Back to Results to the list painted
  double export_ms = 0;        // Export All
  bool scroll_kept = true;
};

// What a process that lists and exports sets up once its application exists: the log in
// place, the program's fonts, and answers for Export All's file chooser and result dialog.
struct ExportSetup {
  explicit ExportSetup(const std::string& log)
      : settings(HARVEL_FIXTURES_DIR "/mordu/basic"),
        export_page(QString::fromStdString(out.path()) + QStringLiteral("/all.html")) {
    ready = UseLog(settings, log);
    KavriFonts::InstallSubstitution();
    QApplication::setFont(QFont(KavriFonts::FAMILY, 8));
    ReportDialogs::SetSaveFileChooserForTesting(
        [this](QWidget*, const QString&, const QString&, const QString&, QString* chosen) {
          if (chosen != nullptr) *chosen = QStringLiteral("HTML_FILES (*.html)");
          return export_page;
        });
    ReportDialogs::SetResultDialogForTesting(
        [this](QWidget*, mordu_service::InputRequest& request) {
          export_ok = request.type_ == mordu_service::REQUEST_INFORMATION;
          request.answer_ = mordu_service::ANSWER_OK;
        });
  }

  const harvel_test::TestSettings settings;
  harvel_test::TempFolder out;
  const QString export_page;
  bool ready = false;
  bool export_ok = false;
};

// The log history screen in a window as the program shows it, and the widgets a search is
// driven and watched through.
struct HistoryWindow {
  HistoryWindow() : screen(&controller) {
    controller.AddDefaultScreen(&screen);
    controller.resize(1024, 768);
    controller.show();
  }
  ~HistoryWindow() { controller.RemoveDefaultScreen(&screen); }
  // False when the window is never shown.
  bool Show() {
    if (!QTest::qWaitForWindowExposed(&controller)) return false;
    controller.GoToScreen(&screen);
    return true;
  }
  // The days of the next search; the last day first, so that the first is never refused
  // for lying after it.
  void Choose(QDate first_day, QDate last_day) {
    to->setDate(QDate::currentDate());
    from->setDate(first_day);
    to->setDate(last_day);
  }
  // Clicks Search with `list_paints` armed for the painted list, the clock started, and
  // waits for the search to end; false when it never does.
  bool Search(PaintWatch& list_paints, QElapsedTimer& clock) {
    list_paints.Arm([this] {
      return pages->currentIndex() == LogsScreen::RESULTS_PAGE && table->rowCount() > 0;
    });
    clock.start();
    search->click();
    QString message;
    return WaitUntil([&] { return !screen.isBusy(message); }, kWaitMs);
  }
  template <typename Widget>
  Widget* Find(const char* name) {
    return screen.findChild<Widget*>(QLatin1String(name));
  }

  KavriController controller{nullptr};
  LogsScreen screen;
  QDateEdit* const from = Find<QDateEdit>("from_dateEdit");
  QDateEdit* const to = Find<QDateEdit>("to_dateEdit");
  QPushButton* const search = Find<QPushButton>("search_pushButton");
  QStackedWidget* const pages = Find<QStackedWidget>("logs_stackedWidget");
  QTableWidget* const table = Find<QTableWidget>("results_tableWidget");
  QTextEdit* const text = Find<QTextEdit>("log_entry_textEdit");
};

// One search, in a process of its own: prints the figures as one line of numbers.
int RunOne(int argc, char** argv, const std::string& log, QDate from_day, QDate to_day,
           bool with_export) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ExportSetup setup(log);
  if (!setup.ready) return 1;
  bool& export_ok = setup.export_ok;

  Figures figures;
  {
    HistoryWindow window;
    if (!window.Show()) return 1;
    window.Choose(from_day, to_day);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

    QElapsedTimer clock;
    PaintWatch list_paints(window.table->viewport(), &clock);
    PaintWatch entry_paints(window.text->viewport(), &clock);
    QMetaObject::Connection watch =
        QObject::connect(window.pages, &QStackedWidget::currentChanged, [&](int page) {
          if (page == LogsScreen::RESULTS_PAGE && figures.results_page_ms == 0)
            figures.results_page_ms = clock.nsecsElapsed() / 1e6;
        });
    if (!window.Search(list_paints, clock)) return 1;
    const qint64 built = clock.nsecsElapsed();
    figures.built_ms = built / 1e6;
    QObject::disconnect(watch);
    figures.rows = window.screen.entries().size();
    if (figures.rows > 0) {
      // A list that is never painted is a fault of its own: it is reported, not waited for.
      figures.shown_ms = list_paints.WaitPainted(10000);
    } else {
      figures.shown_ms = figures.built_ms;
    }
    figures.peak_mb = harvel_test::StatusKb("VmHWM") / 1024.0;

    if (figures.rows > 0) {
      // A row from the middle of the list, opened, then back to the same place.
      QScrollBar* bar = window.table->verticalScrollBar();
      bar->setValue(bar->maximum() / 2);
      for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
      const int position = bar->value();
      const int row = std::max(0, window.table->rowAt(0));
      QWidget* cell = window.table->cellWidget(row, 0);
      ClickableQLabel* label = cell != nullptr ? cell->findChild<ClickableQLabel*>() : nullptr;
      if (label == nullptr) return 1;
      entry_paints.Arm([] { return true; });
      qint64 start = clock.nsecsElapsed();
      QTest::mouseClick(label, Qt::LeftButton);
      double painted = entry_paints.WaitPainted(kWaitMs);
      if (painted < 0 || window.screen.current_entry() != row) return 1;
      figures.open_ms = painted - start / 1e6;

      list_paints.Arm([] { return true; });
      start = clock.nsecsElapsed();
      window.screen.back_to_results_button()->click();
      painted = list_paints.WaitPainted(kWaitMs);
      if (painted < 0) return 1;
      figures.back_ms = painted - start / 1e6;
      figures.scroll_kept = bar->value() == position;

      if (with_export) {
        start = clock.nsecsElapsed();
        window.screen.export_all_button()->click();
        figures.export_ms = (clock.nsecsElapsed() - start) / 1e6;
        if (!export_ok) return 1;
      }
    }
  }
  std::printf("%d %.1f %.1f %.1f %.1f %.1f %.1f %.1f %d\n", figures.rows, figures.results_page_ms,
              figures.built_ms, figures.shown_ms, figures.peak_mb, figures.open_ms, figures.back_ms,
              figures.export_ms, figures.scroll_kept ? 1 : 0);
  return 0;
}

// Stop 100 ms into a search of one day: the time until Stopped comes, in a process of its own.
int RunStop(int argc, char** argv, const std::string& log, QDate day) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const harvel_test::TestSettings settings(HARVEL_FIXTURES_DIR "/mordu/basic");
  if (!UseLog(settings, log)) return 1;
  double stopped_ms = 0;
  {
    KavriController controller(nullptr);
    LogsScreen screen(&controller);
    controller.AddDefaultScreen(&screen);
    controller.GoToScreen(&screen);
    bool stopped = false;
    QObject::connect(&screen, &KavriScreen::Stopped, [&](KavriScreen*) { stopped = true; });
    auto* from = screen.findChild<QDateEdit*>(QStringLiteral("from_dateEdit"));
    auto* to = screen.findChild<QDateEdit*>(QStringLiteral("to_dateEdit"));
    to->setDate(QDate::currentDate());
    from->setDate(day);
    to->setDate(day);
    screen.findChild<QPushButton*>(QStringLiteral("search_pushButton"))->click();
    QElapsedTimer started;
    started.start();
    WaitUntil([&] { return started.elapsed() >= 100; });
    QElapsedTimer timer;
    timer.start();
    screen.Stop();
    if (!WaitUntil([&] { return stopped; }, kWaitMs)) return 1;
    stopped_ms = timer.nsecsElapsed() / 1e6;
    controller.RemoveDefaultScreen(&screen);
  }
  std::printf("%.1f\n", stopped_ms);
  return 0;
}

// One search of `day` over a log of one wide entry, in a process of its own: prints the rows
// listed, the time to the end of the search and the time to rebuild the entry's records.
int RunWide(int argc, char** argv, const std::string& log, QDate day) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ExportSetup setup(log);
  if (!setup.ready) return 1;
  int rows = 0;
  double built_ms = 0;
  {
    HistoryWindow window;
    if (!window.Show()) return 1;
    window.Choose(day, day);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QElapsedTimer clock;
    PaintWatch list_paints(window.table->viewport(), &clock);
    if (!window.Search(list_paints, clock)) return 1;
    built_ms = clock.nsecsElapsed() / 1e6;
    rows = window.screen.entries().size();
  }
  // What the list keeps of the entry, and the group opening it rebuilds from that.
  LogFileParser parser(true);
  const size_t slash = log.rfind('/');
  if (parser.Open(log.substr(0, slash + 1), "mordu") != LogFileParser::LINE_ACCEPTED) return 1;
  parser.ParseFile();
  LogEntryRecords records;
  size_t devices = 0;
  for (const auto& group : parser.groups()) {
    records.Append(group.second);
    for (const auto& module : group.second.modules_) devices += module.second.devices_.size();
  }
  if (records.size() != 1) return 1;
  QElapsedTimer clock;
  clock.start();
  ShownLengths lengths;
  const LogGroup group = records.Group(0, SHOWN_DEVICES, SHOWN_LIST_ITEMS, &lengths);
  const double rebuilt_ms = clock.nsecsElapsed() / 1e6;
  if (group.modules_.size() != 1) return 1;
  clock.restart();
  QVector<HtmlLogEntry> entries;
  HtmlGenerator generator;
  generator.ReadShownLogGroup(entries, &group, &lengths);
  const double html_ms = clock.nsecsElapsed() / 1e6;
  if (entries.size() != 1) return 1;
  std::printf("%d %.1f %.1f %.1f %zu\n", rows, built_ms, rebuilt_ms, html_ms, devices);
  return 0;
}

// The peak memory of the process starts again from what it holds now.
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// Steps of one session, in a process of its own: "whole", "weeks" (the first eight weeks)
// and "export" (Export All of the list shown). Prints one line a step: its name, the rows
// listed, the time to the end of the search and to the list painted (0 for an export), the
// peak memory over the step and the memory held after it.
int RunSession(int argc, char** argv, const std::string& log, QDate first_day, QDate last_day,
               const std::vector<std::string>& steps) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ExportSetup setup(log);
  if (!setup.ready) return 1;
  bool& export_ok = setup.export_ok;

  HistoryWindow window;
  if (!window.Show()) return 1;
  QElapsedTimer clock;
  PaintWatch list_paints(window.table->viewport(), &clock);
  int result = 0;
  for (const std::string& step : steps) {
    int rows = 0;
    double built_ms = 0;
    double shown_ms = 0;
    if (!ResetPeak()) {
      std::fprintf(stderr, "the peak memory cannot be reset\n");
      return 1;
    }
    if (step == "export") {
      export_ok = false;
      window.screen.export_all_button()->click();
      if (!export_ok) result = 1;
      rows = window.screen.entries().size();
    } else {
      // As the user does: the next search as soon as the button is back.
      window.Choose(first_day, step == "weeks" ? first_day.addDays(8 * 7 - 1) : last_day);
      QCoreApplication::processEvents();
      if (!window.Search(list_paints, clock)) return 1;
      built_ms = clock.nsecsElapsed() / 1e6;
      rows = window.screen.entries().size();
      shown_ms = list_paints.WaitPainted(10000);
      if (rows == 0 || shown_ms < 0) result = 1;
    }
    const double peak_mb = harvel_test::StatusKb("VmHWM") / 1024.0;
    std::printf("%s %d %.1f %.1f %.1f %.1f\n", step.c_str(), rows, built_ms, shown_ms, peak_mb,
                harvel_test::StatusKb("VmRSS") / 1024.0);
  }
  return result;
}

// Runs this program again with `arguments`; its one line of output, or "" when it failed.
std::string RunChild(const std::vector<std::string>& arguments) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return std::string();
  self[length] = '\0';
  std::vector<std::string> argv = {self};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  harvel_test::ChildProcess child(argv, harvel_test::ChildProcess::kInputNull);
  const int code = child.Finish(kWaitMs);
  return code == 0 ? child.out() : std::string();
}

QDate Day(const char* iso) { return QDate::fromString(QLatin1String(iso), Qt::ISODate); }

// Searches of a log whose one entry has 10,000, 30,000 and 100,000 devices, best of `rounds`.
// Targets: 100,000 devices within 15 times the time of 10,000, and under 3 s.
int RunWideEntries(int rounds) {
  const int sizes[] = {10000, 30000, 100000};
  double times[3] = {};
  int result = 0;
  std::printf("one entry of many devices:\n");
  for (int i = 0; i < 3; ++i) {
    harvel_test::TempFolder folder;
    const std::string log = folder / "mordu.log";
    WriteWideLog(log, sizes[i]);
    const std::string day = QDateTime::fromSecsSinceEpoch(kFirstRun, Qt::UTC)
                                .date()
                                .toString(Qt::ISODate)
                                .toStdString();
    double best_built = 1e30, best_rebuilt = 1e30, best_html = 1e30;
    for (int round = 0; round < rounds; ++round) {
      const std::string line = RunChild({"--wide", log, day});
      int rows = 0;
      double built_ms = 0, rebuilt_ms = 0, html_ms = 0;
      size_t devices = 0;
      if (std::sscanf(line.c_str(), "%d %lf %lf %lf %zu", &rows, &built_ms, &rebuilt_ms, &html_ms,
                      &devices) != 5 ||
          rows != 1 || devices != static_cast<size_t>(sizes[i])) {
        std::fprintf(stderr, "the search of %d devices failed\n", sizes[i]);
        return 1;
      }
      best_built = std::min(best_built, built_ms);
      best_rebuilt = std::min(best_rebuilt, rebuilt_ms);
      best_html = std::min(best_html, html_ms);
    }
    times[i] = best_built;
    std::printf(
        "  %6d devices: search ended after %7.0f ms; the entry's group read from its records in"
        " %6.0f ms, its shown page built from them in %6.0f ms\n",
        sizes[i], best_built, best_rebuilt, best_html);
  }
  const double ratio = times[2] / times[0];
  const bool within = ratio <= 15 && times[2] < 3000;
  std::printf(
      "  100,000 devices take %.1f times the time of 10,000 (target: at most 15, and under"
      " 3 s)%s\n",
      ratio, within ? "" : " (OVER TARGET)");
  if (!within) result = 1;
  return result;
}

int Usage() {
  std::fprintf(stderr,
               "usage: log_history_bench [--megabytes N] [--rounds N] [--no-export]"
               " [--devices-only]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("TZ", "UTC", 1);
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc == 6 && std::strcmp(argv[1], "--one") == 0) {
    return RunOne(argc, argv, argv[2], Day(argv[3]), Day(argv[4]), std::atoi(argv[5]) != 0);
  }
  if (argc == 4 && std::strcmp(argv[1], "--stop") == 0) {
    return RunStop(argc, argv, argv[2], Day(argv[3]));
  }
  if (argc == 4 && std::strcmp(argv[1], "--wide") == 0) {
    return RunWide(argc, argv, argv[2], Day(argv[3]));
  }
  if (argc >= 6 && std::strcmp(argv[1], "--session") == 0) {
    return RunSession(argc, argv, argv[2], Day(argv[3]), Day(argv[4]),
                      std::vector<std::string>(argv + 5, argv + argc));
  }
  uint64_t megabytes = 16;
  int rounds = 1;
  bool with_export = true;
  bool devices_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--megabytes" && i + 1 < argc) {
      megabytes = std::strtoull(argv[++i], nullptr, 10);
    } else if (option == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (option == "--no-export") {
      with_export = false;
    } else if (option == "--devices-only") {
      devices_only = true;
    } else {
      return Usage();
    }
  }
  if (megabytes == 0 || rounds <= 0) return Usage();
  if (devices_only) return RunWideEntries(rounds);

  harvel_test::TempFolder folder;
  const std::string log = folder / "mordu.log";
  int64_t last_run = kFirstRun;
  const uint64_t bytes = WriteLog(log, megabytes * 1024 * 1024, &last_run);
  const QDate first_day = QDateTime::fromSecsSinceEpoch(kFirstRun, Qt::UTC).date();
  const QDate last_day = QDateTime::fromSecsSinceEpoch(last_run, Qt::UTC).date();
  const double log_mb = bytes / (1024.0 * 1024.0);
  std::printf("log size: %.1f MB, runs from %s to %s; targets: peak memory under %.0f MB\n", log_mb,
              first_day.toString(Qt::ISODate).toUtf8().constData(),
              last_day.toString(Qt::ISODate).toUtf8().constData(), 3 * log_mb + 150);

  const QDate middle = first_day.addDays(first_day.daysTo(last_day) / 2);
  struct Search {
    const char* name;
    QDate from, to;
  };
  const Search searches[] = {
      {"no run", first_day.addDays(-2), first_day.addDays(-1)},
      {"one day", middle, middle},
      {"one week", middle, middle.addDays(6)},
      {"eight weeks", first_day, first_day.addDays(8 * 7 - 1)},
      {"whole log", first_day, last_day},
  };
  double reading_ms = 0;
  int result = 0;
  for (const Search& search : searches) {
    Figures best;
    bool first = true;
    bool failed = false;
    for (int round = 0; round < rounds && !failed; ++round) {
      const std::string line =
          RunChild({"--one", log, search.from.toString(Qt::ISODate).toStdString(),
                    search.to.toString(Qt::ISODate).toStdString(), with_export ? "1" : "0"});
      Figures f;
      int kept = 0;
      if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf %lf %lf %lf %d", &f.rows,
                      &f.results_page_ms, &f.built_ms, &f.shown_ms, &f.peak_mb, &f.open_ms,
                      &f.back_ms, &f.export_ms, &kept) != 9) {
        failed = true;
        break;
      }
      f.scroll_kept = kept != 0;
      if (first) {
        best = f;
        first = false;
        continue;
      }
      best.results_page_ms = std::min(best.results_page_ms, f.results_page_ms);
      best.built_ms = std::min(best.built_ms, f.built_ms);
      // -1: not painted.
      best.shown_ms = best.shown_ms < 0 ? f.shown_ms
                      : f.shown_ms < 0  ? best.shown_ms
                                        : std::min(best.shown_ms, f.shown_ms);
      best.peak_mb = std::min(best.peak_mb, f.peak_mb);
      best.open_ms = std::min(best.open_ms, f.open_ms);
      best.back_ms = std::min(best.back_ms, f.back_ms);
      best.export_ms = std::min(best.export_ms, f.export_ms);
      best.scroll_kept = best.scroll_kept && f.scroll_kept;
    }
    if (failed) {
      std::fprintf(stderr, "the search of %s failed\n", search.name);
      result = 1;
      continue;
    }
    if (best.rows == 0) {
      reading_ms = best.built_ms;
      std::printf(
          "search of %-11s (%6d rows): search ended after %7.0f ms (reading the log);"
          " peak memory %6.0f MB\n",
          search.name, best.rows, best.built_ms, best.peak_mb);
      continue;
    }
    char painted[96];
    if (best.shown_ms < 0) {
      std::snprintf(painted, sizeof(painted), "NOT PAINTED within 10 s");
    } else {
      std::snprintf(painted, sizeof(painted), "painted %7.0f ms (%6.1f us a row beyond reading)",
                    best.shown_ms, (best.shown_ms - reading_ms) * 1e3 / best.rows);
    }
    std::printf(
        "search of %-11s (%6d rows): results page %7.0f ms, list built %7.0f ms, %s; peak memory"
        " %6.0f MB; open entry %6.0f ms, back to results %6.0f ms%s; export all %7.0f ms (%6.1f"
        " us an entry)\n",
        search.name, best.rows, best.results_page_ms, best.built_ms, painted, best.peak_mb,
        best.open_ms, best.back_ms, best.scroll_kept ? "" : " (scroll position lost)",
        best.export_ms, best.export_ms * 1e3 / best.rows);
  }

  double stop_best = 1e30;
  for (int round = 0; round < rounds; ++round) {
    const std::string line = RunChild({"--stop", log, middle.toString(Qt::ISODate).toStdString()});
    if (line.empty()) {
      std::fprintf(stderr, "the stop failed\n");
      return 1;
    }
    stop_best = std::min(stop_best, std::atof(line.c_str()));
  }
  std::printf("stop 100 ms into a search: answered after %.0f ms\n", stop_best);

  // One session: every step's peak stays within the target, whatever came before it.
  const std::vector<std::vector<std::string>> sessions = {
      {"whole", "whole", "weeks", "whole", "whole"},
      {"whole", "export", "whole"},
  };
  for (const auto& steps : sessions) {
    std::vector<std::string> arguments = {"--session", log,
                                          first_day.toString(Qt::ISODate).toStdString(),
                                          last_day.toString(Qt::ISODate).toStdString()};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    const std::string output = RunChild(arguments);
    std::printf("in one session:\n");
    size_t at = 0;
    size_t done = 0;
    for (size_t end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
      char name[16] = {};
      int rows = 0;
      double built_ms = 0, shown_ms = 0, peak_mb = 0, held_mb = 0;
      if (std::sscanf(output.c_str() + at, "%15s %d %lf %lf %lf %lf", name, &rows, &built_ms,
                      &shown_ms, &peak_mb, &held_mb) != 6) {
        break;
      }
      const bool within = peak_mb <= 3 * log_mb + 150;
      if (std::strcmp(name, "export") == 0) {
        std::printf("  %zu. export all  (%6d rows): peak memory %6.0f MB%s, held after %6.0f MB\n",
                    done + 1, rows, peak_mb, within ? "" : " (OVER TARGET)", held_mb);
      } else {
        std::printf(
            "  %zu. search of %-11s (%6d rows): list built %7.0f ms, painted %7.0f ms; peak memory"
            " %6.0f MB%s, held after %6.0f MB\n",
            done + 1, std::strcmp(name, "weeks") == 0 ? "eight weeks" : "whole log", rows, built_ms,
            shown_ms, peak_mb, within ? "" : " (OVER TARGET)", held_mb);
      }
      if (!within) result = 1;
      ++done;
    }
    if (done != steps.size()) {
      std::fprintf(stderr, "the session failed after %zu steps\n", done);
      result = 1;
    }
  }
  if (RunWideEntries(rounds) != 0) result = 1;
  return result;
}
