#pragma once
#include <mutex>
#include <string>

#include "mordu_service/Settings.h"

namespace mordu_service {

// The service's settings: "mordu_service.ini" in the program folder, overridden by the
// in-process test setters. Read again on every query so that a changed file takes effect
// at the next load.
class ServiceSettings {
 public:
  static ServiceSettings& Instance();

  // Absolute folder of the module files.
  std::string module_folder();
  FailureMode failure_mode();
  double delay_scale();

  void set_module_folder(const std::string& folder);
  void set_failure_mode(FailureMode mode);
  void set_delay_scale(double scale);
  void Reset();

 private:
  struct FileValues {
    std::string module_folder;
    FailureMode failure = FAILURE_NONE;
    double delay_scale = 1.0;
  };
  FileValues ReadFile();
  static FileValues ParseFile(const std::string& path, const std::string& folder,
                              FileValues values);

  std::mutex mutex_;
  bool has_module_folder_ = false;
  std::string module_folder_;
  bool has_failure_mode_ = false;
  FailureMode failure_mode_ = FAILURE_NONE;
  bool has_delay_scale_ = false;
  double delay_scale_ = 1.0;
  bool has_cache_ = false;
  std::string cache_stamp_;  // path, size, change time and inode of the file read last
  std::string cache_folder_;
  FileValues cache_;
};

}  // namespace mordu_service
