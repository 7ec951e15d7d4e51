/*
 * Shows one button per service module and takes the user from a chosen module to its screens.
 * Entering the screen while no screen is busy throws away the old modules, has the executor load
 * them again, builds disabled buttons and asks the scan controller for a check of each. Every
 * answer comes back through ModuleCheckFinish, which enables or leaves disabled one button; when
 * no check is outstanding, the screen and the all-tests button become usable. The map of pending
 * checks, guarded by the mutex, therefore also decides whether the screen is busy and when a stop
 * is complete.
 */
#include "ModulesScreen.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPushButton>
#include <QResource>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

#include "DiagnosticSelectionScreen.h"
#include "ExecutionScreen.h"
#include "ModuleButton.h"
#include "ModuleOperationScreen.h"
#include "core/DevicesScanController.h"
#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/MorduServiceExecutor.h"
#include "core/TranslationKeys.h"
#include "mordu_service/InputFieldLabel.h"
#include "mordu_service/InputRequest.h"
#include "shell/KavriController.h"
#include "shell/KavriDialog.h"
#include "shell/KavriLook.h"
#include "shell/ModulesGridLayout.h"
#include "templates/AllTestsScreen.h"
#include "templates/ModuleNameLess.h"
#include "vantor/FileSystem.h"

using mordu_service::ModuleInterfaceView;

// Builds the widget tree with two stacked pages. The order of the addWidget calls on the stack is
// a contract: page 0 is the notice that there are no modules and page 1 holds the buttons, and
// OnEnter and ReloadModules switch pages by these numbers.
void ModulesScreenForm::Setup(QWidget* screen) {
  if (screen->objectName().isEmpty()) screen->setObjectName(QStringLiteral("ModulesScreen"));
  screen->resize(328, 191);
  screen->setWindowTitle(QString());
  screen->setStyleSheet(QString());
  verticalLayout = new QVBoxLayout(screen);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 10);
  modules_screen_stackedWidget = new QStackedWidget(screen);
  modules_screen_stackedWidget->setObjectName(QStringLiteral("modules_screen_stackedWidget"));

  no_modules_page = new QWidget();
  no_modules_page->setObjectName(QStringLiteral("no_modules_page"));
  verticalLayout_3 = new QVBoxLayout(no_modules_page);
  verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
  verticalLayout_3->setSpacing(0);
  verticalLayout_3->setContentsMargins(0, 10, 0, 0);
  no_modules_frame = new QFrame(no_modules_page);
  no_modules_frame->setObjectName(QStringLiteral("no_modules_frame"));
  no_modules_frame->setMinimumSize(0, 114);
  // With the minimum height also 114, the frame is fixed at that height, while 16777215 is Qt's
  // largest widget size and so leaves the width free.
  no_modules_frame->setMaximumSize(16777215, 114);
  no_modules_frame->setStyleSheet(QStringLiteral("background-color: #f2f2f2"));
  no_modules_frame->setFrameShape(QFrame::NoFrame);
  no_modules_frame->setFrameShadow(QFrame::Raised);
  horizontalLayout_3 = new QHBoxLayout(no_modules_frame);
  horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
  label = new QLabel(no_modules_frame);
  label->setObjectName(QStringLiteral("label"));
  label->setStyleSheet(QStringLiteral(".QLabel { font-size: 9pt;}"));
  label->setAlignment(Qt::AlignCenter);
  label->setOpenExternalLinks(true);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  label->setText(QCoreApplication::translate("ModulesScreen", "NO_MODULES_INSTALLED"));
  horizontalLayout_3->addWidget(label);
  verticalLayout_3->addWidget(no_modules_frame);
  // The expanding spacer takes up the spare height, which keeps the notice at the top of the page.
  verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  modules_screen_stackedWidget->addWidget(no_modules_page);

  modules_page = new QWidget();
  modules_page->setObjectName(QStringLiteral("modules_page"));
  verticalLayout_2 = new QVBoxLayout(modules_page);
  verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  verticalLayout_2->setSpacing(0);
  verticalLayout_2->setContentsMargins(0, 10, 0, 0);
  buttons_frame = new QFrame(modules_page);
  buttons_frame->setObjectName(QStringLiteral("buttons_frame"));
  buttons_frame->setFrameShape(QFrame::NoFrame);
  buttons_frame->setFrameShadow(QFrame::Raised);
  buttons_frame->setLineWidth(0);
  horizontalLayout = new QHBoxLayout(buttons_frame);
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(0);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  buttons_scrollArea = new QScrollArea(buttons_frame);
  buttons_scrollArea->setObjectName(QStringLiteral("buttons_scrollArea"));
  buttons_scrollArea->setFrameShape(QFrame::NoFrame);
  buttons_scrollArea->setFrameShadow(QFrame::Plain);
  buttons_scrollArea->setLineWidth(0);
  buttons_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area resizes its content to the viewport, so the geometry given to the content
  // below is only a starting size.
  buttons_scrollArea->setWidgetResizable(true);
  buttons_scrollContent = new QWidget();
  buttons_scrollContent->setObjectName(QStringLiteral("buttons_scrollContent"));
  buttons_scrollContent->setGeometry(QRect(0, 0, 327, 170));
  // The leading dot limits the rule to plain QWidget objects; without it the white background
  // would also reach subclasses such as the module buttons.
  buttons_scrollContent->setStyleSheet(QStringLiteral(".QWidget {\n\tbackground-color: white;\n}"));
  buttons_scrollArea->setWidget(buttons_scrollContent);
  horizontalLayout->addWidget(buttons_scrollArea);
  verticalLayout_2->addWidget(buttons_frame);
  modules_screen_stackedWidget->addWidget(modules_page);
  modules_screen_stackedWidget->setCurrentIndex(1);
  verticalLayout->addWidget(modules_screen_stackedWidget);
}

