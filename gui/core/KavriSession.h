#pragma once

#include <QObject>

#include "ConfigIniGlobals.h"
#include "KavriGuiExport.h"

class QWidget;

// What screens need of the running program without reaching up to the application object:
// the config.ini values of the last read, the main window (the parent of the dialogs a run
// shows) and the end-session notices that close an open question. The application object
// creates the one session and keeps it current; without it (in tests) screens see defaults.
class KAVRI_GUI_EXPORT KavriSession : public QObject {
  Q_OBJECT

 public:
  explicit KavriSession(QObject* parent = nullptr);
  ~KavriSession() override;

  // The session of the running program, or null when there is none.
  static KavriSession* instance();

  ConfigIniGlobals globals() const { return globals_; }
  void set_globals(const ConfigIniGlobals& globals) { globals_ = globals; }
  QWidget* main_window() const { return main_window_; }
  void set_main_window(QWidget* window) { main_window_ = window; }

 signals:
  void LogoffDetected();
  void ShutdownDetected();

 private:
  ConfigIniGlobals globals_;
  QWidget* main_window_;

  static KavriSession* instance_;
};
