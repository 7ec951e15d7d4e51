// The execution screen against the real stand-in service on the worker thread: rows,
// progress, messages, questions, aborts, stop-on-error, configuration mode and the log
// screen of the run.
#include <QAbstractButton>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "core/DevicesScanController.h"
#include "core/KavriContext.h"
#include "core/KavriSession.h"
#include "core/MorduServiceExecutor.h"
#include "mordu_service/Settings.h"
#include "run/DiagnosticWidget.h"
#include "run/ExecutionLogScreen.h"
#include "run/ExecutionScreen.h"
#include "run/ProgressWidget.h"
#include "run/TestWidget.h"
#include "shell/KavriController.h"
#include "shell/KavriDialog.h"
#include "shell/KavriDialogSeam.h"
#include "support/QueuedSignalRecorder.h"
#include "support/ScannedServiceModule.h"
#include "support/TestSettings.h"
#include "support/WaitUntil.h"

namespace {

using harvel_test::WaitUntil;
using mordu_service::ModuleInterfaceView;

// Screen with access to the row counters for the checks below.
class ProbedExecutionScreen : public ExecutionScreen {
 public:
  using ExecutionScreen::AbortDiagnostics;
  using ExecutionScreen::CleanRunTimesDiagnosticWidget;
  using ExecutionScreen::ExecutionScreen;
  using ExecutionScreen::OnTestFinish;
  using ExecutionScreen::UpdateProgress;
  // Puts the screen at a position of the plan without a run, so that a test can call the event
  // handlers itself. The indexes are not checked, which lets a test point beyond the plan on
  // purpose.
  void Place(int device, int test) {
    device_index_ = device;
    test_index_ = test;
  }
  int test_index() const { return test_index_; }
};

// Every test gets its own controller and the scanned ALPHA module with at least two devices. The
// usual course is Plan, then a screen's OnEnter, then RunToEnd, then a look at the rows.
class ExecutionScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(settings_.root().empty());
    controller_ = std::make_unique<KavriController>();
    controller_->resize(900, 700);
    context_ = controller_->execution_context();
    MorduServiceExecutor* executor = context_->executor_;
    ASSERT_NE(executor->mordu_service(), nullptr);
    // The executor lives on the worker thread; the blocking call returns once the unloading is
    // done there, so the scan below starts with no module left loaded.
    ASSERT_TRUE(QMetaObject::invokeMethod(executor, &MorduServiceExecutor::UnloadModules,
                                          Qt::BlockingQueuedConnection));
    alpha_ = harvel_test::LoadAndScanModule(context_, "ALPHA");
    ASSERT_NE(alpha_, nullptr);
    ASSERT_NE(alpha_->system_components(), nullptr);
    // Plan(1, ...) takes the second device.
    ASSERT_GE(alpha_->system_components()->size(), 2u);
    context_->selected_module_ = alpha_;
    // Tests that need a question of the run to be asked set this to false.
    context_->unattended_ = true;
    context_->run_times_ = 1;
  }
  void TearDown() override {
    // The dialog hook and the globals are static and refer to locals of the test that has just
    // ended. Clearing them here also covers a test that an ASSERT left early.
    KavriDialogSeam::SetHookForTesting(nullptr);
    ExecutionScreen::SetGlobalsForTesting(nullptr);
    controller_.reset();
  }

  // One plan entry: the named tests of a diagnostic on device `device`.
  void Plan(size_t device, const std::string& diagnostic_name, std::vector<std::string> names) {
    mordu_service::DiagnosticView* diagnostic = nullptr;
    for (mordu_service::DiagnosticView* each : *alpha_->diagnostics()) {
      if (each->name() == diagnostic_name) diagnostic = each;
    }
    ASSERT_NE(diagnostic, nullptr);
    mordu_service::TestList tests;
    // The outer loop runs over the names, so the plan keeps the order the caller gave and not the
    // module's. A name the diagnostic lacks adds nothing, and an empty list gives an entry without
    // tests.
    for (const std::string& name : names) {
      for (mordu_service::TestView* test : *diagnostic->tests()) {
        if (test->name() == name) tests.push_back({test, {}});
      }
    }
    auto* list = new mordu_service::DiagnosticList();
    list->push_back({diagnostic, tests});
    // Appends, so a second call adds a second device box. Tests that plan again in a loop call
    // ClearSelection first.
    context_->diagnostics_suites_.append(
        new DiagnosticsSuite{alpha_->system_components()->at(device), list});
  }

  // False means the run was still busy at the timeout. OnEnter already leaves the screen busy, so
  // calling this right after it does not mistake a run not yet begun for one that has ended.
  bool RunToEnd(ExecutionScreen& screen, int timeout_ms = 30000) {
    QString message;
    return WaitUntil([&] { return !screen.isBusy(message); }, timeout_ms);
  }

  // `page` is the iteration, `box` the plan entry and `row` the test within it. A configured run
  // reuses page 0 for every iteration.
  static TestWidget* Row(ExecutionScreen& screen, int page, int box, int row) {
    return screen.iteration_widgets().at(page)->diagnostic_widgets_.at(box)->Row(row);
  }

  // Declared before the controller, so it is built before it and destroyed after it.
  harvel_test::TestSettings settings_{HARVEL_FIXTURES_DIR "/mordu/basic"};
  std::unique_ptr<KavriController> controller_;
  KavriContext* context_ = nullptr;
  ModuleInterfaceView* alpha_ = nullptr;
};

