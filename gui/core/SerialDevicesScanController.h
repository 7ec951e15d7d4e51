#pragma once

#include <QMap>
#include <QMutex>

#include "DevicesScanController.h"
#include "KavriGuiExport.h"

class DevicesScanner;
class QThread;

// The scan controller the program uses: one task at a time; queued tasks start in the
// order of the module pointer value, not in the order of the requests.
//
// A module may have both kinds pending at once (its check runs before its scan); only a
// request of a kind that is already pending for that module is dropped. Keeping the other
// kind matters: a scan asked for while the module's check is queued must not be lost, or
// whoever waits for the scan's end waits for ever.
class KAVRI_GUI_EXPORT SerialDevicesScanController : public DevicesScanController {
  Q_OBJECT

 public:
  SerialDevicesScanController(QThread* worker_thread, QObject* parent);
  ~SerialDevicesScanController() override;

  void RequestScan(mordu_service::ModuleInterfaceView* module) override;
  bool IsBusy() override;
  bool IsScanning(mordu_service::ModuleInterfaceView* module) override;
  bool IsChecking(mordu_service::ModuleInterfaceView* module) override;
  void Reserved() override;
  void RequestCheck(mordu_service::ModuleInterfaceView* module) override;
  void NewGeneration() override;
  quint64 generation();

 protected slots:
  void OnTaskFinish(mordu_service::ModuleInterfaceView* module);

 private slots:
  void OnScanTaskFinish(mordu_service::ModuleInterfaceView* module);
  void OnCheckTaskFinish(mordu_service::ModuleInterfaceView* module, bool available);

 private:
  struct PendingTasks {
    bool scan = false;
    bool check = false;
  };

  void Request(mordu_service::ModuleInterfaceView* module, bool scan);
  // The bookkeeping of OnTaskFinish; false when the task belonged to an older generation.
  bool FinishTask(mordu_service::ModuleInterfaceView* module);
  // With mutex_ held.
  void StartTask(mordu_service::ModuleInterfaceView* module, bool scan);

  bool scanning_;
  bool checking_;
  quint64 generation_;
  quint64 running_generation_;  // of the task that runs now
  QMutex mutex_;
  QThread* worker_thread_;
  DevicesScanner* scanner_;
  QMap<mordu_service::ModuleInterfaceView*, PendingTasks> pending_;
};
