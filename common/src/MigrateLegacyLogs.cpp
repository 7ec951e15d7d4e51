#include "common/MigrateLegacyLogs.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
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

enum MoveResult {
  MOVE_NOTHING = 0,  // no log at that name
  MOVE_DONE = 1,     // appended whole and removed
  MOVE_KEPT = 2,     // left in the legacy folder (noted in the error log)
};

// Appends may still come while a log is copied. A program writing through the name makes a
// new log there once the old one is aside; one that holds the file open goes on writing into
// it where it now lies, so the end of the copy waits until it has been quiet this long.
const std::chrono::milliseconds kWriterQuiet(50);
// A name that keeps coming back is left for the next start, with its folder.
const int kRoundsPerName = 4;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool Present(int folder, const std::string& name) {
  struct stat info;
  return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// The legacy log at `name` is first renamed to `aside` in the same folder, so that what is
// appended meanwhile either lands in the file being copied or in a new file at `name` that a
// later round takes; the file is removed only once its copy has caught up with it. With
// `name` equal to `aside`, a file a stopped start left aside is taken as it lies.
MoveResult MoveAndAppend(FileSystem* file_system, int folder, const std::string& legacy_folder,
                         const std::string& name, const std::string& aside,
                         const std::string& current_folder, const std::string& destination,
                         bool* folder_ready) {
  const std::string source = legacy_folder + name;
  int in = vantor::OpenRegularFileAt(folder, name, O_RDONLY);
  int error = in < 0 ? errno : 0;
  struct stat opened;
  if (in >= 0) {
    // A second name for a file elsewhere (a hard link) would bring that file's content
    // into a log that everyone may read.
    if (fstat(in, &opened) != 0) {
      error = errno;
    } else if (opened.st_nlink > 1) {
      error = kMoreThanOneName;
    }
  }
  if (error == 0 && name != aside) {
    struct stat moved;
    if (renameat2(folder, name.c_str(), folder, aside.c_str(), RENAME_NOREPLACE) != 0) {
      error = errno;
    } else if (fstatat(folder, aside.c_str(), &moved, AT_SYMLINK_NOFOLLOW) != 0 ||
               !SameFile(moved, opened)) {
      // Something else took the name between the open and the rename: it goes back.
      renameat2(folder, aside.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
      error = EBUSY;
    }
  }
  if (error != 0) {
    if (in >= 0) close(in);
    // A missing legacy log is skipped; anything else at its place is kept.
    if (error == ENOENT) return MOVE_NOTHING;
    NoteLeftInPlace(file_system, current_folder, source, Reason(error));
    return MOVE_KEPT;
  }

  // The service creates the current folder only when it first writes; the legacy log
  // must not wait for that, or it would be lost with its folder.
  if (!*folder_ready) {
    std::string current = current_folder;
    std::string prepared;
    *folder_ready = file_system->PrepareDirectory(current, prepared) == 0;
  }
  // A log torn mid-line would otherwise run into the legacy log's first block.
  if (!*folder_ready ||
      AppendDescriptor(destination, in, APPEND_ON_A_NEW_LINE, kWriterQuiet) != APPEND_FILE_DONE) {
    // Back at its name unless a new log is there already; then it waits aside for the next
    // start, which takes it before the newer one.
    if (name != aside) renameat2(folder, aside.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
    close(in);
    if (*folder_ready) {
      NoteLeftInPlace(file_system, current_folder, source,
                      "it cannot be appended to " + destination);
    }
    return MOVE_KEPT;
  }
  // Appended: gone from the legacy folder at once, so that a folder kept for the other log
  // never brings this one in a second time.
  struct stat still;
  if (fstatat(folder, aside.c_str(), &still, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(still, opened)) {
    unlinkat(folder, aside.c_str(), 0);
  }
  // What a writer added between the last look and the removal.
  AppendDescriptor(destination, in);
  close(in);
  return MOVE_DONE;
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
    const std::string aside = "." + name + ".moving";
    const std::string destination = current_folder + name;
    // Older than anything at the name, so it goes first, and the name waits when it stays.
    if (MoveAndAppend(file_system, folder, legacy_folder, aside, aside, current_folder, destination,
                      &folder_ready) == MOVE_KEPT) {
      everything_appended = false;
      continue;
    }
    for (int round = 0; round < kRoundsPerName; ++round) {
      const MoveResult result = MoveAndAppend(file_system, folder, legacy_folder, name, aside,
                                              current_folder, destination, &folder_ready);
      if (result == MOVE_NOTHING) break;
      if (result == MOVE_KEPT) {
        everything_appended = false;
        break;
      }
    }
  }
  // A log made again since its last round stays for the next start.
  for (const std::string& name : names) {
    if (Present(folder, name) || Present(folder, "." + name + ".moving")) {
      everything_appended = false;
    }
  }
  close(folder);
  if (everything_appended) file_system->RemoveDirectory(legacy_folder);
}
