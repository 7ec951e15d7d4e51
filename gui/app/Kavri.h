#pragma once

#include <QApplication>
#include <cstdint>
#include <string>

#include "core/ConfigIniGlobals.h"
#include "core/IniParseResult.h"
#include "core/KavriGuiExport.h"

class AboutScreen;
class CustomTemplateScreen;
class DevicesLoadingScreen;
class KavriController;
class KavriSession;
class KavriWindow;
class LogsScreen;
class ModulesScreen;
class QSessionManager;
class SystemEvents;
class SystemInformationScreen;

// The application object: builds the interface, registers the session and power events,
// reads config.ini whenever the home screen is entered, confirms closing while a screen is
// busy, and closes the program. Screens reach it through qApp.
class KAVRI_GUI_EXPORT Kavri : public QApplication {
  Q_OBJECT

 public:
  Kavri(int& argc, char** argv);
  ~Kavri() override;
  // Takes the interface down: the screens, the window and the translators. Once the loop has
  // ended, before the object goes; the destructor does it otherwise.
  void TakeDown();

  // The one application object, or null when the process has none.
  static Kavri* instance();

  void BuildInterface();
  ConfigIniGlobals Globals() const { return globals_; }
  KavriWindow* main_window() const { return main_window_; }
  KavriController* controller() const { return controller_; }
  ModulesScreen* modules_screen() const { return modules_screen_; }
  AboutScreen* about_screen() const { return about_screen_; }
  LogsScreen* logs_screen() const { return logs_screen_; }
  SystemInformationScreen* system_information_screen() const { return system_information_screen_; }
  CustomTemplateScreen* custom_template_screen() const { return custom_template_screen_; }
  bool system_events_registered() const { return event_dispatcher_ != nullptr; }

  void RegisterSystemEvents();
  // False when config.ini holds an error: its message was shown and the program is closing.
  bool LoadConfiguration();
  static std::string ConfigurationErrorKey(int code);
  static std::string ConfigurationErrorMessage(const IniParseResult& result);

  // The session and power event handlers. Each notifies the service bridge when the
  // application object exists, writes its answer and returns 0; the end-session ones also
  // emit LogoffDetected or ShutdownDetected.
  static int OnPowerSuspend(int64_t* answer);
  static int OnConsoleDisconnect(int64_t* answer);
  static int OnLogoffQuery(int64_t* answer);
  static int OnSessionLock(int64_t* answer);
  static int OnShutdownQuery(int64_t* answer);
  static int OnMessage2B2(int64_t* answer);

 signals:
  void ExecutionAborted();
  void LogoffDetected();
  void ShutdownDetected();
  void CloseSplash();

 public slots:
  void Close();
  void ConfirmClose();
  // The session manager's request to save closes no window.
  void commitData(QSessionManager& manager);

 private slots:
  void GoToLogsScreen();
  void GoToHomeScreen();
  void GoToHomeScreenCloseSplash();
  void GoToSystemInformationScreen();
  void EnableSystemInformationButton();
  void DisableSystemInformationButton();
  void DisplayAboutScreen();
  void GoToCustomTemplateScreen();

 private:
  static int HandleSystemEvent(size_t row, int64_t* answer);
  void CloseProgram();

  KavriWindow* main_window_;
  KavriController* controller_;
  LogsScreen* logs_screen_;
  ModulesScreen* modules_screen_;
  SystemInformationScreen* system_information_screen_;
  AboutScreen* about_screen_;
  DevicesLoadingScreen* devices_loading_screen_;
  CustomTemplateScreen* custom_template_screen_;
  ConfigIniGlobals globals_;
  KavriSession* session_;
  bool taken_down_ = false;

  static Kavri* instance_;
  static SystemEvents* event_dispatcher_;
};
