/*
 * Moves the program between its screens and keeps the shell around them in step. Two lists hold
 * the screens, default and flow, and both kinds sit in one stacked widget; current_screen_ says
 * which one is in use. A navigation calls OnExit on the old screen, changes current_screen_, then
 * calls OnEnter on the new one, and the breadcrumb follows moves along the flow. Code that takes a
 * screen out must also clear the pointers that name it, because the controller does not delete
 * screens and their creator may do so at once. Stopping is asynchronous: StopAll records who must
 * report, and ScreenStop counts the reports down.
 */
#include "KavriController.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>

#include "BreadcrumbStepWidget.h"
#include "BreadcrumbWidget.h"
#include "KavriControllerForm.h"
#include "KavriScreen.h"
#include "OverlayForm.h"
#include "core/KavriContext.h"

namespace {

// Swallows the mouse input the window system delivers before the event loop's next turn:
// clicks made while one screen replaced another. It removes itself on that turn, so input
// made afterwards reaches the new screen.
class MouseFlushFilter : public QObject {
 public:
  // The QPointer becomes null by itself when the filter is deleted, so a later call can start a
  // new one. While a filter is still alive, a further call adds no second one.
  static void Start() {
    static QPointer<MouseFlushFilter> active;
    if (active != nullptr) return;
    auto* filter = new MouseFlushFilter();
    active = filter;
    qApp->installEventFilter(filter);
    // A zero timer fires once control is back in the event loop. Passing the filter as context
    // ties the call to its lifetime.
    QTimer::singleShot(0, filter, [filter]() {
      qApp->removeEventFilter(filter);
      filter->deleteLater();
    });
  }

