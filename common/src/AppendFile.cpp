#include "common/AppendFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "common/LogLocations.h"
#include "common/WriteAll.h"
#include "vantor/RegularFile.h"

namespace {

const size_t kCopyBlock = 64 * 1024;
// A writer that still holds the source open gets this long in all to finish.
const std::chrono::milliseconds kLongestWait(2000);
const std::chrono::milliseconds kLookInterval(2);

// True when `source` grows beyond where it is being read within `quiet` of no growth.
bool GrowsAgain(int source, std::chrono::milliseconds quiet,
                std::chrono::steady_clock::time_point give_up) {
  const off_t read_up_to = lseek(source, 0, SEEK_CUR);
  if (read_up_to < 0) return false;
  const auto until = std::min(std::chrono::steady_clock::now() + quiet, give_up);
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(kLookInterval);
    struct stat info;
    if (fstat(source, &info) == 0 && info.st_size > read_up_to) return true;
  }
  return false;
}

}  // namespace

AppendFileResult AppendDescriptor(const std::string& destination, int source, AppendStart start,
                                  std::chrono::milliseconds quiet) {
  struct stat destination_info;
  const bool existed = lstat(destination.c_str(), &destination_info) == 0;
  // Logs are written as root: the destination is never a link, a FIFO or a device. Its last
  // byte is read to know whether it ends a line.
  const int access = start == APPEND_ON_A_NEW_LINE ? O_RDWR : O_WRONLY;
  const int out = vantor::OpenRegularFile(destination, access | O_CREAT | O_APPEND,
                                          LogLocations::LOG_FILE_MODE);
  if (out < 0) return APPEND_FILE_FAILED;
  struct stat opened;
  // Without its size a failed copy could not be taken back.
  if (fstat(out, &opened) != 0) {
    close(out);
    return APPEND_FILE_FAILED;
  }
  const off_t size_before = opened.st_size;
  bool copied = true;
  // The single-instance lock keeps the service away, so the size stays ours meanwhile.
  bool line_end_needed = false;
  if (start == APPEND_ON_A_NEW_LINE && size_before > 0) {
    char last = '\n';
    copied = pread(out, &last, 1, size_before - 1) == 1;
    line_end_needed = last != '\n';
  }

  const auto give_up = std::chrono::steady_clock::now() + kLongestWait;
  char block[kCopyBlock];
  while (copied) {
    const ssize_t got = read(source, block, sizeof(block));
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) {
      if (quiet.count() > 0 && GrowsAgain(source, quiet, give_up)) continue;
      break;
    }
    // Only once there is something to append.
    if (got > 0 && line_end_needed) {
      line_end_needed = false;
      copied = WriteAll(out, "\n", 1);
    }
    copied = copied && got > 0 && WriteAll(out, block, static_cast<size_t>(got));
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
