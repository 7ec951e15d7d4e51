#pragma once

#include <QMetaType>
#include <QVector>

#include "DiagnosticsSuite.h"
#include "KavriGuiExport.h"
#include "mordu_service/DiagnosticList.h"
#include "mordu_service/ModuleInterfaceView.h"

// Argument of MorduServiceExecutor::Execute; travels by value through a queued call.
// Copies share the suites, which stay owned by the execution context's plan.
class KAVRI_GUI_EXPORT ExecuteContext {
 public:
  ExecuteContext();

  mordu_service::ModuleInterfaceView* module_ = nullptr;
  mordu_service::DiagnosticList diagnostics_;  // not read by Execute
  QVector<DiagnosticsSuite*> suites_;
  qint64 start_time_ = 0;  // seconds since 1970: the run-group value of the service log
};

Q_DECLARE_METATYPE(ExecuteContext)
