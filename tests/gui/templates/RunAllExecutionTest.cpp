// Run-all against the real stand-in service on the worker thread, with the fixture modules
// of several names: the whole road from the run button to the log, the iteration loop and
// its end, and the plan's life while a run is in progress.
#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/FindOrAdd.h"
#include "core/DevicesScanController.h"
#include "core/DiagnosticsSuite.h"
#include "core/KavriContext.h"
#include "core/MorduServiceExecutor.h"
#include "mordu_service/Settings.h"
#include "run/DevicesLoadingScreen.h"
#include "run/DiagnosticWidget.h"
#include "run/KavriComboBox.h"
#include "run/ProgressWidget.h"
#include "run/TestWidget.h"
#include "shell/KavriController.h"
#include "shell/KavriDialog.h"
#include "shell/KavriDialogSeam.h"
#include "support/Files.h"
#include "support/TestSettings.h"
#include "support/WaitUntil.h"
#include "templates/AllTestsScreen.h"
#include "templates/ExecutionAllTestsScreen.h"
#include "templates/ExecutionLogScreenAllTests.h"

namespace {

using harvel_test::WaitUntil;
using mordu_service::ModuleInterfaceView;

// The execution screen with its end of iteration recorded.
class ProbedExecutionAllTestsScreen : public ExecutionAllTestsScreen {
 public:
  using ExecutionAllTestsScreen::ExecutionAllTestsScreen;
  std::vector<std::pair<int, int>> additional_;  // (finished executions, iteration)

 protected:
  // Keeps both counters as they stand at the moment of the call, so a test can tell how often an
  // iteration ended and how many modules had finished by then. Three modules run for two
  // iterations should leave {3, 0} and {3, 1}.
  void FinishedExecutionAdditionalAction() override {
    additional_.emplace_back(finished_modules_, running_iteration_);
  }
};

// The titles of the module boxes in a column of boxes, in order.
std::string BoxTitles(QWidget* column) {
  std::string titles;
  for (int i = 0; i < column->layout()->count(); ++i) {
    QWidget* box = column->layout()->itemAt(i)->widget();
    // Layout items that are not widgets give a null here, and other widgets in the column are no
    // module boxes. What passes must hold a module_name_label, since its text is read without a
    // check.
    if (box == nullptr || box->objectName() != QLatin1String("ContainerWidget")) continue;
    QLabel* label = box->findChild<QLabel*>(QStringLiteral("module_name_label"));
    titles += (titles.empty() ? "" : " ") + label->text().toStdString();
  }
  return titles;
}

class RunAllExecutionTest : public ::testing::Test {
 protected:
  // Each step needs the one before: the context belongs to the controller, the modules come from
  // the context's executor, and available_modules_ is filled from the map of loaded modules.
  void SetUp() override {
    controller_ = std::make_unique<KavriController>();
    controller_->resize(900, 700);
    context_ = controller_->execution_context();
    MorduServiceExecutor* executor = context_->executor_;
    // The blocking calls run on the executor's thread and return only when it has finished, so the
    // unload is over before the load begins and the list of loaded modules is complete when it is
    // read below. They would deadlock if the executor lived on the calling thread.
    ASSERT_TRUE(QMetaObject::invokeMethod(executor, &MorduServiceExecutor::UnloadModules,
                                          Qt::BlockingQueuedConnection));
    ASSERT_TRUE(QMetaObject::invokeMethod(
        executor, [executor] { executor->LoadModules(false); }, Qt::BlockingQueuedConnection));
    for (ModuleInterfaceView* module : *executor->loaded_modules())
      modules_[module->name()] = module;
    // Checked before the names are looked up, because operator[] on the map would quietly insert a
    // null module for a name that was not loaded.
    ASSERT_EQ(modules_.size(), 4u);
    // As the modules screen leaves them: in the order their checks answered.
    for (const char* name : {"bravo", "charlie", "Zulu", "alpha"}) {
      // This order is deliberately not the name order, so an expected "Zulu alpha bravo" shows
      // that the run sorted the modules. Upper case comes before lower case there.
      context_->available_modules_.append(modules_[name]);
    }
    context_->unattended_ = true;
  }
  // The globals and the dialog hook are static and may still point at locals of the test that just
  // ended, so they are cleared for the next one. The controller is destroyed by hand because
  // members go in reverse order of declaration: the suites in owned_ would otherwise be freed
  // while it was still alive.
  void TearDown() override {
    ExecutionScreen::SetGlobalsForTesting(nullptr);
    KavriDialogSeam::SetHookForTesting(nullptr);
    controller_.reset();
  }

