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

// The descriptor of an open that did not wait, when it is a regular file; -1 otherwise.
int KeptIfRegular(int fd) {
  if (fd < 0) return -1;
  struct stat info;
  const int error = fstat(fd, &info) != 0   ? errno
                    : S_ISREG(info.st_mode) ? 0
                                            : NotRegularError(info.st_mode);
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  // Regular files never block; callers get an ordinary descriptor.
  const int status = fcntl(fd, F_GETFL);
  if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, mode_t mode) {
  return OpenRegularFileAt(AT_FDCWD, path, flags, mode);
}

int OpenRegularFileAt(int folder, const std::string& name, int flags, mode_t mode) {
  // Looked at first, so that a device is not even opened in the usual case; the open and
  // fstat below decide, since the name may change in between.
  struct stat info;
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) {
    errno = NotRegularError(info.st_mode);
    return -1;
  }
  return KeptIfRegular(
      openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
}

int OpenRegularFileFollowingLink(const std::string& path, int flags) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    errno = NotRegularError(info.st_mode);
    return -1;
  }
  return KeptIfRegular(open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC));
}

}  // namespace vantor
