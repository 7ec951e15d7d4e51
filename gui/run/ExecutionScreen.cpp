/*
 * Runs the planned tests through the executor and shows their progress, one box per device and one
 * row per test. OnEnter builds the pages and StartExecution hands the plan to the executor; the
 * listeners' signals then come back as slots that find the row to update through device_index_ and
 * test_index_. When an iteration ends, FinishedExecutionAction either starts the next one or calls
 * EndRun. There are two modes: normally every iteration has its own page, while configured run
 * times reuse page 0 for all iterations. The boxes and rows must stand in the order in which the
 * service reports devices and tests, since the two indexes are plain counters.
 */
#include "ExecutionScreen.h"

#include <QDateTime>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

#include "DiagnosticWidget.h"
#include "ProgressWidget.h"
#include "TestWidget.h"
#include "TestsTableWidget.h"
#include "core/DiagnosticsSuite.h"
#include "core/ExecuteContext.h"
#include "core/KavriContext.h"
#include "core/KavriSession.h"
#include "core/KavriSuiteListener.h"
#include "core/KavriTestListener.h"
#include "core/KavriTranslator.h"
#include "core/MorduServiceExecutor.h"
#include "core/TranslationKeys.h"
#include "shell/KavriController.h"
#include "shell/KavriDialog.h"
#include "shell/KavriLook.h"

using mordu_service::InputRequest;
using mordu_service::TestStatus;

namespace {
// Shared by all execution screens of the process: while it is set, test_globals stands in for the
// session's globals.
bool has_test_globals = false;
ConfigIniGlobals test_globals;

// Turns the service's status into the state a row shows. A value not listed here falls to
// ROW_INVALID, so an unexpected number from the service still gives the row a final state.
KavriTestStatus RowStateOf(int status) {
  switch (status) {
    case mordu_service::TEST_PASSED:
      return ROW_SUCCESS;
    case mordu_service::TEST_FAIL:
      return ROW_FAILED;
    case mordu_service::TEST_NOT_APPLICABLE:
      return ROW_NOT_APPLICABLE;
    case mordu_service::TEST_CANCELED:
      return ROW_ABORTED;
    case mordu_service::TEST_WARNING:
      return ROW_WARNING;
    default:
      return ROW_INVALID;
  }
}

// Whether a question may show now. While the close confirmation shows, the question waits
// for its answer (the worker waits with it). It is then answered as a closed dialog, without
// showing, when the user chose to close or the session's end came meanwhile, as both close an
// open question.
bool QuestionMayShow(KavriSession* session) {
  if (session->close_confirmation_open()) {
    // A nested loop keeps this thread handling events, so the user can still answer the close
    // confirmation although the slot that asked has not returned.
    QEventLoop wait;
    bool session_ended = false;
    const auto end = [&wait, &session_ended] {
      session_ended = true;
      wait.quit();
    };
    // The loop object is the receiver of all three connections. They end when it leaves scope, so
    // no later signal can reach the local variables that the lambda refers to.
    QObject::connect(session, &KavriSession::CloseConfirmationEnded, &wait, &QEventLoop::quit);
    QObject::connect(session, &KavriSession::ShutdownDetected, &wait, end);
    QObject::connect(session, &KavriSession::LogoffDetected, &wait, end);
    wait.exec();
    // Still open: the program's loops are ending under it.
    if (session_ended || session->close_confirmation_open()) return false;
  }
  return !session->closing();
}

}  // namespace

// Looked up anew at each call, so a change of the session's globals takes effect at the next step
// of a run. Without a session, default globals apply.
ConfigIniGlobals ExecutionScreen::Globals() {
  if (has_test_globals) return test_globals;
  KavriSession* session = KavriSession::instance();
  return session != nullptr ? session->globals() : ConfigIniGlobals();
}

// Keeps a copy, so the caller's object may go away afterwards. Null returns the screens to the
// session's globals.
void ExecutionScreen::SetGlobalsForTesting(const ConfigIniGlobals* globals) {
  has_test_globals = globals != nullptr;
  test_globals = globals != nullptr ? *globals : ConfigIniGlobals();
}

ExecutionScreen::ExecutionScreen(KavriController* controller)
    : KavriScreen(controller),
      busy_(false),
      running_iteration_(0),
      test_index_(0),
      planned_run_times_(0),
      device_index_(0),
      aborted_(false),
      follow_running_(false),
      stop_requested_(false),
      test_completed_(false),
      hide_breadcrumb_(false),
      stop_button_(nullptr),
      view_log_button_(nullptr),
      suite_listener_(new KavriSuiteListener()),
      test_listener_(new KavriTestListener()),
      form_(new ExecutionScreenForm()),
      test_cancelled_(false),
      events_connected_(false) {
  set_step(KavriTranslate(TranslationKeys::EXECUTION_STEP));
  stop_button_ =
      KavriLook::ActionButton(TranslationKeys::STOP_TESTS, TranslationKeys::STOP_TESTS_TOOLTIP);
  view_log_button_ =
      KavriLook::ActionButton(TranslationKeys::VIEW_LOG, TranslationKeys::VIEW_LOG_TOOLTIP);
  SetupForm();
  // The first page has nothing before it. Later states come from UpdateIterationButtons.
  form_->previous_iteration_button_->setEnabled(false);
  loaded_ = false;
  stop_button_->hide();
  view_log_button_->hide();
}

