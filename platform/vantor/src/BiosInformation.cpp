/*
 * Fills a record of hardware facts from the first lines of the files in the DMI folder and from
 * the processor list, all looked up under the current system root. The first successful call for a
 * root does the reading and stores the record; later calls return the same pointer. A file that
 * cannot be read leaves its field empty, while a missing DMI folder yields null instead of a
 * record.
 */
#include "vantor/BiosInformation.h"

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>

#include "SettingsStore.h"

namespace {

const char kDmiFolder[] = "/sys/class/dmi/id/";
const char kCpuInfo[] = "/proc/cpuinfo";

std::string TrimBlanks(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// Only the first line counts; a missing, unreadable or empty file gives an empty string.
std::string ReadValue(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  if (!file || !std::getline(file, line)) return std::string();
  return TrimBlanks(line);
}

// The first processor's "key : value" entries. An entry ends at a blank line; a value the
// first entry lacks stays empty rather than coming from another processor.
void ReadProcessor(const std::string& path, BiosInformation* record) {
  std::ifstream file(path);
  std::string line;
  bool in_entry = false;
  while (std::getline(file, line)) {
    if (TrimBlanks(line).empty()) {
      if (in_entry) break;
      continue;
    }
    in_entry = true;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = TrimBlanks(line.substr(0, colon));
    // The split is at the first colon, so "model name : A: B" gives the value "A: B".
    std::string value = TrimBlanks(line.substr(colon + 1));
    if (key == "vendor_id") {
      record->processor_manufacturer_ = value;
    } else if (key == "model name") {
      record->processor_label_ = value;
    }
  }
}

}  // namespace

BiosInformation* get_bios() {
  // One record per system root, kept for the life of the process: callers hold on to it.
  static std::mutex* mutex = new std::mutex;
  static auto* records = new std::map<std::string, std::unique_ptr<BiosInformation>>;
  std::string root = vantor::internal::SystemRoot();
  // Held through the reading too, so two threads asking for a new root cannot both build a record.
  std::lock_guard<std::mutex> lock(*mutex);
  auto found = records->find(root);
  if (found != records->end()) return found->second.get();
  std::string dmi = root + kDmiFolder;
  struct stat info;
  // Nothing is stored here, so a later call looks for the folder again.
  if (stat(dmi.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
  std::unique_ptr<BiosInformation> record(new BiosInformation);
  record->system_serial_number_ = ReadValue(dmi + "product_serial");
  record->system_manufacturer_ = ReadValue(dmi + "sys_vendor");
  record->model_ = ReadValue(dmi + "product_name");
  record->system_vendor_ = ReadValue(dmi + "board_vendor");
  record->board_name_ = ReadValue(dmi + "board_name");
  record->bios_vendor_ = ReadValue(dmi + "bios_vendor");
  record->bios_version_ = ReadValue(dmi + "bios_version");
  record->bios_date_ = ReadValue(dmi + "bios_date");
  ReadProcessor(root + kCpuInfo, record.get());
  // Taken before the move below empties the unique_ptr; the record itself stays at its address.
  BiosInformation* result = record.get();
  (*records)[root] = std::move(record);
  return result;
}