TEST_F(ExecutionScreenTest, RunShowsRowStatesProgressMessagesAndAnsweredQuestion) {
  context_->unattended_ = false;
  Plan(0, "EXTENDED", {"FIRST", "ASK", "ODD", "LONG"});
  // A second device box whose only test does not apply to that device: the row must leave the
  // waiting state all the same.
  Plan(1, "QUICK", {"FIRST"});
  int dialogs = 0;
  KavriDialogSeam::SetHookForTesting([&](QDialog* dialog) {
    ++dialogs;
    auto* kavri_dialog = qobject_cast<KavriDialog*>(dialog);
    ASSERT_NE(kavri_dialog, nullptr);
    // YES of the question (id 2), OK of the notice (id 0).
    QAbstractButton* yes = kavri_dialog->answer_button(2);
    (yes != nullptr ? yes : kavri_dialog->answer_button(0))->click();
  });
  ProbedExecutionScreen screen(controller_.get());
  controller_->AddFlowScreen(&screen, true);
  screen.resize(800, 600);
  screen.OnEnter();
  QString message;
  // The run goes on after OnEnter has returned; the results below are there only after RunToEnd.
  EXPECT_TRUE(screen.isBusy(message));
  ASSERT_TRUE(RunToEnd(screen));
  EXPECT_EQ(dialogs, 2);  // the notice and the question
  EXPECT_EQ(Row(screen, 0, 0, 0)->test_status(), ROW_SUCCESS);
  EXPECT_EQ(Row(screen, 0, 0, 1)->test_status(), ROW_SUCCESS);
  EXPECT_EQ(Row(screen, 0, 0, 2)->test_status(), ROW_INVALID);  // status 42
  EXPECT_EQ(Row(screen, 0, 0, 3)->test_status(), ROW_SUCCESS);
  EXPECT_EQ(Row(screen, 0, 0, 3)->progress(), 100);
  EXPECT_FALSE(Row(screen, 0, 0, 0)->messages().isEmpty());
  EXPECT_NE(Row(screen, 0, 1, 0)->test_status(), ROW_WAITING);
  ProgressWidget* progress = screen.iteration_widgets().at(0)->progress_widget_;
  // Four rows at 100 %; FIRST does not apply to the tape and reports no progress.
  EXPECT_EQ(progress->progress_bar()->value(), 80);
  EXPECT_FALSE(screen.iteration_widgets()
                   .at(0)
                   ->diagnostic_widgets_.at(0)
                   ->result_code_label()
                   ->text()
                   .isEmpty());
  EXPECT_TRUE(screen.stop_button()->isHidden());
  EXPECT_FALSE(screen.view_log_button()->isHidden());
  EXPECT_EQ(screen.form()->running_tests_label_->text(), QStringLiteral("TESTS_RESULT"));
  EXPECT_EQ(context_->module_name_, QStringLiteral("ALPHA"));
  EXPECT_EQ(context_->iteration_start_times_.size(), 1);
  EXPECT_TRUE(screen.form()->iteration_label_->isHidden());
  EXPECT_FALSE(screen.grab().isNull());
  // The screen is a local, so the controller has to let go of it before it is destroyed.
  controller_->RemoveFlowScreen(&screen);
}

// A session that tells how many questions wait for the close confirmation's answer.
class ConfirmingSession : public KavriSession {
 public:
  // QObject::receivers is protected, hence the subclass. It counts the connections to the signal,
  // which a question holds only while it waits. The text in SIGNAL must match the signal's
  // signature, or the count stays 0.
  int waiting() const { return receivers(SIGNAL(CloseConfirmationEnded())); }
};

