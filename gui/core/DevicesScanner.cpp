/*
 * Wraps each blocking module call in a started and a finished signal, or emits only a failed
 * signal with null when no module is set.
 */
#include "DevicesScanner.h"

#include "KavriMetaTypes.h"

using mordu_service::ModuleInterfaceView;

DevicesScanner::DevicesScanner()
    : QObject(nullptr), module_(nullptr), scanning_(false), checking_(false) {
  RegisterKavriMetaTypes();
}

DevicesScanner::~DevicesScanner() = default;

void DevicesScanner::Scan() {
  // Read once: the controller clears module_ only after this task's end has reached it.
  ModuleInterfaceView* module = module_;
  if (module == nullptr) {
    emit ScanFailed(nullptr);
    return;
  }
  emit ScanStarted(module);
  scanning_ = true;
  module->Scan();
  // Cleared before the end is signalled, so a receiver of ScanFinished already finds scanning()
  // false. The check below keeps the same order.
  scanning_ = false;
  emit ScanFinished(module);
}

void DevicesScanner::CheckForComponents() {
  ModuleInterfaceView* module = module_;
  if (module == nullptr) {
    emit CheckFailed(nullptr);
    return;
  }
  emit CheckStarted(module);
  checking_ = true;
  const bool available = module->CheckForComponents();
  checking_ = false;
  emit CheckFinished(module, available);
}