ModulesScreen::ModulesScreen(KavriController* controller)
    : KavriScreen(controller),
      stop_requested_(false),
      buttons_group_(nullptr),
      form_(new ModulesScreenForm()),
      operation_screen_(nullptr),
      selection_screen_(nullptr),
      all_tests_screen_(nullptr),
      grid_layout_(new ModulesGridLayout(nullptr)),
      all_tests_button_(
          KavriLook::ActionButton(TranslationKeys::RUN_ALL, TranslationKeys::RUN_ALL_TOOLTIP)) {
  form_->Setup(this);
  // Raw value 4 on purpose: focus neither by tab nor by click.
  form_->buttons_scrollArea->setFocusPolicy(static_cast<Qt::FocusPolicy>(4));
  // The layout was made without a parent; setLayout below hands it to the scroll content, which
  // then owns it.
  grid_layout_->setContentsMargins(0, 3, 0, 6);
  grid_layout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  grid_layout_->set_spacing(17);
  form_->buttons_scrollContent->setLayout(grid_layout_);
  qRegisterMetaType<QVector<QString>>("QVector<QString>");

  connect(all_tests_button_, &QPushButton::clicked, this, &ModulesScreen::AllTestsExecute);
  // The signal's bool goes straight into setEnabled, here and in the next connection, so emitting
  // true undoes both the setDisabled of OnEnter and the disabling in ShowAllTestsButton.
  connect(this, &ModulesScreen::ModulesValidationFinished, all_tests_button_,
          &QPushButton::setEnabled);
  connect(this, &ModulesScreen::ModulesValidationFinished, this, &QWidget::setEnabled);
}

// Needs the controller and its execution context to be still alive, since each of the three
// clean-up calls goes through them or may do so. The form is a plain struct without a Qt parent,
// so it has to be deleted by hand; the widgets it points to belong to the screen.
ModulesScreen::~ModulesScreen() {
  DeleteSelectionScreens();
  ReleaseGuiTools();
  ClearModules();
  delete all_tests_button_;
  delete form_;
}

