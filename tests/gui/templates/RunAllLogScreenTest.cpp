// The run-all log screen over a small service log: pages per iteration with one box per
// module that logged it, the iteration labels, the export of one iteration of all modules,
// and the module names looked up as the log reader looks them up.
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QResource>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "logs/export/ReportDialogs.h"
#include "logs/reading/LogFileParser.h"
#include "mordu_service/InputRequest.h"
#include "shell/KavriController.h"
#include "support/FakeModules.h"
#include "support/Files.h"
#include "support/HeldRead.h"
#include "support/TestSettings.h"
#include "templates/ExecutionLogScreenAllTests.h"

namespace {

using harvel_test::FakeModule;

std::string Block(const std::string& module, int64_t group) {
  const std::string id = module + "-" + std::to_string(group);
  return "+++ 20240501T120000+0000 " + module + " " + std::to_string(group) + "\nUDI: " + id +
         "\nDISPLAY_NAME: DISK\nSTART TESTS\n20240501T120000+0000 START T\n"
         "20240501T120000+0000 STOP T SUCCESS 1 S\nSTOP TESTS CODE\n--- " +
         module + "\n";
}

// The titles of the module boxes on stack page `index`, in order.
std::string PageTitles(const ExecutionLogScreenAllTests& screen, int index) {
  auto* scroll =
      qobject_cast<QScrollArea*>(screen.form()->iterations_log_stackedWidget->widget(index));
  if (scroll == nullptr) return "(no page)";
  QLayout* layout = scroll->widget()->layout();
  std::string titles;
  for (int i = 0; i < layout->count(); ++i) {
    QWidget* box = layout->itemAt(i)->widget();
    if (box == nullptr) continue;
    QLabel* label = box->findChild<QLabel*>(QStringLiteral("module_name_label"));
    titles += (titles.empty() ? "" : " ") + label->text().toStdString();
  }
  return titles;
}

class RunAllLogScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller_ = std::make_unique<KavriController>();
    context_ = controller_->execution_context();
    ReportDialogs::SetSaveFileChooserForTesting([this](QWidget*, const QString&,
                                                       const QString& default_name,
                                                       const QString& filter, QString* selected) {
      default_name_ = default_name;
      if (selected != nullptr) *selected = filter.section(QStringLiteral(";;"), 0, 0);
      return QString::fromStdString(settings_.root() + "/export.html");
    });
    ReportDialogs::SetResultDialogForTesting(
        [this](QWidget*, mordu_service::InputRequest& request) {
          results_ += request.title_ + " ";
        });
  }
  void TearDown() override {
    ReportDialogs::SetSaveFileChooserForTesting(nullptr);
    ReportDialogs::SetResultDialogForTesting(nullptr);
    controller_.reset();
  }

  void WriteLog(const std::string& text) {
    ASSERT_TRUE(harvel_test::WriteFile(settings_.root() + "/var/lib/harvel/mordu/mordu.log", text));
  }
  // A run of the given start times, its screen entered with the modules in name order.
  std::unique_ptr<ExecutionLogScreenAllTests> Enter(int run_times, QVector<qint64> starts,
                                                    int current) {
    context_->run_times_ = run_times;
    context_->iteration_start_times_ = starts;
    context_->current_iteration_ = current;
    auto screen = std::make_unique<ExecutionLogScreenAllTests>(controller_.get());
    screen->set_used_modules({&alpha_, &beta_, &gamma_});
    controller_->AddFlowScreen(screen.get(), false);
    controller_->GoToScreen(screen.get());
    return screen;
  }
  std::string Exported() { return harvel_test::ReadFile(settings_.root() + "/export.html"); }

  harvel_test::TestSettings settings_{HARVEL_FIXTURES_DIR "/mordu/basic"};
  std::unique_ptr<KavriController> controller_;
  KavriContext* context_ = nullptr;
  FakeModule alpha_{"alpha"}, beta_{"beta"}, gamma_{"gamma"};
  QString default_name_;
  std::string results_;
};

