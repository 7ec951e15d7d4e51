/*
 * Runs the graphical program from splash screen to shutdown. BuildInterface creates the window,
 * the controller and the long-lived screens and wires their signals; after the splash delay
 * config.ini is read and the modules screen opens. System events arrive through static handlers
 * that find the one live object by its static pointer, pass the event to the service executor and,
 * for logoff and shutdown, raise a signal for the session. Closing goes through ConfirmClose,
 * which first stops busy screens, then CloseProgram, which ends the event loop; TakeDown deletes
 * the objects later, in a fixed order.
 */
#include "Kavri.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "common/SystemEventTable.h"
#include "core/IniDocument.h"
#include "core/KavriConstants.h"
#include "core/KavriContext.h"
#include "core/KavriSession.h"
#include "core/KavriTranslator.h"
#include "core/MorduServiceExecutor.h"
#include "core/ReadConfigFile.h"
#include "core/TranslationKeys.h"
#include "history/LogsScreen.h"
#include "history/SystemInformationScreen.h"
#include "logs/export/ExportAside.h"
#include "mordu_service/InputRequest.h"
#include "run/DevicesLoadingScreen.h"
#include "run/ModulesScreen.h"
#include "shell/AboutScreen.h"
#include "shell/KavriController.h"
#include "shell/KavriDialog.h"
#include "shell/KavriWindow.h"
#include "shell/SplashScreen.h"
#include "templates/CustomTemplateScreen.h"
#include "vantor/BiosInformation.h"
#include "vantor/SystemEvents.h"

namespace {

// Both splash timers use this delay, so the main window appears and the splash closes at about the
// same moment.
constexpr int kSplashMilliseconds = 3000;
// A relative name, so the file is looked up in the process's current folder.
const char kConfigFile[] = "config.ini";

// Rows of the system-event table, by handler. Row 1, critical resume, shares the suspend
// handler.
constexpr size_t kRowSuspend = 0;
// These numbers index both SystemEventTable::ROWS and the handler array in RegisterSystemEvents;
// reordering the table means changing all three together.
constexpr size_t kRowConsoleDisconnect = 2;
constexpr size_t kRowLogoff = 3;
constexpr size_t kRowSessionLock = 4;
constexpr size_t kRowShutdown = 5;
constexpr size_t kRowMessage2B2 = 6;

// Gives null as long as the controller or its execution context does not exist, which is the case
// before BuildInterface and after TakeDown. Callers test the result and skip the service part.
MorduServiceExecutor* ExecutorOf(KavriController* controller) {
  if (controller == nullptr || controller->execution_context() == nullptr) return nullptr;
  return controller->execution_context()->executor_;
}

}  // namespace

// Static because the registered handlers are plain functions that receive only an answer pointer
// and have no other way to reach the application object.
Kavri* Kavri::instance_ = nullptr;
SystemEvents* Kavri::event_dispatcher_ = nullptr;

// Creates no window or screen: every such pointer stays null until BuildInterface, and the methods
// that may run earlier test for that. Only the session exists from the start, since the
// end-session signals are connected to it here.
Kavri::Kavri(int& argc, char** argv)
    : QApplication(argc, argv),
      main_window_(nullptr),
      controller_(nullptr),
      logs_screen_(nullptr),
      modules_screen_(nullptr),
      system_information_screen_(nullptr),
      about_screen_(nullptr),
      devices_loading_screen_(nullptr),
      custom_template_screen_(nullptr),
      session_(new KavriSession(this)) {
  instance_ = this;
  // Screens follow the end-session notices through the session, not through this object.
  connect(this, &Kavri::LogoffDetected, session_, &KavriSession::LogoffDetected);
  connect(this, &Kavri::ShutdownDetected, session_, &KavriSession::ShutdownDetected);
  connect(this, &QGuiApplication::commitDataRequest, this, &Kavri::commitData);
}

Kavri::~Kavri() {
  TakeDown();
  if (instance_ == this) instance_ = nullptr;
}