// While the close confirmation shows, a question of the run waits instead of covering it and
// taking its keys. CANCEL then shows the question; OK answers it as a closed dialog without
// showing it, and every later question too; the session's end meanwhile answers it so as well.
TEST_F(ExecutionScreenTest, QuestionWaitsWhileTheCloseConfirmationShows) {
  enum Answer { kCancel, kClose, kSessionEnd };
  for (const Answer answer : {kCancel, kClose, kSessionEnd}) {
    SCOPED_TRACE(answer);
    context_->ClearSelection();
    context_->unattended_ = false;
    Plan(0, "EXTENDED", {"ASK"});
    ConfirmingSession session;
    // The text of every dialog in the order shown; the notice comes first, so a size of 1 means
    // that the run has not yet shown its question.
    QStringList shown;
    KavriDialogSeam::SetHookForTesting([&](QDialog* dialog) {
      auto* kavri_dialog = qobject_cast<KavriDialog*>(dialog);
      ASSERT_NE(kavri_dialog, nullptr);
      shown << QString::fromStdString(kavri_dialog->request()->text_);
      // YES of the question (id 2), OK of the notice (id 0).
      QAbstractButton* yes = kavri_dialog->answer_button(2);
      (yes != nullptr ? yes : kavri_dialog->answer_button(0))->click();
      // The user asks to close once the run has started.
      if (shown.size() == 1) session.BeginCloseConfirmation();
    });
    // The question waits inside the event loop, so the confirmation is answered from it.
    int shown_while_waiting = -1;
    // Plays the user who answers the confirmation: it polls until a question waits and then ends
    // the wait in the way of this case.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (session.waiting() == 0) return;
      // Stopped before answering, so that the answer is given once even if the signal below runs
      // an event loop again.
      watch.stop();
      // Taken before the answer, when only the notice may have been shown. If no question ever
      // waits, the value stays -1 and the check after the run fails.
      shown_while_waiting = shown.size();
      if (answer == kSessionEnd) {
        // The confirmation itself is left unanswered here; the end of the session alone has to
        // release the question.
        emit session.ShutdownDetected();
      } else {
        session.EndCloseConfirmation(answer == kClose);
      }
    });
    // Started before OnEnter, because the confirmation begins inside it, as soon as the notice has
    // been shown.
    watch.start();
    ProbedExecutionScreen screen(controller_.get());
    screen.OnEnter();
    ASSERT_TRUE(RunToEnd(screen));
    EXPECT_EQ(shown_while_waiting, 1);
    // The question must drop its connection when its wait ends, whichever way that was.
    EXPECT_EQ(session.waiting(), 0);
    const QStringList notice({"DO_NOT_USE_YOUR_COMPUTER_DURING_THE_DIAGNOSTIC_EXECUTION"});
    // Only CANCEL lets the question come up, as the second dialog; in the other two cases the
    // notice stays the only one.
    EXPECT_EQ(shown, answer == kCancel ? notice + QStringList({"IS_THE_LED_ON"}) : notice);
    // YES passes the test; the closed answer makes it unrecognised.
    EXPECT_EQ(Row(screen, 0, 0, 0)->test_status(), answer == kCancel ? ROW_SUCCESS : ROW_INVALID);
    if (answer == kClose) {
      mordu_service::InputRequest later("QUESTION", "IS_THE_LED_ON",
                                        mordu_service::REQUEST_QUESTION,
                                        mordu_service::BUTTONS_YES_NO);
      // Preset to YES, so that finding NONE afterwards proves that the screen wrote the answer and
      // did not merely leave the request alone.
      later.answer_ = mordu_service::ANSWER_YES;
      screen.InteractAction(&later);
      EXPECT_EQ(later.answer_, mordu_service::ANSWER_NONE);
      EXPECT_EQ(shown, notice);
    }
  }
}

