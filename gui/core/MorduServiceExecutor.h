#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <string>
#include <vector>

#include "ExecuteContext.h"
#include "KavriGuiExport.h"
#include "ToolAbortContext.h"
#include "ToolExecuteContext.h"
#include "mordu_service/MorduService.h"

// The program's only path to the diagnostic service. It lives on the worker thread: the
// slots reached through queued calls (Execute, LoadModules, ...) run the blocking service
// operations there, while abort, listeners, log settings and the system-event mask are
// called directly from other threads.
//
// Without a service object (the service gave none) every operation does nothing and the
// bridge reports no modules.
class KAVRI_GUI_EXPORT MorduServiceExecutor : public QObject {
  Q_OBJECT

 public:
  explicit MorduServiceExecutor(mordu_service::MorduService* service);
  ~MorduServiceExecutor() override;

  mordu_service::MorduService* mordu_service() const { return service_; }

  // The service's modules; an empty list (never null) without a service or module list.
  std::vector<mordu_service::ModuleInterfaceView*>* loaded_modules();
  void set_suite_listener(mordu_service::SuiteListenerView* listener);
  mordu_service::SuiteListenerView* suite_listener();
  void set_test_listener(mordu_service::TestListenerView* listener);
  mordu_service::TestListenerView* test_listener();
  mordu_service::ProductVersion* product_version();
  void ClearSystemEvent();
  bool SystemEventOccurred() const;
  quint64 system_events() const;

 public slots:
  void LoadModules(bool enable_services);
  // Direct calls only (the error text comes back through the reference).
  mordu_service::ModuleInterfaceView* LoadModuleInterfaceByName(std::string module_name,
                                                                bool enable_services,
                                                                std::string& error_message);
  void UnloadModules();
  void Execute(ExecuteContext context);
  void ExecuteTool(ToolExecuteContext context);
  void AbortTool(ToolAbortContext context);
  void Abort();
  void NotifySystemEvent(mordu_service::SystemEventId id);
  void set_log_path(std::string path);
  void WriteMessageToLog(std::string msg);

 signals:
  void ExecuteStarted(QString module_name);
  void ExecuteFinished();
  void ExecuteToolFinished();

 private:
  // Set on the thread that delivers a session or power event, cleared and read on the
  // GUI thread: atomic so neither side can tear or lose the other's write.
  std::atomic<quint64> system_events_;
  mordu_service::MorduService* service_;
  std::vector<mordu_service::ModuleInterfaceView*> no_modules_;
};