// Builds the frame, the header and an empty stack. The iteration pages are added later by
// BuildIterationPage, because their number is known only when the screen is entered.
void ExecutionScreen::SetupForm() {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("ExecutionScreen"));
  resize(453, 186);
  setStyleSheet(QStringLiteral(
      "QWidget[accessibleName=\"execution_header_widget\"] { border: 1px solid #BDBDBD; } "
      "QWidget[accessibleName=\"running_tests_header_widget\"] { border: 1px solid #FFFFFF; }"));
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  form_->main_widget_ = new QWidget(this);
  form_->main_widget_->setObjectName(QStringLiteral("execution_screen_main_widget"));
  // The style sheet set above finds this widget by its accessible name and draws the border, so
  // the two strings must stay equal.
  form_->main_widget_->setAccessibleName(QStringLiteral("execution_header_widget"));
  layout->addWidget(form_->main_widget_);
  QVBoxLayout* main_layout = new QVBoxLayout(form_->main_widget_);
  main_layout->setObjectName(QStringLiteral("verticalLayout_2"));
  main_layout->setSpacing(0);
  // One pixel on each side keeps the header and the pages from covering the border.
  main_layout->setContentsMargins(1, 1, 1, 1);

  form_->header_ = new QWidget(form_->main_widget_);
  form_->header_->setObjectName(QStringLiteral("widget"));
  form_->header_->setMinimumSize(0, 0);
  form_->header_->setAttribute(Qt::WA_StyledBackground, true);
  // The leading dot limits the rule to plain QWidget objects, so the label and the arrow buttons
  // inside the header do not take it over.
  form_->header_->setStyleSheet(QStringLiteral(".QWidget{%1}").arg(KavriLook::HeaderTitleLook()));
  QHBoxLayout* header_layout = new QHBoxLayout(form_->header_);
  header_layout->setObjectName(QStringLiteral("horizontalLayout"));
  header_layout->setSpacing(0);
  header_layout->setContentsMargins(0, 0, 0, 0);

  form_->running_tests_label_ = new QLabel(form_->header_);
  form_->running_tests_label_->setObjectName(QStringLiteral("running_tests_label"));
  QFont bold = font();
  bold.setPointSize(10);
  bold.setWeight(75);
  bold.setItalic(false);
  form_->running_tests_label_->setFont(bold);
  form_->running_tests_label_->setStyleSheet(
      QStringLiteral(".QLabel{%1}").arg(KavriLook::HeaderTitleLook()));
  form_->running_tests_label_->setMargin(0);
  form_->running_tests_label_->setIndent(10);
  form_->running_tests_label_->setText(tr("RUNNING_TESTS"));
  header_layout->addWidget(form_->running_tests_label_);
  header_layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

  form_->previous_iteration_button_ = KavriLook::SmallArrowButton(
      form_->header_, QStringLiteral("previous_iteration_pushButton"), QStringLiteral("<"));
  header_layout->addWidget(form_->previous_iteration_button_);

  form_->iteration_label_ = new QLabel(form_->header_);
  form_->iteration_label_->setObjectName(QStringLiteral("iteration_label"));
  form_->iteration_label_->setMinimumWidth(70);
  form_->iteration_label_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  form_->iteration_label_->setStyleSheet(KavriLook::HeaderColours());
  form_->iteration_label_->setAlignment(Qt::AlignCenter);
  header_layout->addWidget(form_->iteration_label_);

  form_->next_iteration_button_ = KavriLook::SmallArrowButton(
      form_->header_, QStringLiteral("next_iteration_pushButton"), QStringLiteral(">"));
  header_layout->addWidget(form_->next_iteration_button_);
  main_layout->addWidget(form_->header_);

  form_->iterations_stack_ = new QStackedWidget(form_->main_widget_);
  form_->iterations_stack_->setObjectName(QStringLiteral("iterations_stackedWidget"));
  main_layout->addWidget(form_->iterations_stack_);
}

ExecutionScreen::~ExecutionScreen() {
  controller_->RemoveAndHideActionWidget(stop_button_);
  controller_->RemoveAndHideActionWidget(view_log_button_);
  // Decides below who deletes the listeners: a run that was under way may still be calling them
  // from the worker thread.
  const bool was_busy = busy_;
  // The abort disables the stop button and reads the context, so it has to come before the button
  // is deleted.
  ForcedCloseAction();
  ClearDiagnosticWidgets();
  delete stop_button_;
  delete view_log_button_;
  KavriContext* context = controller_->execution_context();
  MorduServiceExecutor* executor = context != nullptr ? context->executor_ : nullptr;
  QThread* worker = context != nullptr ? context->worker_thread_ : nullptr;
  if (was_busy && executor != nullptr && worker != nullptr && worker->isRunning()) {
    // The service may be inside one of our listeners right now: take them away from it
    // and let the worker thread delete them once that callback has returned.
    executor->set_suite_listener(nullptr);
    executor->set_test_listener(nullptr);
    // The connections to this screen are blocking ones, so they are cut before the listeners
    // change thread; a later signal then has no receiver here to wait for.
    disconnect(suite_listener_, nullptr, this, nullptr);
    disconnect(test_listener_, nullptr, this, nullptr);
    // deleteLater is carried out by the event loop of the thread an object lives in. The move must
    // therefore come first, or the listeners would be deleted on this thread, perhaps during a
    // callback.
    suite_listener_->moveToThread(worker);
    test_listener_->moveToThread(worker);
    suite_listener_->deleteLater();
    test_listener_->deleteLater();
  } else {
    if (executor != nullptr) {
      // The executor may hold another screen's listeners by now, so only this screen's own are
      // taken away.
      if (executor->suite_listener() == suite_listener_) executor->set_suite_listener(nullptr);
      if (executor->test_listener() == test_listener_) executor->set_test_listener(nullptr);
    }
    delete suite_listener_;
    delete test_listener_;
  }
  delete form_;
}

