#pragma once

#include "mordu_service/DiagnosticList.h"
#include "mordu_service/SystemComponentView.h"

// One entry of a run's plan: a device and the diagnostics chosen for it. The plan's owner
// (the execution context) deletes `diagnostics_` and then the suite.
struct DiagnosticsSuite {
  mordu_service::SystemComponentView* device_ = nullptr;  // a service object, not owned
  mordu_service::DiagnosticList* diagnostics_ = nullptr;  // owned by the plan
};
