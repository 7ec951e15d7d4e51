/*
 * Answers the service's view interfaces from plain values held in memory, with no hardware or
 * service behind them. A module object owns everything, and its Add methods hand back raw pointers
 * for building the next layer: devices first, then tests that name those devices, then diagnostics
 * that list those tests. Consumers walk the same graph from the other end, through the pointer
 * lists the module returns. Those pointers stay good only as long as the module lives, so it has
 * to outlive whatever reads from it.
 */
#pragma once

// Small service objects for the selection screens: devices with a "parent" path, tests
// that apply to named devices, diagnostics and tools.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mordu_service/ModuleInterfaceView.h"

namespace run_test {

// The name doubles as the id, so two devices given the same name share an id and differ only by
// address.
class FakeDevice : public mordu_service::SystemComponentView {
 public:
  FakeDevice(std::string name, std::string parent) : name_(std::move(name)), parent_(std::move(parent)) {}
  std::string id() override { return name_; }
  mordu_service::SystemComponentInformation information() override {
    mordu_service::SystemComponentInformation information;
    information.name = name_;
    // An empty parent leaves the key out altogether, so a reader meets a device without the
    // attribute rather than one with an empty path.
    if (!parent_.empty()) information.attributes["parent"] = parent_;
    return information;
  }
  std::vector<mordu_service::SystemComponentResource> resources() override { return {}; }

 private:
  std::string name_;
  std::string parent_;
};

class FakeTest : public mordu_service::TestView {
 public:
  FakeTest(std::string name, std::set<mordu_service::SystemComponentView*> devices)
      : name_(std::move(name)), devices_(std::move(devices)) {}
  std::string name() override { return name_; }
  std::string description() override { return ""; }
  mordu_service::RunAttributes attributes() override { return mordu_service::RunAttributes(); }
  // Matches by address, not by name or id: an equal-looking device made elsewhere does not count,
  // and an empty set applies to nothing.
  bool AppliesTo(mordu_service::SystemComponentView* device) override { return devices_.count(device) > 0; }
  bool RequiresUser() override { return false; }
  void CheckConfiguration(mordu_service::IniSections, mordu_service::IniParseResult*) override {}

 private:
  std::string name_;
  std::set<mordu_service::SystemComponentView*> devices_;
};

class FakeDiagnostic : public mordu_service::DiagnosticView {
 public:
  FakeDiagnostic(std::string name, std::vector<mordu_service::TestView*> tests)
      : name_(std::move(name)), tests_(std::move(tests)) {}
  std::string name() override { return name_; }
  std::string description() override { return ""; }
  // Hands out the member itself, so a caller can change the list and must not delete it.
  std::vector<mordu_service::TestView*>* tests() override { return &tests_; }
  mordu_service::RunAttributes attributes() override { return mordu_service::RunAttributes(); }

 private:
  std::string name_;
  std::vector<mordu_service::TestView*> tests_;
};

class FakeTool : public mordu_service::ToolView {
 public:
  explicit FakeTool(std::string name) : name_(std::move(name)) {}
  std::string name() override { return name_; }
  std::string description() override { return name_ + "_DESCRIPTION"; }
  std::string hint() override { return name_; }

 private:
  std::string name_;
};

class SelectionModule : public mordu_service::ModuleInterfaceView {
 public:
  explicit SelectionModule(std::string name) : name_(std::move(name)) {}
  // The object sits on the heap behind a unique_ptr, so the returned pointer survives later growth
  // of the owning vector.
  FakeDevice* AddDevice(const std::string& name, const std::string& parent) {
    owned_devices_.push_back(std::make_unique<FakeDevice>(name, parent));
    devices_.push_back(owned_devices_.back().get());
    return owned_devices_.back().get();
  }
  // The module owns the test but lists it nowhere; it becomes reachable only through a diagnostic
  // that is given the pointer.
  FakeTest* AddTest(const std::string& name, std::set<mordu_service::SystemComponentView*> devices) {
    owned_tests_.push_back(std::make_unique<FakeTest>(name, std::move(devices)));
    return owned_tests_.back().get();
  }
  // Call order is the order of diagnostics(), which matters to code that prefers the first one.
  FakeDiagnostic* AddDiagnostic(const std::string& name, std::vector<mordu_service::TestView*> tests) {
    owned_diagnostics_.push_back(std::make_unique<FakeDiagnostic>(name, std::move(tests)));
    diagnostics_.push_back(owned_diagnostics_.back().get());
    return owned_diagnostics_.back().get();
  }
  FakeTool* AddTool(const std::string& name) {
    owned_tools_.push_back(std::make_unique<FakeTool>(name));
    tools_.push_back(owned_tools_.back().get());
    return owned_tools_.back().get();
  }

  mordu_service::OptionMap* diagnostic_map() override { return nullptr; }
  mordu_service::OptionMap* attribute_names() override { return nullptr; }
  std::string help() override { return ""; }
  std::string name() override { return name_; }
  std::vector<mordu_service::SystemComponentView*>* system_components() override { return &devices_; }
  std::vector<mordu_service::ToolView*>* tools() override { return &tools_; }
  std::vector<mordu_service::DiagnosticView*>* diagnostics() override { return &diagnostics_; }
  mordu_service::ScanResult* scan_result() override { return nullptr; }
  // Success is reported although scan_result() stays null, so a caller cannot take a true here as
  // a promise of a result object.
  bool Scan() override { return true; }
  mordu_service::ProductVersion* version() override { return nullptr; }
  bool CheckForComponents() override { return true; }

 private:
  std::string name_;
  // Ownership is kept apart from the lists below because the interface returns vectors of raw base
  // pointers by address, and these element types do not fit that.
  std::vector<std::unique_ptr<FakeDevice>> owned_devices_;
  std::vector<std::unique_ptr<FakeTest>> owned_tests_;
  std::vector<std::unique_ptr<FakeDiagnostic>> owned_diagnostics_;
  std::vector<std::unique_ptr<FakeTool>> owned_tools_;
  std::vector<mordu_service::SystemComponentView*> devices_;
  std::vector<mordu_service::DiagnosticView*> diagnostics_;
  std::vector<mordu_service::ToolView*> tools_;
};

}  // namespace run_test
