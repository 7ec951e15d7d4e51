/*
 * Holds an exclusive flock on a file under the given root for as long as its descriptor stays
 * open.
 */
#include "support/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "support/Files.h"

namespace harvel_test {

InstanceLock::InstanceLock(const std::string& root) {
  const std::string folder = root + "/run/lock";
  if (!MakeFolders(folder)) return;
  fd_ = open((folder + "/harvel-diagnostics.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Does not wait: if the lock is already taken, the descriptor is closed and held() answers
  // false.
  if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) Release();
}

void InstanceLock::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace harvel_test