// Runs on every visit, but the modules are replaced only while no screen is busy. Otherwise the
// buttons and their modules stay as they are and only fresh checks are requested.
void ModulesScreen::OnEnter() {
  DeleteSelectionScreens();
  controller_->HideHomeButton();
  controller_->HideBreadcrumb();
  controller_->HideModuleName();
  controller_->ClearBreadcrumb();
  if (!controller_->IsAnyScreenBusy()) {
    // The screen stays disabled until ModulesValidationFinished enables it again, so no module can
    // be chosen while the set is being replaced.
    setDisabled(true);
    form_->modules_screen_stackedWidget->setCurrentIndex(1);
    emit ModulesValidationStarted();
    // Plug-in screens are keyed by tools of the loaded modules, so they are released before
    // ReloadModules unloads those modules.
    ReleaseGuiTools();
    controller_->ClearExecutionContext();
    ClearModules();
    ReloadModules();
  }
  // The all-tests button is disabled here before the checks whose answers enable it are requested.
  // In the other order an early answer could be overridden and the button would stay disabled.
  ShowAllTestsButton();
  RequestModuleChecks();
  if (!button_modules_.isEmpty()) {
    QAbstractButton* first = buttons_group_.button(0);
    if (first != nullptr) first->setFocus(Qt::OtherFocusReason);
  }
}

void ModulesScreen::ReloadModules() {
  KavriContext* context = controller_->execution_context();
  MorduServiceExecutor* executor = context->executor_;
  // Checks of the modules about to be unloaded must never reach the new ones, even when a
  // new module object takes an old one's address.
  context->scan_controller_->NewGeneration();
  // The blocking call returns only when the executor's thread has finished unloading. The executor
  // must live in another thread with a running event loop, because Qt deadlocks on a blocking
  // queued call to the caller's own thread.
  QMetaObject::invokeMethod(executor, &MorduServiceExecutor::UnloadModules,
                            Qt::BlockingQueuedConnection);
  const ConfigIniGlobals globals = ExecutionScreen::Globals();
  // A configuration without this setting counts as false.
  const bool enable = globals.HasEnableServices() ? globals.enable_services() : false;
  QMetaObject::invokeMethod(
      executor, [executor, enable] { executor->LoadModules(enable); },
      Qt::BlockingQueuedConnection);
  // Taken only after the blocking load has returned, and as a copy, so that sorting for display
  // leaves the executor's own list in its order.
  std::vector<ModuleInterfaceView*> modules = *executor->loaded_modules();
  std::stable_sort(modules.begin(), modules.end(), ModuleNameLess);
  if (modules.empty()) {
    form_->modules_screen_stackedWidget->setCurrentIndex(0);
    controller_->HideActionBar();
    return;
  }
  // This line is reached on each reload; the unique connection keeps one answer from calling the
  // slot several times.
  connect(context->scan_controller_, &DevicesScanController::CheckFinished, this,
          &ModulesScreen::ModuleCheckFinish, Qt::UniqueConnection);
  QVector<QString> errors;
  int id = 0;
  for (ModuleInterfaceView* module : modules) {
    const QString name = QString::fromStdString(module->name());
    // A module without its translation gets no button and no id, so ids stay dense: if the second
    // of three modules fails, the first gets 0 and the third gets 1. Its name is kept for the
    // error message.
    if (!LoadModuleTranslation(name)) {
      errors.append(name);
      continue;
    }
    ModuleButton* button = new ModuleButton(module, nullptr);
    button->setEnabled(false);
    connect(button, &ModuleButton::clicked, this, &ModulesScreen::SetSelectedModule);
    grid_layout_->addWidget(button);
    buttons_group_.addButton(button, id);
    button_modules_[id] = name;
    {
      // Registered before the check is requested, because an answer that finds no entry here
      // cannot enable the button.
      QMutexLocker lock(&mutex_);
      pending_checks_[module] = button;
    }
    context->scan_controller_->RequestCheck(module);
    ++id;
  }
  controller_->HideHomeButton();
  if (!errors.isEmpty()) {
    // Queued so that the modal dialog opens from the event loop, after this reload and its caller
    // are done. The lambda holds its own copy of the names.
    QMetaObject::invokeMethod(
        this, [this, errors] { DisplayModulesErrorsMessage(errors); }, Qt::QueuedConnection);
  }
  loaded_ = true;
}