// Runs its body once, however often it is called; the destructor calls it again in any case. The
// order matters: event handlers go first, then the controller's screen lists, the screens, the
// window and last the translators.
void Kavri::TakeDown() {
  if (taken_down_) return;
  taken_down_ = true;
  // No handler may run into the objects below once they start going.
  if (event_dispatcher_ != nullptr) {
    event_dispatcher_->Clear();
    event_dispatcher_ = nullptr;
  }
  // The controller's lists are cleared before the screens are deleted, so that it holds no pointer
  // to a deleted screen while the rest is taken down. A null controller means BuildInterface never
  // ran and there is nothing here to delete.
  if (controller_ != nullptr) {
    controller_->ClearFlowScreens();
    controller_->ClearDefaultScreens();
    delete logs_screen_;
    delete modules_screen_;
    delete system_information_screen_;
    delete devices_loading_screen_;
    delete about_screen_;
    delete custom_template_screen_;
    // The window owns the controller, and the controller the execution context.
    controller_ = nullptr;
    delete main_window_;
    main_window_ = nullptr;
    session_->set_main_window(nullptr);
  }
  // Outside the test above, so translators are released even when no interface was built.
  KavriTranslator::ClearTranslators();
  KavriTranslator::ReleaseInstance();
}

Kavri* Kavri::instance() { return instance_; }

// Does nothing when the session manager asks for data to be saved; logoff and shutdown are acted
// on in HandleSystemEvent.
void Kavri::commitData(QSessionManager&) {}

// Expects to be called once, before the event loop starts. The controller must exist before the
// screens built on it, and all of them before the connections and the event registration at the
// end.
void Kavri::BuildInterface() {
  main_window_ = new KavriWindow(APPLICATION_TITLE, nullptr);
  controller_ = new KavriController(main_window_);
  session_->set_main_window(main_window_);
  main_window_->AddScreenWidget(controller_);
  // The window's own close is ignored from here on; CloseProgram lifts this with AcceptClose just
  // before it closes the window.
  main_window_->IgnoreClose();
  // Stays disabled until ModulesScreen reports the end of a validation, and is disabled again
  // whenever another one starts.
  main_window_->DisableGlobalButton(SYSTEM_INFORMATION_BUTTON);
  const BiosInformation* bios = get_bios();
  main_window_->SetBiosSerial(
      bios == nullptr ? QString() : QString::fromStdString(bios->system_serial_number()));

  logs_screen_ = new LogsScreen(controller_);
  modules_screen_ = new ModulesScreen(controller_);
  system_information_screen_ = new SystemInformationScreen(controller_);
  devices_loading_screen_ = new DevicesLoadingScreen(controller_);
  // Unlike the other screens it is built on the main window and never handed to the controller, so
  // DisplayAboutScreen shows and places it directly.
  about_screen_ = new AboutScreen(main_window_);
  about_screen_->hide();
  custom_template_screen_ = new CustomTemplateScreen(controller_);

  controller_->AddDefaultScreen(modules_screen_);
  controller_->AddDefaultScreen(logs_screen_);
  controller_->AddDefaultScreen(system_information_screen_);
  controller_->AddDefaultScreen(devices_loading_screen_);
  controller_->execution_context()->devices_loading_screen_ = devices_loading_screen_;
  controller_->AddDefaultScreen(custom_template_screen_);

  connect(modules_screen_, &ModulesScreen::ModulesValidationStarted, this,
          &Kavri::DisableSystemInformationButton);
  connect(modules_screen_, &ModulesScreen::ModulesValidationFinished, this,
          &Kavri::EnableSystemInformationButton);
  connect(main_window_, &KavriWindow::CloseClicked, this, &Kavri::ConfirmClose);
  connect(main_window_, &KavriWindow::LogClicked, this, &Kavri::GoToLogsScreen);
  connect(main_window_, &KavriWindow::SystemInfoClicked, this, &Kavri::GoToSystemInformationScreen);
  connect(main_window_, &KavriWindow::AboutClicked, this, &Kavri::DisplayAboutScreen);
  connect(main_window_, &KavriWindow::CustomTemplateClicked, this,
          &Kavri::GoToCustomTemplateScreen);
  connect(controller_, &KavriController::HomeClicked, this, &Kavri::GoToHomeScreen);
  connect(controller_, &KavriController::GlobalButtonsHidden, main_window_,
          QOverload<>::of(&KavriWindow::HideGlobalButtons));
  connect(controller_, &KavriController::GlobalButtonsShown, main_window_,
          QOverload<>::of(&KavriWindow::ShowGlobalButtons));
  connect(controller_, &KavriController::LogHistoryButtonShown, main_window_,
          QOverload<>::of(&KavriWindow::ShowLogHistoryButton));
  connect(controller_, &KavriController::SystemInfoButtonHidden, main_window_,
          QOverload<>::of(&KavriWindow::HideSystemInfoButton));
  connect(controller_, &KavriController::StopAndClose, this, &Kavri::ConfirmClose);
  connect(main_window_, &KavriWindow::KeyPressed, controller_, &KavriController::HandleKeyPress);
  // First half of the stop sequence: ConfirmClose emits ExecutionAborted, the controller stops its
  // screens, and its AllStopped signal then leads to Close.
  connect(this, &Kavri::ExecutionAborted, controller_, &KavriController::StopAll);

  SplashScreen* splash = new SplashScreen(nullptr);
  // The splash is held in no member: closing it through CloseSplash also deletes it.
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->repaint();
  splash->show();

  QTimer::singleShot(kSplashMilliseconds, main_window_, &QWidget::show);
  QTimer::singleShot(kSplashMilliseconds, this, &Kavri::GoToHomeScreenCloseSplash);
  connect(this, &Kavri::CloseSplash, splash, &QWidget::close);

  // Comes last, so that an event arriving right after registration finds the controller and its
  // executor in place.
  RegisterSystemEvents();
}