TEST_F(ExecutionScreenTest, ThreeIterationsGetPagesIncreasingStartTimesAndTheirLog) {
  Plan(0, "QUICK", {"FIRST"});
  // Set on the context, not on the globals: this gives one page for each iteration, while a count
  // from the globals reuses a single page.
  context_->run_times_ = 3;
  ExecutionScreen screen(controller_.get());
  ExecutionLogScreen log(controller_.get());
  controller_->AddFlowScreen(&screen, true);
  controller_->AddFlowScreen(&log, false);
  screen.OnEnter();
  ASSERT_TRUE(RunToEnd(screen));
  ASSERT_EQ(screen.iteration_widgets().size(), 3);
  ASSERT_EQ(context_->iteration_start_times_.size(), 3);
  for (int i = 1; i < 3; ++i) {
    // The log screen looks the iterations up by these times, so they must differ and rise even
    // when a run takes next to no time.
    EXPECT_LT(context_->iteration_start_times_[i - 1], context_->iteration_start_times_[i]);
  }
  for (int page = 0; page < 3; ++page)
    EXPECT_EQ(Row(screen, page, 0, 0)->test_status(), ROW_SUCCESS);
  // The page shown followed the run to its last iteration.
  EXPECT_EQ(screen.form()->iterations_stack_->currentIndex(), 2);
  EXPECT_EQ(screen.form()->iteration_label_->text(), QStringLiteral("3 OF 3"));
  EXPECT_FALSE(screen.form()->next_iteration_button_->isEnabled());
  EXPECT_TRUE(screen.form()->previous_iteration_button_->isEnabled());

  // The run left the last iteration current; the log opens on the current one, so this makes it
  // start at the first.
  context_->current_iteration_ = 0;
  screen.OnExit();
  log.OnEnter();
  ASSERT_EQ(log.entries().size(), 3);
  // Three entries and the message page, which stays at index 0. Iteration n, counted from 0, is
  // therefore at index n + 1, and the first one at index 1.
  EXPECT_EQ(log.form()->iterations_stack_->count(), 4);
  EXPECT_EQ(log.form()->iterations_stack_->currentIndex(), 1);
  EXPECT_EQ(log.form()->iterations_label_->text(), QStringLiteral("1 OF 3"));
  EXPECT_FALSE(log.form()->previous_iteration_button_->isEnabled());
  EXPECT_TRUE(log.form()->next_iteration_button_->isEnabled());
  EXPECT_FALSE(log.export_button()->isHidden());
  EXPECT_FALSE(log.grab().isNull());

  // An iteration beyond the entries read: the export says it failed.
  int dialogs = 0;
  KavriDialogSeam::SetHookForTesting([&](QDialog* dialog) {
    auto* kavri_dialog = qobject_cast<KavriDialog*>(dialog);
    ASSERT_NE(kavri_dialog, nullptr);
    EXPECT_EQ(kavri_dialog->request()->text_, "LOG_SAVE_FAILED");
    ++dialogs;
  });
  // The entries read are 0 to 2, so 3 is the first index past them.
  context_->current_iteration_ = 3;
  log.export_button()->click();
  EXPECT_EQ(dialogs, 1);
  context_->current_iteration_ = 0;

  // Unload drops the reader and the pages; no start times means nothing was found.
  log.OnExit();
  log.Unload();
  // Only the message page is left.
  EXPECT_EQ(log.form()->iterations_stack_->count(), 1);
  // With the entries unloaded the next visit has to look again, and without start times it has
  // nothing to look for.
  context_->iteration_start_times_.clear();
  log.OnEnter();
  EXPECT_EQ(log.form()->iterations_stack_->currentIndex(), 0);
  EXPECT_EQ(log.form()->log_status_label_->text(), QStringLiteral("NO_LOGS_FOUND_ON_INTERVAL"));
  log.OnExit();
  // Both screens are locals and leave the controller before they are destroyed.
  controller_->RemoveFlowScreen(&log);
  controller_->RemoveFlowScreen(&screen);
}

TEST_F(ExecutionScreenTest, StopAndEscapeAbortEveryIterationOutsideConfigurationMode) {
  for (int source = 0; source < 2; ++source) {
    context_->ClearSelection();
    context_->iteration_start_times_.clear();
    // With the delays on, LONG runs long enough to be caught and stopped midway. The scale goes
    // back to 0 at the end of each pass.
    mordu_service::SetDelayScaleForTesting(1);
    Plan(0, "EXTENDED", {"LONG", "FIRST"});
    context_->run_times_ = 2;
    ProbedExecutionScreen screen(controller_.get());
    screen.OnEnter();
    // A stop sent before the row runs would test something else, so the test waits until LONG is
    // under way.
    ASSERT_TRUE(
        WaitUntil([&] { return Row(screen, 0, 0, 0)->test_status() == ROW_RUNNING; }, 10000));
    if (source == 0) {
      screen.stop_button()->click();
    } else {
      // Handed straight to the screen, so the test does not depend on which widget has the
      // keyboard focus.
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      screen.OnKeyPress(&escape);
    }
    // Checked before RunToEnd: the flag is set by the stop itself, not by the end of the run.
    EXPECT_TRUE(screen.aborted());
    ASSERT_TRUE(RunToEnd(screen));
    EXPECT_EQ(Row(screen, 0, 0, 0)->test_status(), ROW_ABORTED) << source;
    EXPECT_EQ(context_->iteration_start_times_.size(), 2);  // the second one still started
    // The second iteration is started but must not pass its test; which other state the row ends
    // in is left open.
    EXPECT_NE(Row(screen, 1, 0, 0)->test_status(), ROW_SUCCESS);
    EXPECT_FALSE(screen.view_log_button()->isHidden());
    mordu_service::SetDelayScaleForTesting(0);
  }
}

