#pragma once

#include <QString>

#include "shell/ConfigIniGlobals.h"
#include "shell/KavriGuiExport.h"
#include "shell/KavriScreen.h"

class QLabel;
class QPushButton;

// The screen on which the planned diagnostics run. For now it shows the plan that the
// selection screens left in the execution context and leads on to the log screen; the run
// itself is added with the execution widgets.
class KAVRI_GUI_EXPORT ExecutionScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit ExecutionScreen(KavriController* controller);
  ~ExecutionScreen() override;

  // The application's current config.ini values (defaults without an application object).
  static ConfigIniGlobals Globals();
  // Test seam: values Globals() returns in place of the application's; null goes back.
  static void SetGlobalsForTesting(const ConfigIniGlobals* globals);

  // What the plan holds, one line per device, as the screen shows it.
  QString PlanText() const;
  QLabel* plan_label() const { return plan_label_; }

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 private:
  QLabel* plan_label_;
  QPushButton* view_log_button_;
};
