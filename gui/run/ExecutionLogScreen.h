#pragma once

#include "shell/KavriGuiExport.h"
#include "shell/KavriScreen.h"

class QLabel;
class QPushButton;

// The last screen of a diagnostic run: for now only its place in the flow, with a way back
// to the execution screen. Reading and exporting the run's log come with the log pages.
class KAVRI_GUI_EXPORT ExecutionLogScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit ExecutionLogScreen(KavriController* controller);
  ~ExecutionLogScreen() override;

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 private:
  QLabel* title_label_;
  QPushButton* back_button_;
};
