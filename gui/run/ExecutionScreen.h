#pragma once

#include <QString>
#include <QVector>
#include <map>
#include <string>

#include "core/ConfigIniGlobals.h"
#include "core/KavriGuiExport.h"
#include "mordu_service/InputRequest.h"
#include "mordu_service/TestStatus.h"
#include "shell/KavriScreen.h"

class DiagnosticWidget;
class KavriSuiteListener;
class KavriTestListener;
class ProgressWidget;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;
class TestWidget;

// The widgets of one iteration page; the widgets belong to the page, the record to the
// screen.
struct KAVRI_GUI_EXPORT ExecutionIterationWidgets {
  ProgressWidget* progress_widget_ = nullptr;
  QWidget* container_ = nullptr;
  QVector<DiagnosticWidget*> diagnostic_widgets_;
};

// The execution screen's header and page stack.
struct KAVRI_GUI_EXPORT ExecutionScreenForm {
  QWidget* main_widget_ = nullptr;
  QWidget* header_ = nullptr;
  QLabel* running_tests_label_ = nullptr;
  QPushButton* previous_iteration_button_ = nullptr;
  QLabel* iteration_label_ = nullptr;
  QPushButton* next_iteration_button_ = nullptr;
  QStackedWidget* iterations_stack_ = nullptr;
};

// The screen on which the planned diagnostics run, once per iteration, with live rows,
// progress, messages and questions. Run-all and template screens derive from it, so the
// order of the virtual operations and the protected fields are part of its interface.
class KAVRI_GUI_EXPORT ExecutionScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit ExecutionScreen(KavriController* controller);
  ~ExecutionScreen() override;

  // The application's current config.ini values (defaults without an application object).
  static ConfigIniGlobals Globals();
  // Test seam: values Globals() returns in place of the application's; null goes back.
  static void SetGlobalsForTesting(const ConfigIniGlobals* globals);

  const ExecutionScreenForm* form() const { return form_; }
  const QVector<ExecutionIterationWidgets*>& iteration_widgets() const {
    return iteration_widgets_;
  }
  QPushButton* stop_button() const { return stop_button_; }
  QPushButton* view_log_button() const { return view_log_button_; }
  int running_iteration() const { return running_iteration_; }
  bool aborted() const { return aborted_; }

 public slots:
  void OnEnter() override;
  void OnExit() override;
  void OnKeyPress(QKeyEvent* e) override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;
  virtual void ConnectExecutionEvents();
  virtual void ConnectButtonsEvents();
  virtual void AbortDiagnosticsAction();
  virtual void SystemComponentInitAction();
  virtual void SystemComponentFinishAction(std::string* status_code);
  virtual void DiagInitAction();
  virtual void DiagFinishAction();
  virtual void TestInitAction();
  virtual void TestFinishAction(mordu_service::TestStatus* status);
  virtual void InteractAction(mordu_service::InputRequest* request);
  virtual void FinishedExecutionAction();
  virtual void StartedExecutionAction(QString module);
  virtual void ForcedCloseAction();
  virtual void SuiteInitAction();
  virtual void SuiteFinishAction();
  virtual QString FinishedExecutionLabel();
  virtual void StartExecution();
  virtual void BuildDiagnosticWidgets();
  virtual void AddDiagnosticWidget();
  virtual void BuildIterationPage(ExecutionIterationWidgets* widgets);

 protected slots:
  void UpdateProgress(int progress, QString message);
  void AbortDiagnostics();
  void OnSuiteInit();
  void OnSuiteFinish();
  void OnSystemComponentInit();
  void OnSystemComponentFinish(std::string* status_code);
  void OnDiagInit();
  void OnDiagFinish();
  void OnTestInit();
  void OnTestFinish(mordu_service::TestStatus* status);
  void OnInteract(mordu_service::InputRequest* request);
  void OnForcedClose();
  void FinishedExecution();
  void StartedExecution(QString module);
  void UpdateIterationButtons();
  void NextIteration();
  void PreviousIteration();

 protected:
  void SetProgressValues(int percentage);
  void SetStatusTest(QString text);
  // The current row, or null when the service reports beyond the plan.
  TestWidget* CurrentTestWidgetOrNull();
  TestWidget& CurrentTestWidget();
  QLabel* RunningTestsLabel();
  void AddActionButtons();
  void RemoveActionButtons();
  void PopupInfoBeforeExecution();
  bool IsStopOnError(std::map<std::string, std::string> parameters);
  bool IsCloseAfterExecution(std::map<std::string, std::string> parameters);
  void HideIterationWidgets(bool visible);
  void CleanRunTimesDiagnosticWidget();
  void ClearDiagnosticWidgets();
  ExecutionIterationWidgets* RunningPage() const;
  // The plan holds at least one test. Virtual, so that a screen that keeps its plan
  // elsewhere than in the context answers from its own.
  virtual bool PlanHasTests() const;
  void EndRun(bool show_view_log);

  bool busy_;
  int running_iteration_;
  int test_index_;
  int planned_run_times_;
  int device_index_;
  bool aborted_;
  bool follow_running_;
  bool stop_requested_;
  bool test_completed_;
  QString module_label_;
  bool hide_breadcrumb_;
  QPushButton* stop_button_;
  QPushButton* view_log_button_;
  QVector<ExecutionIterationWidgets*> iteration_widgets_;
  KavriSuiteListener* suite_listener_;
  KavriTestListener* test_listener_;
  ExecutionScreenForm* form_;
  // A test of the running iteration came back cancelled.
  bool test_cancelled_;

 private:
  void SetupForm();
  // The running iteration was stopped: by an abort, or by the service on a system event.
  bool IterationEndedAborted() const;
  bool events_connected_;
};
