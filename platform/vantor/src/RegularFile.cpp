#include "vantor/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

namespace {

int NotRegularError(mode_t mode) {
  if (S_ISLNK(mode)) return ELOOP;
  if (S_ISDIR(mode)) return EISDIR;
  return EINVAL;
}

bool Accepted(mode_t mode, bool character_device) {
  return S_ISREG(mode) || (character_device && S_ISCHR(mode));
}

// The descriptor of an open that did not wait, when it is of a kind taken; -1 otherwise.
int KeptIfAccepted(int fd, bool character_device) {
  if (fd < 0) return -1;
  struct stat info;
  const int error = fstat(fd, &info) != 0                      ? errno
                    : Accepted(info.st_mode, character_device) ? 0
                                                               : NotRegularError(info.st_mode);
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  // Callers get an ordinary, blocking descriptor.
  const int status = fcntl(fd, F_GETFL);
  if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

int Open(int folder, const std::string& name, int flags, mode_t mode, bool character_device) {
  // Looked at first, so that a device is not even opened in the usual case; the open and
  // fstat below decide, since the name may change in between.
  struct stat info;
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      !Accepted(info.st_mode, character_device)) {
    errno = NotRegularError(info.st_mode);
    return -1;
  }
  return KeptIfAccepted(
      openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode),
      character_device);
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, mode_t mode) {
  return Open(AT_FDCWD, path, flags, mode, false);
}

int OpenRegularFileAt(int folder, const std::string& name, int flags, mode_t mode) {
  return Open(folder, name, flags, mode, false);
}

int OpenRegularFileOrDevice(const std::string& path, int flags, mode_t mode) {
  return Open(AT_FDCWD, path, flags, mode, true);
}

int OpenRegularFileFollowingLink(const std::string& path, int flags) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    errno = NotRegularError(info.st_mode);
    return -1;
  }
  return KeptIfAccepted(open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC), false);
}

}  // namespace vantor
