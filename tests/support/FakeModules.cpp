/*
 * Builds the views that a module hands to the service. The Add methods keep each object in an
 * owning list of unique_ptr, so the returned pointers stay valid while the lists grow and until
 * the module is destroyed. Devices, diagnostics and tools are also entered in the raw pointer
 * lists that the view methods expose. Scan and CheckForComponents wait at gate_, then write to the
 * shared log, which locks because modules may run on another thread.
 */
#include "support/FakeModules.h"

namespace harvel_test {

using namespace mordu_service;

// The name is copied into id_ before the body moves it into information_, so both hold it.
FakeDevice::FakeDevice(std::string name, const std::string& parent) : id_(name) {
  information_.name = std::move(name);
  if (!parent.empty()) information_.attributes["parent"] = parent;
}

FakeTest::FakeTest(std::string name, std::set<SystemComponentView*> devices,
                   RunAttributes attributes)
    : name_(std::move(name)), devices_(std::move(devices)), attributes_(attributes) {}

// Devices match by address, so another device of the same name does not count.
bool FakeTest::AppliesTo(SystemComponentView* device) { return devices_.count(device) > 0; }

FakeDiagnostic::FakeDiagnostic(std::string name, std::vector<TestView*> tests)
    : name_(std::move(name)), tests_(std::move(tests)) {}

void TaskLog::Add(const std::string& task) {
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_.push_back(task);
}

std::vector<std::string> TaskLog::tasks() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The copy is made under the lock, so the caller can read it while tasks are still being added.
  return tasks_;
}

void FakeModule::Setup(std::string name, TaskLog* log) {
  name_ = std::move(name);
  log_ = log;
}

FakeDevice* FakeModule::AddDevice(const std::string& name, const std::string& parent) {
  owned_devices_.push_back(std::make_unique<FakeDevice>(name, parent));
  devices_.push_back(owned_devices_.back().get());
  return owned_devices_.back().get();
}

// The module only owns the test; it becomes reachable through the views once it is passed to
// AddDiagnostic.
FakeTest* FakeModule::AddTest(const std::string& name, std::set<SystemComponentView*> devices) {
  owned_tests_.push_back(std::make_unique<FakeTest>(name, std::move(devices)));
  return owned_tests_.back().get();
}

FakeDiagnostic* FakeModule::AddDiagnostic(const std::string& name, std::vector<TestView*> tests) {
  owned_diagnostics_.push_back(std::make_unique<FakeDiagnostic>(name, std::move(tests)));
  diagnostics_.push_back(owned_diagnostics_.back().get());
  return owned_diagnostics_.back().get();
}

FakeTool* FakeModule::AddTool(const std::string& name) {
  owned_tools_.push_back(std::make_unique<FakeTool>(name));
  tools_.push_back(owned_tools_.back().get());
  return owned_tools_.back().get();
}

FakeOption* FakeModule::AddDiagnosticOption(const RunAttributes& key, std::string short_name,
                                            std::string long_name) {
  owned_options_.push_back(
      std::make_unique<FakeOption>(std::move(short_name), std::move(long_name)));
  // A second option under the same key replaces the entry, while the earlier object stays owned
  // and its pointer valid.
  diagnostic_options_[key] = owned_options_.back().get();
  return owned_options_.back().get();
}

OptionMap* FakeModule::diagnostic_map() {
  return owned_options_.empty() ? nullptr : &diagnostic_options_;
}

OptionMap* FakeModule::attribute_names() {
  return owned_options_.empty() ? nullptr : &test_options_;
}

bool FakeModule::Scan() {
  // Logging after the gate means a scan that is held there is not in the log yet.
  gate_.Pass();
  if (log_ != nullptr) log_->Add("scan " + name_);
  return true;
}

bool FakeModule::CheckForComponents() {
  gate_.Pass();
  if (log_ != nullptr) log_->Add("check " + name_);
  // Read after the gate, so a value set while the call is held decides the answer.
  return available_;
}

}  // namespace harvel_test