// The page the service's events belong to, which need not be the page shown. With configured run
// times it is page 0 even in iteration 7, as the page is reused. The result is null when no such
// page exists, for example after Unload, so callers check it.
ExecutionIterationWidgets* ExecutionScreen::RunningPage() const {
  const int index = Globals().HasRunTimes() ? 0 : running_iteration_;
  return index >= 0 && index < iteration_widgets_.size() ? iteration_widgets_[index] : nullptr;
}

// One diagnostic with at least one test is enough. Null suites and suites without diagnostics
// count as empty.
bool ExecutionScreen::PlanHasTests() const {
  KavriContext* context = controller_->execution_context();
  for (DiagnosticsSuite* suite : context->diagnostics_suites_) {
    if (suite == nullptr || suite->diagnostics_ == nullptr) continue;
    for (const auto& diagnostic : *suite->diagnostics_) {
      if (!diagnostic.second.empty()) return true;
    }
  }
  return false;
}

void ExecutionScreen::OnEnter() {
  KavriContext* context = controller_->execution_context();
  const ConfigIniGlobals globals = Globals();
  const bool configuration = globals.HasRunTimes();
  // The configured number replaces the one in the context; 0 means that the run repeats until it
  // is stopped.
  if (configuration) context->run_times_ = globals.run_times();
  controller_->AddActionWidget(stop_button_);
  controller_->AddActionWidget(view_log_button_);
  controller_->ShowActionBar();
  if (hide_breadcrumb_) {
    controller_->HideBreadcrumb();
  } else {
    controller_->ShowBreadcrumb();
  }
  controller_->ShowModuleName();
  if (!module_label_.isEmpty()) controller_->SetModuleName(module_label_);
  // A return to a screen that has already run shows the old results again, at the iteration the
  // user last looked at, and starts nothing.
  if (loaded_) {
    view_log_button_->setVisible(!configuration);
    stop_button_->hide();
    if (context->run_times_ > 1)
      form_->iterations_stack_->setCurrentIndex(context->current_iteration_);
  } else {
    // Unload resets loaded_ but leaves the connections in place. Connecting again on the next
    // entry would run each slot twice per signal, and test_index_ and device_index_ would then
    // advance by two.
    if (!events_connected_) {
      ConnectButtonsEvents();
      ConnectExecutionEvents();
      events_connected_ = true;
    }
    stop_button_->hide();
    view_log_button_->hide();
    if (context->run_times_ == 1) HideIterationWidgets(false);
    // Remembers the plan, because an abort shortens run_times_ in the context while the label goes
    // on showing the planned total.
    planned_run_times_ = context->run_times_;
    BuildDiagnosticWidgets();
    loaded_ = true;
    controller_->HideGlobalButtons();
    controller_->HideHomeButton();
    // Disabled while the notice below is open: busy_ is set in StartExecution, and an abort before
    // that would do nothing.
    stop_button_->setEnabled(false);
    stop_button_->show();
    PopupInfoBeforeExecution();
    StartExecution();
    stop_button_->setEnabled(true);
  }
  if (configuration) {
    form_->previous_iteration_button_->hide();
    form_->next_iteration_button_->hide();
  }
  // Comes after the button was enabled above, so that a configuration forbidding interruption has
  // the last word.
  if (globals.HasUserInterrupt() && !globals.user_interrupt()) stop_button_->setEnabled(false);
  if (context->executor_ != nullptr) context->executor_->ClearSystemEvent();
}

void ExecutionScreen::OnExit() {
  controller_->RemoveAndHideActionWidget(stop_button_);
  controller_->RemoveAndHideActionWidget(view_log_button_);
  MorduServiceExecutor* executor = controller_->execution_context()->executor_;
  if (executor != nullptr) {
    // StartExecution makes these two connections, separately from the listener connections, and
    // makes them again for the next run.
    disconnect(executor, &MorduServiceExecutor::ExecuteFinished, this,
               &ExecutionScreen::FinishedExecution);
    disconnect(executor, &MorduServiceExecutor::ExecuteStarted, this,
               &ExecutionScreen::StartedExecution);
  }
}

void ExecutionScreen::OnKeyPress(QKeyEvent* e) {
  if (e == nullptr || e->key() != Qt::Key_Escape) return;
  const ConfigIniGlobals globals = Globals();
  // Escape obeys the same setting that disables the stop button; otherwise the keyboard would get
  // round it.
  if (globals.HasUserInterrupt() && !globals.user_interrupt()) return;
  AbortDiagnosticsAction();
}

bool ExecutionScreen::isBusy(QString&) { return busy_; }

// An idle screen reports Stopped at once. A busy one only asks for the abort, and EndRun reports
// Stopped when the executor has finished, so whoever waits for the signal does not go on while
// tests still run.
void ExecutionScreen::Stop() {
  stop_requested_ = true;
  if (busy_) {
    AbortDiagnosticsAction();
  } else {
    emit Stopped(this);
  }
}

// Puts the counters back and drops the pages, so the next OnEnter builds them from the plan of
// that moment and starts a new run.
void ExecutionScreen::Unload() {
  running_iteration_ = 0;
  test_index_ = 0;
  device_index_ = 0;
  aborted_ = false;
  ClearDiagnosticWidgets();
  loaded_ = false;
  MorduServiceExecutor* executor = controller_->execution_context()->executor_;
  if (executor != nullptr) executor->ClearSystemEvent();
}