// An iteration that ends stopped gets no further progress update: its overall status must
// still stop saying "in progress", on every page the stop reached, while the bar stays put.
TEST_F(ExecutionScreenTest, AStoppedRunSaysAbortedOnEveryStoppedPage) {
  enum Source { kStopButton, kEscape, kStopOnError, kSystemEvent };
  // Outside the loop, since the screens get it by pointer.
  ConfigIniGlobals stop_on_error;
  stop_on_error.set_stop_on_error(true);
  // Id 3 is NO, which makes ASK fail and so triggers the stop on error. A dialog without that
  // button, like the notice, gets its OK.
  KavriDialogSeam::SetHookForTesting([](QDialog* dialog) {
    auto* kavri_dialog = qobject_cast<KavriDialog*>(dialog);
    QAbstractButton* no = kavri_dialog->answer_button(3);
    (no != nullptr ? no : kavri_dialog->answer_button(0))->click();
  });
  for (Source source : {kStopButton, kEscape, kStopOnError, kSystemEvent}) {
    SCOPED_TRACE(source);
    context_->ClearSelection();
    context_->iteration_start_times_.clear();
    // A system event stays with the executor until it is cleared, and would carry over into the
    // next run.
    context_->executor_->ClearSystemEvent();
    // Only the stop on error needs ASK to be asked; the other cases plan no question.
    context_->unattended_ = source != kStopOnError;
    ExecutionScreen::SetGlobalsForTesting(source == kStopOnError ? &stop_on_error : nullptr);
    mordu_service::SetDelayScaleForTesting(1);
    if (source == kStopOnError) {
      // FIRST passes before ASK fails, so the first page has some progress when the run stops; the
      // 100 % check below shows that LONG no longer adds its share.
      Plan(0, "EXTENDED", {"FIRST", "ASK", "LONG"});
    } else {
      Plan(0, "EXTENDED", {"FIRST", "LONG"});
    }
    context_->run_times_ = 2;
    ExecutionScreen screen(controller_.get());
    screen.OnEnter();
    // The row of LONG: index 2 after FIRST and ASK, index 1 after FIRST alone.
    const int last = source == kStopOnError ? 2 : 1;
    // With stop on error the answer NO ends the run by itself, so there is no moment to wait for.
    if (source != kStopOnError) {
      ASSERT_TRUE(
          WaitUntil([&] { return Row(screen, 0, 0, last)->test_status() == ROW_RUNNING; }, 10000));
    }
    if (source == kStopButton) screen.stop_button()->click();
    if (source == kEscape) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      screen.OnKeyPress(&escape);
    }
    if (source == kSystemEvent)
      context_->executor_->NotifySystemEvent(mordu_service::SYSTEM_EVENT_SHUTDOWN);
    ASSERT_TRUE(RunToEnd(screen));
    // The second page belongs to an iteration that began after the stop; it must say so too and
    // not stay waiting or in progress.
    for (int page = 0; page < 2; ++page) {
      ProgressWidget* progress = screen.iteration_widgets().at(page)->progress_widget_;
      EXPECT_EQ(progress->status_label()->text(), QStringLiteral("ABORTED")) << page;
      EXPECT_LT(progress->progress_bar()->value(), 100) << page;
    }
    // The first row had finished before the stop: its share stays on the first page.
    EXPECT_GT(screen.iteration_widgets().at(0)->progress_widget_->progress_bar()->value(), 0);
    mordu_service::SetDelayScaleForTesting(0);
  }
  // The system event case comes last, and the loop clears events only at the start of a pass.
  context_->executor_->ClearSystemEvent();
}

TEST_F(ExecutionScreenTest, OnlyTheIterationThatEndsAConfiguredRunSaysAborted) {
  ConfigIniGlobals globals;
  // The count comes from the globals, which makes this a configured run. There a stop ends the
  // whole run: one start time is recorded, not three, whereas a run counted by the context still
  // starts its remaining iterations.
  globals.set_run_times(3);
  ExecutionScreen::SetGlobalsForTesting(&globals);
  mordu_service::SetDelayScaleForTesting(1);
  Plan(0, "EXTENDED", {"FIRST", "LONG"});
  ExecutionScreen screen(controller_.get());
  screen.OnEnter();
  // Row 1 is LONG; FIRST has finished by then.
  ASSERT_TRUE(WaitUntil([&] { return Row(screen, 0, 0, 1)->test_status() == ROW_RUNNING; }, 10000));
  screen.stop_button()->click();
  ASSERT_TRUE(RunToEnd(screen));
  EXPECT_EQ(context_->iteration_start_times_.size(), 1);
  EXPECT_EQ(screen.iteration_widgets().at(0)->progress_widget_->status_label()->text(),
            QStringLiteral("ABORTED"));
  mordu_service::SetDelayScaleForTesting(0);
}