// When the configuration is refused, LoadConfiguration has already shown the error and begun to
// quit, so no screen change follows.
void Kavri::GoToHomeScreenCloseSplash() {
  emit CloseSplash();
  main_window_->show();
  main_window_->ApplyWindowMask();
  if (!LoadConfiguration()) return;
  controller_->GoToScreen(modules_screen_);
  controller_->ClearFlowScreens();
  controller_->ClearBackgroundFlowScreen();
}

// Reads config.ini again on every return home, so an edited file takes effect without a restart,
// and a file that has become invalid closes the program.
void Kavri::GoToHomeScreen() {
  if (!LoadConfiguration()) return;
  controller_->GoToScreen(modules_screen_);
  controller_->ClearFlowScreens();
  controller_->ClearBackgroundFlowScreen();
}

void Kavri::GoToLogsScreen() { controller_->GoToScreen(logs_screen_); }

void Kavri::GoToSystemInformationScreen() { controller_->GoToScreen(system_information_screen_); }

void Kavri::GoToCustomTemplateScreen() { controller_->GoToScreen(custom_template_screen_); }

void Kavri::EnableSystemInformationButton() {
  main_window_->EnableGlobalButton(SYSTEM_INFORMATION_BUTTON);
}

void Kavri::DisableSystemInformationButton() {
  main_window_->DisableGlobalButton(SYSTEM_INFORMATION_BUTTON);
}

// Centres the about screen by subtracting half its extent from the window's midpoint. A window
// from x 100 to 899 has midpoint 499; an about screen 400 wide spans 0 to 399, half of which is
// 199, so it moves to x 300 and leaves 200 pixels on either side.
void Kavri::DisplayAboutScreen() {
  if (main_window_ != nullptr) {
    const QRect window = main_window_->geometry();
    const QRect about = about_screen_->rect();
    about_screen_->move((window.left() + window.right()) / 2 - (about.left() + about.right()) / 2,
                        (window.top() + window.bottom()) / 2 - (about.top() + about.bottom()) / 2);
  }
  about_screen_->show();
}

