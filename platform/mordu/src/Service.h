/*
 * Declares the service that holds the loaded modules, runs their tests and tools, and reports to
 * listeners and a log. Where locks nest, modules_mutex_ comes first, then run_mutex_, then
 * wait_mutex_. The listeners, abort flags and events are atomics, so other threads can change them
 * while Execute holds the first two for a whole run.
 */
#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "ServiceModule.h"
#include "TextLogWriter.h"
#include "mordu_service/MorduService.h"

namespace mordu_service {

class LogBlock;

// The service object behind GetMorduServiceInstance.
class Service : public MorduService {
 public:
  Service();
  ~Service() override;

  // The returned list belongs to the service and is refilled in place; its entries die with the
  // next LoadModules or UnloadModules.
  std::vector<ModuleInterfaceView*>* LoadModules(bool enable_services) override;
  std::vector<ModuleInterfaceView*>* loaded_modules() override { return &module_views_; }
  void UnloadModules() override;
  ModuleInterfaceView* LoadModuleInterfaceByName(std::string module_name, bool enable_services,
                                                 std::string& error_message) override;
  bool services_enabled() override { return enable_services_; }

  void set_suite_listener(SuiteListenerView* listener) override { suite_listener_ = listener; }
  SuiteListenerView* suite_listener() override { return suite_listener_; }
  void set_test_listener(TestListenerView* listener) override { test_listener_ = listener; }
  TestListenerView* test_listener() override { return test_listener_; }

  int Execute(ModuleInterfaceView* module, SystemComponentView* device, DiagnosticList diagnostics,
              int64_t group) override;
  int ExecuteTool(uint64_t module, uint64_t tool, std::vector<uint64_t> values) override;
  int AbortTool(uint64_t context) override;

  void Abort() override;
  void NotifySystemEvent(SystemEventId id) override;
  // Needed after an ending event before tests can run again, as Execute keeps the mask.
  void ClearSystemEvent() override { events_ = 0; }
  uint64_t system_events() override { return events_; }

  ProductVersion* product_version() override { return &version_; }

  void set_log_path(std::string path) override { log_.set_base(path); }
  std::string log_path() override { return log_.log_file(); }
  void WriteMessageToLog(std::string message) override { log_.AppendLine(message); }

 private:
  // Defined in the source file, so the per-run state can change without touching this header.
  struct Run;
  bool Cancelled(const Run& run) const;
  // Waits up to `ms` (already scaled); true when the run was cancelled meanwhile.
  bool Wait(const Run& run, int64_t ms);
  // The steps of Execute, in order.
  void ReportModuleNotLoaded(int64_t group);
  void WriteDeviceHead(Run& run, int64_t group);
  void LogRefusedTests(Run& run, const TestList& tests);
  void RunDiagnostic(Run& run, DiagnosticView* diagnostic, int position, const TestList& tests);
  // False when the listener refused the test's start.
  bool RunListedTest(Run& run, DiagnosticView* diagnostic, ServiceTest* test,
                     const TestParameters& parameters);
  void FinishRun(Run& run);
  int RunTest(Run& run, DiagnosticView* diagnostic, ServiceTest* test);
  void NoteCancel(Run& run);
  std::string Now();

  std::shared_mutex modules_mutex_;  // Execute and scans share it, (un)loading is exclusive
  std::vector<std::unique_ptr<ServiceModule>> modules_;
  // Plain pointers into modules_, in the same order; both lists must change together.
  std::vector<ModuleInterfaceView*> module_views_;
  bool enable_services_ = false;

  std::atomic<SuiteListenerView*> suite_listener_{nullptr};
  std::atomic<TestListenerView*> test_listener_{nullptr};

  std::mutex run_mutex_;  // one Execute at a time
  std::atomic<bool> abort_{false};
  // Bit mask of the events seen since the last ClearSystemEvent.
  std::atomic<uint64_t> events_{0};
  std::atomic<bool> tool_abort_{false};
  // Guards no data of its own: setters take it between changing a flag and notifying wait_cv_, so
  // a waiter cannot miss the change.
  std::mutex wait_mutex_;
  std::condition_variable wait_cv_;

  ProductVersion version_;
  TextLogWriter log_;
};

}  // namespace mordu_service