TEST_F(RunAllLogScreenTest, PagesHoldABoxPerModuleThatLoggedTheIteration) {
  // An older run first; beta logged only the first iteration, gamma nothing.
  WriteLog(Block("beta", 50) + Block("alpha", 100) + Block("beta", 100) + Block("alpha", 200));
  auto screen = Enter(2, {100, 200}, 1);
  const ExecutionLogScreenAllTestsForm* form = screen->form();
  ASSERT_EQ(form->iterations_log_stackedWidget->count(), 3);
  EXPECT_EQ(PageTitles(*screen, 1), "alpha beta");
  EXPECT_EQ(PageTitles(*screen, 2), "alpha");
  EXPECT_EQ(screen->module_entries().size(), 2);
  EXPECT_EQ(form->iterations_log_stackedWidget->currentIndex(), 2);
  EXPECT_EQ(form->iteration_label->text(), QStringLiteral("2 OF 2"));
  EXPECT_FALSE(form->next_iteration_pushButton->isEnabled());
  EXPECT_FALSE(form->iteration_label->isHidden());
  EXPECT_FALSE(screen->export_button()->isHidden());

  form->previous_iteration_pushButton->click();
  EXPECT_EQ(context_->current_iteration_, 0);
  EXPECT_EQ(form->iteration_label->text(), QStringLiteral("1 OF 2"));
  EXPECT_FALSE(form->previous_iteration_pushButton->isEnabled());
  EXPECT_TRUE(form->next_iteration_pushButton->isEnabled());

  // Coming back shows the iteration chosen meanwhile, without reading again.
  screen->OnExit();
  context_->current_iteration_ = 1;
  screen->OnEnter();
  EXPECT_EQ(form->iterations_log_stackedWidget->currentIndex(), 2);
  EXPECT_EQ(screen->entries().size(), 3);
  controller_->RemoveFlowScreen(screen.get());
}

TEST_F(RunAllLogScreenTest, IterationCountAndReadFailures) {
  const struct {
    const char* name;
    bool log;
    int run_times;
    QVector<qint64> starts;
    int pages;  // including the message page
    const char* message;
  } cases[] = {
      {"one iteration", true, 1, {200}, 2, ""},
      // Until stopped, ended by a system event: as many iterations as started.
      {"run count 0", true, 0, {100, 200}, 3, ""},
      {"no start time", true, 1, {}, 1, "NO_LOGS_FOUND_ON_INTERVAL"},
      {"no log file", false, 2, {100, 200}, 1, "LOG_FILE_NOT_FOUND"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.log)
      WriteLog(Block("alpha", 100) + Block("alpha", 200));
    else
      ASSERT_EQ(std::remove((settings_.root() + "/var/lib/harvel/mordu/mordu.log").c_str()), 0);
    auto screen = Enter(c.run_times, c.starts, 0);
    const ExecutionLogScreenAllTestsForm* form = screen->form();
    EXPECT_EQ(form->iterations_log_stackedWidget->count(), c.pages);
    EXPECT_EQ(form->log_status_label->text().toStdString(), c.message);
    const bool found = c.pages > 1;
    EXPECT_EQ(form->iterations_log_stackedWidget->currentIndex(), found ? 1 : 0);
    EXPECT_EQ(screen->export_button()->isHidden(), !found);
    // The arrows only for more than one iteration.
    EXPECT_EQ(form->next_iteration_pushButton->isHidden(), c.pages <= 2);
    EXPECT_EQ(form->iteration_label->isHidden(), c.pages <= 2);
    controller_->RemoveFlowScreen(screen.get());
  }
}

