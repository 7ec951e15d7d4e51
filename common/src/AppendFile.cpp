#include "common/AppendFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/LogLocations.h"
#include "common/WriteAll.h"
#include "vantor/RegularFile.h"

namespace {

const size_t kCopyBlock = 64 * 1024;

}  // namespace

AppendFileResult AppendDescriptor(const std::string& destination, int source) {
  struct stat destination_info;
  const bool existed = lstat(destination.c_str(), &destination_info) == 0;
  // Logs are written as root: the destination is never a link, a FIFO or a device.
  const int out = vantor::OpenRegularFile(destination, O_WRONLY | O_CREAT | O_APPEND,
                                          LogLocations::LOG_FILE_MODE);
  if (out < 0) return APPEND_FILE_FAILED;
  struct stat opened;
  const off_t size_before = fstat(out, &opened) == 0 ? opened.st_size : 0;

  char block[kCopyBlock];
  bool copied = true;
  for (;;) {
    const ssize_t got = read(source, block, sizeof(block));
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) break;
    if (got < 0 || !WriteAll(out, block, static_cast<size_t>(got))) {
      copied = false;
      break;
    }
  }
  // A write the file system takes back later is reported here, while it can still be
  // undone.
  if (copied && fsync(out) == 0) {
    close(out);
    return APPEND_FILE_DONE;
  }

  // Take the partial copy back.
  if (existed) {
    if (ftruncate(out, size_before) != 0) {
      // Nothing more can be done; the caller keeps the source.
    }
  } else {
    unlink(destination.c_str());
  }
  close(out);
  return APPEND_FILE_FAILED;
}

AppendFileResult AppendFileChecked(const std::string& destination, const std::string& source) {
  const int in = vantor::OpenRegularFile(source, O_RDONLY);
  if (in < 0) return errno == ENOENT ? APPEND_FILE_NO_SOURCE : APPEND_FILE_FAILED;
  const AppendFileResult result = AppendDescriptor(destination, in);
  close(in);
  return result;
}

void AppendFile(std::string destination, std::string source) {
  AppendFileChecked(destination, source);
}
