/*
 * Keeps the devices, tests, diagnostics, tools and options of one module and simulates its device
 * scan. The Add methods take ownership and keep plain pointers for lookups and views. Devices stay
 * hidden until a Scan succeeds and lists them as visible. The Owns and Find methods compare
 * pointers from outside with the owned objects without following them.
 */
#include "ServiceModule.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "ServiceSettings.h"

namespace mordu_service {

namespace {

void Delay(int64_t ms) {
  const double scaled = static_cast<double>(ms) * ServiceSettings::Instance().delay_scale();
  // Less than a scaled millisecond is not slept at all.
  if (scaled >= 1.0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int64_t>(scaled)));
  }
}

}  // namespace

std::vector<SystemComponentView*>* ServiceModule::system_components() {
  std::lock_guard<std::mutex> lock(scan_mutex_);
  return &visible_devices_;
}

ScanResult* ServiceModule::scan_result() {
  std::lock_guard<std::mutex> lock(scan_mutex_);
  return scan_result_.get();
}

// Each attempt takes the next scripted outcome, and the last one repeats: with {false, true} the
// first scan fails and later ones succeed. Without a script a scan succeeds.
bool ServiceModule::Scan() {
  size_t attempt = 0;
  {
    std::lock_guard<std::mutex> lock(scan_mutex_);
    // A new scan forgets the last one at once: until it succeeds there is no result.
    scan_result_.reset();
    visible_devices_.clear();
    attempt = scan_count_++;
  }
  // Waits without the lock, so the getters are not held up during a long scan.
  Delay(scan_delay_ms_);
  const bool ok =
      scan_results_.empty()
          ? true
          : scan_results_[attempt < scan_results_.size() ? attempt : scan_results_.size() - 1];
  std::lock_guard<std::mutex> lock(scan_mutex_);
  if (ok) {
    for (const auto& device : devices_) visible_devices_.push_back(device.get());
    scan_result_.reset(
        new ScanResult(visible_devices_.size(), static_cast<int64_t>(std::time(nullptr))));
  }
  return ok;
}

bool ServiceModule::CheckForComponents() {
  Delay(check_delay_ms_);
  return check_available_;
}

// Checks against all devices of the module, visible or not.
bool ServiceModule::OwnsDevice(const SystemComponentView* device) const {
  for (const auto& d : devices_)
    if (d.get() == device) return true;
  return false;
}

bool ServiceModule::OwnsDiagnostic(const DiagnosticView* diagnostic) const {
  for (const auto& d : diagnostics_)
    if (d.get() == diagnostic) return true;
  return false;
}

bool ServiceModule::OwnsTest(const TestView* test) const {
  for (const auto& t : tests_)
    if (t.get() == test) return true;
  return false;
}

ServiceTool* ServiceModule::FindTool(uint64_t tool) const {
  for (const auto& t : tools_)
    if (reinterpret_cast<uint64_t>(t.get()) == tool) return t.get();
  return nullptr;
}

void ServiceModule::set_scan(int64_t delay_ms, std::vector<bool> results) {
  scan_delay_ms_ = delay_ms;
  scan_results_ = std::move(results);
}

void ServiceModule::set_check(int64_t delay_ms, bool available) {
  check_delay_ms_ = delay_ms;
  check_available_ = available;
}

ServiceDevice* ServiceModule::AddDevice(std::unique_ptr<ServiceDevice> device) {
  // The objects live on the heap, so pointers to them survive growth of the list.
  devices_.push_back(std::move(device));
  return devices_.back().get();
}

ServiceTest* ServiceModule::AddTest(std::unique_ptr<ServiceTest> test) {
  tests_.push_back(std::move(test));
  ServiceTest* added = tests_.back().get();
  // The first test of a name is the one found, as a walk through the list would find it.
  tests_by_name_.emplace(added->name(), added);
  return added;
}

ServiceDiagnostic* ServiceModule::AddDiagnostic(std::unique_ptr<ServiceDiagnostic> diagnostic) {
  // The view is taken before the move empties the unique_ptr.
  diagnostic_views_.push_back(diagnostic.get());
  diagnostics_.push_back(std::move(diagnostic));
  return diagnostics_.back().get();
}

ServiceTool* ServiceModule::AddTool(std::unique_ptr<ServiceTool> tool) {
  tool_views_.push_back(tool.get());
  tools_.push_back(std::move(tool));
  return tools_.back().get();
}

void ServiceModule::AddDiagnosticOption(RunAttributes key, std::unique_ptr<ServiceOption> option) {
  // A repeated key points to the newer option, while options_ keeps the older one alive for
  // pointers already handed out.
  diagnostic_map_[key] = option.get();
  options_.push_back(std::move(option));
}

void ServiceModule::AddTestOption(RunAttributes key, std::unique_ptr<ServiceOption> option) {
  attribute_names_[key] = option.get();
  options_.push_back(std::move(option));
}

ServiceTest* ServiceModule::FindTestByName(const std::string& name) const {
  const auto found = tests_by_name_.find(name);
  return found != tests_by_name_.end() ? found->second : nullptr;
}

}  // namespace mordu_service
