#include "common/MigrateLegacyLogs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/AppendFile.h"
#include "common/LogLocations.h"
#include "vantor/FileSystem.h"

void MigrateLegacyLogs() {
  FileSystem* file_system = get_filesystem();
  const std::string root = file_system->GetSystemDrive();
  const std::string legacy_folder = root + LogLocations::LEGACY_LOG_FOLDER;
  const std::string current_folder = root + LogLocations::LOG_FOLDER;
  const std::string names[] = {
      LogLocations::LOG_BASE_NAME + LogLocations::LOG_EXTENSION,
      LogLocations::LOG_BASE_NAME + LogLocations::LOG_ERRORS_SUFFIX + LogLocations::LOG_EXTENSION,
  };

  bool everything_appended = true;
  bool folder_ready = false;
  for (const std::string& name : names) {
    const std::string source = legacy_folder + name;
    struct stat info;
    if (stat(source.c_str(), &info) != 0) {
      // A missing legacy log is skipped; one that cannot even be looked at is kept.
      if (errno != ENOENT && errno != ENOTDIR) everything_appended = false;
      continue;
    }
    // The service creates the current folder only when it first writes; the legacy log
    // must not wait for that, or it would be lost with its folder.
    if (!folder_ready) {
      std::string folder = current_folder;
      std::string prepared;
      if (file_system->PrepareDirectory(folder, prepared) != 0) {
        everything_appended = false;
        continue;
      }
      folder_ready = true;
    }
    if (AppendFileChecked(current_folder + name, source) != APPEND_FILE_DONE) {
      everything_appended = false;
    } else {
      // Appended: gone from the legacy folder at once, so that a folder kept for the other
      // log never brings this one in a second time.
      unlink(source.c_str());
    }
  }
  if (everything_appended) file_system->RemoveDirectory(legacy_folder);
}
