#pragma once
#include <string>
#include <vector>

struct DiagnosticSelection;

// One device id of the command line.
struct DeviceEntry {
  std::string id;
  // Diagnostics named inside test lists for this device.
  std::vector<DiagnosticSelection*> diagnostics;
  // Given at module level: every module-wide diagnostic applies to it.
  bool module_wide = false;
};