void ExecutionScreen::ConnectExecutionEvents() {
  // The worker waits inside its emit until the slot has returned. That keeps the pointers passed
  // along (status, status code, request) valid during the slot, and lets the worker read the
  // answer written into a request. It also means the signals must come from another thread than
  // this screen's: Qt deadlocks when both are the same.
  const Qt::ConnectionType blocking = Qt::BlockingQueuedConnection;
  connect(suite_listener_, &KavriSuiteListener::SuiteStarted, this, &ExecutionScreen::OnSuiteInit,
          blocking);
  connect(suite_listener_, &KavriSuiteListener::SystemComponentStarted, this,
          &ExecutionScreen::OnSystemComponentInit, blocking);
  connect(suite_listener_, &KavriSuiteListener::DiagStarted, this, &ExecutionScreen::OnDiagInit,
          blocking);
  connect(suite_listener_, &KavriSuiteListener::TestStarted, this, &ExecutionScreen::OnTestInit,
          blocking);
  connect(suite_listener_, &KavriSuiteListener::TestFinished, this, &ExecutionScreen::OnTestFinish,
          blocking);
  connect(suite_listener_, &KavriSuiteListener::DiagFinished, this, &ExecutionScreen::OnDiagFinish,
          blocking);
  connect(suite_listener_, &KavriSuiteListener::SystemComponentFinished, this,
          &ExecutionScreen::OnSystemComponentFinish, blocking);
  connect(suite_listener_, &KavriSuiteListener::SuiteFinished, this,
          &ExecutionScreen::OnSuiteFinish, blocking);
  connect(test_listener_, &KavriTestListener::ProgressUpdated, this,
          &ExecutionScreen::UpdateProgress, blocking);
  connect(test_listener_, &KavriTestListener::TestInteracted, this, &ExecutionScreen::OnInteract,
          blocking);
}

void ExecutionScreen::ConnectButtonsEvents() {
  connect(view_log_button_, &QPushButton::clicked, controller_, &KavriController::GoToNextScreen);
  connect(stop_button_, &QPushButton::clicked, this, &ExecutionScreen::AbortDiagnostics);
  connect(form_->previous_iteration_button_, &QPushButton::clicked, this,
          &ExecutionScreen::PreviousIteration);
  connect(form_->next_iteration_button_, &QPushButton::clicked, this,
          &ExecutionScreen::NextIteration);
  // Covers the arrows as well as page changes made by the code, so the callers of setCurrentIndex
  // need not refresh the header themselves.
  connect(form_->iterations_stack_, &QStackedWidget::currentChanged, this,
          &ExecutionScreen::UpdateIterationButtons);
}

// Only asks the executor to stop: busy_ stays true until its finished signal leads to EndRun.
// aborted_ stays set beyond the iteration, until Unload clears it, and the methods below depend on
// that.
void ExecutionScreen::AbortDiagnosticsAction() {
  if (!busy_) return;
  stop_button_->setEnabled(false);
  aborted_ = true;
  MorduServiceExecutor* executor = controller_->execution_context()->executor_;
  if (executor != nullptr) executor->Abort();
}

// Reset per device and not per diagnostic, because a box numbers its rows through all its
// diagnostics. With diagnostics of 2 and 3 tests the rows are 0 to 4, and the second diagnostic
// begins at row 2.
void ExecutionScreen::SystemComponentInitAction() { test_index_ = 0; }

void ExecutionScreen::SystemComponentFinishAction(std::string* status_code) {
  ExecutionIterationWidgets* page = RunningPage();
  // A device beyond the plan (the service is outside code) changes nothing on the page.
  if (page != nullptr && device_index_ >= 0 && device_index_ < page->diagnostic_widgets_.size()) {
    DiagnosticWidget* box = page->diagnostic_widgets_[device_index_];
    box->set_unique_code(status_code != nullptr ? *status_code : std::string());
    box->AdjustSizeToContents();
  }
  // Counted even when there was no box, so the index keeps following the devices the service
  // reports.
  device_index_ += 1;
}

void ExecutionScreen::DiagInitAction() {
  // In a paged run an abort does not keep the remaining iterations from starting. As aborted_ is
  // still set then, the abort is repeated when a diagnostic of such an iteration begins.
  if (aborted_) AbortDiagnosticsAction();
}

void ExecutionScreen::DiagFinishAction() {}

// Finds the row from the two counters. It is null when the service reports a device or a test
// beyond the plan, or when there is no running page.
TestWidget* ExecutionScreen::CurrentTestWidgetOrNull() {
  ExecutionIterationWidgets* page = RunningPage();
  if (page == nullptr || device_index_ < 0 || device_index_ >= page->diagnostic_widgets_.size()) {
    return nullptr;
  }
  return page->diagnostic_widgets_[device_index_]->Row(test_index_);
}

// Only for callers that know the row exists, as a missing one is dereferenced here. The slots in
// this class use the pointer form and check it.
TestWidget& ExecutionScreen::CurrentTestWidget() { return *CurrentTestWidgetOrNull(); }

void ExecutionScreen::TestInitAction() {
  TestWidget* row = CurrentTestWidgetOrNull();
  if (row != nullptr) row->set_status(ROW_RUNNING);
}