// A second call returns at once, so no handler is registered twice. Without a dispatcher the
// member stays null, and a later call may try again.
void Kavri::RegisterSystemEvents() {
  if (event_dispatcher_ != nullptr) return;
  SystemEvents* dispatcher = GetSystemEvents();
  if (dispatcher == nullptr) return;
  // Drops any event the executor still holds, so that only events from this registration on are
  // seen.
  if (MorduServiceExecutor* executor = ExecutorOf(controller_)) executor->ClearSystemEvent();
  // Position is meaning here: entry n serves table row n. The suspend handler stands twice, so an
  // event of row 1 is reported with the id and answer of row 0.
  const SystemEventHandler handlers[SystemEventTable::ROW_COUNT] = {
      OnPowerSuspend, OnPowerSuspend,  OnConsoleDisconnect, OnLogoffQuery,
      OnSessionLock,  OnShutdownQuery, OnMessage2B2};
  for (size_t row = 0; row < SystemEventTable::ROW_COUNT; ++row) {
    dispatcher->Register(handlers[row], SystemEventTable::ROWS[row].message,
                         SystemEventTable::ROWS[row].parameter);
  }
  event_dispatcher_ = dispatcher;
}

// Common body of the handlers. The executor is told first, then the answer is written, and the
// signals go out last, when the answer is already in place whatever their slots do. With no
// application object the answer is still written; the result is 0 in every case.
int Kavri::HandleSystemEvent(size_t row, int64_t* answer) {
  const SystemEventRow& event = SystemEventTable::ROWS[row];
  Kavri* application = instance_;
  if (application != nullptr) {
    if (MorduServiceExecutor* executor = ExecutorOf(application->controller_)) {
      executor->NotifySystemEvent(static_cast<mordu_service::SystemEventId>(event.event_id));
    }
  }
  // Rows that write no answer leave the caller's value as it was.
  if (event.writes_answer && answer != nullptr) *answer = event.answer;
  if (application != nullptr) {
    if (row == kRowLogoff) emit application->LogoffDetected();
    if (row == kRowShutdown) emit application->ShutdownDetected();
  }
  return 0;
}

int Kavri::OnPowerSuspend(int64_t* answer) { return HandleSystemEvent(kRowSuspend, answer); }
int Kavri::OnConsoleDisconnect(int64_t* answer) {
  return HandleSystemEvent(kRowConsoleDisconnect, answer);
}
int Kavri::OnLogoffQuery(int64_t* answer) { return HandleSystemEvent(kRowLogoff, answer); }
int Kavri::OnSessionLock(int64_t* answer) { return HandleSystemEvent(kRowSessionLock, answer); }
int Kavri::OnShutdownQuery(int64_t* answer) { return HandleSystemEvent(kRowShutdown, answer); }
int Kavri::OnMessage2B2(int64_t* answer) { return HandleSystemEvent(kRowMessage2B2, answer); }