  void ScanAll() {
    // The spy is connected before the first request, so no finished scan can be missed; the four
    // awaited signals are one for each available module.
    QSignalSpy scanned(context_->scan_controller_, &DevicesScanController::ScanFinished);
    for (ModuleInterfaceView* module : context_->available_modules_) {
      context_->scan_controller_->RequestScan(module);
    }
    ASSERT_TRUE(WaitUntil([&] { return scanned.count() == 4; }, 20000));
  }

  // The quick tests of the named modules, one suite per device; the test owns them.
  ModulesSuites QuickPlan(std::vector<std::string> names) {
    // Reads the components each module has now, so the modules must be scanned first. The plan
    // holds raw pointers only: suites and lists stay valid until the fixture is destroyed, which
    // is after any screen local to a test.
    ModulesSuites plan;
    for (const std::string& name : names) {
      ModuleInterfaceView* module = modules_[name];
      QVector<DiagnosticsSuite*> suites;
      for (mordu_service::SystemComponentView* device : *module->system_components()) {
        auto* suite = new DiagnosticsSuite{device, new mordu_service::DiagnosticList()};
        for (mordu_service::DiagnosticView* diagnostic : *module->diagnostics()) {
          for (mordu_service::TestView* test : *diagnostic->tests()) {
            if (test->attributes().kind == 1 && !test->RequiresUser() && test->AppliesTo(device)) {
              // The inner call yields the diagnostic's entry in the suite and the outer one puts
              // the test into it. As this happens only for an accepted test, a diagnostic with no
              // matching test gets no entry, while a device with none still gets a suite with an
              // empty list.
              FindOrAdd(FindOrAdd(*suite->diagnostics_, diagnostic), test);
            }
          }
        }
        suites.append(suite);
        owned_.push_back(std::unique_ptr<DiagnosticsSuite>(suite));
        owned_lists_.push_back(std::unique_ptr<mordu_service::DiagnosticList>(suite->diagnostics_));
      }
      plan.append(qMakePair(module, suites));
    }
    return plan;
  }

  // "+++" lines of the service's log as "module@iteration", the iteration found by the
  // group number among the run's start times ("?" for none).
  std::string LoggedRuns() {
    // One entry comes out per "+++" line, so a module that logs two devices appears twice in an
    // iteration. With start times {100, 200}, a line "+++ <time> alpha 200" gives "alpha@1".
    std::istringstream log(
        harvel_test::ReadFile(settings_.root() + "/var/lib/harvel/mordu/mordu.log"));
    std::string line, runs;
    while (std::getline(log, line)) {
      if (line.rfind("+++ ", 0) != 0) continue;
      std::istringstream words(line.substr(4));
      std::string time, module;
      qint64 group = 0;
      words >> time >> module >> group;
      // indexOf returns the first match, or -1 for none. Two iterations with equal start times
      // would therefore both be reported as the earlier one, so start times have to differ for the
      // result to mean anything.
      const int iteration = context_->iteration_start_times_.indexOf(group);
      runs += (runs.empty() ? "" : " ") + module + "@" +
              (iteration < 0 ? std::string("?") : std::to_string(iteration));
    }
    return runs;
  }

