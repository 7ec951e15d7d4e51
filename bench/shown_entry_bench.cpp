// Opening log entries as the log history shows them (the PDF export has pdf_export_bench).
//
// It runs as the program does: with the program's and the demo modules' translations and the
// machine's time zone (TZ unset). Each entry is kept as records, as a search keeps it, and
// each opening reports the time to read the entry's group from them ("records"), to build its
// shown page ("html"), to show that in a text view set up as the log history's entry view, to
// its first paint, to the end of the page painted (scrolled to the bottom, so that the whole
// page is laid out), and then to the first paint of a small entry shown in the same view after
// it; "whole" is the whole page built as an export builds it. The entries: one device property
// of 100 KB, 300 KB, 1 MB and 3 MB without a blank; 20 properties of 149,000 characters; a
// letter with 160,000 combining marks, once and five times; entries of many rows: one test
// with 1,000 to 1,000,000 messages, the longest once more with a later test that warns and a
// second device after it, 100,000 devices with a slot and a test each, one device of 100,000
// tests, a device of 10,000 properties of 200 characters and one of 100,000 short ones;
// entries whose page is slow to lay out rather than long: one device of 300 tests of 100
// messages, 500 and 2,000 of 60 and 4,000 of 10, and 60 devices of 300 properties, 250
// resources and 250 tests each; a device of 10,000 messages of its own; a device whose MODEL
// of 280,000 characters is followed by its SERIAL and by a test of 300,000 messages.
//
//   shown_entry_bench [--as-logged] [--kb N[,N...]] [--rows-only] [--messages N[,N...]]
//                     [--devices N[,N...]] [--tests N[,N...]] [--no-whole]
//                     [--properties COUNTxLENGTH[,...]] [--test-rows TESTSxMESSAGES[,...]]
//                     [--full-devices N[,N...]] [--device-messages N[,N...]]
//                     [--value-then-lists LENGTHxMESSAGES[,...]] [--width W] [--height H]
//                     [--dpi D] [--grab FOLDER]
//
// --as-logged sets each entry's whole HTML as it is logged, without what the screens do. --kb
// chooses the sizes of the one-value entries (an empty list leaves those out); --rows-only
// leaves out every long value; --messages, --devices, --tests and --properties choose the
// entries of many rows, --test-rows and --full-devices those slow to lay out, --device-messages
// the devices that logged as many messages of their own, --value-then-lists the devices of a
// long value with lists after it; --no-whole
// leaves out building the whole pages. The figures are wall time of one opening each in a
// fresh view. --dpi sets the physical DPI the bucket comes from (96 by default); --grab saves
// the top and the bottom of each page, and where a value is cut, as PNG files in FOLDER.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QResource>
#include <QScrollBar>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BenchLogGroups.h"
#include "core/KavriDpi.h"
#include "core/KavriTranslator.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlGenerator.h"
#include "logs/reading/LogEntryRecords.h"
#include "logs/reading/LogGroup.h"
#include "logs/reading/LogStatusBit.h"
#include "mordu_service/InputRequest.h"
#include "support/BenchSupport.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

namespace {

using namespace bench_logs;

constexpr int kWaitMs = 3600000;

// The first paint of a widget after Arm, on the clock of the measurement.
class PaintWatch : public QObject {
 public:
  PaintWatch(QWidget* widget, const QElapsedTimer* clock) : clock_(clock) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && armed_ && painted_ns_ < 0) {
      painted_ns_ = clock_->nsecsElapsed();
    }
    return false;
  }
  void Arm() {
    painted_ns_ = -1;
    armed_ = true;
  }
  // The time of that paint in ms, or -1 when none came within `timeout_ms`.
  double WaitPainted(int timeout_ms) {
    if (!harvel_test::WaitUntil([&] { return painted_ns_ >= 0; }, timeout_ms)) return -1;
    armed_ = false;
    return painted_ns_ / 1e6;
  }

 private:
  const QElapsedTimer* clock_;
  bool armed_ = false;
  qint64 painted_ns_ = -1;
};

