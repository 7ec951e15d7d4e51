// The log pages of a run whose test logged many messages, plain and run-all: the window keeps
// answering while the page is built, the page shows the run cut as the log history shows it,
// and the exports from it (HTML and PDF) hold every message.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/KavriContext.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlGenerator.h"
#include "logs/pages/LogsReader.h"
#include "logs/reading/LogEntryRecords.h"
#include "logs/reading/LogFileParser.h"
#include "mordu_service/InputRequest.h"
#include "run/ExecutionLogScreen.h"
#include "shell/KavriController.h"
#include "support/FakeModules.h"
#include "support/Files.h"
#include "support/TestSettings.h"
#include "templates/ExecutionLogScreenAllTests.h"

namespace {

constexpr int64_t kRun = 200;

// A short earlier run, then the run: one device whose one test logged `messages` messages.
std::string LogOf(int messages) {
  const std::string t = "20240501T120000+0000";
  std::string log = "+++ " + t + " MEMORY 100\nUDI: DIMM-OLD\nSTART TESTS\n" + t +
                    " START MARCH\n" + t + " STOP MARCH SUCCESS 1 S\nSTOP TESTS 0\n--- MEMORY\n";
  log += "+++ " + t + " MEMORY " + std::to_string(kRun) +
         "\nUDI: DIMM-0\nDISPLAY_NAME: DIMM\nSTART TESTS\n" + t + " START MARCH\n";
  for (int m = 0; m < messages; ++m) {
    log += t + " ERROR Mismatch at M" + std::to_string(m) + " CODE 1\n";
  }
  return log + t + " STOP MARCH FAILED 1 S\nSTOP TESTS 1\n--- MEMORY\n";
}

// The whole entry of the run, as the log reader builds it from the parsed log.
HtmlLogEntry WholeEntryOf(const std::string& log_path) {
  LogFileParser parser(false);
  const std::string folder = log_path.substr(0, log_path.rfind('/') + 1);
  EXPECT_EQ(parser.Open(folder, "mordu"), LogFileParser::LINE_ACCEPTED);
  parser.ParseFile();
  parser.SelectGroups(kRun, kRun, 1, false);
  QVector<HtmlLogEntry> entries;
  HtmlGenerator generator;
  generator.ReadLogGroup(entries, parser.NextGroup(false), 0, QStringLiteral("ALL"));
  return entries.isEmpty() ? HtmlLogEntry() : entries.last();
}

// Milliseconds the log reader takes to read the run as the pages read it (kept as records),
// without building anything of it: what any page of the run waits for at the least, on this
// machine as it is loaded now (the median of three).
qint64 ReadAloneMs() {
  std::vector<qint64> times;
  for (int i = 0; i < 3; ++i) {
    QVector<HtmlLogEntry> entries;
    LogEntryRecords records;
    LogsReader reader(static_cast<uint>(kRun), static_cast<uint>(kRun), &entries, 1, false, false);
    reader.set_records(&records);
    QElapsedTimer clock;
    clock.start();
    reader.StartRead();
    times.push_back(clock.elapsed());
    if (entries.isEmpty()) return -1;
  }
  std::sort(times.begin(), times.end());
  return times[1];
}

// The plain page and the run-all page, each made for the one module "MEMORY", and the entry
// each exports of a run's whole entry.
struct PageKind {
  const char* name;
  std::function<KavriScreen*(KavriController*, harvel_test::FakeModule*)> make;
  std::function<HtmlLogEntry(const HtmlLogEntry&, HtmlGenerator*)> exported;
};

const PageKind kKinds[] = {
    {"plain",
     [](KavriController* c, harvel_test::FakeModule*) -> KavriScreen* {
       return new ExecutionLogScreen(c);
     },
     [](const HtmlLogEntry& whole, HtmlGenerator*) { return whole; }},
    {"run-all",
     [](KavriController* c, harvel_test::FakeModule* module) -> KavriScreen* {
       auto* screen = new ExecutionLogScreenAllTests(c);
       screen->set_used_modules({module});
       return screen;
     },
     [](const HtmlLogEntry& whole, HtmlGenerator* generator) {
       generator->set_translation_context(QStringLiteral("RUN_ALL_TESTS"));
       return generator->CreateLogEntryAllModules({whole});
     }},
};

// The chooser answers `path` with its filter number `filter` (0 HTML, 1 PDF); the result
// dialog's title goes into `*result`.
void ChooseExport(const std::string& path, int filter, std::string* result) {
  ReportDialogs::SetSaveFileChooserForTesting([path, filter](QWidget*, const QString&,
                                                             const QString&, const QString& filters,
                                                             QString* selected) {
    if (selected != nullptr) *selected = filters.section(QStringLiteral(";;"), filter, filter);
    return QString::fromStdString(path);
  });
  ReportDialogs::SetResultDialogForTesting(
      [result](QWidget*, mordu_service::InputRequest& request) { *result = request.title_; });
}

std::string PdfText(const std::string& path) {
  QProcess reader;
  reader.start(QStringLiteral("pdftotext"), {QString::fromStdString(path), QStringLiteral("-")});
  if (!reader.waitForFinished(120000)) return "(pdftotext did not finish)";
  return reader.readAllStandardOutput().toStdString();
}

class LongRunLogPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller_ = std::make_unique<KavriController>();
    KavriContext* context = controller_->execution_context();
    context->run_times_ = 1;
    context->iteration_start_times_ = {kRun};
    context->current_iteration_ = 0;
  }
  void TearDown() override {
    ReportDialogs::SetSaveFileChooserForTesting(nullptr);
    ReportDialogs::SetResultDialogForTesting(nullptr);
    if (screen_ != nullptr) controller_->RemoveFlowScreen(screen_.get());
    screen_.reset();
    controller_.reset();
  }

  void WriteLog(int messages) { ASSERT_TRUE(harvel_test::WriteFile(log_path_, LogOf(messages))); }

  // Enters the page of `kind` from the event loop, as the View Log button does, and answers
  // the longest the event loop waited (a timer of 10 ms; the largest gap between two ticks)
  // until the page was entered.
  qint64 EnterAndWatchMs(const PageKind& kind) {
    screen_.reset(kind.make(controller_.get(), &memory_));
    controller_->AddFlowScreen(screen_.get(), false);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longest = std::max(longest, clock.elapsed() - last);
      last = clock.elapsed();
    });
    ticker.start(10);
    bool entered = false;
    QTimer::singleShot(0, [&] {
      controller_->GoToScreen(screen_.get());
      entered = true;
    });
    // Until the tick after the page was entered, which closes the gap it made.
    qint64 entered_at = -1;
    while (entered_at < 0 || last <= entered_at) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (entered && entered_at < 0) entered_at = clock.elapsed();
    }
    return longest;
  }

  // The text view of the page shown.
  QTextEdit* ShownView() const {
    QStackedWidget* stack = screen_->findChild<QStackedWidget*>();
    if (stack == nullptr || stack->currentIndex() <= 0) return nullptr;
    QWidget* page = stack->currentWidget();
    QTextEdit* view = qobject_cast<QTextEdit*>(page);
    return view != nullptr ? view : page->findChild<QTextEdit*>();
  }

  // Exports the page shown into `path` (0 HTML, 1 PDF); answers the result dialog's title.
  std::string Export(const std::string& path, int filter) {
    std::string result;
    ChooseExport(path, filter, &result);
    auto* plain = qobject_cast<ExecutionLogScreen*>(screen_.get());
    auto* all = qobject_cast<ExecutionLogScreenAllTests*>(screen_.get());
    (plain != nullptr ? plain->export_button() : all->export_button())->click();
    return result;
  }

  harvel_test::TestSettings settings_{HARVEL_FIXTURES_DIR "/mordu/basic"};
  const std::string log_path_ = settings_.root() + "/var/lib/harvel/mordu/mordu.log";
  harvel_test::FakeModule memory_{"MEMORY"};
  std::unique_ptr<KavriController> controller_;
  std::unique_ptr<KavriScreen> screen_;
};