TEST_F(ExecutionScreenTest, ARunThatEndsNormallySaysFinished) {
  Plan(0, "QUICK", {"FIRST"});
  // Two iterations, so that the text is checked on the page the run has left as well as on the
  // last one.
  context_->run_times_ = 2;
  ExecutionScreen screen(controller_.get());
  screen.OnEnter();
  ASSERT_TRUE(RunToEnd(screen));
  for (int page = 0; page < 2; ++page) {
    EXPECT_EQ(screen.iteration_widgets().at(page)->progress_widget_->status_label()->text(),
              QStringLiteral("FINISHED"));
  }
}

TEST_F(ExecutionScreenTest, StopOnErrorFromConfigurationOrParametersAbortsTheRun) {
  // ASK answered NO fails; the LONG test after it must not pass then.
  context_->unattended_ = false;
  KavriDialogSeam::SetHookForTesting([](QDialog* dialog) {
    auto* kavri_dialog = qobject_cast<KavriDialog*>(dialog);
    QAbstractButton* no = kavri_dialog->answer_button(3);
    (no != nullptr ? no : kavri_dialog->answer_button(0))->click();
  });
  for (int source = 0; source < 3; ++source) {
    context_->ClearSelection();
    // Clears the parameter of the pass before, so that each pass has exactly one source for the
    // setting.
    context_->parameters_.clear();
    // New in every pass: only pass 0 sets the flag here, and the other two leave it at its
    // default, so that the parameter alone decides.
    ConfigIniGlobals globals;
    if (source == 0) globals.set_stop_on_error(true);
    if (source == 1) context_->parameters_["ALPHA"]["STOP_ON_ERROR"] = "TRUE";
    if (source == 2) context_->parameters_["ALPHA"]["STOP_ON_ERROR"] = "true";  // exact only
    ExecutionScreen::SetGlobalsForTesting(&globals);
    Plan(0, "EXTENDED", {"ASK", "LONG"});
    ExecutionScreen screen(controller_.get());
    screen.OnEnter();
    ASSERT_TRUE(RunToEnd(screen));
    // ASK fails in all three passes; what differs is whether the run goes on after it.
    EXPECT_EQ(Row(screen, 0, 0, 0)->test_status(), ROW_FAILED) << source;
    EXPECT_EQ(screen.aborted(), source != 2) << source;
    // Passes 0 and 1 must not let LONG pass, while pass 2, where "true" is not taken as the
    // setting, must run it to success.
    EXPECT_EQ(Row(screen, 0, 0, 1)->test_status() == ROW_SUCCESS, source == 2) << source;
  }
}

TEST_F(ExecutionScreenTest, ConfigurationModeReusesOnePageUntilStopped) {
  ConfigIniGlobals globals;
  // The context still has run_times_ = 1 from SetUp; the count from the globals wins and turns the
  // configuration mode on.
  globals.set_run_times(3);
  ExecutionScreen::SetGlobalsForTesting(&globals);
  Plan(0, "QUICK", {"FIRST"});
  ExecutionScreen screen(controller_.get());
  screen.OnEnter();
  ASSERT_TRUE(RunToEnd(screen));
  EXPECT_EQ(screen.iteration_widgets().size(), 1);
  // Every iteration records its start time although they share one page.
  EXPECT_EQ(context_->iteration_start_times_.size(), 3);
  // The configured run writes "3 / 3", where a run with a page for each iteration writes "3 OF 3".
  EXPECT_EQ(screen.form()->iteration_label_->text(), QStringLiteral("3 / 3"));
  EXPECT_TRUE(screen.form()->next_iteration_button_->isHidden());
  // After an ordinary run this button is shown; after a configured one it stays hidden.
  EXPECT_TRUE(screen.view_log_button()->isHidden());
}