// The entry the history shows: its records kept as a search keeps them, and its page built
// as the entry view shows it. `records_ms`: the entry's group taken from its records.
HtmlLogEntry ShownEntryOf(const LogEntryRecords& records, double* records_ms) {
  QElapsedTimer clock;
  clock.start();
  HtmlLogEntry entry;
  {
    ShownLengths lengths;
    const LogGroup kept = records.Group(0, SHOWN_DEVICES, SHOWN_LIST_ITEMS, &lengths);
    *records_ms = clock.nsecsElapsed() / 1e6;
    HtmlGenerator generator;
    QVector<HtmlLogEntry> entries;
    generator.ReadShownLogGroup(entries, &kept, &lengths);
    if (!entries.isEmpty()) entry = entries[0];
  }
  return entry;
}

// A device whose MODEL of `length` characters is followed by its SERIAL and by a test of
// `messages` errors: the lists after a long value.
LogGroup GroupWithAValueThenLists(int length, int messages) {
  LogGroup group = GroupWithValues({});
  LogDevice& device = group.modules_[0].second.devices_[0].second;
  device.properties_ = {{"UDI", "disk0"}, {"MODEL", Dump(length)}, {"SERIAL", "S3Z9NB0K123456"}};
  device.tests_.push_back(FailedTest("MEMORY_PATTERN_TEST", group.number_, messages, 0));
  return group;
}

LogEntryRecords RecordsOf(const LogGroup& group) {
  LogEntryRecords records;
  records.Append(group);
  return records;
}

struct Figures {
  double shown_ms = 0;   // the page shown in the view
  double first_ms = 0;   // to the first paint
  double bottom_ms = 0;  // to the bottom of the page painted
  double small_ms = 0;   // a small entry shown after it, to its first paint
  double height_px = 0;  // of the page laid out
};

// `entry`'s html_ is the page as logged with `as_logged`, else as shown.
void Show(QTextEdit* view, const HtmlLogEntry& entry, bool as_logged) {
  if (as_logged) {
    view->setHtml(KavriDpi::ScaleHtmlFontSizes(entry.html_));
  } else {
    HtmlGenerator::ShowShownPage(view, entry.html_);
  }
}

bool Open(const HtmlLogEntry& entry, const HtmlLogEntry& small, bool as_logged, QSize size,
          const QString& grab, Figures* figures) {
  QTextEdit view;
  QFont font = view.font();
  font.setPointSize(8);
  view.setFont(font);
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setReadOnly(true);
  view.resize(size);
  view.show();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

  QElapsedTimer clock;
  PaintWatch watch(view.viewport(), &clock);
  clock.start();
  watch.Arm();
  Show(&view, entry, as_logged);
  figures->shown_ms = clock.nsecsElapsed() / 1e6;
  view.viewport()->update();
  figures->first_ms = watch.WaitPainted(kWaitMs);
  if (figures->first_ms < 0) return false;
  if (!grab.isEmpty()) view.grab().save(grab + QStringLiteral("_top.png"));
  watch.Arm();
  // Only now: asking for the size lays out what the view has not laid out yet.
  figures->height_px = view.document()->size().height();
  // The scroll bar learns the size of what was laid out last on a later event.
  QScrollBar* bar = view.verticalScrollBar();
  const int end = static_cast<int>(figures->height_px) - view.viewport()->height();
  if (!harvel_test::WaitUntil([&] { return bar->maximum() >= end; }, kWaitMs)) return false;
  bar->setValue(bar->maximum());
  view.viewport()->update();
  figures->bottom_ms = watch.WaitPainted(kWaitMs);
  if (figures->bottom_ms < 0) return false;
  if (!grab.isEmpty()) {
    view.grab().save(grab + QStringLiteral("_bottom.png"));
    // Where a value is cut, and what follows it.
    const QTextCursor cut = view.document()->find(QStringLiteral("(value cut:"));
    if (!cut.isNull()) {
      bar->setValue(bar->value() + view.cursorRect(cut).top() - 120);
      QCoreApplication::processEvents();
      view.grab().save(grab + QStringLiteral("_cut.png"));
    }
  }
  const double before_small = clock.nsecsElapsed() / 1e6;
  watch.Arm();
  Show(&view, small, as_logged);
  view.viewport()->update();
  const double small_painted = watch.WaitPainted(kWaitMs);
  if (small_painted < 0) return false;
  figures->small_ms = small_painted - before_small;
  return true;
}

