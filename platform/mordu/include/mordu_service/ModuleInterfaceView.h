#pragma once
#include <map>
#include <string>
#include <vector>

#include "DiagnosticView.h"
#include "OptionView.h"
#include "ProductVersion.h"
#include "RunAttributes.h"
#include "ScanResult.h"
#include "SystemComponentView.h"
#include "TestView.h"
#include "ToolView.h"

namespace mordu_service {

// Console option names of a module's diagnostics or tests, keyed and ordered by the
// 64-bit field of their RunAttributes.
typedef std::map<RunAttributes, OptionView*, RunAttributesLess> OptionMap;

// One diagnostic module. Every pointer it hands out stays valid until
// MorduService::UnloadModules (devices: until the next Scan).
class ModuleInterfaceView {
 public:
  virtual ~ModuleInterfaceView() = default;
  // Diagnostics by their attributes -> option (short name's first letter, long name).
  virtual OptionMap* diagnostic_map() = 0;
  // Tests by their attributes -> option (short name, long name, parameter kind).
  virtual OptionMap* attribute_names() = 0;
  virtual std::string help() = 0;  // one line of plain text
  virtual std::string name() = 0;  // translation key and the module's translation context
  // Devices of the last scan; empty (never null) before the first.
  virtual std::vector<SystemComponentView*>* system_components() = 0;
  virtual std::vector<ToolView*>* tools() = 0;              // never null
  virtual std::vector<DiagnosticView*>* diagnostics() = 0;  // never null; fixed order
  // Null until a scan succeeded, and again from the start of every scan until it succeeds.
  virtual ScanResult* scan_result() = 0;
  // Looks for the module's devices; blocks for the module's scan time. False on failure
  // (then no devices and no scan result).
  virtual bool Scan() = 0;
  virtual ProductVersion* version() = 0;
  // Whether the machine has anything this module can test; blocks for the check's time.
  virtual bool CheckForComponents() = 0;
};

}  // namespace mordu_service