// Written anew under every reading: the note and nothing else; quiet again, the next visit
// reads the log. Written anew once: read again, the run whole from the new log.
TEST_F(RunAllLogScreenTest, ALogThatChangesWhileReadShowsTheNoteOrTheRunWhole) {
  const std::string path = settings_.root() + "/var/lib/harvel/mordu/mordu.log";
  const std::string log = Block("alpha", 100) + Block("beta", 100) + Block("alpha", 200);
  const std::string other = Block("gamma", 7) + Block("gamma", 8) + Block("gamma", 9);
  WriteLog(log);
  std::atomic<int> reads{0};
  LogFileParser::SetReadHookForTesting(
      [&](uint64_t) { harvel_test::WriteFile(path, reads.fetch_add(1) % 2 == 0 ? other : log); });
  auto screen = Enter(2, {100, 200}, 0);
  LogFileParser::SetReadHookForTesting(nullptr);
  const ExecutionLogScreenAllTestsForm* form = screen->form();
  EXPECT_EQ(form->iterations_log_stackedWidget->currentIndex(), 0);
  EXPECT_EQ(form->log_status_label->text(), QStringLiteral("LOG_FILE_CHANGED_VIEW_AGAIN"));
  EXPECT_EQ(form->iterations_log_stackedWidget->count(), 1);
  EXPECT_TRUE(screen->export_button()->isHidden());
  EXPECT_TRUE(form->next_iteration_pushButton->isHidden());

  WriteLog(log);
  screen->OnExit();
  screen->OnEnter();
  ASSERT_EQ(form->iterations_log_stackedWidget->count(), 3);
  EXPECT_EQ(form->iterations_log_stackedWidget->currentIndex(), 1);
  EXPECT_EQ(PageTitles(*screen, 1), "alpha beta");
  EXPECT_EQ(PageTitles(*screen, 2), "alpha");
  EXPECT_FALSE(screen->export_button()->isHidden());
  // Read whole once, the log is not read again: the pages stay as they are.
  screen->OnExit();
  screen->OnEnter();
  EXPECT_EQ(form->iterations_log_stackedWidget->count(), 3);
  controller_->RemoveFlowScreen(screen.get());

  WriteLog(other);
  reads = 0;
  LogFileParser::SetReadHookForTesting([&](uint64_t) {
    if (reads.fetch_add(1) == 0) harvel_test::WriteFile(path, log);
  });
  screen = Enter(2, {100, 200}, 0);
  LogFileParser::SetReadHookForTesting(nullptr);
  ASSERT_EQ(screen->form()->iterations_log_stackedWidget->count(), 3);
  EXPECT_EQ(PageTitles(*screen, 1), "alpha beta");
  EXPECT_EQ(PageTitles(*screen, 2), "alpha");
  controller_->RemoveFlowScreen(screen.get());
}

// A copy over the log from its start while the page reads it: growing under every reading,
// the note; read cut while the copy stood still, the run shows incomplete, and whole on the
// next visit once the copy is done.
TEST_F(RunAllLogScreenTest, ALogRestoredUnderTheReadNeverLeavesTheRunCut) {
  const std::string path = settings_.root() + "/var/lib/harvel/mordu/mordu.log";
  const std::string log = Block("alpha", 100) + Block("beta", 100) + Block("alpha", 200);
  const std::string cut = log.substr(0, log.size() - 30);
  WriteLog(log.substr(0, log.size() - 60));
  LogFileParser::SetReadHookForTesting([&](uint64_t) { harvel_test::WriteFile(path, cut); });
  auto screen = Enter(2, {100, 200}, 0);
  LogFileParser::SetReadHookForTesting(nullptr);
  const ExecutionLogScreenAllTestsForm* form = screen->form();
  EXPECT_EQ(form->iterations_log_stackedWidget->currentIndex(), 0);
  EXPECT_EQ(form->log_status_label->text(), QStringLiteral("LOG_FILE_CHANGED_VIEW_AGAIN"));
  EXPECT_TRUE(screen->export_button()->isHidden());

  WriteLog(cut);
  screen->OnExit();
  screen->OnEnter();
  ASSERT_EQ(screen->entries().size(), 3);
  EXPECT_TRUE(screen->entries()[2].broken_);
  WriteLog(log);
  screen->OnExit();
  screen->OnEnter();
  ASSERT_EQ(screen->entries().size(), 3);
  EXPECT_FALSE(screen->entries()[2].broken_);
  ASSERT_EQ(form->iterations_log_stackedWidget->count(), 3);
  EXPECT_EQ(PageTitles(*screen, 1), "alpha beta");
  EXPECT_EQ(PageTitles(*screen, 2), "alpha");
  EXPECT_EQ(screen->module_entries().size(), 2);
  controller_->RemoveFlowScreen(screen.get());
}

