/*
 * Lists, creates, removes and checks paths on POSIX calls, after turning backslashes into slashes.
 * The int methods return 0 or an errno value, and ListFiles returns a bool. Removal works through
 * open folder descriptors and does not follow links, whereas creation and checking use stat and so
 * accept a link to a folder as a folder.
 */
#include "PosixFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SettingsStore.h"

namespace {

// Backslashes are separators too: callers build paths from the same folder constants
// on every platform.
std::string WithSlashes(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof(buffer)) == nullptr) return std::string();
  return buffer;
}

// Removes everything inside the open folder `dir_fd`, never following a link: links are
// unlinked as names, sub-folders are opened with O_NOFOLLOW relative to their parent.
int EmptyFolder(int dir_fd) {
  // closedir closes the descriptor given to fdopendir, so it gets a duplicate; dir_fd is still
  // needed for the removals below and belongs to the caller.
  int dup_fd = fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (dup_fd < 0) return errno;
  DIR* dir = fdopendir(dup_fd);
  if (dir == nullptr) {
    int error = errno;
    close(dup_fd);
    return error;
  }
  int result = 0;
  // Names are collected before anything is removed, because deleting while readdir is running may
  // upset the listing.
  std::vector<std::string> names;
  while (struct dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    names.push_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    struct stat info;
    if (fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry that vanished meanwhile counts as removed. Other errors are noted and the loop
      // goes on, so as much as possible is deleted and the last error is returned.
      if (errno != ENOENT) result = errno;
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      int child = openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) {
        result = errno;
        continue;
      }
      int inner = EmptyFolder(child);
      close(child);
      if (inner != 0) result = inner;
      if (unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) result = errno;
    } else if (unlinkat(dir_fd, name.c_str(), 0) != 0 && errno != ENOENT) {
      result = errno;
    }
  }
  return result;
}

}  // namespace

PosixFileSystem* PosixFileSystem::Instance() {
  static PosixFileSystem* instance = new PosixFileSystem;
  return instance;
}

std::string PosixFileSystem::GetSystemDrive() { return vantor::internal::SystemRoot(); }

std::string PosixFileSystem::GetApplicationDirectory() {
  return vantor::internal::ApplicationDirectory();
}

// Appends the full paths of matching entries, sub-folders included, to what the vector already
// holds. Wildcards work only in the last path component; no match is still a success.
bool PosixFileSystem::ListFiles(const std::string& pattern, std::vector<std::string>* entries) {
  if (entries == nullptr || pattern.empty()) return false;
  std::string path = WithSlashes(pattern);
  if (path[0] != '/') path = CurrentDirectory() + "/" + path;
  size_t slash = path.rfind('/');
  std::string folder = path.substr(0, slash);
  std::string name_pattern = path.substr(slash + 1);
  if (name_pattern.empty()) return false;
  DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
  if (dir == nullptr) return false;
  std::vector<std::string> found;
  while (struct dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    // Without flags, "*" also matches names that start with a dot.
    if (fnmatch(name_pattern.c_str(), entry->d_name, 0) == 0) {
      found.push_back(folder + "/" + entry->d_name);
    }
  }
  closedir(dir);
  // A stable order, whatever order the file system keeps.
  std::sort(found.begin(), found.end());
  entries->insert(entries->end(), found.begin(), found.end());
  return true;
}

// Removes the folder with its contents; one that does not exist counts as success.
int PosixFileSystem::RemoveDirectory(const std::string& folder) {
  if (folder.empty()) return EINVAL;
  // Trailing slashes are stripped next, since lstat on "link/" would examine the link's target
  // rather than the link.
  std::string path = WithSlashes(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
  // A link in place of the folder is removed as a link; what it points to stays.
  if (S_ISLNK(info.st_mode)) return unlink(path.c_str()) == 0 ? 0 : errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  // O_NOFOLLOW makes the open fail if a link has taken the folder's place since lstat.
  int dir_fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_fd < 0) return errno;
  int result = EmptyFolder(dir_fd);
  close(dir_fd);
  // An error from emptying explains more than the "not empty" that rmdir would then report. If
  // rmdir succeeds, earlier errors no longer matter.
  if (rmdir(path.c_str()) != 0 && errno != ENOENT) return result != 0 ? result : errno;
  return 0;
}

// Creates each missing level from the top: "/a/b" tries "/a", then "/a/b". On failure the levels
// already made stay and result is unchanged; on success it gets the folder as the caller spelled
// it. An empty folder selects the application directory.
int PosixFileSystem::PrepareDirectory(std::string& folder, std::string& result) {
  // `folder` and `result` may be the same string.
  std::string path = WithSlashes(folder);
  if (path.empty()) {
    result = GetApplicationDirectory();
    return result.empty() ? ENOENT : 0;
  }
  size_t position = 0;
  while (position <= path.size()) {
    size_t next = path.find('/', position);
    if (next == std::string::npos) next = path.size();
    // Skips the empty pieces that a leading, doubled or trailing slash produces.
    if (next > position) {
      std::string prefix = path.substr(0, next);
      struct stat info;
      if (stat(prefix.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) return ENOTDIR;
      } else if (errno != ENOENT) {
        // EEXIST is accepted because another process may create the level between stat and mkdir.
        return errno;
      } else if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
        return errno;
      }
    }
    position = next + 1;
  }
  result = folder;
  return 0;
}

// Tells whether the path could name a file: 0 also when nothing exists there, EISDIR for an
// existing folder.
int PosixFileSystem::CheckPath(const std::string& path) {
  if (path.empty()) return EINVAL;
  // The system calls would silently cut the path at a zero byte.
  if (path.find('\0') != std::string::npos) return EINVAL;
  // PATH_MAX includes the terminating zero, so a path of exactly that length is already too long.
  if (path.size() >= PATH_MAX) return ENAMETOOLONG;
  std::string normal = WithSlashes(path);
  size_t position = 0;
  while (position <= normal.size()) {
    size_t next = normal.find('/', position);
    if (next == std::string::npos) next = normal.size();
    if (next - position > NAME_MAX) return ENAMETOOLONG;
    position = next + 1;
  }
  struct stat info;
  if (stat(normal.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return EISDIR;
  return 0;
}

FileSystem* get_filesystem() { return PosixFileSystem::Instance(); }