// The page of a run of 100,000 messages is built without stopping the window for long: the
// log is read aside, so the event loop waits for building the page shown, less than the log
// reader alone takes to read the run (or 300 ms, when the read is quicker than that). Measured
// against that read, on the same machine at the same time, the bound holds on a busy one; the
// page's figures belong to its bench.
TEST_F(LongRunLogPagesTest, APageOf100000MessagesKeepsTheWindowAnswering) {
  WriteLog(100000);
  for (const PageKind& kind : kKinds) {
    const qint64 read_alone = ReadAloneMs();
    ASSERT_GE(read_alone, 0);
    const qint64 longest = EnterAndWatchMs(kind);
    EXPECT_LT(longest, std::max<qint64>(300, read_alone))
        << kind.name << ": the read alone took " << read_alone << " ms";
    QTextEdit* view = ShownView();
    ASSERT_NE(view, nullptr) << kind.name;
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("list cut"))) << kind.name;
    controller_->RemoveFlowScreen(screen_.get());
    screen_.reset();
  }
}

// Cut as the history cuts it: the whole entry's shown page, with a mark for the messages left
// out; the exports, HTML and PDF, hold every message.
TEST_F(LongRunLogPagesTest, ThePageIsCutAsTheHistoryShowsItAndTheExportsAreWhole) {
  constexpr int kMessages = 3000;
  WriteLog(kMessages);
  const HtmlLogEntry whole = WholeEntryOf(log_path_);
  ASSERT_TRUE(whole.html_.contains(QStringLiteral("M2999 ")));
  const QString shown = HtmlGenerator::ShownHtml(whole.html_);
  ASSERT_FALSE(shown.contains(QStringLiteral("M2999 ")));
  for (const PageKind& kind : kKinds) {
    EnterAndWatchMs(kind);
    ASSERT_NE(ShownView(), nullptr) << kind.name;
    auto* plain = qobject_cast<ExecutionLogScreen*>(screen_.get());
    auto* all = qobject_cast<ExecutionLogScreenAllTests*>(screen_.get());
    const HtmlLogEntry& entry = plain != nullptr ? plain->entries().last() : all->entries().last();
    EXPECT_EQ(entry.html_.toStdString(), shown.toStdString()) << kind.name;
    EXPECT_NE(ShownView()->toPlainText().indexOf(QStringLiteral("messages not shown")), -1)
        << kind.name;

    // Byte for byte the export of the whole entry, into a file of the same name.
    const std::string folder = settings_.root() + "/" + kind.name;
    ASSERT_TRUE(harvel_test::MakeFolders(folder + "/page") &&
                harvel_test::MakeFolders(folder + "/whole"));
    EXPECT_EQ(Export(folder + "/page/log.html", 0), "LOG_SAVED_HEADER") << kind.name;
    std::string result;
    ChooseExport(folder + "/whole/log.html", 0, &result);
    HtmlGenerator generator;
    HtmlLogEntry expected = kind.exported(whole, &generator);
    generator.ExportLogEntry(expected, 0, QString(), QStringLiteral("OK"), QString(),
                             QStringLiteral("ERROR"), QString());
    ASSERT_EQ(result, "OK");
    const std::string html = harvel_test::ReadFile(folder + "/page/log.html");
    EXPECT_NE(html.find("M2999 "), std::string::npos) << kind.name;
    EXPECT_TRUE(html == harvel_test::ReadFile(folder + "/whole/log.html")) << kind.name;

    const std::string pdf = settings_.root() + "/" + kind.name + ".pdf";
    EXPECT_EQ(Export(pdf, 1), "LOG_SAVED_HEADER") << kind.name;
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("M2999"), std::string::npos) << kind.name;
    EXPECT_EQ(text.find("list cut"), std::string::npos) << kind.name;
    controller_->RemoveFlowScreen(screen_.get());
    screen_.reset();
  }
}

}  // namespace