  // A screen that has not started is not busy either, so this may be called only after the run has
  // begun. It returns false on a timeout, which is why callers assert on it.
  bool RunToEnd(ExecutionScreen* screen, int timeout_ms = 30000) {
    QString message;
    return WaitUntil([&] { return !screen->isBusy(message); }, timeout_ms);
  }

  // Declared first so that the settings are in place before the controller is built and outlive
  // every other member.
  harvel_test::TestSettings settings_{HARVEL_FIXTURES_DIR "/mordu/runall"};
  std::unique_ptr<KavriController> controller_;
  KavriContext* context_ = nullptr;
  std::map<std::string, ModuleInterfaceView*> modules_;
  std::vector<std::unique_ptr<DiagnosticsSuite>> owned_;
  std::vector<std::unique_ptr<mordu_service::DiagnosticList>> owned_lists_;
};

TEST_F(RunAllExecutionTest, RunButtonRunsEveryModuleInNameOrderOncePerIterationThenTheLog) {
  DevicesLoadingScreen loading(controller_.get());
  controller_->AddDefaultScreen(&loading);
  context_->devices_loading_screen_ = &loading;
  auto screen = std::make_unique<AllTestsScreen>(controller_.get());
  controller_->AddFlowScreen(screen.get(), true);
  controller_->GoToScreen(screen.get());
  screen->form()->iterations_number_comboBox->setCurrentIndex(1);  // "2"
  screen->run_button()->click();
  // The click leads to the loading screen first; the execution screen becomes current only later,
  // so the wait below must come before RunToEnd.
  EXPECT_EQ(controller_->current_screen(), &loading);
  ExecutionAllTestsScreen* execution = screen->execution_screen();
  ASSERT_TRUE(WaitUntil([&] { return controller_->current_screen() == execution; }, 20000));
  ASSERT_TRUE(RunToEnd(execution));

  // charlie has no quick test: no plan, no box, no log; the tape only gets ALL_QUICK.
  ASSERT_EQ(context_->iteration_start_times_.size(), 2);
  EXPECT_LT(context_->iteration_start_times_[0], context_->iteration_start_times_[1]);
  // alpha logs two blocks per iteration because it has two devices. Together with one each for
  // Zulu and bravo, that also makes the four device widgets expected on each page below.
  EXPECT_EQ(LoggedRuns(), "Zulu@0 alpha@0 alpha@0 bravo@0 Zulu@1 alpha@1 alpha@1 bravo@1");
  ASSERT_EQ(execution->iteration_widgets().size(), 2);
  for (ExecutionIterationWidgets* page : execution->iteration_widgets()) {
    EXPECT_EQ(BoxTitles(page->container_), "Zulu alpha bravo");
    ASSERT_EQ(page->diagnostic_widgets_.size(), 4);
    int rows = 0;
    for (DiagnosticWidget* device : page->diagnostic_widgets_) {
      for (TestWidget* row : device->rows()) {
        EXPECT_EQ(row->test_status(), ROW_SUCCESS);
        ++rows;
      }
    }
    EXPECT_EQ(rows, 5);
  }
  EXPECT_EQ(execution->form()->iteration_label_->text(), QStringLiteral("2 OF 2"));
  EXPECT_FALSE(execution->view_log_button()->isHidden());

  execution->view_log_button()->click();
  ExecutionLogScreenAllTests* log = screen->log_screen();
  ASSERT_EQ(controller_->current_screen(), log);
  QStackedWidget* pages = log->form()->iterations_log_stackedWidget;
  // Page 0 is the message page, so iteration i is shown on page i + 1: two iterations make three
  // pages, and the last one has index 2.
  ASSERT_EQ(pages->count(), 3);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(BoxTitles(qobject_cast<QScrollArea*>(pages->widget(i))->widget()),
              "Zulu alpha bravo");
  }
  EXPECT_EQ(pages->currentIndex(), 2);  // the page the run ended on
  EXPECT_EQ(log->form()->iteration_label->text(), QStringLiteral("2 OF 2"));
  EXPECT_TRUE(log->form()->previous_iteration_pushButton->isEnabled());
  EXPECT_FALSE(log->form()->next_iteration_pushButton->isEnabled());
  EXPECT_FALSE(log->export_button()->isHidden());