// Registers the resource file first and then loads and installs the translator, stopping at the
// first step that fails. The file name is the lower-case name in the application directory, so
// "Alpha" gives "alpha.rcc".
bool ModulesScreen::LoadModuleTranslation(QString name) {
  const QString path = QString::fromUtf8(get_filesystem()->GetApplicationDirectory().c_str()) +
                       QStringLiteral("/") + name.toLower() + QStringLiteral(".rcc");
  return QResource::registerResource(path, QString()) && KavriTranslator::LoadTranslator(name) &&
         KavriTranslator::InstallTranslator(name);
}

void ModulesScreen::ClearModules() {
  controller_->execution_context()->available_modules_.clear();
  // The names come from the button map, so this has to run before that map is cleared below.
  for (const QString& name : button_modules_) KavriTranslator::UninstallTranslator(name);
  {
    QMutexLocker lock(&mutex_);
    pending_checks_.clear();
  }
  button_modules_.clear();
  for (QAbstractButton* button : buttons_group_.buttons()) buttons_group_.removeButton(button);
  // takeAt gives up the layout item without deleting it, and deleting an item does not delete its
  // widget, so both are freed here.
  while (QLayoutItem* item = grid_layout_->takeAt(0)) {
    QWidget* widget = item->widget();
    if (widget != nullptr) {
      widget->setParent(nullptr);
      delete widget;
    }
    delete item;
  }
}

void ModulesScreen::ShowAllTestsButton() {
  if (controller_->execution_context()->executor_->loaded_modules()->empty()) return;
  all_tests_button_->setEnabled(false);
  controller_->AddAndShowActionWidget(all_tests_button_);
}

// Asks for every loaded module, including those that got no button. The answers matter even when
// nothing is pending: they make ModuleCheckFinish emit the signal that enables the all-tests
// button again.
void ModulesScreen::RequestModuleChecks() {
  KavriContext* context = controller_->execution_context();
  for (ModuleInterfaceView* module : *context->executor_->loaded_modules()) {
    context->scan_controller_->RequestCheck(module);
  }
}

// Taking the entry out of the map lets a module count once. With A and B pending, A's answer
// leaves one entry and emits nothing; B's empties the map and emits ModulesValidationFinished. A
// further answer for A finds no button and changes neither a button nor the available list, but
// emits the signal again while the map is empty.
void ModulesScreen::ModuleCheckFinish(ModuleInterfaceView* mi, bool available) {
  bool finished = false;
  bool stopped = false;
  {
    QMutexLocker lock(&mutex_);
    ModuleButton* button = pending_checks_.take(mi);
    if (button != nullptr) {
      button->setEnabled(available);
      button->update();
      if (available) controller_->execution_context()->available_modules_.append(mi);
    }
    finished = pending_checks_.isEmpty();
    stopped = finished && stop_requested_;
  }
  // Emitted without the lock, so receivers may ask isBusy.
  if (finished) emit ModulesValidationFinished(true);
  if (stopped) emit Stopped(this);
}

// Makes the module the selected one and opens its first screen. That is the operation screen if
// the module has at least one tool screen, and the diagnostic selection otherwise.
void ModulesScreen::SetSelectedModule(ModuleInterfaceView* module) {
  if (module == nullptr) return;
  KavriContext* context = controller_->execution_context();
  const std::string name = module->name();
  context->module_name_ = QString::fromStdString(name);
  context->selected_module_ = module;
  // Fills tool_screens_ for this module, which the choice below depends on.
  LoadGuiTools(module);
  KavriScreen* screen = nullptr;
  if (!context->tool_screens_.isEmpty()) {
    operation_screen_ = new ModuleOperationScreen(controller_);
    controller_->AddFlowScreen(operation_screen_, true);
    operation_screen_->InstallDefaultFlow();
    screen = operation_screen_;
  } else {
    selection_screen_ = new DiagnosticSelectionScreen(controller_);
    selection_screen_->SetBackButtonVisible(false);
    controller_->AddFlowScreen(selection_screen_, true);
    selection_screen_->InstallDefaultFlow();
    screen = selection_screen_;
  }
  controller_->GoToScreen(screen);
  controller_->SetModuleName(KavriTranslate(name, name));
  controller_->ShowModuleName();
}

