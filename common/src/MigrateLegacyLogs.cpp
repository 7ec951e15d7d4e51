#include "common/MigrateLegacyLogs.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "common/AppendFile.h"
#include "common/LogLocations.h"
#include "vantor/FileSystem.h"
#include "vantor/RegularFile.h"
#include "vantor/TimeHandler.h"

namespace {

// Not an errno value: the error of a legacy log that has another name somewhere.
constexpr int kMoreThanOneName = -1;

std::string Reason(int error) {
  if (error == kMoreThanOneName) return "it has more than one name";
  if (error == ELOOP) return "it is a symbolic link";
  if (error == EISDIR || error == EINVAL) return "it is not a regular file";
  return std::strerror(error);
}

// One line in the current error log about a legacy entry that stays where it is. Nothing
// more happens when that log cannot take it.
void NoteLeftInPlace(FileSystem* file_system, const std::string& current_folder,
                     const std::string& entry, const std::string& reason) {
  std::string folder = current_folder;
  std::string prepared;
  if (file_system->PrepareDirectory(folder, prepared) != 0) return;
  const int fd =
      vantor::OpenRegularFile(current_folder + LogLocations::LOG_BASE_NAME +
                                  LogLocations::LOG_ERRORS_SUFFIX + LogLocations::LOG_EXTENSION,
                              O_WRONLY | O_CREAT | O_APPEND, LogLocations::LOG_FILE_MODE);
  if (fd < 0) return;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  TimeHandler* time = get_time_handler();
  const std::string line = (time != nullptr ? time->ToText(now) : std::to_string(now)) +
                           " legacy log " + entry + " left in place: " + reason + "\n";
  if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    // The note is lost; the entry itself is kept all the same.
  }
  close(fd);
}

}  // namespace

void MigrateLegacyLogs() {
  FileSystem* file_system = get_filesystem();
  const std::string root = file_system->GetSystemDrive();
  const std::string legacy_folder = root + LogLocations::LEGACY_LOG_FOLDER;
  const std::string current_folder = root + LogLocations::LOG_FOLDER;
  const std::string names[] = {
      LogLocations::LOG_BASE_NAME + LogLocations::LOG_EXTENSION,
      LogLocations::LOG_BASE_NAME + LogLocations::LOG_ERRORS_SUFFIX + LogLocations::LOG_EXTENSION,
  };

  // The programs run as root and anyone may have made the legacy folder: it is opened
  // without following a link (and without the trailing "/", which would follow one), and
  // its logs are taken through it, so that a link never brings another file's content in
  // nor has a file elsewhere removed.
  const std::string legacy_path = legacy_folder.substr(0, legacy_folder.size() - 1);
  const int folder = open(legacy_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    const int error = errno;
    struct stat info;
    // Nothing at the legacy place: nothing to migrate, and nothing is created.
    if (lstat(legacy_path.c_str(), &info) != 0) return;
    NoteLeftInPlace(file_system, current_folder, legacy_path,
                    S_ISLNK(info.st_mode)    ? Reason(ELOOP)
                    : !S_ISDIR(info.st_mode) ? std::string("it is not a folder")
                                             : Reason(error));
    return;
  }

  bool everything_appended = true;
  bool folder_ready = false;
  for (const std::string& name : names) {
    const std::string source = legacy_folder + name;
    int in = vantor::OpenRegularFileAt(folder, name, O_RDONLY);
    int error = in < 0 ? errno : 0;
    if (in >= 0) {
      struct stat info;
      // A second name for a file elsewhere (a hard link) would bring that file's content
      // into a log that everyone may read.
      if (fstat(in, &info) != 0) {
        error = errno;
      } else if (info.st_nlink > 1) {
        error = kMoreThanOneName;
      }
      if (error != 0) {
        close(in);
        in = -1;
      }
    }
    if (in < 0) {
      // A missing legacy log is skipped; anything else at its place is kept.
      if (error == ENOENT) continue;
      everything_appended = false;
      NoteLeftInPlace(file_system, current_folder, source, Reason(error));
      continue;
    }
    // The service creates the current folder only when it first writes; the legacy log
    // must not wait for that, or it would be lost with its folder.
    if (!folder_ready) {
      std::string current = current_folder;
      std::string prepared;
      if (file_system->PrepareDirectory(current, prepared) != 0) {
        everything_appended = false;
        close(in);
        continue;
      }
      folder_ready = true;
    }
    // A log torn mid-line would otherwise run into the legacy log's first block.
    if (AppendDescriptor(current_folder + name, in, APPEND_ON_A_NEW_LINE) != APPEND_FILE_DONE) {
      everything_appended = false;
      NoteLeftInPlace(file_system, current_folder, source,
                      "it cannot be appended to " + current_folder + name);
    } else {
      // Appended: gone from the legacy folder at once, so that a folder kept for the other
      // log never brings this one in a second time.
      unlinkat(folder, name.c_str(), 0);
    }
    close(in);
  }
  close(folder);
  if (everything_appended) file_system->RemoveDirectory(legacy_folder);
}