// Closes at once when nothing is busy. Otherwise the user must answer OK; any other outcome leaves
// the program running as before.
void Kavri::ConfirmClose() {
  // An export under way is busy work too: the close stops it, so the user is asked first.
  if (controller_ == nullptr || (!AsideWorkRunning() && !controller_->IsAnyScreenBusy())) {
    Close();
    return;
  }
  // Declared outside the dialog's block because the dialog keeps its address and the answer is
  // read after the dialog is gone.
  mordu_service::InputRequest request(
      TranslationKeys::WARNING, TranslationKeys::CLOSE_CONFIRMATION_MESSAGE,
      mordu_service::REQUEST_WARNING, mordu_service::BUTTONS_OK_CANCEL);
  {
    KavriDialog dialog(&request, main_window_);
    // A run's question that comes meanwhile waits inside this dialog's loop: it is let go
    // when the answer is given, since the loop returns only after the question's wait.
    session_->BeginCloseConfirmation();
    // Relies on the dialog setting answer_ before it emits finished.
    connect(&dialog, &QDialog::finished, session_, [this, &request] {
      session_->EndCloseConfirmation(request.answer_ == mordu_service::ANSWER_OK);
    });
    dialog.exec();
    // Called again after the loop has ended, so EndCloseConfirmation must accept two calls for one
    // answer.
    session_->EndCloseConfirmation(request.answer_ == mordu_service::ANSWER_OK);
  }
  if (request.answer_ != mordu_service::ANSWER_OK) return;
  // Other dialogs may still be open in loops of their own, and a run waiting for such an answer
  // could not stop; each is told to close first.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget == main_window_) continue;
    if (KavriDialog* open = qobject_cast<KavriDialog*>(widget)) open->OnClose();
  }
  // Blocks further input to the window while the screens are stopping.
  main_window_->setEnabled(false);
  // Asked again because a run may have ended while the dialog was open; waiting for AllStopped
  // would then be in vain. The connection is made before the signal is emitted, as the stop may
  // finish immediately, and it is unique so that a repeated confirmation does not call Close
  // twice.
  if (controller_->IsAnyScreenBusy()) {
    connect(controller_, &KavriController::AllStopped, this, &Kavri::Close, Qt::UniqueConnection);
    emit ExecutionAborted();
  } else {
    Close();
  }
}

// Handlers are cleared before the window closes, and the null pointer keeps TakeDown from clearing
// them again. quit only ends the event loop; the window and screens live on until TakeDown.
void Kavri::CloseProgram() {
  if (event_dispatcher_ != nullptr) {
    event_dispatcher_->Clear();
    event_dispatcher_ = nullptr;
  }
  if (main_window_ != nullptr) {
    main_window_->AcceptClose();
    main_window_->close();
  }
  QCoreApplication::quit();
}

void Kavri::Close() { CloseProgram(); }

// Returns false only after the error has been shown and the program told to quit, so callers must
// simply return. The loaded modules go along because they check their own sections; without an
// executor or loaded modules the list is empty.
bool Kavri::LoadConfiguration() {
  IniDocument document;
  MorduServiceExecutor* executor = ExecutorOf(controller_);
  std::vector<mordu_service::ModuleInterfaceView*> modules;
  if (executor != nullptr && executor->loaded_modules() != nullptr) {
    modules = *executor->loaded_modules();
  }
  const IniParseResult result = ReadConfigFile(kConfigFile, modules, document, globals_);
  session_->set_globals(globals_);
  // Emptied before the result is looked at, so a log path from an earlier reading does not survive
  // once LOG_FILE_NAME is removed from the file.
  if (executor != nullptr) executor->set_log_path(std::string());
  if (result.IsError()) {
    mordu_service::InputRequest request(TranslationKeys::WARNING, ConfigurationErrorMessage(result),
                                        mordu_service::REQUEST_WARNING, mordu_service::BUTTONS_OK);
    // Puts the modules screen behind the error dialog instead of whatever was open.
    if (controller_ != nullptr) controller_->GoToScreen(modules_screen_);
    {
      // The block destroys the dialog before CloseProgram closes the window it was built on.
      KavriDialog dialog(&request, main_window_);
      dialog.exec();
    }
    CloseProgram();
    return false;
  }
  if (globals_.HasLogFileName() && executor != nullptr) {
    executor->set_log_path(globals_.log_file_path());
  }
  return true;
}