 protected:
  // Only events that come from the window system are spontaneous. Mouse events the program sends
  // itself pass through, and so does every other kind of event, such as painting, keys and timers.
  bool eventFilter(QObject*, QEvent* event) override {
    if (!event->spontaneous()) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

// The breadcrumb and the overlay are made before setupUi, as direct children of the controller.
// The breadcrumb then moves into its frame, while the overlay stays outside every layout, which is
// why resizeEvent sizes it and ShowOverlay raises it.
KavriController::KavriController(QWidget* parent)
    : QWidget(parent),
      breadcrumb_(new BreadcrumbWidget(this)),
      overlay_(new OverlayForm(this)),
      form_(new KavriControllerForm),
      current_screen_(nullptr),
      background_flow_screen_(nullptr),
      execution_context_(new KavriContext),
      busy_message_() {
  form_->setupUi(this);
  form_->screens_stack->setCurrentIndex(-1);
  QMetaObject::connectSlotsByName(this);
  form_->breadcrumb_layout->addWidget(breadcrumb_);
  // Tells Qt that the overlay paints its whole area itself, so the background is not erased before
  // each paint.
  overlay_->setAttribute(Qt::WA_OpaquePaintEvent);
  connect(overlay_, &OverlayForm::Clicked, this, &KavriController::OverlayClicked);
  // Connects a signal to a signal: a click on the button is passed on as HomeClicked, and whoever
  // listens decides where to go.
  connect(form_->home_pushButton, &QPushButton::clicked, this, &KavriController::HomeClicked);
  overlay_->hide();
}

// Takes out the widgets that others own before Qt deletes the controller's children. Whatever
// still has a parent inside the controller when this body ends is deleted with it.
KavriController::~KavriController() {
  while (!flow_screens_.isEmpty()) {
    KavriScreen* screen = flow_screens_.takeFirst();
    if (screen == nullptr) break;
    screen->setParent(nullptr);
  }
  // Action widgets belong to the screens that added them.
  while (QLayoutItem* item = form_->horizontalLayout_2->takeAt(0)) {
    // takeAt hands the layout item over to the caller, so the item has to be deleted here.
    // Deleting an item does not delete its widget.
    QWidget* widget = item->widget();
    if (widget != nullptr && widget != form_->home_pushButton) {
      widget->setParent(nullptr);
      delete item;
    } else if (item != form_->action_spacer) {
      // This is the home button's item. The button itself stays a child of the action bar and goes
      // with it.
      delete item;
    }
  }
  // The loop took the spacer out of the layout without deleting it, so no layout owns it any more.
  delete form_->action_spacer;
  // The overlay's pop-up belongs to its screen as well.
  overlay_->SetCentralWidget(nullptr);
  // The form holds plain pointers and is no QObject. Deleting it frees the struct only; the
  // widgets are deleted by their parents.
  delete form_;
  delete execution_context_;
}

KavriScreen* KavriController::current_screen() const { return current_screen_; }

KavriScreen* KavriController::background_flow_screen() const { return background_flow_screen_; }

bool KavriController::HasBackgroundFlowScreen() const { return background_flow_screen_ != nullptr; }

bool KavriController::HasPreviousFlowScreen(KavriScreen* screen) const {
  return flow_screens_.isEmpty() || flow_screens_.first() != screen;
}

bool KavriController::HasNextFlowScreen(KavriScreen* screen) const {
  const int index = flow_screens_.indexOf(screen);
  return index < 0 || index == flow_screens_.size() - 1;
}

void KavriController::ShowCurrentScreen() {
  if (current_screen_ != nullptr) form_->screens_stack->setCurrentWidget(current_screen_);
}

// A target that is already current or is not in the stack is ignored. Leaving flow screen B for a
// default screen parks B as the background flow screen. Going on from there to another default
// screen keeps B parked, because the screen being left is then not in the flow.
void KavriController::GoToScreen(KavriScreen* target) {
  if (target == current_screen_ || form_->screens_stack->indexOf(target) < 0) return;
  if (current_screen_ != nullptr) {
    current_screen_->OnExit();
    if (default_screens_.contains(target) && flow_screens_.contains(current_screen_)) {
      background_flow_screen_ = current_screen_;
    }
  }
  current_screen_ = target;
  target->OnEnter();
  // A navigation made inside OnEnter decides what is shown.
  ShowCurrentScreen();
}

// Enters the flow screen after the current one. On the last one it returns at once, so index + 1
// stays inside the list: in a flow of three, index 1 leads to 2, and index 2 never gets this far.
// If the current screen is outside the flow, only the mouse input is flushed.
void KavriController::GoToNextScreen() {
  if (!flow_screens_.isEmpty() && current_screen_ == flow_screens_.last()) return;
  const int index = flow_screens_.indexOf(current_screen_);
  if (index >= 0) {
    KavriScreen* leaving = current_screen_;
    leaving->OnExit();
    // The chosen option has to be written before NextStep below moves the breadcrumb on, since it
    // goes to the step that is current at the time.
    if (leaving->HasStep()) breadcrumb_->SetCurrentStepSubtext(leaving->step_selected_option());
    KavriScreen* entering = flow_screens_.at(index + 1);
    current_screen_ = entering;
    form_->screens_stack->setCurrentWidget(entering);
    entering->OnEnter();
    if (entering->HasStep()) breadcrumb_->NextStep();
  }
  MouseFlush();
}

// Does nothing on the first flow screen or outside the flow. The breadcrumb goes back if the
// screen being left has a step, whereas GoToNextScreen goes forward if the entered one has.
// Crossing the same boundary both ways therefore cancels out, also next to a screen without a
// step.
void KavriController::GoToPreviousScreen() {
  if (flow_screens_.isEmpty()) return;
  const int index = flow_screens_.indexOf(current_screen_);
  if (index <= 0) return;
  KavriScreen* leaving = current_screen_;
  leaving->OnExit();
  if (leaving->HasStep()) breadcrumb_->PreviousStep();
  current_screen_ = flow_screens_.at(index - 1);
  current_screen_->OnEnter();
  ShowCurrentScreen();
}

// The parked pointer is cleared before OnEnter, so a navigation made inside OnEnter can park a
// screen again without losing it here.
void KavriController::GoToBackgroundFlowScreen() {
  if (current_screen_ == nullptr || background_flow_screen_ == nullptr) return;
  current_screen_->OnExit();
  current_screen_ = background_flow_screen_;
  background_flow_screen_ = nullptr;
  current_screen_->OnEnter();
  ShowCurrentScreen();
}

void KavriController::MouseFlush() { MouseFlushFilter::Start(); }

void KavriController::AddDefaultScreen(KavriScreen* screen) {
  if (screen == nullptr || default_screens_.contains(screen)) return;
  default_screens_.append(screen);
  form_->screens_stack->addWidget(screen);
}

void KavriController::RemoveDefaultScreen(KavriScreen* screen) {
  if (default_screens_.removeAll(screen) > 0) form_->screens_stack->removeWidget(screen);
}

// Removing a widget from a stacked widget leaves the stack as its parent. Clearing the parent as
// well keeps the stack's destruction from deleting a screen it does not own.
void KavriController::TakeOutOfStack(KavriScreen* screen) {
  form_->screens_stack->removeWidget(screen);
  screen->setParent(nullptr);
}

// Each screen leaves the list before its Unload runs, so the loop ends whatever Unload does with
// that screen.
void KavriController::ClearDefaultScreens() {
  while (!default_screens_.isEmpty()) {
    KavriScreen* screen = default_screens_.takeFirst();
    if (screen == nullptr) continue;
    screen->Unload();
    TakeOutOfStack(screen);
    if (current_screen_ == screen) current_screen_ = nullptr;
  }
}

// The order of the calls is the order in which the flow is walked. Null and a screen already in
// the flow are ignored. A breadcrumb step is added only if the caller asks for it and the screen
// has one.
void KavriController::AddFlowScreen(KavriScreen* screen, bool with_step) {
  if (screen == nullptr || flow_screens_.contains(screen)) return;
  flow_screens_.append(screen);
  form_->screens_stack->addWidget(screen);
  if (with_step && screen->HasStep()) {
    breadcrumb_->AddStep(screen->step());
    if (breadcrumb_->StepCount() == 1) breadcrumb_->Reset();
    breadcrumb_->UpdateSteps();
  }
}

void KavriController::AddFlowScreens(QList<KavriScreen*>& screens, bool with_step) {
  for (KavriScreen* screen : screens) AddFlowScreen(screen, with_step);
}

void KavriController::RemoveFlowScreen(KavriScreen* screen) {
  const int index = flow_screens_.indexOf(screen);
  if (index < 0) return;
  screen->Unload();
  if (screen->HasStep()) breadcrumb_->RemoveStep(index);
  flow_screens_.removeAll(screen);
  TakeOutOfStack(screen);
  if (current_screen_ == screen) current_screen_ = nullptr;
  if (background_flow_screen_ == screen) background_flow_screen_ = nullptr;
}

// Both pointers are cleared for every screen that goes, as its creator may delete it afterwards.
// The breadcrumb is left alone; ClearBreadcrumb is a separate call.
void KavriController::ClearFlowScreens() {
  while (!flow_screens_.isEmpty()) {
    KavriScreen* screen = flow_screens_.takeFirst();
    if (screen == nullptr) continue;
    screen->Unload();
    TakeOutOfStack(screen);
    if (current_screen_ == screen) current_screen_ = nullptr;
    if (background_flow_screen_ == screen) background_flow_screen_ = nullptr;
  }
}

void KavriController::ClearBackgroundFlowScreen() {
  if (background_flow_screen_ == nullptr) return;
  form_->screens_stack->removeWidget(background_flow_screen_);
  flow_screens_.removeAll(background_flow_screen_);
  background_flow_screen_ = nullptr;
}

void KavriController::ClearBreadcrumb() { breadcrumb_->Clear(); }

bool KavriController::IsAnyScreenBusy() {
  QString message;
  for (KavriScreen* screen : flow_screens_) {
    if (screen->isBusy(message)) return true;
  }
  for (KavriScreen* screen : default_screens_) {
    if (screen->isBusy(message)) return true;
  }
  return false;
}

// Asks every screen to stop and lets ScreenStop wait for the answers. The waiting list is complete
// before the first Stop: with screens A and B, if A reports from inside its Stop, the list goes
// from two to one and the wait goes on.
void KavriController::StopAll() {
  stopping_screens_.clear();
  for (const QList<KavriScreen*>* list : {&flow_screens_, &default_screens_}) {
    for (KavriScreen* screen : *list) {
      // With an automatic connection, a report emitted in another thread is queued to the
      // controller's thread, so the waiting list is changed in that thread alone.
      connect(screen, &KavriScreen::Stopped, this, &KavriController::ScreenStop,
              Qt::AutoConnection);
      stopping_screens_.append(screen);
    }
  }
  // Loops over a copy, because a screen that reports during Stop makes ScreenStop remove it from
  // the member list.
  const QList<KavriScreen*> stopping = stopping_screens_;
  for (KavriScreen* screen : stopping) screen->Stop();
}

void KavriController::ScreenStop(KavriScreen* screen) {
  // Only the report that completes the list ends the wait: connections made by earlier
  // calls of StopAll, or a second Stopped of one screen, must not announce it again.
  if (stopping_screens_.removeAll(screen) > 0 && stopping_screens_.isEmpty()) emit AllStopped();
}

// StopAndClose goes out as soon as the Stop calls have returned and does not wait for AllStopped.
void KavriController::CloseAfterExecution() {
  StopAll();
  emit StopAndClose();
}

QString KavriController::busy_message() const { return busy_message_; }

void KavriController::StopOnError() {}

KavriContext* KavriController::execution_context() const { return execution_context_; }

void KavriController::ClearExecutionContext() { execution_context_->Clear(); }

// Replaces all the parameters in the context; values set earlier are not merged in.
void KavriController::SetIniValuesToExeCtx(
    std::map<std::string, std::map<std::string, std::string>> values) {
  execution_context_->parameters_ = std::move(values);
}

void KavriController::HandleKeyPress(QKeyEvent* e) {
  if (current_screen_ != nullptr) current_screen_->OnKeyPress(e);
}

void KavriController::SetModuleName(QString text) { form_->module_name_label->setText(text); }
void KavriController::ShowModuleName() { form_->module_name_frame->show(); }
void KavriController::HideModuleName() { form_->module_name_frame->hide(); }
void KavriController::ShowActionBar() { form_->action_bar->show(); }
void KavriController::HideActionBar() { form_->action_bar->hide(); }
void KavriController::ShowBreadcrumb() { form_->breadcrumb_frame->show(); }
void KavriController::HideBreadcrumb() { form_->breadcrumb_frame->hide(); }
void KavriController::ShowHomeButton() { form_->home_pushButton->show(); }
void KavriController::HideHomeButton() { form_->home_pushButton->hide(); }

// The widget lands behind the spacer, at the right end of the bar, and stays hidden until someone
// shows it. A new widget counts as hidden but lacks the explicit flag, so hide() is called to set
// it.
void KavriController::AddActionWidget(QWidget* widget) {
  if (widget == nullptr) return;
  // Qt would show a widget added to a visible layout unless it was hidden on purpose.
  if (!widget->isHidden() || !widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
    widget->hide();
  }
  form_->horizontalLayout_2->addWidget(widget);
}

// Shown only after it has been added: AddActionWidget hides it, and a widget without a parent
// would open as a window of its own.
void KavriController::AddAndShowActionWidget(QWidget* widget) {
  if (widget == nullptr) return;
  AddActionWidget(widget);
  widget->show();
}

// Removing it from the layout does not change its parent. Without the last step the action bar
// would still delete it.
void KavriController::RemoveAndHideActionWidget(QWidget* widget) {
  if (widget == nullptr) return;
  widget->hide();
  form_->horizontalLayout_2->removeWidget(widget);
  widget->setParent(nullptr);
}

// Widgets created after the overlay lie above it, so it must be raised to cover them.
void KavriController::ShowOverlay() {
  overlay_->raise();
  overlay_->show();
}

void KavriController::HideOverlay() { overlay_->hide(); }

void KavriController::SetOverlayCentralWidget(QWidget* widget) {
  overlay_->SetCentralWidget(widget);
}

// The overlay is in no layout, so its size has to follow the controller's here.
void KavriController::resizeEvent(QResizeEvent* e) {
  overlay_->resize(e->size());
  e->accept();
}

// These four only emit signals; the buttons are handled by whoever is connected.
void KavriController::HideGlobalButtons() { emit GlobalButtonsHidden(); }
void KavriController::ShowGlobalButtons() { emit GlobalButtonsShown(); }
void KavriController::ShowLogHistoryButton() { emit LogHistoryButtonShown(); }
void KavriController::HideSystemInfoButton() { emit SystemInfoButtonHidden(); }

// Without a current step this and the next method do nothing.
void KavriController::ShowCurrentBreadcrumbStepSubtext() {
  if (BreadcrumbStepWidget* step = breadcrumb_->current_step()) step->SetSubtextHidden(false);
}

void KavriController::HideCurrentBreadcrumbStepSubtext() {
  if (BreadcrumbStepWidget* step = breadcrumb_->current_step()) step->SetSubtextHidden(true);
}