void ExecutionScreen::OnTestFinish(TestStatus* status) {
  // Both flags collect over the iteration and are cleared by StartExecution. One passed and one
  // cancelled test leave both true. A null status counts as completed, not as cancelled.
  test_completed_ = test_completed_ || status == nullptr || *status != mordu_service::TEST_CANCELED;
  test_cancelled_ =
      test_cancelled_ || (status != nullptr && *status == mordu_service::TEST_CANCELED);
  const auto parameters = controller_->execution_context()->parameters_;
  if (status != nullptr && !parameters.empty() && *status == mordu_service::TEST_FAIL &&
      IsStopOnError(parameters.begin()->second)) {
    // Asked for before the row is updated, but the failed test still gets its result and its index
    // step from the call below.
    AbortDiagnosticsAction();
  }
  TestFinishAction(status);
}

void ExecutionScreen::TestFinishAction(TestStatus* status) {
  const int running = Globals().HasRunTimes() ? 0 : running_iteration_;
  QStackedWidget* stack = form_->iterations_stack_;
  if (stack->currentIndex() != running && running < stack->count()) {
    // Let the running page lay out its rows although another page is shown.
    const bool updates = updatesEnabled();
    // The page is switched there and back below; with updates off, the user sees no flicker.
    setUpdatesEnabled(false);
    const int shown = stack->currentIndex();
    // Without the block, each switch would run UpdateIterationButtons for a page that is not
    // really being shown.
    stack->blockSignals(true);
    stack->setCurrentIndex(running);
    stack->setCurrentIndex(shown);
    stack->blockSignals(false);
    setUpdatesEnabled(updates);
  }
  // A null status is shown as invalid.
  const int value = status != nullptr ? static_cast<int>(*status) : mordu_service::TEST_INVALID;
  TestWidget* row = CurrentTestWidgetOrNull();
  if (row != nullptr) row->set_status(RowStateOf(value));
  if (value == mordu_service::TEST_FAIL) {
    // A second source of the stop-on-error wish: OnTestFinish looks at the run's parameters, this
    // at the globals.
    const ConfigIniGlobals globals = Globals();
    if (globals.HasStopOnError() && globals.stop_on_error()) AbortDiagnosticsAction();
  }
  // Moves on even when no row was found, so the following tests still meet their own rows. It
  // comes last because the row lookup above uses the old value.
  test_index_ += 1;
}

void ExecutionScreen::UpdateProgress(int progress, QString message) {
  ExecutionIterationWidgets* page = RunningPage();
  if (page == nullptr || device_index_ < 0 || device_index_ >= page->diagnostic_widgets_.size())
    return;
  DiagnosticWidget* box = page->diagnostic_widgets_[device_index_];
  TestWidget* row = box->Row(test_index_);
  if (row != nullptr) {
    // After an abort the bar of the row stands still, while messages that arrive late are still
    // added.
    if (!aborted_) row->set_progress(progress);
    row->AddTestMessage(message, controller_->execution_context()->module_name_);
    // Only a message can change the height of a row, so plain progress updates cause no layout
    // work.
    if (!message.isEmpty()) box->ScheduleAdjustSize();
  }
  // The overall figure is the average over all rows of the page, so a device weighs as much as it
  // has tests. Boxes with 3 rows and 1 row whose sums are 150 and 0 give 150 / 4 = 37, the
  // fraction being dropped.
  qint64 sum = 0;
  qint64 rows = 0;
  for (DiagnosticWidget* each : page->diagnostic_widgets_) {
    sum += each->ProgressSum();
    rows += each->TestsCount();
  }
  // A page without rows shows 0 % rather than dividing by zero. Within one iteration the
  // figure never falls, even when a test reports less than it did before.
  const int overall = rows > 0 ? static_cast<int>(sum / rows) : 0;
  // The bar itself holds the highest figure so far, which is why CleanRunTimesDiagnosticWidget
  // must set it to 0 before a reused page starts again.
  SetProgressValues(std::max(overall, page->progress_widget_->progress_bar()->value()));
  if (aborted_) {
    SetStatusTest(
        KavriTranslate(message.isEmpty() ? TranslationKeys::ABORTED : TranslationKeys::FINISHED));
  }
}

// Answers a question of the running test by writing into the request. The worker is blocked
// meanwhile, so every path has to come to an end: unattended runs and a closing session get
// ANSWER_NONE without a dialog.
void ExecutionScreen::InteractAction(InputRequest* request) {
  if (request == nullptr) return;
  const int running = Globals().HasRunTimes() ? 0 : running_iteration_;
  // Shows the user the iteration the question comes from, even if another page was being read.
  if (form_->iterations_stack_->currentIndex() != running)
    form_->iterations_stack_->setCurrentIndex(running);
  if (controller_->execution_context()->unattended_) {
    request->answer_ = mordu_service::ANSWER_NONE;
    return;
  }
  KavriSession* session = KavriSession::instance();
  if (session != nullptr && !QuestionMayShow(session)) {
    request->answer_ = mordu_service::ANSWER_NONE;
    return;
  }
  QWidget* window = session != nullptr ? session->main_window() : nullptr;
  // The dialog belongs to this window, so a minimized window is brought back before the question
  // is asked.
  if (window != nullptr && window->windowState() == Qt::WindowMinimized) {
    window->setWindowState(Qt::WindowActive);
  }
  KavriDialog dialog(request, window);
  if (session != nullptr) {
    // The end of the session must close a question already open; otherwise exec would go on
    // waiting, and the worker with it.
    connect(session, &KavriSession::ShutdownDetected, &dialog, &KavriDialog::OnClose);
    connect(session, &KavriSession::LogoffDetected, &dialog, &KavriDialog::OnClose);
  }
  if (window != nullptr) {
    // Centres the dialog on the window: a window at x = 100 that is 800 wide and a dialog 300 wide
    // give 100 + 400 - 150 = 350.
    dialog.move(window->pos().x() + window->width() / 2 - dialog.width() / 2,
                window->pos().y() + window->height() / 2 - dialog.height() / 2);
  }
  dialog.exec();
}

