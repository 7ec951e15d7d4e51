/*
 * Runs a plan of modules, each with its device suites, one iteration at a time, and builds the
 * page that shows an iteration. The plan has to be set before a page is built or an iteration
 * starts, because both walk the same list. Starting an iteration zeroes the count of ended
 * modules, picks a start time and hands the executor one execution per module. Each end raises
 * that count, and the one that completes the plan passes control to the base screen.
 */
#include "ExecutionAllTestsScreen.h"

#include <QDateTime>
#include <QLabel>
#include <QMetaObject>
#include <QPalette>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <string>

#include "ContainerWidget.h"
#include "core/ExecuteContext.h"
#include "core/KavriContext.h"
#include "core/KavriSuiteListener.h"
#include "core/KavriTestListener.h"
#include "core/KavriTranslator.h"
#include "core/MorduServiceExecutor.h"
#include "run/DiagnosticWidget.h"
#include "run/ProgressWidget.h"
#include "run/TestWidget.h"
#include "shell/KavriController.h"

using mordu_service::ModuleInterfaceView;

ExecutionAllTestsScreen::ExecutionAllTestsScreen(KavriController* controller)
    : ExecutionScreen(controller), finished_modules_(0) {}

ExecutionAllTestsScreen::~ExecutionAllTestsScreen() = default;

// Copies the list but not the suites behind its pointers, so those must stay alive while the plan
// is in use. Pages built earlier keep showing the previous plan.
void ExecutionAllTestsScreen::set_components_diagnostics_suites(ModulesSuites suites) {
  components_diagnostics_suites_ = suites;
}

// One test in one diagnostic is enough. Null suites, suites without diagnostics and diagnostics
// with an empty test list count as nothing.
bool ExecutionAllTestsScreen::PlanHasTests() const {
  for (const auto& module : components_diagnostics_suites_) {
    for (DiagnosticsSuite* suite : module.second) {
      if (suite == nullptr || suite->diagnostics_ == nullptr) continue;
      for (const auto& diagnostic : *suite->diagnostics_) {
        if (!diagnostic.second.empty()) return true;
      }
    }
  }
  return false;
}

void ExecutionAllTestsScreen::AddDiagnosticWidget() {
  ExecutionIterationWidgets* widgets = new ExecutionIterationWidgets();
  widgets->container_ = new QWidget(nullptr);
  QPalette palette = widgets->container_->palette();
  palette.setColor(widgets->container_->backgroundRole(), Qt::white);
  widgets->container_->setPalette(palette);
  // Without auto fill a plain child widget would not paint the white set in its palette.
  widgets->container_->setAutoFillBackground(true);
  widgets->progress_widget_ = new ProgressWidget(nullptr);
  QVBoxLayout* layout = new QVBoxLayout(widgets->container_);
  layout->setAlignment(Qt::AlignTop);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  for (const auto& module : components_diagnostics_suites_) {
    // A module without suites gets no box, yet StartExecution still queues it and its end still
    // counts.
    if (module.second.isEmpty()) continue;
    const std::string context = module.first != nullptr ? module.first->name() : std::string();
    QWidget* box = new QWidget(nullptr);
    ContainerWidget form;
    form.Setup(box);
    form.module_name_label->setText(KavriTranslate(context, context));
    form.test_container_layout->setAlignment(Qt::AlignTop);
    for (DiagnosticsSuite* suite : module.second) {
      if (suite == nullptr) continue;
      const std::string name =
          suite->device_ != nullptr ? suite->device_->information().name : std::string();
      DiagnosticWidget* device = new DiagnosticWidget(KavriTranslate(context, name), nullptr);
      device->ChangeHeaderStyle();
      // Rows are numbered through the whole suite, not per diagnostic: diagnostics with 2 and 3
      // tests give rows 0 to 4.
      int index = 0;
      if (suite->diagnostics_ != nullptr) {
        for (const auto& diagnostic : *suite->diagnostics_) {
          for (const auto& test : diagnostic.second) {
            const std::string test_name =
                test.first != nullptr ? test.first->name() : std::string();
            device->AddTest(index++, KavriTranslate(context, test_name));
          }
        }
      }
      device->AdjustSizeToContents();
      form.test_container_layout->addWidget(device);
      widgets->diagnostic_widgets_.append(device);
    }
    layout->addWidget(box);
  }
  widgets->container_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  iteration_widgets_.append(widgets);
  BuildIterationPage(widgets);
}