  // Back on the execution screen nothing runs again.
  log->back_button()->click();
  EXPECT_EQ(controller_->current_screen(), execution);
  QString message;
  EXPECT_FALSE(execution->isBusy(message));
  EXPECT_EQ(context_->iteration_start_times_.size(), 2);
  // The controller must let go of the screen before the unique_ptr destroys it at the end of the
  // test.
  controller_->RemoveFlowScreen(screen.get());
}

TEST_F(RunAllExecutionTest, IterationEndsOnlyAfterItsLastModuleAndAllShareOneStartTime) {
  // The screen is entered directly here, without the loading screen, so the devices have to be
  // scanned before QuickPlan reads them.
  ScanAll();
  context_->run_times_ = 2;
  // A start time left from an earlier run: the new ones are logged, not the old one.
  context_->iteration_start_times_ = {1000};
  ProbedExecutionAllTestsScreen screen(controller_.get());
  screen.set_components_diagnostics_suites(QuickPlan({"Zulu", "alpha", "bravo"}));
  screen.OnEnter();
  ASSERT_TRUE(RunToEnd(&screen));
  // The count is 3 both times: it starts again with each iteration (it would otherwise reach 6),
  // and the hook is called once per iteration rather than once per module.
  const std::vector<std::pair<int, int>> expected{{3, 0}, {3, 1}};
  EXPECT_EQ(screen.additional_, expected);
  // The old start time keeps index 0, so the two new iterations are found at 1 and 2. An "@0"
  // would mean that blocks had been logged under the old group.
  EXPECT_EQ(LoggedRuns(), "Zulu@1 alpha@1 alpha@1 bravo@1 Zulu@2 alpha@2 alpha@2 bravo@2");
}

TEST_F(RunAllExecutionTest, EndlessConfiguredRunReusesOnePageUntilStopped) {
  ScanAll();
  ConfigIniGlobals globals;
  // Zero means run until stopped. It is set through the globals here, not through the context's
  // run_times_, which the screen is later expected to set to the real count.
  globals.set_run_times(0);
  ExecutionScreen::SetGlobalsForTesting(&globals);
  ExecutionAllTestsScreen screen(controller_.get());
  screen.set_components_diagnostics_suites(QuickPlan({"Zulu", "bravo"}));
  QSignalSpy stopped(&screen, &KavriScreen::Stopped);
  screen.OnEnter();
  // Three start times prove that the run goes on past a single iteration; the number reached by
  // the time of the stop depends on timing, so the checks below use the actual count.
  ASSERT_TRUE(WaitUntil([&] { return context_->iteration_start_times_.size() >= 3; }, 20000));
  QString message;
  EXPECT_TRUE(screen.isBusy(message));
  screen.Stop();
  ASSERT_TRUE(RunToEnd(&screen));
  EXPECT_EQ(stopped.count(), 1);
  EXPECT_EQ(screen.iteration_widgets().size(), 1);
  // The run count becomes the iterations that ran, each of them logged under its own group.
  const int started = context_->iteration_start_times_.size();
  EXPECT_EQ(context_->run_times_, started);
  std::string expected;
  for (int i = 0; i < started; ++i) {
    // For three started iterations this builds "Zulu@0 bravo@0 Zulu@1 bravo@1 Zulu@2 bravo@2".
    // Both modules are expected even in the iteration that was stopped.
    expected += (i ? " " : "") + ("Zulu@" + std::to_string(i)) + " bravo@" + std::to_string(i);
  }
  EXPECT_EQ(LoggedRuns(), expected);
  EXPECT_TRUE(screen.view_log_button()->isHidden());
}

