#include "PosixAppMutex.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SettingsStore.h"

namespace {

const char kRunFolder[] = "/run";
const char kLockFolder[] = "/run/lock";
const char kLockFile[] = "/harvel-diagnostics.lock";
const int kHeldHere = 0;
const int kHeldElsewhere = 'I';
const int kOtherError = '?';

}  // namespace

PosixAppMutex* PosixAppMutex::Instance() {
  static PosixAppMutex* instance = new PosixAppMutex;
  return instance;
}

int PosixAppMutex::Acquire() {
  std::string folder = vantor::internal::SystemRoot() + kLockFolder;
  std::string path = folder + kLockFile;
  std::lock_guard<std::mutex> lock(mutex_);
  if (held_.count(path) != 0) return kHeldHere;
  // Minimal systems (and captured roots) may lack the lock folder; it is the standard
  // place, so make it.
  std::string run = vantor::internal::SystemRoot() + kRunFolder;
  if (mkdir(run.c_str(), 0755) != 0 && errno != EEXIST) return kOtherError;
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return kOtherError;
  // No link is followed, and the descriptor does not leak into started programs.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return kOtherError;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    close(fd);
    return error == EWOULDBLOCK ? kHeldElsewhere : kOtherError;
  }
  held_[path] = fd;
  return kHeldHere;
}

AppMutex* get_app_mutex() { return PosixAppMutex::Instance(); }

// The lock stays held for the life of the process; the object is process-wide.
void release_app_mutex(AppMutex* /*mutex*/) {}