// The screen is made on first use and kept until DeleteSelectionScreens drops it on the next
// entry.
void ModulesScreen::AllTestsExecute() {
  if (all_tests_screen_ == nullptr) all_tests_screen_ = new AllTestsScreen(controller_);
  controller_->AddFlowScreen(all_tests_screen_, true);
  controller_->GoToScreen(all_tests_screen_);
  controller_->SetModuleName(KavriTranslate(TranslationKeys::RUN_ALL_TESTS));
  controller_->ShowModuleName();
}

// Each screen leaves the controller's flow before it is deleted, so the flow keeps no dangling
// pointer. Resetting the members to null makes a repeated call harmless, as when the destructor
// follows OnEnter.
void ModulesScreen::DeleteSelectionScreens() {
  if (selection_screen_ != nullptr) {
    controller_->RemoveFlowScreen(selection_screen_);
    delete selection_screen_;
    selection_screen_ = nullptr;
  }
  if (operation_screen_ != nullptr) {
    controller_->RemoveFlowScreen(operation_screen_);
    delete operation_screen_;
    operation_screen_ = nullptr;
  }
  if (all_tests_screen_ != nullptr) {
    controller_->RemoveFlowScreen(all_tests_screen_);
    delete all_tests_screen_;
    all_tests_screen_ = nullptr;
  }
}

void ModulesScreen::DisplayModulesErrorsMessage(QVector<QString> modules) {
  if (modules.isEmpty()) return;
  // Upper-casing comes before escaping, since the other order would change the letters of the
  // escape entities too.
  QStringList names;
  // Module names come from module files: escaped, so that none can inject markup.
  for (const QString& name : modules) names << name.toUpper().toHtmlEscaped();
  const QString text = QStringLiteral("<span style=\"color: #666;\">") +
                       names.join(QStringLiteral(", ")) + QStringLiteral("</span>");
  mordu_service::InputRequest request(TranslationKeys::ERROR, std::string(),
                                      mordu_service::REQUEST_ERROR, mordu_service::BUTTONS_OK);
  mordu_service::InputFieldLabel heading;
  heading.set_text(TranslationKeys::MODULES_WITH_ERRORS);
  mordu_service::InputFieldLabel list;
  list.set_text(text.toStdString());
  mordu_service::InputFieldLabel reinstall;
  reinstall.set_text(TranslationKeys::PLEASE_REINSTALL_MESSAGE);
  // The request holds the addresses of these local labels. That works because exec returns only
  // once the dialog is closed, while they are still in scope.
  request.fields_ = {&heading, &list, &reinstall};
  KavriDialog dialog(&request, parentWidget());
  dialog.exec();
}

// Puts back the home button that OnEnter hid. The all-tests button is only taken out of the action
// bar and is used again on the next entry.
void ModulesScreen::OnExit() {
  controller_->ShowHomeButton();
  controller_->RemoveAndHideActionWidget(all_tests_button_);
}

void ModulesScreen::Unload() {
  // Starts a new generation before unloading, as ReloadModules does, so late answers for the old
  // modules are not delivered.
  controller_->execution_context()->scan_controller_->NewGeneration();
  QMetaObject::invokeMethod(controller_->execution_context()->executor_,
                            &MorduServiceExecutor::UnloadModules, Qt::BlockingQueuedConnection);
  {
    // Their modules are gone, and so is any answer for them.
    QMutexLocker lock(&mutex_);
    pending_checks_.clear();
  }
  loaded_ = false;
}

// Busy means that at least one check has no answer yet; the message is left untouched.
bool ModulesScreen::isBusy(QString&) {
  QMutexLocker lock(&mutex_);
  return !pending_checks_.isEmpty();
}

// Reports Stopped at once when nothing is pending, and otherwise leaves that to the last answer in
// ModuleCheckFinish. The flag is set and the map is read under one lock, so that the last answer
// cannot slip in between the two.
void ModulesScreen::Stop() {
  bool stopped = false;
  {
    QMutexLocker lock(&mutex_);
    stop_requested_ = true;
    stopped = pending_checks_.isEmpty();
  }
  if (stopped) emit Stopped(this);
}