// No progress update follows the end of an iteration: a stopped one must stop saying "in
// progress" on every page the stop reached, in every module's box.
TEST_F(RunAllExecutionTest, StoppedRunSaysAbortedOnEveryStoppedPage) {
  ScanAll();
  mordu_service::SetDelayScaleForTesting(1);
  context_->run_times_ = 2;
  ExecutionAllTestsScreen screen(controller_.get());
  screen.set_components_diagnostics_suites(QuickPlan({"Zulu", "bravo"}));
  screen.OnEnter();
  // The stop has to arrive while Zulu is still at work: every row is expected to be ROW_ABORTED,
  // and a test that had already finished would keep its own result.
  ASSERT_TRUE(WaitUntil([&] { return context_->module_name_ == QStringLiteral("Zulu"); }, 10000));
  screen.stop_button()->click();
  ASSERT_TRUE(RunToEnd(&screen));
  ASSERT_EQ(context_->iteration_start_times_.size(), 2);  // the second one still started
  for (int page = 0; page < 2; ++page) {
    ProgressWidget* progress = screen.iteration_widgets().at(page)->progress_widget_;
    EXPECT_EQ(progress->status_label()->text(), QStringLiteral("ABORTED")) << page;
    EXPECT_LT(progress->progress_bar()->value(), 100) << page;
    for (DiagnosticWidget* device : screen.iteration_widgets().at(page)->diagnostic_widgets_) {
      for (TestWidget* row : device->rows()) EXPECT_EQ(row->test_status(), ROW_ABORTED) << page;
    }
  }
}

// A test cancelled under a system event that ends nothing marks its own iteration only.
TEST_F(RunAllExecutionTest, CancelledIterationDoesNotMarkTheNextOne) {
  ScanAll();
  // SetUp turns unattended mode on; this test needs the question to be really put, so that the
  // hook below can react to it.
  context_->unattended_ = false;
  context_->run_times_ = 2;
  int questions = 0;
  KavriDialogSeam::SetHookForTesting([&](QDialog* dialog) {
    auto* kavri = qobject_cast<KavriDialog*>(dialog);
    ASSERT_NE(kavri, nullptr);
    if (kavri->request()->text_ != "IS_THE_LED_ON") {
      kavri->answer_button(0)->click();  // the notice before the run
    } else if (++questions == 1) {
      context_->executor_->NotifySystemEvent(mordu_service::SYSTEM_EVENT_SESSION_LOCK);
    } else {
      kavri->answer_button(2)->click();  // YES
    }
  });
  ModuleInterfaceView* alpha = modules_["alpha"];
  mordu_service::DiagnosticView* quick = alpha->diagnostics()->at(0);
  mordu_service::TestView* look = nullptr;
  // QuickPlan leaves out tests that require a user, so this plan is put together by hand around
  // the single test LOOK.
  for (mordu_service::TestView* test : *quick->tests()) {
    if (test->name() == "LOOK") look = test;
  }
  ASSERT_NE(look, nullptr);
  // The suite is a local and only its list is handed to the fixture. It is declared before the
  // screen, so it is destroyed after the screen that points to it.
  DiagnosticsSuite suite{alpha->system_components()->at(0), new mordu_service::DiagnosticList()};
  owned_lists_.push_back(std::unique_ptr<mordu_service::DiagnosticList>(suite.diagnostics_));
  FindOrAdd(FindOrAdd(*suite.diagnostics_, quick), look);
  ModulesSuites plan;
  plan.append(qMakePair(alpha, QVector<DiagnosticsSuite*>{&suite}));
  ExecutionAllTestsScreen screen(controller_.get());
  screen.set_components_diagnostics_suites(plan);
  screen.OnEnter();
  ASSERT_TRUE(RunToEnd(&screen));
  ASSERT_EQ(questions, 2);
  ASSERT_EQ(screen.iteration_widgets().size(), 2);
  EXPECT_EQ(screen.iteration_widgets().at(0)->diagnostic_widgets_.at(0)->Row(0)->test_status(),
            ROW_ABORTED);
  EXPECT_EQ(screen.iteration_widgets().at(0)->progress_widget_->status_label()->text(),
            QStringLiteral("ABORTED"));
  EXPECT_EQ(screen.iteration_widgets().at(1)->diagnostic_widgets_.at(0)->Row(0)->test_status(),
            ROW_SUCCESS);
  EXPECT_EQ(screen.iteration_widgets().at(1)->progress_widget_->status_label()->text(),
            QStringLiteral("FINISHED"));
  // The test withdraws the event only here, so the second iteration succeeded without the test
  // clearing it in between.
  context_->executor_->ClearSystemEvent();
}