std::vector<int> Sizes(const char* list) {
  std::vector<int> sizes;
  for (const QString& kb : QString::fromUtf8(list).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    sizes.push_back(kb.toInt());
  }
  return sizes;
}

// "AxB,CxD" as the pairs (A, B), (C, D).
std::vector<std::pair<int, int>> Pairs(const char* list) {
  std::vector<std::pair<int, int>> pairs;
  for (const QString& pair : QString::fromUtf8(list).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QStringList parts = pair.split(QLatin1Char('x'));
    pairs.emplace_back(parts.value(0).toInt(), parts.value(1).toInt());
  }
  return pairs;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  harvel_test::UseProgramLook(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"));
  bool as_logged = false;
  double dpi = 96;
  QString grab;
  std::vector<int> sizes_kb = {100, 300, 1024, 3072};
  bool values = true;
  std::vector<int> messages = {1000, 10000, 50000, 1000000};
  std::vector<std::pair<int, int>> properties = {{10000, 200}, {100000, 20}};
  std::vector<int> devices = {100000};
  std::vector<int> tests = {100000};
  std::vector<std::pair<int, int>> test_rows = {{300, 100}, {500, 60}, {2000, 60}, {4000, 10}};
  std::vector<int> full_devices = {60};
  std::vector<int> device_messages = {10000};
  std::vector<std::pair<int, int>> value_then_lists = {{280000, 300000}};
  bool whole = true;
  QSize size(780, 430);  // the entry view of the 800 x 600 window
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--as-logged") == 0) {
      as_logged = true;
    } else if (std::strcmp(argv[i], "--kb") == 0 && i + 1 < argc) {
      sizes_kb = Sizes(argv[++i]);
    } else if (std::strcmp(argv[i], "--rows-only") == 0) {
      values = false;
    } else if (std::strcmp(argv[i], "--messages") == 0 && i + 1 < argc) {
      messages = Sizes(argv[++i]);
    } else if (std::strcmp(argv[i], "--devices") == 0 && i + 1 < argc) {
      devices = Sizes(argv[++i]);
    } else if (std::strcmp(argv[i], "--tests") == 0 && i + 1 < argc) {
      tests = Sizes(argv[++i]);
    } else if (std::strcmp(argv[i], "--no-whole") == 0) {
      whole = false;
    } else if (std::strcmp(argv[i], "--properties") == 0 && i + 1 < argc) {
      properties = Pairs(argv[++i]);
    } else if (std::strcmp(argv[i], "--test-rows") == 0 && i + 1 < argc) {
      test_rows = Pairs(argv[++i]);
    } else if (std::strcmp(argv[i], "--full-devices") == 0 && i + 1 < argc) {
      full_devices = Sizes(argv[++i]);
    } else if (std::strcmp(argv[i], "--device-messages") == 0 && i + 1 < argc) {
      device_messages = Sizes(argv[++i]);
    } else if (std::strcmp(argv[i], "--value-then-lists") == 0 && i + 1 < argc) {
      value_then_lists = Pairs(argv[++i]);
    } else if (std::strcmp(argv[i], "--width") == 0 && i + 1 < argc) {
      size.setWidth(std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--height") == 0 && i + 1 < argc) {
      size.setHeight(std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--dpi") == 0 && i + 1 < argc) {
      dpi = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--grab") == 0 && i + 1 < argc) {
      grab = QString::fromUtf8(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: shown_entry_bench [--as-logged] [--kb N[,N...]] [--rows-only] "
                   "[--messages N[,N...]] [--devices N[,N...]] [--tests N[,N...]] [--no-whole] "
                   "[--properties COUNTxLENGTH[,...]] [--test-rows TESTSxMESSAGES[,...]] "
                   "[--full-devices N[,N...]] [--device-messages N[,N...]] "
                   "[--value-then-lists LENGTHxMESSAGES[,...]] [--width W] [--height H] "
                   "[--dpi D] [--grab FOLDER]\n");
      return 2;
    }
  }
  KavriDpi::SetPhysicalDpiForTesting(dpi);
  RunAsTheProgram();

  struct Case {
    QString name;
    LogGroup group;
  };
  std::vector<Case> cases;
  if (!values) sizes_kb.clear();
  for (int kb : sizes_kb) {
    cases.push_back({QStringLiteral("%1 KB").arg(kb), GroupWithValues({Dump(kb * 1024)})});
  }
  if (values) {
    cases.push_back({QStringLiteral("20 x 149,000"),
                     GroupWithValues(std::vector<std::string>(20, Dump(149000)))});
    cases.push_back({QStringLiteral("a + 160,000 marks"), GroupWithValues({MarkedLetter(160000)})});
    cases.push_back({QStringLiteral("5 x a + 160,000 marks"),
                     GroupWithValues(std::vector<std::string>(5, MarkedLetter(160000)))});
  }
  for (int count : messages) {
    cases.push_back({QStringLiteral("%L1 messages").arg(count), GroupWithMessages(count)});
  }
  if (!messages.empty()) {
    cases.push_back({QStringLiteral("%L1 messages, more").arg(messages.back()),
                     GroupWithAListThenMore(messages.back())});
  }
  for (int count : devices) {
    cases.push_back({QStringLiteral("%L1 devices").arg(count), GroupWithDevices(count)});
  }
  for (int count : tests) {
    cases.push_back({QStringLiteral("%L1 tests").arg(count), GroupWithPassedTests(count)});
  }
  for (const auto& rows : properties) {
    cases.push_back({QStringLiteral("%1 x %2 properties").arg(rows.first).arg(rows.second),
                     GroupWithProperties(rows.first, rows.second)});
  }
  for (const auto& rows : test_rows) {
    cases.push_back({QStringLiteral("%L1 tests of %L2").arg(rows.first).arg(rows.second),
                     GroupWithTests(rows.first, rows.second)});
  }
  for (int count : full_devices) {
    cases.push_back({QStringLiteral("%1 devices 300/250/250").arg(count),
                     GroupWithFullDevices(count, 300, 250, 250)});
  }
  for (int count : device_messages) {
    cases.push_back(
        {QStringLiteral("device of %L1 messages").arg(count), GroupWithDeviceMessages(count)});
  }
  for (const auto& sizes : value_then_lists) {
    cases.push_back(
        {QStringLiteral("value of %L1, %L2 messages").arg(sizes.first).arg(sizes.second),
         GroupWithAValueThenLists(sizes.first, sizes.second)});
  }
  double unused_ms = 0;
  const LogGroup small_group = GroupWithValues({"S3Z9NB0K123456"});
  const HtmlLogEntry small =
      as_logged ? EntryOf(small_group) : ShownEntryOf(RecordsOf(small_group), &unused_ms);

  std::printf("%s, view %d x %d, %d DPI\n", as_logged ? "as logged" : "shown page", size.width(),
              size.height(), KavriDpi::Instance()->dpi());
  std::printf("%-26s %10s %10s %9s %10s %12s %12s %14s %10s\n", "entry", "whole ms", "records ms",
              "html ms", "shown ms", "painted ms", "bottom ms", "small after ms", "height px");
  for (size_t n = 0; n < cases.size(); ++n) {
    // The whole page, as an export builds it.
    double whole_ms = -1;
    if (whole || as_logged) {
      QElapsedTimer clock;
      clock.start();
      const HtmlLogEntry logged = EntryOf(cases[n].group);
      whole_ms = clock.nsecsElapsed() / 1e6;
    }
    double records_ms = 0;
    const LogEntryRecords records = RecordsOf(cases[n].group);
    QElapsedTimer built;
    built.start();
    const HtmlLogEntry entry =
        as_logged ? EntryOf(cases[n].group) : ShownEntryOf(records, &records_ms);
    const double html_ms = built.nsecsElapsed() / 1e6 - records_ms;
    Figures figures;
    const QString grab_name =
        grab.isEmpty() ? QString() : grab + QStringLiteral("/entry_%1").arg(n);
    const QByteArray name = cases[n].name.toUtf8();
    if (entry.html_.isEmpty() || !Open(entry, small, as_logged, size, grab_name, &figures)) {
      std::printf("%-26s not painted\n", name.constData());
      return 1;
    }
    std::printf("%-26s %10.1f %10.1f %9.1f %10.1f %12.1f %12.1f %14.1f %10.0f\n", name.constData(),
                whole_ms, records_ms, html_ms, figures.shown_ms, figures.first_ms,
                figures.bottom_ms, figures.small_ms, figures.height_px);
    std::fflush(stdout);
  }

  return 0;
}
