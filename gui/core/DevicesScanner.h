#pragma once

#include <QObject>
#include <atomic>

#include "KavriGuiExport.h"
#include "mordu_service/ModuleInterfaceView.h"

// Runs one module's device scan or component check on the worker thread. The scan
// controller sets the module before it queues a task and clears it when the task ended.
class KAVRI_GUI_EXPORT DevicesScanner : public QObject {
  Q_OBJECT

 public:
  DevicesScanner();
  ~DevicesScanner() override;

  mordu_service::ModuleInterfaceView* module() const { return module_; }
  void set_module(mordu_service::ModuleInterfaceView* module) { module_ = module; }
  bool scanning() const { return scanning_.load(); }
  bool checking() const { return checking_.load(); }

 public slots:
  void Scan();
  void CheckForComponents();

 signals:
  void ScanStarted(mordu_service::ModuleInterfaceView* module);
  void ScanFinished(mordu_service::ModuleInterfaceView* module);
  void ScanFailed(mordu_service::ModuleInterfaceView* module);
  void CheckStarted(mordu_service::ModuleInterfaceView* module);
  void CheckFinished(mordu_service::ModuleInterfaceView* module, bool available);
  void CheckFailed(mordu_service::ModuleInterfaceView* module);

 private:
  mordu_service::ModuleInterfaceView* module_;
  // Written on the worker thread, read by the controller's queries on the GUI thread.
  std::atomic<bool> scanning_;
  std::atomic<bool> checking_;
};
