/*
 * Answers three settings queries, each from an in-process override if one is set and otherwise
 * from the ini file beside the program. A query checks its override flag under the mutex, then
 * goes through ReadFile, which returns the cached values while the file's stamp and the program
 * folder are unchanged and parses the file otherwise. Lines that cannot be used are reported on
 * stderr and leave the value reached so far, so a bad file never fails a query. The free functions
 * at the end forward to the one shared instance.
 */
#include "ServiceSettings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "vantor/FileSystem.h"

namespace mordu_service {

namespace {

const char kSettingsFileName[] = "mordu_service.ini";
const char kDefaultModuleFolder[] = "modules";

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// Without a file system object the folder is empty, so the default module folder becomes
// "/modules".
std::string ProgramFolder() {
  FileSystem* fs = get_filesystem();
  return fs ? fs->GetApplicationDirectory() : std::string();
}

}  // namespace

ServiceSettings& ServiceSettings::Instance() {
  static ServiceSettings settings;
  return settings;
}

ServiceSettings::FileValues ServiceSettings::ReadFile() {
  FileValues values;
  const std::string folder = ProgramFolder();
  values.module_folder = folder + "/" + kDefaultModuleFolder;
  const std::string path = folder + "/" + kSettingsFileName;
  // The file is asked for often (every delay); it is read again only when it changed, so
  // that its complaints are not repeated either.
  struct stat info;
  // Stays empty when stat fails. That result is cached too, so a missing file is not parsed again
  // until it appears and the stamp changes.
  std::string stamp;
  if (stat(path.c_str(), &info) == 0) {
    stamp = path + "|" + std::to_string(info.st_size) + "|" + std::to_string(info.st_mtim.tv_sec) +
            "." + std::to_string(info.st_mtim.tv_nsec) + "|" + std::to_string(info.st_ino);
  }
  {
    // The lock is dropped before parsing so that file reading does not hold up the setters. Two
    // threads that both miss the cache may each parse the file, and the later one's values stay
    // cached.
    std::lock_guard<std::mutex> lock(mutex_);
    if (has_cache_ && cache_stamp_ == stamp && cache_folder_ == folder) return cache_;
  }
  values = ParseFile(path, folder, values);
  std::lock_guard<std::mutex> lock(mutex_);
  has_cache_ = true;
  cache_stamp_ = stamp;
  cache_folder_ = folder;
  cache_ = values;
  return values;
}

ServiceSettings::FileValues ServiceSettings::ParseFile(const std::string& path,
                                                       const std::string& folder,
                                                       FileValues values) {
  // A file that does not open leaves the defaults passed in by ReadFile.
  std::ifstream in(path, std::ios::binary);
  if (!in) return values;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    // Only the first "=" separates, so "module_folder = a=b" gives the value "a=b".
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "mordu_service: %s line %d ignored: no \"=\"\n", kSettingsFileName,
                   number);
      continue;
    }
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    if (key == "module_folder") {
      if (value.empty()) continue;
      // A relative value is taken from the program folder, not the current directory: "mods" with
      // the program in "/opt/app" gives "/opt/app/mods".
      values.module_folder = value[0] == '/' ? value : folder + "/" + value;
    } else if (key == "failure") {
      if (value == "no_instance") {
        values.failure = FAILURE_NO_INSTANCE;
      } else if (value == "null_module_list") {
        values.failure = FAILURE_NULL_MODULE_LIST;
      } else if (value == "none" || value.empty()) {
        // An empty value counts as "none", and because later lines overwrite earlier ones it also
        // cancels a failure set above it.
        values.failure = FAILURE_NONE;
      } else {
        std::fprintf(stderr, "mordu_service: %s line %d: unknown failure \"%s\" ignored\n",
                     kSettingsFileName, number, value.c_str());
      }
    } else if (key == "delay_scale") {
      char* end = nullptr;
      double scale = std::strtod(value.c_str(), &end);
      // The whole value must be a number from 0 to 1000: "0.5" passes, while "2x" stops at the
      // "x". The negated comparison also rejects NaN, which a plain "scale < 0.0" would let
      // through.
      if (value.empty() || end == nullptr || *end != '\0' || !(scale >= 0.0) || scale > 1000.0) {
        std::fprintf(stderr, "mordu_service: %s line %d: delay_scale \"%s\" ignored\n",
                     kSettingsFileName, number, value.c_str());
      } else {
        values.delay_scale = scale;
      }
    } else {
      std::fprintf(stderr, "mordu_service: %s line %d: unknown key \"%s\" ignored\n",
                   kSettingsFileName, number, key.c_str());
    }
  }
  return values;
}

// The inner scope releases the mutex before ReadFile locks it again; std::mutex is not recursive,
// so holding it across the call would deadlock.
std::string ServiceSettings::module_folder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (has_module_folder_) return module_folder_;
  }
  return ReadFile().module_folder;
}

FailureMode ServiceSettings::failure_mode() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (has_failure_mode_) return failure_mode_;
  }
  return ReadFile().failure;
}

double ServiceSettings::delay_scale() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (has_delay_scale_) return delay_scale_;
  }
  return ReadFile().delay_scale;
}

void ServiceSettings::set_module_folder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty folder removes the override, and the file decides again.
  has_module_folder_ = !folder.empty();
  module_folder_ = folder;
}

void ServiceSettings::set_failure_mode(FailureMode mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  has_failure_mode_ = true;
  failure_mode_ = mode;
}

void ServiceSettings::set_delay_scale(double scale) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A negative scale or NaN removes the override instead of being stored.
  has_delay_scale_ = scale >= 0.0;
  delay_scale_ = scale >= 0.0 ? scale : 1.0;
}

void ServiceSettings::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  has_module_folder_ = false;
  module_folder_.clear();
  has_failure_mode_ = false;
  failure_mode_ = FAILURE_NONE;
  has_delay_scale_ = false;
  delay_scale_ = 1.0;
  // Dropping the cache makes the next query that reaches the file parse it afresh, repeating its
  // complaints.
  has_cache_ = false;
}

void SetModuleFolderForTesting(const std::string& folder) {
  ServiceSettings::Instance().set_module_folder(folder);
}

void SetFailureModeForTesting(FailureMode mode) {
  ServiceSettings::Instance().set_failure_mode(mode);
}

void SetDelayScaleForTesting(double scale) { ServiceSettings::Instance().set_delay_scale(scale); }

void ResetSettingsForTesting() { ServiceSettings::Instance().Reset(); }

}  // namespace mordu_service