// The reused page of an endless configured run: within one iteration the overall figure
// only grows, and no iteration starts from the rows' figures of the one before.
TEST_F(ExecutionScreenTest, OverallProgressNeverFallsWithinAnIterationOfTheReusedPage) {
  ConfigIniGlobals globals;
  // 0 means without end, so the run stops only because the sampler below clicks the stop button.
  globals.set_run_times(0);
  ExecutionScreen::SetGlobalsForTesting(&globals);
  Plan(0, "EXTENDED", {"FIRST", "SECOND", "LONG"});
  ExecutionScreen screen(controller_.get());
  // `iteration` is the number of start times recorded when the sample was taken, so it counts from
  // 1.
  struct Sample {
    int iteration;
    int value;
    QString status;
  };
  std::vector<Sample> samples;
  // All samples as "iteration:value status", put into the failure messages because the order
  // around a fall matters more than the one bad value.
  std::string trace;
  bool stopped = false;
  // Queued, so that each sample sees the figure and the status text the update left.
  auto sample = [&] {
    ProgressWidget* progress = screen.iteration_widgets().at(0)->progress_widget_;
    samples.push_back({static_cast<int>(context_->iteration_start_times_.size()),
                       progress->progress_bar()->value(), progress->status_label()->text()});
    trace += std::to_string(samples.back().iteration) + ":" + std::to_string(samples.back().value) +
             " " + samples.back().status.toStdString() + ", ";
    // Three iterations run whole and the fourth is stopped at its first sample. `stopped` keeps
    // later samples of that iteration from clicking again.
    if (samples.back().iteration == 4 && !stopped) {
      stopped = true;
      screen.stop_button()->click();
    }
  };
  // The page and its progress bar are there only after OnEnter, so the sampler can be connected no
  // earlier.
  screen.OnEnter();
  ASSERT_EQ(screen.iteration_widgets().size(), 1);
  // valueChanged comes only when the figure really changes, so a repeated value adds no sample of
  // its own.
  QObject::connect(screen.iteration_widgets().at(0)->progress_widget_->progress_bar(),
                   &QProgressBar::valueChanged, &screen, sample, Qt::QueuedConnection);
  ASSERT_TRUE(RunToEnd(screen));
  // Delivers samples still queued when the run ended, so that the checks below see them all.
  QCoreApplication::processEvents();
  ASSERT_EQ(context_->iteration_start_times_.size(), 4) << trace;
  for (size_t i = 1; i < samples.size(); ++i) {
    // Only neighbours of the same iteration are compared: 2:40 followed by 2:20 fails, while 1:100
    // followed by 2:0 is the reset between two iterations.
    if (samples[i].iteration == samples[i - 1].iteration) {
      EXPECT_GE(samples[i].value, samples[i - 1].value) << "sample " << i << " of " << trace;
    }
  }
  for (size_t i = 0; i < samples.size(); ++i) {
    // True for the very last sample and for one whose successor belongs to another iteration.
    // FINISHED on any other sample would mean that the text came too early or was left over from
    // the iteration before.
    const bool last_of_iteration =
        i + 1 == samples.size() || samples[i + 1].iteration != samples[i].iteration;
    // Finished only where the iteration ends at 100 %; the stopped one says what it likes.
    if (samples[i].iteration < 4 && samples[i].status == QStringLiteral("FINISHED")) {
      EXPECT_TRUE(samples[i].value == 100 && last_of_iteration)
          << "sample " << i << " of " << trace;
    }
  }
}

// A test that reports less than before keeps its own figure, not the overall one; the
// reset between iterations takes the rows' figures and the finished text back too.
TEST_F(ExecutionScreenTest, OverallFigureHoldsWhenATestReportsLessAndResetsBetweenIterations) {
  Plan(0, "QUICK", {"FIRST", "SECOND"});
  ProbedExecutionScreen screen(controller_.get());
  // Makes the page without starting a run, so the test alone decides what is reported and for
  // which row.
  screen.BuildDiagnosticWidgets();
  ProgressWidget* progress = screen.iteration_widgets().at(0)->progress_widget_;
  // With two rows the overall figure is half their sum: 80 gives 40. When row 0 falls to 30 the
  // mean would be 15, but 40 is held. Row 1 at 100 then gives (30 + 100) / 2 = 65, which is higher
  // and is taken.
  const struct {
    int row;
    int reported;
    int overall;
  } steps[] = {{0, 80, 40}, {0, 30, 40}, {1, 100, 65}};
  for (const auto& step : steps) {
    // UpdateProgress carries no row of its own; it goes to the row at the current position.
    screen.Place(0, step.row);
    screen.UpdateProgress(step.reported, QString());
    EXPECT_EQ(Row(screen, 0, 0, step.row)->progress(), step.reported);
    EXPECT_EQ(progress->progress_bar()->value(), step.overall) << step.reported;
  }
  screen.Place(0, 0);
  screen.UpdateProgress(100, QString());  // both at 100 %
  EXPECT_EQ(progress->status_label()->text(), QStringLiteral("FINISHED"));
  screen.CleanRunTimesDiagnosticWidget();
  EXPECT_EQ(Row(screen, 0, 0, 0)->progress(), 0);
  EXPECT_EQ(Row(screen, 0, 0, 1)->progress(), 0);
  EXPECT_EQ(progress->progress_label()->text(), QStringLiteral("0%"));
  EXPECT_EQ(progress->status_label()->text(), QStringLiteral("WAITING"));
  screen.Place(0, 0);
  screen.UpdateProgress(50, QString());
  // 50 / 2 = 25, far below the 100 reached before: the reset has to take back the held figure too,
  // or the bar would stay at 100.
  EXPECT_EQ(progress->progress_bar()->value(), 25);
}