void ExecutionAllTestsScreen::StartExecution() {
  KavriContext* context = controller_->execution_context();
  if (components_diagnostics_suites_.isEmpty()) {
    // Nothing would report an end, so no iteration starts and the run is over at once.
    EndRun(!Globals().HasRunTimes());
    return;
  }
  const int n = running_iteration_;
  QStackedWidget* stack = form_->iterations_stack_;
  const int shown = stack->currentIndex();
  finished_modules_ = 0;
  test_completed_ = false;
  test_cancelled_ = false;
  if (Globals().HasRunTimes() && !iteration_widgets_.isEmpty()) {
    for (DiagnosticWidget* device : iteration_widgets_.first()->diagnostic_widgets_) {
      for (TestWidget* row : device->rows()) row->set_progress(0);
    }
  }
  // Showing the page just before the new one counts as following the run: with n = 3, index 2
  // moves on to 3, while index 0 stays unless following was already on.
  if (shown + 1 == n || n == 0) follow_running_ = true;
  if (follow_running_) {
    // In configuration mode there is one page: the index stays where it is.
    if (n < stack->count()) stack->setCurrentIndex(n);
    context->current_iteration_ = n;
  }
  UpdateIterationButtons();
  qint64 start = QDateTime::currentSecsSinceEpoch();
  // Start times must rise strictly, since they tell the iterations apart. If the last was 1000 and
  // the clock gives 1000 or, set back, 990, this one becomes 1001.
  if (n > 0 && !context->iteration_start_times_.isEmpty() &&
      start <= context->iteration_start_times_.last()) {
    start = context->iteration_start_times_.last() + 1;
  }
  controller_->HideGlobalButtons();
  context->iteration_start_times_.append(start);
  MorduServiceExecutor* executor = context->executor_;
  if (executor == nullptr) return;
  executor->set_suite_listener(suite_listener_);
  executor->set_test_listener(test_listener_);
  for (const auto& module : components_diagnostics_suites_) {
    ExecuteContext execute;
    execute.module_ = module.first;
    execute.suites_ = module.second;
    // The value just computed: every module of the iteration logs under the same group.
    execute.start_time_ = start;
    busy_ = true;
    // This runs again for each module and iteration; without the unique connection, one signal
    // would call the slot several times.
    connect(executor, &MorduServiceExecutor::ExecuteStarted, this,
            &ExecutionAllTestsScreen::StartedExecution, Qt::UniqueConnection);
    connect(executor, &MorduServiceExecutor::ExecuteFinished, this,
            &ExecutionAllTestsScreen::FinishedExecution, Qt::UniqueConnection);
    // Runs at once if the executor lives in this thread, otherwise queued there in plan order. The
    // lambda holds its own copy of the request, which outlives this pass of the loop.
    QMetaObject::invokeMethod(
        executor, [executor, execute] { executor->Execute(execute); }, Qt::AutoConnection);
  }
}

void ExecutionAllTestsScreen::FinishedExecutionAction() {
  finished_modules_ += 1;
  // With three modules the first two ends stop here and the third goes on.
  if (finished_modules_ != components_diagnostics_suites_.size()) return;
  FinishedExecutionAdditionalAction();
  ExecutionScreen::FinishedExecutionAction();
}

void ExecutionAllTestsScreen::FinishedExecutionAdditionalAction() {}
