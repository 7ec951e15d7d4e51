#pragma once

#include <QMap>
#include <QString>
#include <QVector>
#include <map>
#include <string>

#include "DiagnosticsSuite.h"
#include "KavriGuiExport.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "mordu_service/SystemComponentView.h"
#include "mordu_service/ToolView.h"

class DevicesLoadingScreen;
class DevicesScanController;
class KavriScreen;
class MorduServiceExecutor;
class QThread;

// The shared state of a diagnostic run: what the user chose, how the run goes, and the
// long-lived service objects (the worker thread, the service bridge and the scan
// controller, which both live on that thread). Fields are read and written on the GUI
// thread only.
class KAVRI_GUI_EXPORT KavriContext {
 public:
  KavriContext();
  ~KavriContext();
  KavriContext(const KavriContext&) = delete;
  KavriContext& operator=(const KavriContext&) = delete;

  void Clear();
  // Deletes the plan (each suite with its diagnostic list) and empties the chosen devices.
  void ClearSelection();

  int run_times_;  // 0 = until stopped
  int current_iteration_;
  bool selection_changed_;
  bool unattended_;  // questions get the closed answer without a dialog
  QThread* worker_thread_;
  DevicesScanController* scan_controller_;
  MorduServiceExecutor* executor_;
  QVector<qint64> iteration_start_times_;
  QVector<mordu_service::SystemComponentView*> selected_devices_;
  QVector<DiagnosticsSuite*> diagnostics_suites_;
  QMap<mordu_service::ToolView*, KavriScreen*> tool_screens_;
  DevicesLoadingScreen* devices_loading_screen_;
  QVector<mordu_service::ModuleInterfaceView*> available_modules_;
  mordu_service::ModuleInterfaceView* selected_module_;
  mordu_service::ToolView* selected_tool_;
  QString module_name_;
  std::map<std::string, std::map<std::string, std::string>> parameters_;
};