TEST_F(RunAllExecutionTest, EmptyPlanEndsAtOnceAndAPlanWithoutTestsAfterOneIteration) {
  {
    ExecutionAllTestsScreen screen(controller_.get());
    screen.OnEnter();
    QString message;
    // Checked straight after OnEnter with no waiting: with no plan set, the run must already be
    // over when that call returns.
    EXPECT_FALSE(screen.isBusy(message));
    EXPECT_TRUE(context_->iteration_start_times_.isEmpty());
    EXPECT_FALSE(screen.view_log_button()->isHidden());
    EXPECT_EQ(screen.form()->running_tests_label_->text(), QStringLiteral("TESTS_RESULT"));
  }
  // A module without suites is still executed, but it has nothing to run for ever.
  ConfigIniGlobals globals;
  globals.set_run_times(0);
  ExecutionScreen::SetGlobalsForTesting(&globals);
  ExecutionAllTestsScreen screen(controller_.get());
  ModulesSuites plan;
  plan.append(qMakePair(modules_["bravo"], QVector<DiagnosticsSuite*>()));
  screen.set_components_diagnostics_suites(plan);
  screen.OnEnter();
  ASSERT_TRUE(RunToEnd(&screen));
  // Even with the endless setting exactly one iteration starts; without that limit RunToEnd would
  // time out.
  EXPECT_EQ(context_->iteration_start_times_.size(), 1);
  EXPECT_EQ(BoxTitles(screen.iteration_widgets().at(0)->container_), "");
}

TEST_F(RunAllExecutionTest, ScreenDestroyedDuringARunKeepsItsPlanForTheQueuedExecutions) {
  mordu_service::SetDelayScaleForTesting(1);
  DevicesLoadingScreen loading(controller_.get());
  controller_->AddDefaultScreen(&loading);
  context_->devices_loading_screen_ = &loading;
  auto screen = std::make_unique<AllTestsScreen>(controller_.get());
  controller_->AddFlowScreen(screen.get(), true);
  controller_->GoToScreen(screen.get());
  screen->run_button()->click();
  ExecutionAllTestsScreen* execution = screen->execution_screen();
  ASSERT_TRUE(WaitUntil([&] { return controller_->current_screen() == execution; }, 20000));
  ASSERT_TRUE(WaitUntil([&] { return context_->module_name_ == QStringLiteral("Zulu"); }, 20000));
  // As the modules screen does when it is entered again.
  controller_->RemoveFlowScreen(screen.get());
  // Destroys the screen while Zulu is running and the executions of alpha and bravo are still
  // queued, so whatever these use of the plan must outlive the screen.
  screen.reset();
  // Runs after the executions still queued: alpha and bravo, on their own devices.
  ASSERT_TRUE(QMetaObject::invokeMethod(
      context_->executor_, [] {}, Qt::BlockingQueuedConnection));
  const std::string log =
      harvel_test::ReadFile(settings_.root() + "/var/lib/harvel/mordu/mordu.log");
  EXPECT_NE(log.find("UDI: alpha-disk"), std::string::npos);
  EXPECT_NE(log.find("UDI: alpha-tape"), std::string::npos);
  EXPECT_NE(log.find("UDI: bravo-card"), std::string::npos);
  // The start times live in the context, which belongs to the controller, so the groups can still
  // be matched after the screen is gone.
  EXPECT_EQ(LoggedRuns(), "Zulu@0 alpha@0 alpha@0 bravo@0");
}

}  // namespace
