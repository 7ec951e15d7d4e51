/*
 * Answers the service's calls from stored fields and records them for the test. Execute raises
 * executing_, waits at the gate, records the call and then counts its return.
 */
#include "support/FakeService.h"

namespace harvel_test {

using namespace mordu_service;

std::vector<ModuleInterfaceView*>* FakeMorduService::LoadModules(bool) {
  ++loads_;
  return modules_;
}

ModuleInterfaceView* FakeMorduService::LoadModuleInterfaceByName(std::string, bool,
                                                                 std::string& error) {
  error = "none";
  return nullptr;
}

int FakeMorduService::Execute(ModuleInterfaceView* module, SystemComponentView* device,
                              DiagnosticList diagnostics, int64_t group) {
  executing_ = true;
  execute_gate_.Pass();
  // A held call is not recorded yet; once executes_returned_ has risen, its entry is there and
  // executing_ was lowered.
  calls_.push_back({module, device, diagnostics, group});
  executing_ = false;
  ++executes_returned_;
  return 0;
}

int FakeMorduService::ExecuteTool(uint64_t module, uint64_t tool, std::vector<uint64_t> values) {
  tool_call_ = {module, tool};
  // Module 2, tool 5 and value 7 give {2, 5, 7}.
  tool_call_.insert(tool_call_.end(), values.begin(), values.end());
  return 0;
}

void FakeMorduService::ClearSystemEvent() {
  events_ = 0;
  ++clears_;
}

}  // namespace harvel_test
