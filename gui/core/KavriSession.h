#pragma once

#include <QObject>

#include "ConfigIniGlobals.h"
#include "KavriGuiExport.h"

class QWidget;

// What screens need of the running program without reaching up to the application object:
// the config.ini values of the last read, the main window (the parent of the dialogs a run
// shows), the end-session notices that close an open question, and whether the user is being
// asked to close or has chosen to. The application object creates the one session and keeps
// it current; without it (in tests) screens see defaults.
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

  // The close confirmation shows: a question a run asks meanwhile waits for its answer, so
  // that it neither covers the confirmation nor takes its keys.
  bool close_confirmation_open() const { return close_confirmation_open_; }
  // The user chose to close: from then on a question is answered as a dialog closed without
  // a button, and never shows.
  bool closing() const { return closing_; }
  void BeginCloseConfirmation();
  // `close`: the user chose to close. Only the first call after a begin counts.
  void EndCloseConfirmation(bool close);

 signals:
  void LogoffDetected();
  void ShutdownDetected();
  void CloseConfirmationEnded();

 private:
  ConfigIniGlobals globals_;
  QWidget* main_window_;
  bool close_confirmation_open_ = false;
  bool closing_ = false;

  static KavriSession* instance_;
};