void ExecutionScreen::PopupInfoBeforeExecution() {
  if (test_listener_ == nullptr || !test_listener_->IsInteractive()) return;
  InputRequest request(TranslationKeys::DIAGNOSTIC_EXECUTION,
                       TranslationKeys::DO_NOT_USE_YOUR_COMPUTER_DURING_THE_DIAGNOSTIC_EXECUTION,
                       mordu_service::REQUEST_INFORMATION, mordu_service::BUTTONS_OK);
  // Goes the same way as a test's question, so the notice is also left out in unattended runs and
  // while the session closes.
  InteractAction(&request);
}

void ExecutionScreen::EndRun(bool show_view_log) {
  // Cleared before Stopped is emitted at the end, so a receiver that asks isBusy gets false.
  busy_ = false;
  controller_->ShowGlobalButtons();
  controller_->ShowHomeButton();
  view_log_button_->setVisible(show_view_log);
  stop_button_->hide();
  form_->running_tests_label_->setText(KavriTranslate(TranslationKeys::TESTS_RESULT));
  if (stop_requested_) emit Stopped(this);
}

void ExecutionScreen::FinishedExecutionAction() {
  KavriContext* context = controller_->execution_context();
  // A plan without tests ends after its first iteration in every mode, otherwise a
  // configured endless run would start empty iterations for ever.
  const bool empty_plan = !PlanHasTests();
  // No progress update follows the end of an iteration, so an aborted one says so here
  // rather than staying "in progress".
  const bool ended_aborted = IterationEndedAborted();
  if (!Globals().HasRunTimes()) {
    // Written before running_iteration_ moves on, because SetStatusTest addresses the running page
    // and would otherwise mark the next one.
    if (ended_aborted) SetStatusTest(KavriTranslate(TranslationKeys::ABORTED));
    // With three run times, iterations 0 and 1 start another one (1 + 1 < 3), and iteration 2 ends
    // the run.
    if (!empty_plan && running_iteration_ + 1 < context->run_times_) {
      running_iteration_ += 1;
      test_index_ = 0;
      device_index_ = 0;
      StartExecution();
      return;
    }
    EndRun(true);
    return;
  }
  // Passes at most twice. The second pass happens after an abort, once the number of run times has
  // been cut to what was done.
  for (;;) {
    MorduServiceExecutor* executor = context->executor_;
    // A system event ends the run only if every test finished in this iteration was cancelled.
    // With a completed test among them, the repetition goes on.
    if (empty_plan ||
        (executor != nullptr && executor->SystemEventOccurred() && !test_completed_)) {
      break;
    }
    // A count of 0 has no limit, so this test is skipped and the run goes on until an abort or one
    // of the conditions above.
    if (context->run_times_ != 0 && running_iteration_ + 1 >= context->run_times_) break;
    if (!aborted_) {
      CleanRunTimesDiagnosticWidget();
      running_iteration_ += 1;
      test_index_ = 0;
      device_index_ = 0;
      StartExecution();
      return;
    }
    // Makes the current iteration the last one: an endless run aborted at index 4 gets 5 run
    // times, and 4 + 1 >= 5 leaves the loop on the next pass.
    context->run_times_ = running_iteration_ + 1;
    UpdateIterationButtons();
  }
  // The one page is reused: only the iteration that ends the run keeps the aborted text.
  if (ended_aborted) SetStatusTest(KavriTranslate(TranslationKeys::ABORTED));
  EndRun(false);
}

// A cancelled test alone does not make the iteration aborted; that takes a system event as well,
// or an abort through this screen.
bool ExecutionScreen::IterationEndedAborted() const {
  if (aborted_) return true;
  // The service cancels the tests itself on an ending system event.
  MorduServiceExecutor* executor = controller_->execution_context()->executor_;
  return test_cancelled_ && executor != nullptr && executor->SystemEventOccurred();
}

void ExecutionScreen::StartedExecutionAction(QString module) {
  // Kept for UpdateProgress, which passes it along with each test message.
  controller_->execution_context()->module_name_ = module;
}

void ExecutionScreen::ForcedCloseAction() { AbortDiagnosticsAction(); }

void ExecutionScreen::SuiteInitAction() {}

void ExecutionScreen::SuiteFinishAction() {}

QString ExecutionScreen::FinishedExecutionLabel() {
  return KavriTranslate(TranslationKeys::TESTS_RESULT);
}

