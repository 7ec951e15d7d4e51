/*
 * Replaces the service with public fields that a test sets beforehand or inspects afterwards.
 * Execute runs on a worker thread and can be held at execute_gate_, while the atomic flags and
 * counters let the test follow it from its own thread. The plain fields have no such protection,
 * so they need to be read when no other thread is writing them.
 */
#pragma once
// A stand-in for the service whose Execute a test can hold and release, and that records
// what it was asked to do.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "mordu_service/MorduService.h"
#include "support/Gate.h"

namespace harvel_test {

// One recorded MorduService::Execute call.
struct ExecuteCall {
  mordu_service::ModuleInterfaceView* module;
  mordu_service::SystemComponentView* device;
  mordu_service::DiagnosticList diagnostics;
  int64_t group;
};

class FakeMorduService : public mordu_service::MorduService {
 public:
  Gate execute_gate_;
  std::atomic<bool> executing_{false};
  std::atomic<int> executes_returned_{0};
  // Abort only counts here: it does not open execute_gate_, so a held Execute stays held until the
  // test opens the gate.
  std::atomic<int> aborts_{0};
  std::atomic<uint64_t> events_{0};
  std::atomic<int> clears_{0};
  std::vector<ExecuteCall> calls_;  // written on the worker thread, read after it ended
  // Points at the list below by default; a test can redirect it, also to null, to change what
  // LoadModules and loaded_modules return.
  std::vector<mordu_service::ModuleInterfaceView*>* modules_ = &modules_storage_;
  std::vector<mordu_service::ModuleInterfaceView*> modules_storage_;
  // Tells a path that was never set from one set to an empty string.
  std::string log_path_ = "unset";
  std::vector<std::string> messages_;
  int loads_ = 0;
  int unloads_ = 0;
  // Holds the latest ExecuteTool call only: module, tool, then the values.
  std::vector<uint64_t> tool_call_;

  std::vector<mordu_service::ModuleInterfaceView*>* LoadModules(bool) override;
  std::vector<mordu_service::ModuleInterfaceView*>* loaded_modules() override { return modules_; }
  void UnloadModules() override { ++unloads_; }
  mordu_service::ModuleInterfaceView* LoadModuleInterfaceByName(std::string, bool,
                                                                std::string& error) override;
  bool services_enabled() override { return false; }
  void set_suite_listener(mordu_service::SuiteListenerView* l) override { suite_ = l; }
  mordu_service::SuiteListenerView* suite_listener() override { return suite_; }
  void set_test_listener(mordu_service::TestListenerView* l) override { test_ = l; }
  mordu_service::TestListenerView* test_listener() override { return test_; }
  int Execute(mordu_service::ModuleInterfaceView* module,
              mordu_service::SystemComponentView* device, mordu_service::DiagnosticList diagnostics,
              int64_t group) override;
  int ExecuteTool(uint64_t module, uint64_t tool, std::vector<uint64_t> values) override;
  int AbortTool(uint64_t) override { return 0; }
  void Abort() override { ++aborts_; }
  // Events gather as bits until ClearSystemEvent: ids 1 and 4 together read as 5.
  void NotifySystemEvent(mordu_service::SystemEventId id) override { events_ |= id; }
  void ClearSystemEvent() override;
  uint64_t system_events() override { return events_; }
  mordu_service::ProductVersion* product_version() override { return nullptr; }
  void set_log_path(std::string path) override { log_path_ = path; }
  std::string log_path() override { return log_path_; }
  void WriteMessageToLog(std::string message) override { messages_.push_back(message); }

 private:
  mordu_service::SuiteListenerView* suite_ = nullptr;
  mordu_service::TestListenerView* test_ = nullptr;
};

}  // namespace harvel_test