TEST_F(ExecutionScreenTest, EmptyPlanEndsAfterOneIterationEvenWhenEndless) {
  ConfigIniGlobals globals;
  globals.set_run_times(0);
  ExecutionScreen::SetGlobalsForTesting(&globals);
  // One device box without a single test.
  Plan(0, "QUICK", {});
  ExecutionScreen screen(controller_.get());
  screen.OnEnter();
  ASSERT_TRUE(RunToEnd(screen));
  // An endless run with nothing to execute would start one empty iteration after another, so it
  // has to end by itself after the first.
  EXPECT_EQ(context_->iteration_start_times_.size(), 1);
  // Without rows there is no mean to take, and the figure stays at 0.
  EXPECT_EQ(screen.iteration_widgets().at(0)->progress_widget_->progress_label()->text(),
            QStringLiteral("0%"));
  EXPECT_TRUE(screen.form()->iteration_label_->text().endsWith(QStringLiteral("INFINITE")));
}

TEST_F(ExecutionScreenTest, DestroyingTheScreenDuringARunLeavesTheServiceSound) {
  mordu_service::SetDelayScaleForTesting(1);
  Plan(0, "EXTENDED", {"LONG"});
  // Lives outside the block below, so that it still counts the end of the execution after the
  // screen has gone.
  harvel_test::QueuedSignalRecorder finished(context_->executor_,
                                             &MorduServiceExecutor::ExecuteFinished);
  {
    // The inner block ends while LONG is running, so the screen is destroyed in the middle of the
    // service's work.
    ExecutionScreen screen(controller_.get());
    screen.OnEnter();
    ASSERT_TRUE(
        WaitUntil([&] { return Row(screen, 0, 0, 0)->test_status() == ROW_RUNNING; }, 10000));
  }
  // The execution still has to come to its end, and report it once, with no screen to listen.
  ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }, 20000));
  // The executor must not keep a pointer to the destroyed screen, or the next event would reach
  // freed memory.
  EXPECT_EQ(context_->executor_->suite_listener(), nullptr);
}

TEST_F(ExecutionScreenTest, EventsBeyondThePlanAreIgnoredAndANullStatusIsInvalid) {
  Plan(0, "QUICK", {"FIRST"});
  ProbedExecutionScreen screen(controller_.get());
  screen.BuildDiagnosticWidgets();
  // No run and no Place came before, so the screen stands at the first row of the first box, and
  // that row takes the result.
  screen.OnTestFinish(nullptr);
  EXPECT_EQ(Row(screen, 0, 0, 0)->test_status(), ROW_INVALID);
  // The plan has one box with one row. The places are a row past its end, a box past the last one
  // and a box before the first.
  for (auto place : {std::pair<int, int>{0, 5}, {3, 0}, {-1, 0}}) {
    screen.Place(place.first, place.second);
    // The events of a test and of its device, in the order a run would send them, each at a place
    // that has no widget.
    screen.TestInitAction();
    mordu_service::TestStatus status = mordu_service::TEST_PASSED;
    screen.OnTestFinish(&status);
    // The index moves on even when there is no row to update, from 5 to 6 and from 0 to 1, so that
    // later events keep their place in the plan.
    EXPECT_EQ(screen.test_index(), place.second + 1);
    screen.UpdateProgress(50, QStringLiteral("BEYOND"));
    std::string code = "X";
    screen.SystemComponentFinishAction(&code);
  }
  // The only row still has the state from the null status: neither the passed results, the BEYOND
  // text nor the 50 % may land on it.
  EXPECT_EQ(Row(screen, 0, 0, 0)->test_status(), ROW_INVALID);
  EXPECT_TRUE(Row(screen, 0, 0, 0)->messages().isEmpty());
  EXPECT_EQ(Row(screen, 0, 0, 0)->progress(), 0);
}

}  // namespace
