#pragma once
#include <string>

// Where the service's text log and error log live. Each folder is put after the system
// root (FileSystem::GetSystemDrive), so root + folder + base name + extension is a path.
struct LogLocations {
  // The mode the service creates its logs with; a log the programs create gets it too.
  static constexpr unsigned LOG_FILE_MODE = 0644;
  static inline const std::string LOG_BASE_NAME = "mordu";
  static inline const std::string LOG_ERRORS_SUFFIX = "_errors";
  static inline const std::string LOG_EXTENSION = ".log";
  // The folder older releases wrote the logs to.
  static inline const std::string LEGACY_LOG_FOLDER = "/var/lib/mordu/";
  // The folder the service writes the logs to and every reader reads them from.
  static inline const std::string LOG_FOLDER = "/var/lib/harvel/mordu/";

  // root + LOG_FOLDER + "mordu.log".
  static std::string DefaultLogPath(const std::string& root) {
    return root + LOG_FOLDER + LOG_BASE_NAME + LOG_EXTENSION;
  }
  // root + LOG_FOLDER + "mordu_errors.log".
  static std::string DefaultErrorLogPath(const std::string& root) {
    return root + LOG_FOLDER + LOG_BASE_NAME + LOG_ERRORS_SUFFIX + LOG_EXTENSION;
  }
};
