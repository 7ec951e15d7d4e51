#pragma once

#include <QVector>

#include "core/DevicesScanController.h"
#include "core/KavriContext.h"

// Asks for one device scan of each available module, in list order. `pending` receives the
// modules asked for and `pending_count` their number, both complete before the first
// request: the answers arrive through the event loop, and only an answer for a module still
// in `pending` counts.
inline void RequestModuleScans(KavriContext* context,
                               QVector<mordu_service::ModuleInterfaceView*>* pending,
                               int* pending_count) {
  for (mordu_service::ModuleInterfaceView* module : context->available_modules_) {
    if (module == nullptr || pending->contains(module)) continue;
    pending->append(module);
  }
  *pending_count = pending->size();
  const QVector<mordu_service::ModuleInterfaceView*> requested = *pending;
  for (mordu_service::ModuleInterfaceView* module : requested) {
    context->scan_controller_->RequestScan(module);
  }
}
