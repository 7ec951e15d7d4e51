#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ServiceDevice.h"
#include "ServiceDiagnostic.h"
#include "ServiceOption.h"
#include "ServiceTest.h"
#include "ServiceTool.h"
#include "mordu_service/ModuleInterfaceView.h"

namespace mordu_service {

// One module built from its module file. It owns every object it hands out; devices are
// made once and a scan only decides which of them are visible, so a device pointer never
// dangles while the module lives.
class ServiceModule : public ModuleInterfaceView {
 public:
  ServiceModule() = default;
  ServiceModule(const ServiceModule&) = delete;
  ServiceModule& operator=(const ServiceModule&) = delete;

  OptionMap* diagnostic_map() override { return &diagnostic_map_; }
  OptionMap* attribute_names() override { return &attribute_names_; }
  std::string help() override { return help_; }
  std::string name() override { return name_; }
  std::vector<SystemComponentView*>* system_components() override;
  std::vector<ToolView*>* tools() override { return &tool_views_; }
  std::vector<DiagnosticView*>* diagnostics() override { return &diagnostic_views_; }
  ScanResult* scan_result() override;
  bool Scan() override;
  ProductVersion* version() override { return &version_; }
  bool CheckForComponents() override;

  // Identity checks by pointer value only, so that a stale or foreign pointer is never
  // followed.
  bool OwnsDevice(const SystemComponentView* device) const;
  bool OwnsDiagnostic(const DiagnosticView* diagnostic) const;
  bool OwnsTest(const TestView* test) const;
  ServiceTool* FindTool(uint64_t tool) const;

  // Building, used by the module file reader.
  void set_name(std::string name) { name_ = std::move(name); }
  void set_help(std::string help) { help_ = std::move(help); }
  void set_number(uint16_t number) { number_ = number; }
  uint16_t number() const { return number_; }
  void set_version(ProductVersion version) { version_ = version; }
  void set_scan(int64_t delay_ms, std::vector<bool> results);
  void set_check(int64_t delay_ms, bool available);
  ServiceDevice* AddDevice(std::unique_ptr<ServiceDevice> device);
  ServiceTest* AddTest(std::unique_ptr<ServiceTest> test);
  ServiceDiagnostic* AddDiagnostic(std::unique_ptr<ServiceDiagnostic> diagnostic);
  ServiceTool* AddTool(std::unique_ptr<ServiceTool> tool);
  void AddDiagnosticOption(RunAttributes key, std::unique_ptr<ServiceOption> option);
  void AddTestOption(RunAttributes key, std::unique_ptr<ServiceOption> option);
  ServiceTest* FindTestByName(const std::string& name) const;

 private:
  std::string name_;
  std::string help_;
  uint16_t number_ = 0;
  ProductVersion version_;

  int64_t scan_delay_ms_ = 0;
  std::vector<bool> scan_results_{true};
  int64_t check_delay_ms_ = 0;
  bool check_available_ = true;

  std::vector<std::unique_ptr<ServiceDevice>> devices_;
  std::vector<std::unique_ptr<ServiceTest>> tests_;
  // By name, so that a module of many tests is built in time linear in its size.
  std::unordered_map<std::string, ServiceTest*> tests_by_name_;
  std::vector<std::unique_ptr<ServiceDiagnostic>> diagnostics_;
  std::vector<std::unique_ptr<ServiceTool>> tools_;
  std::vector<std::unique_ptr<ServiceOption>> options_;
  std::vector<DiagnosticView*> diagnostic_views_;
  std::vector<ToolView*> tool_views_;
  OptionMap diagnostic_map_;
  OptionMap attribute_names_;

  // Scan state, guarded: a program may read it while another thread scans.
  std::mutex scan_mutex_;
  size_t scan_count_ = 0;
  std::vector<SystemComponentView*> visible_devices_;
  std::unique_ptr<ScanResult> scan_result_;
};

}  // namespace mordu_service
