#pragma once

#include <QList>
#include <QPair>
#include <QVector>

#include "core/DiagnosticsSuite.h"
#include "core/KavriGuiExport.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "run/ExecutionScreen.h"

// The plan of a run over several modules: per module, in the order of execution, one suite
// per device.
typedef QList<QPair<mordu_service::ModuleInterfaceView*, QVector<DiagnosticsSuite*>>> ModulesSuites;

// Runs a plan of several modules: each iteration queues one execution per module, all with
// the same start time, and ends when the last of them has reported its end. One page per
// iteration with a titled box per module around its device boxes. Everything else (rows,
// progress, questions, abort, the iteration loop and the end of the run) is the execution
// screen's. The suites are not owned: the screen that built the plan frees them.
class KAVRI_GUI_EXPORT ExecutionAllTestsScreen : public ExecutionScreen {
  Q_OBJECT

 public:
  explicit ExecutionAllTestsScreen(KavriController* controller);
  ~ExecutionAllTestsScreen() override;

  void set_components_diagnostics_suites(ModulesSuites suites);
  const ModulesSuites& components_diagnostics_suites() const {
    return components_diagnostics_suites_;
  }

 public slots:
  void FinishedExecutionAction() override;
  void StartExecution() override;
  void AddDiagnosticWidget() override;

 protected:
  // Once per iteration, after its last module's execution and before the execution screen
  // decides between the next iteration and the end of the run.
  virtual void FinishedExecutionAdditionalAction();
  bool PlanHasTests() const override;

  ModulesSuites components_diagnostics_suites_;
  int finished_modules_;
};