void ExecutionScreen::StartExecution() {
  KavriContext* context = controller_->execution_context();
  test_completed_ = false;
  test_cancelled_ = false;
  QStackedWidget* stack = form_->iterations_stack_;
  // The view follows the run from its first iteration, and again once the user is on the page just
  // before the new one. When iteration 2 starts, page 1 is followed (1 + 1 == 2), while a user
  // reading page 0 is left there.
  if (running_iteration_ == 0 || stack->currentIndex() + 1 == running_iteration_)
    follow_running_ = true;
  if (follow_running_) {
    // A reused page has no index for later iterations, so only current_iteration_ advances then.
    if (running_iteration_ < stack->count()) stack->setCurrentIndex(running_iteration_);
    context->current_iteration_ = running_iteration_;
  }
  // Called directly because setCurrentIndex gives no signal when the page stays the same, as at
  // the first iteration or on a reused page.
  UpdateIterationButtons();
  qint64 start = QDateTime::currentSecsSinceEpoch();
  // Start times have whole seconds and the log screen reads by them, so they must differ. If the
  // last iteration began at 1000 and ended within the same second, this one is recorded as 1001.
  if (running_iteration_ > 0 && running_iteration_ - 1 < context->iteration_start_times_.size() &&
      context->iteration_start_times_[running_iteration_ - 1] >= start) {
    start = context->iteration_start_times_[running_iteration_ - 1] + 1;
  }
  context->iteration_start_times_.append(start);
  MorduServiceExecutor* executor = context->executor_;
  if (executor == nullptr) return;
  executor->set_suite_listener(suite_listener_);
  executor->set_test_listener(test_listener_);
  ExecuteContext execute;
  execute.module_ = context->selected_module_;
  execute.suites_ = context->diagnostics_suites_;
  execute.start_time_ = start;
  // Set before the executor is called: on the same thread Execute would run at once, and its
  // finished signal could already have cleared the flag.
  busy_ = true;
  // This runs once per iteration. Without UniqueConnection the second iteration would end in two
  // calls of FinishedExecution, each starting a further one.
  connect(executor, &MorduServiceExecutor::ExecuteFinished, this,
          &ExecutionScreen::FinishedExecution, Qt::UniqueConnection);
  connect(executor, &MorduServiceExecutor::ExecuteStarted, this, &ExecutionScreen::StartedExecution,
          Qt::UniqueConnection);
  // Runs on the executor's own thread, through its event queue when that is not this one. The plan
  // is captured by value because this function may have returned by then.
  QMetaObject::invokeMethod(
      executor, [executor, execute] { executor->Execute(execute); }, Qt::AutoConnection);
}

void ExecutionScreen::BuildDiagnosticWidgets() {
  if (Globals().HasRunTimes()) {
    AddDiagnosticWidget();
    return;
  }
  // A count of 0 or less still gives one page, so that a running page exists.
  const int pages = qMax(1, controller_->execution_context()->run_times_);
  for (int i = 0; i < pages; ++i) AddDiagnosticWidget();
}

void ExecutionScreen::AddDiagnosticWidget() {
  KavriContext* context = controller_->execution_context();
  ExecutionIterationWidgets* widgets = new ExecutionIterationWidgets();
  // Has no parent yet; the scroll area takes ownership of it in BuildIterationPage.
  widgets->container_ = new QWidget(nullptr);
  QPalette palette = widgets->container_->palette();
  palette.setBrush(QPalette::All, widgets->container_->backgroundRole(), QBrush(Qt::white));
  widgets->container_->setPalette(palette);
  widgets->container_->setAutoFillBackground(true);
  QVBoxLayout* layout = new QVBoxLayout(widgets->container_);
  layout->setAlignment(Qt::AlignTop);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  widgets->progress_widget_ = new ProgressWidget(nullptr);
  const std::string module =
      context->selected_module_ != nullptr ? context->selected_module_->name() : std::string();
  // The boxes go into the page before their rows do: every move of a styled widget into
  // another styled parent polishes it and all it holds again, which is what made a long
  // page slow to build.
  QVector<const DiagnosticsSuite*> suites;
  for (DiagnosticsSuite* suite : context->diagnostics_suites_) {
    // A null suite gets no box, so the place of a box counts real suites only. The separate suites
    // list keeps that numbering for the second loop.
    if (suite == nullptr) continue;
    const std::string name =
        suite->device_ != nullptr ? suite->device_->information().name : std::string();
    DiagnosticWidget* box = new DiagnosticWidget(KavriTranslate(module, name), widgets->container_);
    // Kept hidden while it fills: a table on screen lays out all its rows again for
    // every row added.
    box->hide();
    layout->addWidget(box);
    widgets->diagnostic_widgets_.append(box);
    suites.append(suite);
  }
  widgets->container_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  // Entered in the list before the page joins the stack: both grow by one in the same order, so an
  // iteration has the same index in each.
  iteration_widgets_.append(widgets);
  BuildIterationPage(widgets);
  for (int i = 0; i < suites.size(); ++i) {
    DiagnosticWidget* box = widgets->diagnostic_widgets_[i];
    // Runs on through all diagnostics of the device, matching the way test_index_ counts while the
    // tests run.
    int index = 0;
    if (suites[i]->diagnostics_ != nullptr) {
      for (const auto& diagnostic : *suites[i]->diagnostics_) {
        for (const auto& test : diagnostic.second) {
          box->AddTest(index++, KavriTranslate(module, test.first != nullptr ? test.first->name()
                                                                             : std::string()));
        }
      }
    }
    box->AdjustSizeToContents();
    box->show();
  }
}

void ExecutionScreen::BuildIterationPage(ExecutionIterationWidgets* widgets) {
  QWidget* page = new QWidget(nullptr);
  QVBoxLayout* layout = new QVBoxLayout(page);
  layout->addWidget(widgets->progress_widget_);
  QScrollArea* scroll = new QScrollArea(page);
  // Lets the container take the width of the view and grow in height with its boxes.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(widgets->container_);
  layout->addWidget(scroll);
  // The stack now owns the page and the widgets inside it. The ExecutionIterationWidgets structure
  // keeps bare pointers to them and is deleted separately in ClearDiagnosticWidgets.
  form_->iterations_stack_->addWidget(page);
}