// Maps a reader code to the key of its translated text; an unknown code gives an empty key. A new
// code in the reader needs a case here.
std::string Kavri::ConfigurationErrorKey(int code) {
  switch (code) {
    case CONFIG_REPEATED_SECTION:
      return TranslationKeys::REPEATED_SECTION_NAME_ERROR_MESSAGE;
    case CONFIG_REPEATED_KEY:
      return TranslationKeys::REPEATED_KEY_NAME_ERROR_MESSAGE;
    case CONFIG_REPEATED_SECTION_BEGIN:
      return TranslationKeys::REPEATED_SECTION_BEGIN_CHARACTER_ERROR_MESSAGE;
    case CONFIG_REPEATED_SECTION_END:
      return TranslationKeys::REPEATED_SECTION_END_CHARACTER_ERROR_MESSAGE;
    case CONFIG_REPEATED_EQUAL:
      return TranslationKeys::REPEATED_EQUAL_CHARACTER_ERROR_MESSAGE;
    case CONFIG_TWO_TOKENS_ON_LINE:
      return TranslationKeys::TWO_TOKENS_ON_SAME_LINE_ERROR_MESSAGE;
    case CONFIG_MISSING_SECTION_END:
      return TranslationKeys::MISSING_SECTION_END_CHARACTER_ERROR_MESSAGE;
    case CONFIG_MISSING_SECTION_BEGIN:
      return TranslationKeys::MISSING_SECTION_BEGIN_CHARACTER_ERROR_MESSAGE;
    case CONFIG_EXCHANGED_SECTION_TOKENS:
      return TranslationKeys::EXCHANGED_SECTION_TOKENS_ERROR_MESSAGE;
    case CONFIG_NO_TOKEN:
      return TranslationKeys::BOTH_SECTION_CHARACTER_MISSING_OR_EQUAL_MISSING_ERROR_MESSAGE;
    case CONFIG_EMPTY_SECTION_NAME:
      return TranslationKeys::EMPTY_SECTION_NAME_ERROR_MESSAGE;
    case CONFIG_EMPTY_KEY_NAME:
      return TranslationKeys::EMPTY_KEY_NAME_ERROR_MESSAGE;
    case CONFIG_EMPTY_VALUE:
      return TranslationKeys::EMPTY_VALUE_NAME_ERROR_MESSAGE;
    case CONFIG_VALUE_NOT_NUMBER:
      return TranslationKeys::SEMANTIC_ERROR_VALUE_NOT_NUMBER_ERROR_MESSAGE;
    case CONFIG_VALUE_OUT_OF_RANGE:
      return TranslationKeys::SEMANTIC_ERROR_VALUE_IS_OUT_OF_RANGE_ERROR_MESSAGE;
    case CONFIG_INVALID_LOG_FILE_NAME:
      return TranslationKeys::INVALID_LOG_FILE_NAME_INFORMED_MESSAGE;
    case CONFIG_INVALID_PARAMETER:
      return TranslationKeys::INVALID_PARAMETER_ARGUMENT;
    default:
      return std::string();
  }
}

// Builds the text of the error dialog. Repeated names are reported by section and key and a bad
// log file name by its own text; the rest share a form with line and code.
std::string Kavri::ConfigurationErrorMessage(const IniParseResult& result) {
  const int code = result.code();
  const std::string key = ConfigurationErrorKey(code);
  QString text;
  if (code == CONFIG_REPEATED_SECTION) {
    text = KavriTranslate(key).arg(QString::fromStdString(result.section()));
  } else if (code == CONFIG_REPEATED_KEY) {
    // The translated text must carry %1 for the section and %2 for the key, in every language.
    text = KavriTranslate(key).arg(QString::fromStdString(result.section()),
                                   QString::fromStdString(result.key()));
  } else if (code == CONFIG_INVALID_LOG_FILE_NAME) {
    if (result.key() == TranslationKeys::LOG_FILE_NAME) text = KavriTranslate(key);
  } else {
    text = KavriTranslate(TranslationKeys::CONFIGURATION_SYNTAX_ERROR_ON_LINE) +
           // One arg() call, so that a marker inside a translated text is never filled.
           QStringLiteral("%1 - %2(%3%4)")
               .arg(QString::number(result.line()), KavriTranslate(key),
                    KavriTranslate(TranslationKeys::CODE) + QStringLiteral("="),
                    QString::number(code));
  }
  return text.toUtf8().toStdString();
}
