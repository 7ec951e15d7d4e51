#pragma once
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "DeviceEntry.h"
#include "DiagnosticSelection.h"
#include "mordu_service/DiagnosticList.h"

namespace mordu_service {
class ModuleInterfaceView;
class SystemComponentView;
class ToolView;
}  // namespace mordu_service

// What one run gets: a device (null only in protocol mode) and its diagnostics.
struct Run {
  mordu_service::SystemComponentView* device = nullptr;
  mordu_service::DiagnosticList diagnostics;
};

// Per-module listing requests.
enum ModuleListing : int {
  LISTING_HELP = 1,
  LISTING_VERSION = 2,
  LISTING_DEVICES = 4,
  LISTING_DIAGNOSTICS = 8,
  LISTING_TOOLS = 16,
};

// What the command line selected for one module name. It owns its device entries, its runs
// and every diagnostic selection reached from it, whether listed for the module or only for
// a device.
struct ModuleSelection {
  ModuleSelection() = default;
  ModuleSelection(const ModuleSelection&) = delete;
  ModuleSelection& operator=(const ModuleSelection&) = delete;
  ~ModuleSelection() {
    // A module-wide diagnostic is listed for its devices too; each is freed once.
    std::unordered_set<DiagnosticSelection*> owned(diagnostics.begin(), diagnostics.end());
    for (auto& entry : device_entries) {
      owned.insert(entry.second->diagnostics.begin(), entry.second->diagnostics.end());
      delete entry.second;
    }
    for (DiagnosticSelection* diagnostic : owned) delete diagnostic;
    for (Run* run : runs) delete run;
  }

  int listings = 0;
  // Device ids in order of first mention, found by exact id.
  std::vector<std::pair<std::string, DeviceEntry*>> device_entries;
  std::vector<DiagnosticSelection*> diagnostics;
  mordu_service::ModuleInterfaceView* module = nullptr;
  std::vector<Run*> runs;
  std::vector<mordu_service::SystemComponentView*>* devices = nullptr;
  std::vector<mordu_service::ToolView*>* tools = nullptr;
  std::vector<std::string> missing_devices;
  bool default_diagnostic = false;    // "-M" without any diagnostic option
  bool module_devices_given = false;  // device ids given at module level

  DeviceEntry* FindDevice(const std::string& id) const {
    for (const auto& entry : device_entries)
      if (entry.first == id) return entry.second;
    return nullptr;
  }
  // The entry of `id`, appended when it is not there yet; `created` tells which.
  DeviceEntry* FindOrAddDevice(const std::string& id, bool* created) {
    DeviceEntry* entry = FindDevice(id);
    if (created != nullptr) *created = entry == nullptr;
    if (entry == nullptr) {
      entry = new DeviceEntry();
      entry->id = id;
      device_entries.emplace_back(id, entry);
    }
    return entry;
  }
};
