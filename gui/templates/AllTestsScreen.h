#pragma once

#include "run/ForkScreen.h"
#include "core/KavriGuiExport.h"

class QLabel;
class QPushButton;

// The run-all screen. Until running every module's tests lands it only takes its place in
// the flow, with its RUN_TESTS button disabled and BACK leading home.
class KAVRI_GUI_EXPORT AllTestsScreen : public ForkScreen {
  Q_OBJECT

 public:
  explicit AllTestsScreen(KavriController* controller);
  ~AllTestsScreen() override;

  QPushButton* run_tests_button() const { return run_tests_button_; }
  QPushButton* back_button() const { return back_button_; }

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;

 private:
  QLabel* title_label_;
  QPushButton* run_tests_button_;
  QPushButton* back_button_;
};
