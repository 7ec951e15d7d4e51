#pragma once
// One set of service views that tests build by hand: devices, tests, diagnostics, tools,
// console options and the module holding them.
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "mordu_service/ModuleInterfaceView.h"
#include "support/Gate.h"

namespace harvel_test {

// A device; "parent" holds its grouping path when one is given.
class FakeDevice : public mordu_service::SystemComponentView {
 public:
  explicit FakeDevice(std::string name = "dev", const std::string& parent = "");
  std::string id() override { return id_; }
  mordu_service::SystemComponentInformation information() override { return information_; }
  std::vector<mordu_service::SystemComponentResource> resources() override { return resources_; }

  std::string id_;
  mordu_service::SystemComponentInformation information_;
  std::vector<mordu_service::SystemComponentResource> resources_;
};

// A test that applies to the given devices only.
class FakeTest : public mordu_service::TestView {
 public:
  explicit FakeTest(std::string name, std::set<mordu_service::SystemComponentView*> devices = {},
                    mordu_service::RunAttributes attributes = {});
  std::string name() override { return name_; }
  std::string description() override { return ""; }
  mordu_service::RunAttributes attributes() override { return attributes_; }
  bool AppliesTo(mordu_service::SystemComponentView* device) override;
  bool RequiresUser() override { return false; }
  void CheckConfiguration(mordu_service::IniSections, mordu_service::IniParseResult*) override {}

 private:
  std::string name_;
  std::set<mordu_service::SystemComponentView*> devices_;
  mordu_service::RunAttributes attributes_;
};

class FakeDiagnostic : public mordu_service::DiagnosticView {
 public:
  explicit FakeDiagnostic(std::string name, std::vector<mordu_service::TestView*> tests = {});
  std::string name() override { return name_; }
  std::string description() override { return ""; }
  std::vector<mordu_service::TestView*>* tests() override { return &tests_; }
  mordu_service::RunAttributes attributes() override { return {}; }

 private:
  std::string name_;
  std::vector<mordu_service::TestView*> tests_;
};

// A tool whose description key is its name + "_DESCRIPTION" and whose hint is its name.
class FakeTool : public mordu_service::ToolView {
 public:
  explicit FakeTool(std::string name) : name_(std::move(name)) {}
  std::string name() override { return name_; }
  std::string description() override { return name_ + "_DESCRIPTION"; }
  std::string hint() override { return name_; }

 private:
  std::string name_;
};

// A console option without parameters, listed under its long name.
class FakeOption : public mordu_service::OptionView {
 public:
  FakeOption(std::string short_name, std::string long_name)
      : short_(std::move(short_name)), long_(std::move(long_name)) {}
  std::string short_name() override { return short_; }
  std::string long_name() override { return long_; }
  int parameter_kind() override { return mordu_service::OPTION_PARAMETERS_NONE; }
  std::string name() override { return long_; }

 private:
  std::string short_, long_;
};

// Records the tasks that modules run on a worker thread, across modules, in order.
class TaskLog {
 public:
  void Add(const std::string& task);
  std::vector<std::string> tasks();

 private:
  std::mutex mutex_;
  std::vector<std::string> tasks_;
};

// A module owning what is added to it. Scan and CheckForComponents pass gate_ first, so a
// test can hold them on the worker thread; CheckForComponents answers available_. The
// option tables are null until the first option is added.
class FakeModule : public mordu_service::ModuleInterfaceView {
 public:
  explicit FakeModule(std::string name = "") : name_(std::move(name)) {}
  // Names the module and records its scans and checks in `log` (null: nowhere).
  void Setup(std::string name, TaskLog* log);

  FakeDevice* AddDevice(const std::string& name, const std::string& parent = "");
  FakeTest* AddTest(const std::string& name, std::set<mordu_service::SystemComponentView*> devices);
  FakeDiagnostic* AddDiagnostic(const std::string& name,
                                std::vector<mordu_service::TestView*> tests);
  FakeTool* AddTool(const std::string& name);
  FakeOption* AddDiagnosticOption(const mordu_service::RunAttributes& key, std::string short_name,
                                  std::string long_name);

  Gate gate_;
  bool available_ = true;

  mordu_service::OptionMap* diagnostic_map() override;
  mordu_service::OptionMap* attribute_names() override;
  std::string help() override { return ""; }
  std::string name() override { return name_; }
  std::vector<mordu_service::SystemComponentView*>* system_components() override {
    return &devices_;
  }
  std::vector<mordu_service::ToolView*>* tools() override { return &tools_; }
  std::vector<mordu_service::DiagnosticView*>* diagnostics() override { return &diagnostics_; }
  mordu_service::ScanResult* scan_result() override { return nullptr; }
  bool Scan() override;
  mordu_service::ProductVersion* version() override { return nullptr; }
  bool CheckForComponents() override;

 private:
  std::string name_;
  TaskLog* log_ = nullptr;
  std::vector<std::unique_ptr<FakeDevice>> owned_devices_;
  std::vector<std::unique_ptr<FakeTest>> owned_tests_;
  std::vector<std::unique_ptr<FakeDiagnostic>> owned_diagnostics_;
  std::vector<std::unique_ptr<FakeTool>> owned_tools_;
  std::vector<std::unique_ptr<FakeOption>> owned_options_;
  std::vector<mordu_service::SystemComponentView*> devices_;
  std::vector<mordu_service::DiagnosticView*> diagnostics_;
  std::vector<mordu_service::ToolView*> tools_;
  mordu_service::OptionMap diagnostic_options_;
  mordu_service::OptionMap test_options_;
};

}  // namespace harvel_test
