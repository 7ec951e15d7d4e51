#include "RegularFileToRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int NotRegularError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; }

}  // namespace

int OpenRegularFileToRead(const std::string& path) {
  // Looked at first, so that a device is not even opened in the usual case; the descriptor
  // decides, since the name may change in between.
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    errno = NotRegularError(info.st_mode);
    return -1;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  const int error = fstat(fd, &info) != 0   ? errno
                    : S_ISREG(info.st_mode) ? 0
                                            : NotRegularError(info.st_mode);
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  const int status = fcntl(fd, F_GETFL);
  if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}
