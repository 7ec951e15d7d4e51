#pragma once

// Stand-ins for the service's objects whose blocking calls a test can hold and release.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "mordu_service/MorduService.h"

namespace shell_test {

// Runs the GUI thread's event loop until `done` or the time is up.
inline bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// A gate that blocking calls wait at while it is closed.
class Gate {
 public:
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_ = true;
    cv_.wait(lock, [this] { return open_; });
    waiting_ = false;
  }
  bool waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = true;
  bool waiting_ = false;
};

// Records every task the worker thread runs, across modules, in order.
class TaskLog {
 public:
  void Add(const std::string& task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(task);
  }
  std::vector<std::string> tasks() {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> tasks_;
};

class FakeModule : public mordu_service::ModuleInterfaceView {
 public:
  FakeModule() = default;
  void Setup(std::string name, TaskLog* log) {
    name_ = std::move(name);
    log_ = log;
  }
  Gate gate_;
  bool available_ = true;

  mordu_service::OptionMap* diagnostic_map() override { return nullptr; }
  mordu_service::OptionMap* attribute_names() override { return nullptr; }
  std::string help() override { return ""; }
  std::string name() override { return name_; }
  std::vector<mordu_service::SystemComponentView*>* system_components() override { return &devices_; }
  std::vector<mordu_service::ToolView*>* tools() override { return &tools_; }
  std::vector<mordu_service::DiagnosticView*>* diagnostics() override { return &diagnostics_; }
  mordu_service::ScanResult* scan_result() override { return nullptr; }
  bool Scan() override {
    gate_.Pass();
    if (log_ != nullptr) log_->Add("scan " + name_);
    return true;
  }
  mordu_service::ProductVersion* version() override { return nullptr; }
  bool CheckForComponents() override {
    gate_.Pass();
    if (log_ != nullptr) log_->Add("check " + name_);
    return available_;
  }

 private:
  std::string name_;
  TaskLog* log_ = nullptr;
  std::vector<mordu_service::SystemComponentView*> devices_;
  std::vector<mordu_service::ToolView*> tools_;
  std::vector<mordu_service::DiagnosticView*> diagnostics_;
};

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
  std::atomic<int> aborts_{0};
  std::atomic<uint64_t> events_{0};
  std::atomic<int> clears_{0};
  std::vector<ExecuteCall> calls_;  // written on the worker thread, read after it ended
  std::vector<mordu_service::ModuleInterfaceView*>* modules_ = &modules_storage_;
  std::vector<mordu_service::ModuleInterfaceView*> modules_storage_;
  std::string log_path_ = "unset";
  std::vector<std::string> messages_;
  int loads_ = 0;
  int unloads_ = 0;
  std::vector<uint64_t> tool_call_;

  std::vector<mordu_service::ModuleInterfaceView*>* LoadModules(bool) override {
    ++loads_;
    return modules_;
  }
  std::vector<mordu_service::ModuleInterfaceView*>* loaded_modules() override { return modules_; }
  void UnloadModules() override { ++unloads_; }
  mordu_service::ModuleInterfaceView* LoadModuleInterfaceByName(std::string, bool,
                                                                std::string& error) override {
    error = "none";
    return nullptr;
  }
  bool services_enabled() override { return false; }
  void set_suite_listener(mordu_service::SuiteListenerView* l) override { suite_ = l; }
  mordu_service::SuiteListenerView* suite_listener() override { return suite_; }
  void set_test_listener(mordu_service::TestListenerView* l) override { test_ = l; }
  mordu_service::TestListenerView* test_listener() override { return test_; }
  int Execute(mordu_service::ModuleInterfaceView* module, mordu_service::SystemComponentView* device,
              mordu_service::DiagnosticList diagnostics, int64_t group) override {
    executing_ = true;
    execute_gate_.Pass();
    calls_.push_back({module, device, diagnostics, group});
    executing_ = false;
    ++executes_returned_;
    return 0;
  }
  int ExecuteTool(uint64_t module, uint64_t tool, std::vector<uint64_t> values) override {
    tool_call_ = {module, tool};
    tool_call_.insert(tool_call_.end(), values.begin(), values.end());
    return 0;
  }
  int AbortTool(uint64_t) override { return 0; }
  void Abort() override { ++aborts_; }
  void NotifySystemEvent(mordu_service::SystemEventId id) override { events_ |= id; }
  void ClearSystemEvent() override {
    events_ = 0;
    ++clears_;
  }
  uint64_t system_events() override { return events_; }
  mordu_service::ProductVersion* product_version() override { return nullptr; }
  void set_log_path(std::string path) override { log_path_ = path; }
  std::string log_path() override { return log_path_; }
  void WriteMessageToLog(std::string message) override { messages_.push_back(message); }

 private:
  mordu_service::SuiteListenerView* suite_ = nullptr;
  mordu_service::TestListenerView* test_ = nullptr;
};

}  // namespace shell_test