TEST_F(RunAllLogScreenTest, ExportJoinsTheShownIterationOfEveryModule) {
  WriteLog(Block("alpha", 100) + Block("beta", 100) + Block("alpha", 200));
  auto screen = Enter(2, {100, 200}, 0);
  screen->export_button()->click();
  EXPECT_EQ(default_name_, QStringLiteral("harvel_diagnostics_log.html"));
  EXPECT_EQ(results_, "LOG_SAVED_HEADER ");
  std::string page = Exported();
  const size_t alpha = page.find("alpha-100");
  const size_t beta = page.find("beta-100");
  EXPECT_NE(alpha, std::string::npos);
  EXPECT_NE(beta, std::string::npos);
  EXPECT_LT(alpha, beta);
  EXPECT_EQ(page.find("alpha-200"), std::string::npos);

  // beta has no entry for the second iteration: its part is empty.
  screen->form()->next_iteration_pushButton->click();
  screen->export_button()->click();
  page = Exported();
  EXPECT_NE(page.find("alpha-200"), std::string::npos);
  EXPECT_EQ(page.find("beta-"), std::string::npos);
  EXPECT_EQ(page.find("alpha-100"), std::string::npos);
  controller_->RemoveFlowScreen(screen.get());
}

TEST_F(RunAllLogScreenTest, ModuleKeepsItsBoxWhenAnotherModuleTranslatesItsName) {
  // beta's translations have a key "alpha" of their own ("Alpha part"), searched first.
  for (const char* name : {"alpha", "beta"}) {
    const QString rcc =
        QStringLiteral(RUN_ALL_MODULE_RESOURCES_DIR "/%1.rcc").arg(QLatin1String(name));
    ASSERT_TRUE(QResource::registerResource(rcc)) << rcc.toStdString();
    ASSERT_TRUE(KavriTranslator::LoadTranslator(QLatin1String(name)));
    ASSERT_TRUE(KavriTranslator::InstallTranslator(QLatin1String(name)));
  }
  ASSERT_EQ(KavriTranslate("alpha"), QStringLiteral("Alpha part"));
  WriteLog(Block("alpha", 100) + Block("beta", 100));
  auto screen = Enter(1, {100}, 0);
  EXPECT_EQ(PageTitles(*screen, 1), "Alpha Beta");
  controller_->RemoveFlowScreen(screen.get());
  KavriTranslator::ClearTranslators();
}

// The window keeps answering while the page reads, and the page shows the run once the read
// has ended; unloaded while it waits, the page lets the read write nothing into what it
// cleared, and the next visit reads the run again.
TEST_F(RunAllLogScreenTest, TheWindowKeepsAnsweringWhileThePageReadsAndAnUnloadWaits) {
  WriteLog(Block("alpha", 100) + Block("beta", 100) + Block("alpha", 200));
  std::unique_ptr<ExecutionLogScreenAllTests> screen;
  {
    // Without the read aside, the held read keeps the window's thread for the whole hold.
    harvel_test::HeldRead read(std::chrono::seconds(3));
    harvel_test::ReleasingTicker ticker(&read);
    screen = Enter(2, {100, 200}, 0);
    EXPECT_GE(ticker.ticks(), 3);
  }
  const ExecutionLogScreenAllTestsForm* form = screen->form();
  ASSERT_EQ(form->iterations_log_stackedWidget->count(), 3);
  EXPECT_EQ(PageTitles(*screen, 1), "alpha beta");
  controller_->RemoveFlowScreen(screen.get());

  context_->run_times_ = 2;
  screen = std::make_unique<ExecutionLogScreenAllTests>(controller_.get());
  screen->set_used_modules({&alpha_, &beta_, &gamma_});
  controller_->AddFlowScreen(screen.get(), false);
  {
    harvel_test::HeldRead read;
    QTimer::singleShot(0, [&] {
      read.Release();
      screen->Unload();
    });
    screen->OnEnter();
  }
  EXPECT_EQ(screen->form()->iterations_log_stackedWidget->count(), 1);
  EXPECT_TRUE(screen->entries().isEmpty());
  screen->OnExit();
  screen->OnEnter();
  ASSERT_EQ(screen->form()->iterations_log_stackedWidget->count(), 3);
  EXPECT_EQ(PageTitles(*screen, 2), "alpha");
  controller_->RemoveFlowScreen(screen.get());
}

}  // namespace

