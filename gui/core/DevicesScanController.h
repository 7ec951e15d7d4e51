#pragma once

#include <QObject>

#include "KavriGuiExport.h"
#include "mordu_service/ModuleInterfaceView.h"

// Runs modules' device scans and component checks one at a time on the worker thread and
// reports their ends as signals on the GUI thread.
class KAVRI_GUI_EXPORT DevicesScanController : public QObject {
  Q_OBJECT

 public:
  explicit DevicesScanController(QObject* parent = nullptr);
  ~DevicesScanController() override;

 public slots:
  virtual void RequestScan(mordu_service::ModuleInterfaceView* module) = 0;
  virtual bool IsBusy() = 0;
  virtual bool IsScanning(mordu_service::ModuleInterfaceView* module) = 0;
  virtual bool IsChecking(mordu_service::ModuleInterfaceView* module) = 0;
  // Kept in the interface for controllers that need it; no caller in the program.
  virtual void Reserved() = 0;
  virtual void RequestCheck(mordu_service::ModuleInterfaceView* module) = 0;
  // Starts a new generation of tasks before the modules are unloaded: every queued task is
  // dropped, and the end of a task of an older generation is not reported and changes
  // nothing, even when a new module object has taken an old one's address.
  virtual void NewGeneration() {}

 signals:
  void ScanStarted(mordu_service::ModuleInterfaceView* module);
  void ScanFinished(mordu_service::ModuleInterfaceView* module);
  void CheckStarted(mordu_service::ModuleInterfaceView* module);
  void CheckFinished(mordu_service::ModuleInterfaceView* module, bool available);
};
