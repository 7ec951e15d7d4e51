/*
 * Rebuilds a simulated machine from a folder laid out like Linux sysfs. PCI functions are loaded
 * first, one per device folder, from its config file. If an ACPI tables folder exists, the MCFG
 * entries then become memory windows onto configuration space and the table is installed in the
 * machine. A missing ACPI folder is accepted, while a malformed name, config or table stops the
 * load.
 */
#include "kmdf/MachineCapture.h"

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "kmdf/AcpiTables.h"

namespace kmdf {

namespace {

// An empty file counts as success, so callers check the size themselves.
bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "dddd:bb:dd.f", hexadecimal, as Linux names a PCI function.
bool ParseFunctionName(const std::string& name, PciFunctionId* id) {
  // The extra %c catches trailing text: exactly 4 conversions means nothing followed the function
  // digit. "0000:00:1f.3" gives segment 0, bus 0, device 31, function 3.
  unsigned segment, bus, device, function;
  char tail;
  if (name.size() != 12 ||
      sscanf(name.c_str(), "%4x:%2x:%2x.%1x%c", &segment, &bus, &device, &function, &tail) != 4) {
    return false;
  }
  if (device > 31 || function > 7) return false;
  *id = PciFunctionId{static_cast<uint16_t>(segment), static_cast<uint8_t>(bus),
                      static_cast<uint8_t>(device), static_cast<uint8_t>(function)};
  return true;
}

// Reads little-endian, starting from the highest byte; the caller must ensure that at + 8 does not
// pass the end.
uint64_t U64At(const std::vector<uint8_t>& bytes, size_t at) {
  uint64_t value = 0;
  for (int k = 7; k >= 0; --k) value = (value << 8) | bytes[at + k];
  return value;
}

}  // namespace

// On false, *error holds the reason and functions added before the failure stay in the machine.
bool LoadMachineCapture(const std::string& root, SimMachine* machine, std::string* error) {
  std::string devices = root + "/bus/pci/devices";
  DIR* folder = opendir(devices.c_str());
  if (folder == nullptr) {
    *error = "no PCI devices folder in the capture: " + devices;
    return false;
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(folder);
  for (const std::string& name : names) {
    PciFunctionId id;
    if (!ParseFunctionName(name, &id)) {
      *error = "not a PCI function name in the capture: " + name;
      return false;
    }
    std::vector<uint8_t> config;
    if (!ReadFile(devices + "/" + name + "/config", &config) || config.size() < 16) {
      *error = "unreadable or short configuration space: " + name;
      return false;
    }
    machine->AddPciFunction(id, config);
  }

  std::string tables = root + "/firmware/acpi/tables";
  if (!IsDirectory(tables)) return true;  // no ACPI: only the ports reach the functions
  std::vector<uint8_t> mcfg;
  AcpiLayout layout;
  if (ReadFile(tables + "/MCFG", &mcfg)) {
    if (mcfg.size() < 36 || mcfg[0] != 'M' || mcfg[1] != 'C' || mcfg[2] != 'F' || mcfg[3] != 'G') {
      *error = "the captured MCFG table is not one";
      return false;
    }
    // Entries of 16 bytes follow the 36-byte header and 8 reserved bytes. A 76-byte table yields
    // two, at 44 and 60; an incomplete last entry is ignored.
    for (size_t at = 44; at + 16 <= mcfg.size(); at += 16) {
      uint16_t segment = static_cast<uint16_t>(mcfg[at + 8] | (mcfg[at + 9] << 8));
      machine->AddEcamWindow(U64At(mcfg, at), segment, mcfg[at + 10], mcfg[at + 11]);
    }
  } else {
    layout.with_mcfg = false;
    layout.firmware_copy = false;
  }
  // Linux shows neither the root pointer nor the XSDT: synthesise both.
  AcpiTables::InstallMcfgImage(machine, mcfg.empty() ? AcpiTables::Mcfg({}) : mcfg, layout);
  return true;
}

}  // namespace kmdf
