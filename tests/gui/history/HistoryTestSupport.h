#pragma once
// What the history tests share: a module whose scan succeeds, and a scan controller that
// records requests and answers when the test says so.
#include <QList>
#include <memory>

#include "core/DevicesScanController.h"
#include "mordu_service/ScanResult.h"
#include "support/FakeModules.h"

namespace history_test {

// A fake module with a scan result once `scanned_` is set.
class ScannedModule : public harvel_test::FakeModule {
 public:
  explicit ScannedModule(std::string name, bool scanned = true)
      : FakeModule(std::move(name)), scanned_(scanned) {}
  mordu_service::ScanResult* scan_result() override { return scanned_ ? &result_ : nullptr; }

  bool scanned_;

 private:
  mordu_service::ScanResult result_{0, 0};
};

class ManualScanController : public DevicesScanController {
 public:
  void RequestScan(mordu_service::ModuleInterfaceView* module) override {
    requests_.append(module);
  }
  bool IsBusy() override { return false; }
  bool IsScanning(mordu_service::ModuleInterfaceView* module) override {
    return scanning_.contains(module);
  }
  bool IsChecking(mordu_service::ModuleInterfaceView*) override { return false; }
  void Reserved() override {}
  void RequestCheck(mordu_service::ModuleInterfaceView*) override {}
  void Finish(mordu_service::ModuleInterfaceView* module) { emit ScanFinished(module); }

  QList<mordu_service::ModuleInterfaceView*> requests_;
  QList<mordu_service::ModuleInterfaceView*> scanning_;
};

}  // namespace history_test
