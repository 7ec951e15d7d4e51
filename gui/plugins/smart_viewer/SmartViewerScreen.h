#pragma once

#include <QString>

#include "shell/KavriScreen.h"

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The SMART viewer's screen: says what the tool is for and runs it through the service
// bridge on the worker thread, with an abort while it runs.
class SmartViewerScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit SmartViewerScreen(KavriController* controller);
  ~SmartViewerScreen() override;

  QLabel* title_label() const { return title_label_; }
  QLabel* purpose_label() const { return purpose_label_; }
  QLabel* status_label() const { return status_label_; }
  QPushButton* run_button() const { return run_button_; }
  QPushButton* abort_button() const { return abort_button_; }
  bool running() const { return running_; }

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 protected slots:
  void OnRunClicked();
  void OnAbortClicked();
  void OnToolFinished();
  void SendAbort();

 private:
  void ShowStatus(const char* key);
  void Abort();

  QVBoxLayout* layout_;
  QLabel* title_label_;
  QLabel* purpose_label_;
  QLabel* status_label_;
  // Action-bar buttons: owned here, shown by the controller while the screen is current.
  QPushButton* run_button_;
  QPushButton* abort_button_;
  QTimer* abort_timer_;
  bool running_;
  bool aborted_;
  bool stop_requested_;
};
