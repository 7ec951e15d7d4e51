#include "SmartViewerScreen.h"

#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdint>
#include <string>

#include "mordu_service/ModuleInterfaceView.h"
#include "mordu_service/ToolView.h"
#include "core/KavriContext.h"
#include "shell/KavriController.h"
#include "shell/KavriLook.h"
#include "core/KavriTranslator.h"
#include "core/MorduServiceExecutor.h"
#include "core/ToolAbortContext.h"
#include "core/ToolExecuteContext.h"

namespace {

// The translation context of this plug-in's own texts.
const char* const CONTEXT = "SMART_VIEWER_GUI";
const char* const TOOL_NAME = "SMART_VIEWER";

QString Text(const char* key) { return KavriTranslate(CONTEXT, key); }

}  // namespace

SmartViewerScreen::SmartViewerScreen(KavriController* controller)
    : KavriScreen(controller),
      layout_(new QVBoxLayout(this)),
      title_label_(new QLabel(this)),
      purpose_label_(new QLabel(this)),
      status_label_(new QLabel(this)),
      run_button_(KavriLook::ActionButton(KavriLook::ACTION_MINIMUM)),
      abort_button_(KavriLook::ActionButton(KavriLook::ACTION_MINIMUM)),
      abort_timer_(new QTimer(this)),
      running_(false),
      aborted_(false),
      stop_requested_(false) {
  qRegisterMetaType<ToolExecuteContext>("ToolExecuteContext");
  setObjectName(QStringLiteral("SmartViewerScreen"));
  set_step(KavriTranslate(TOOL_NAME));
  setStyleSheet(QStringLiteral(
      "*[accessibleName=\"screen_label\"]{ font-weight: bold; font-size: 12pt; }\n"
      "*[accessibleName=\"test_description\"]{ font-size: 9pt; }\n"
      "*[accessibleName=\"test_hint\"]{ color: rgb(140, 140, 140); font-style: italic; font-size: 9pt; }"));
  layout_->setContentsMargins(0, 10, 0, 0);
  layout_->setSpacing(8);
  title_label_->setObjectName(QStringLiteral("title_label"));
  purpose_label_->setObjectName(QStringLiteral("purpose_label"));
  status_label_->setObjectName(QStringLiteral("status_label"));
  run_button_->setObjectName(QStringLiteral("smart_viewer_run_button"));
  abort_button_->setObjectName(QStringLiteral("smart_viewer_abort_button"));
  title_label_->setAccessibleName(QStringLiteral("screen_label"));
  purpose_label_->setAccessibleName(QStringLiteral("test_description"));
  purpose_label_->setWordWrap(true);
  status_label_->setAccessibleName(QStringLiteral("test_hint"));
  status_label_->setWordWrap(true);
  layout_->addWidget(title_label_);
  layout_->addWidget(purpose_label_);
  layout_->addWidget(status_label_);
  layout_->addStretch(1);
  abort_timer_->setInterval(100);
  connect(abort_timer_, &QTimer::timeout, this, &SmartViewerScreen::SendAbort);
  connect(run_button_, &QPushButton::clicked, this, &SmartViewerScreen::OnRunClicked);
  connect(abort_button_, &QPushButton::clicked, this, &SmartViewerScreen::OnAbortClicked);
  MorduServiceExecutor* executor = controller_->execution_context()->executor_;
  if (executor != nullptr) {
    connect(executor, &MorduServiceExecutor::ExecuteToolFinished, this, &SmartViewerScreen::OnToolFinished,
            Qt::QueuedConnection);
  }
}

SmartViewerScreen::~SmartViewerScreen() {
  delete run_button_;
  delete abort_button_;
}

void SmartViewerScreen::OnEnter() {
  // Texts are read on entry: the translations are those installed at that moment.
  title_label_->setText(KavriTranslate(TOOL_NAME));
  purpose_label_->setText(Text("SMART_VIEWER_PURPOSE"));
  run_button_->setText(Text("RUN_TOOL"));
  run_button_->setToolTip(Text("RUN_TOOL_TOOLTIP"));
  abort_button_->setText(Text("ABORT_TOOL"));
  if (!running_) ShowStatus("TOOL_READY");
  run_button_->setEnabled(!running_);
  abort_button_->setEnabled(running_);
  controller_->AddAndShowActionWidget(abort_button_);
  controller_->AddAndShowActionWidget(run_button_);
  controller_->ShowActionBar();
  controller_->ShowBreadcrumb();
  controller_->ShowModuleName();
  loaded_ = true;
}

void SmartViewerScreen::OnExit() {
  controller_->RemoveAndHideActionWidget(run_button_);
  controller_->RemoveAndHideActionWidget(abort_button_);
}

bool SmartViewerScreen::isBusy(QString&) { return running_; }

void SmartViewerScreen::Stop() {
  if (!running_) {
    emit Stopped(this);
    return;
  }
  // The finish of the aborted run reports the stop.
  stop_requested_ = true;
  Abort();
}

void SmartViewerScreen::Unload() {
  if (running_) Abort();
  loaded_ = false;
}

void SmartViewerScreen::OnRunClicked() {
  KavriContext* context = controller_->execution_context();
  MorduServiceExecutor* executor = context->executor_;
  if (running_ || executor == nullptr || context->selected_module_ == nullptr) return;
  ToolExecuteContext run;
  run.module_ = reinterpret_cast<uint64_t>(context->selected_module_);
  mordu_service::ToolView* tool = context->selected_tool_;
  if (tool == nullptr) {
    for (mordu_service::ToolView* candidate : *context->selected_module_->tools()) {
      if (candidate != nullptr && candidate->name() == TOOL_NAME) tool = candidate;
    }
  }
  if (tool == nullptr) return;
  run.tool_ = reinterpret_cast<uint64_t>(tool);
  running_ = true;
  aborted_ = false;
  run_button_->setEnabled(false);
  abort_button_->setEnabled(true);
  ShowStatus("TOOL_RUNNING");
  QMetaObject::invokeMethod(executor, "ExecuteTool", Qt::QueuedConnection, Q_ARG(ToolExecuteContext, run));
}

void SmartViewerScreen::OnAbortClicked() {
  if (running_) Abort();
}

void SmartViewerScreen::Abort() {
  aborted_ = true;
  abort_button_->setEnabled(false);
  ShowStatus("TOOL_ABORTING");
  SendAbort();
  // The run may still wait behind other work of the worker thread, and the service forgets
  // an abort that comes before the run has started: it is sent again until the run ends.
  abort_timer_->start();
}

void SmartViewerScreen::SendAbort() {
  // A direct call: the worker thread is busy with the run it stops.
  MorduServiceExecutor* executor = controller_->execution_context()->executor_;
  if (executor != nullptr) executor->AbortTool(ToolAbortContext());
}

void SmartViewerScreen::OnToolFinished() {
  if (!running_) return;
  running_ = false;
  abort_timer_->stop();
  run_button_->setEnabled(true);
  abort_button_->setEnabled(false);
  ShowStatus(aborted_ ? "TOOL_ABORTED" : "TOOL_FINISHED");
  if (stop_requested_) emit Stopped(this);
}

void SmartViewerScreen::ShowStatus(const char* key) { status_label_->setText(Text(key)); }