void ExecutionScreen::UpdateIterationButtons() {
  KavriContext* context = controller_->execution_context();
  if (Globals().HasRunTimes()) {
    // Uses the remembered plan, so iteration 3 of 10 reads "3 / 10" even after an abort has
    // lowered the context's count. A plan of 0 shows the word for infinite.
    const QString total = planned_run_times_ == 0 ? KavriTranslate(TranslationKeys::INFINITE)
                                                  : QString::number(planned_run_times_);
    form_->iteration_label_->setText(QString::number(running_iteration_ + 1) +
                                     QStringLiteral(" / ") + total);
    return;
  }
  const int index = form_->iterations_stack_->currentIndex();
  form_->previous_iteration_button_->setEnabled(index != 0);
  form_->next_iteration_button_->setEnabled(index + 1 != form_->iterations_stack_->count());
  // Counts the page shown and not the one running: index 1 of three iterations reads "2 of 3".
  form_->iteration_label_->setText(QString::number(index + 1) + QLatin1Char(' ') +
                                   KavriTranslate(TranslationKeys::OF) + QLatin1Char(' ') +
                                   QString::number(context->run_times_));
}

void ExecutionScreen::NextIteration() {
  form_->iterations_stack_->setCurrentIndex(form_->iterations_stack_->currentIndex() + 1);
  // Paging by hand stops the view from following the run, until StartExecution finds the user next
  // to the new iteration again.
  follow_running_ = false;
  controller_->execution_context()->current_iteration_ += 1;
}

void ExecutionScreen::PreviousIteration() {
  form_->iterations_stack_->setCurrentIndex(form_->iterations_stack_->currentIndex() - 1);
  follow_running_ = false;
  // Kept equal to the page shown, because the log screen opens at this iteration and OnEnter comes
  // back to it.
  controller_->execution_context()->current_iteration_ -= 1;
}

// These slots only pass on to the action methods. OnTestFinish stands apart further up, since it
// records the outcome before it does so.
void ExecutionScreen::AbortDiagnostics() { AbortDiagnosticsAction(); }
void ExecutionScreen::OnSuiteInit() { SuiteInitAction(); }
void ExecutionScreen::OnSuiteFinish() { SuiteFinishAction(); }
void ExecutionScreen::OnSystemComponentInit() { SystemComponentInitAction(); }
void ExecutionScreen::OnSystemComponentFinish(std::string* status_code) {
  SystemComponentFinishAction(status_code);
}
void ExecutionScreen::OnDiagInit() { DiagInitAction(); }
void ExecutionScreen::OnDiagFinish() { DiagFinishAction(); }
void ExecutionScreen::OnTestInit() { TestInitAction(); }
void ExecutionScreen::OnInteract(InputRequest* request) { InteractAction(request); }
void ExecutionScreen::OnForcedClose() { ForcedCloseAction(); }
void ExecutionScreen::FinishedExecution() { FinishedExecutionAction(); }
void ExecutionScreen::StartedExecution(QString module) { StartedExecutionAction(module); }

// Goes to the page of the running iteration even while the user looks at another one.
void ExecutionScreen::SetProgressValues(int percentage) {
  ExecutionIterationWidgets* page = RunningPage();
  if (page != nullptr) page->progress_widget_->SetProgress(percentage);
}

void ExecutionScreen::SetStatusTest(QString text) {
  ExecutionIterationWidgets* page = RunningPage();
  if (page != nullptr) page->progress_widget_->SetStatusText(text);
}

QLabel* ExecutionScreen::RunningTestsLabel() { return form_->running_tests_label_; }

void ExecutionScreen::AddActionButtons() {
  controller_->AddActionWidget(stop_button_);
  controller_->AddActionWidget(view_log_button_);
}

void ExecutionScreen::RemoveActionButtons() {
  controller_->RemoveAndHideActionWidget(stop_button_);
  controller_->RemoveAndHideActionWidget(view_log_button_);
}

bool ExecutionScreen::IsStopOnError(std::map<std::string, std::string> parameters) {
  auto it = parameters.find("STOP_ON_ERROR");
  // The comparison is exact: "true" in small letters counts as no, just as a missing entry does.
  return it != parameters.end() && it->second == "TRUE";
}

bool ExecutionScreen::IsCloseAfterExecution(std::map<std::string, std::string> parameters) {
  auto it = parameters.find("EXIT_APP_ON_FINISH");
  return it != parameters.end() && it->second == "TRUE";
}

// The argument is the visibility itself: false hides the arrows and the counter, true shows them.
void ExecutionScreen::HideIterationWidgets(bool visible) {
  form_->previous_iteration_button_->setVisible(visible);
  form_->next_iteration_button_->setVisible(visible);
  form_->iteration_label_->setVisible(visible);
}

void ExecutionScreen::CleanRunTimesDiagnosticWidget() {
  // Prepares the reused page for its next iteration. The rows are reset first, so the next
  // progress update sums fresh rows and does not bring the old figure back.
  for (ExecutionIterationWidgets* page : iteration_widgets_) {
    for (DiagnosticWidget* box : page->diagnostic_widgets_) box->ResetTestStatus();
  }
  SetProgressValues(0);
  // As a new page starts: the last iteration's "finished" does not belong to 0 %.
  SetStatusTest(KavriTranslate(TranslationKeys::TRANSLATIONS_CONTEXT, TranslationKeys::WAITING));
}

void ExecutionScreen::ClearDiagnosticWidgets() {
  while (!iteration_widgets_.isEmpty()) {
    // Widget 0 and the first list entry belong together, as both were added in the same order.
    // removeWidget leaves the page alive, so it is deleted here, and the boxes and rows inside it
    // go with it.
    QWidget* page = form_->iterations_stack_->widget(0);
    if (page != nullptr) {
      form_->iterations_stack_->removeWidget(page);
      delete page;
    }
    delete iteration_widgets_.takeFirst();
  }
}
