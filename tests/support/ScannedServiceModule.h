#pragma once
// A module of the stand-in service loaded through the context's bridge and scanned by its scan
// controller, as the home screen and the devices screen do it for a run.
#include <QMetaObject>
#include <QSignalSpy>
#include <string>

#include "core/DevicesScanController.h"
#include "core/KavriContext.h"
#include "core/MorduServiceExecutor.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "support/WaitUntil.h"

namespace harvel_test {

// The loaded module `name` with its devices scanned; nullptr when it is not loaded or its scan
// does not end within 20 s.
inline mordu_service::ModuleInterfaceView* LoadAndScanModule(KavriContext* context,
                                                             const std::string& name) {
  MorduServiceExecutor* executor = context->executor_;
  if (!QMetaObject::invokeMethod(
          executor, [executor] { executor->LoadModules(false); }, Qt::BlockingQueuedConnection)) {
    return nullptr;
  }
  mordu_service::ModuleInterfaceView* found = nullptr;
  for (mordu_service::ModuleInterfaceView* module : *executor->loaded_modules()) {
    if (module->name() == name) found = module;
  }
  if (found == nullptr) return nullptr;
  QSignalSpy scanned(context->scan_controller_, &DevicesScanController::ScanFinished);
  context->scan_controller_->RequestScan(found);
  return WaitUntil([&] { return scanned.count() == 1; }, 20000) ? found : nullptr;
}

}  // namespace harvel_test
