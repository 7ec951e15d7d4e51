#include "common/AppendFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "common/LogLocations.h"
#include "common/MigrationSteps.h"
#include "common/WriteAll.h"
#include "vantor/RegularFile.h"

namespace {

const size_t kCopyBlock = 64 * 1024;
// A writer that still holds the source open gets this long in all to finish.
const std::chrono::milliseconds kLongestWait(2000);
const std::chrono::milliseconds kLookInterval(2);

enum Writers { NO_WRITER, A_WRITER, WRITERS_UNKNOWN };

// Whether any process holds `file` open for writing: the kernel refuses a read lease exactly
// then. The lease is given back at once, so no opener waits for it. Where leases are not to be
// had (another owner without the right to them, a file system without them) it cannot be told.
Writers WritersOf(int file) {
  // Someone who opens the file for writing while the lease is held has it broken, which is
  // told with SIGIO and that would end the program; SIGURG is ignored unless handled, and
  // neither program handles it.
  if (fcntl(file, F_SETSIG, SIGURG) == 0 && fcntl(file, F_SETLEASE, F_RDLCK) == 0) {
    PassMigrationStep("lease held");
    fcntl(file, F_SETLEASE, F_UNLCK);
    return NO_WRITER;
  }
  return errno == EAGAIN ? A_WRITER : WRITERS_UNKNOWN;
}

bool GrownBeyond(int file, off_t read_up_to) {
  struct stat info;
  return fstat(file, &info) == 0 && info.st_size > read_up_to;
}

enum SourceEnd {
  MORE_TO_READ,   // it has grown since
  SOURCE_ENDED,   // its end is the end
  STILL_WRITTEN,  // a writer still holds it when the wait runs out
};

// The source has been read up to its end: whether that is the end. As long as a writer holds
// it open, more may come; without a way to tell, `quiet` of no growth counts as its end.
SourceEnd AtSourceEnd(int source, std::chrono::milliseconds quiet,
                      std::chrono::steady_clock::time_point give_up) {
  const off_t read_up_to = lseek(source, 0, SEEK_CUR);
  if (read_up_to < 0) return SOURCE_ENDED;
  auto quiet_until = std::min(std::chrono::steady_clock::now() + quiet, give_up);
  for (;;) {
    const Writers writers = WritersOf(source);
    // What the last writer added before it let go is read first.
    if (GrownBeyond(source, read_up_to)) return MORE_TO_READ;
    if (writers == NO_WRITER) return SOURCE_ENDED;
    const auto now = std::chrono::steady_clock::now();
    if (writers == WRITERS_UNKNOWN && now >= quiet_until) {
      return now < give_up ? SOURCE_ENDED : STILL_WRITTEN;
    }
    if (now >= give_up) return STILL_WRITTEN;
    std::this_thread::sleep_for(kLookInterval);
  }
}

}  // namespace

AppendFileResult AppendDescriptor(const std::string& destination, int source,
                                  const AppendOptions& options) {
  struct stat destination_info;
  const bool existed = lstat(destination.c_str(), &destination_info) == 0;
  // Logs are written as root: the destination is never a link, a FIFO or a device. Its last
  // byte is read to know whether it ends a line.
  const int access = options.start == APPEND_ON_A_NEW_LINE ? O_RDWR : O_WRONLY;
  const int out = vantor::OpenRegularFile(destination, access | O_CREAT | O_APPEND,
                                          LogLocations::LOG_FILE_MODE);
  if (out < 0) return APPEND_FILE_FAILED;
  struct stat opened;
  // Without its size a failed copy could not be taken back.
  bool copied = fstat(out, &opened) == 0;
  if (copied && options.before_first_byte) copied = options.before_first_byte(opened);
  if (!copied) {
    close(out);
    if (!existed) unlink(destination.c_str());
    return APPEND_FILE_FAILED;
  }
  const off_t size_before = opened.st_size;
  // A failed append leaves the source where it stood, for the caller to keep the rest.
  const off_t source_before = lseek(source, 0, SEEK_CUR);
  // The single-instance lock keeps the service away, so the size stays ours meanwhile.
  bool line_end_needed = false;
  if (options.start == APPEND_ON_A_NEW_LINE && size_before > 0) {
    char last = '\n';
    copied = pread(out, &last, 1, size_before - 1) == 1;
    line_end_needed = last != '\n';
  }

  const auto give_up = std::chrono::steady_clock::now() + kLongestWait;
  bool still_written = false;
  bool appended = false;
  // Bytes of the source appended after its last line end.
  off_t inside_a_line = 0;
  char block[kCopyBlock];
  while (copied) {
    const ssize_t got = read(source, block, sizeof(block));
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) {
      if (options.quiet.count() > 0) {
        const SourceEnd end = AtSourceEnd(source, options.quiet, give_up);
        if (end == MORE_TO_READ) continue;
        still_written = end == STILL_WRITTEN;
      }
      break;
    }
    // Only once there is something to append.
    if (got > 0 && line_end_needed) {
      line_end_needed = false;
      copied = WriteAll(out, "\n", 1);
    }
    copied = copied && got > 0 && WriteAll(out, block, static_cast<size_t>(got));
    if (copied) {
      appended = true;
      const void* line_end = memrchr(block, '\n', static_cast<size_t>(got));
      inside_a_line = line_end == nullptr ? inside_a_line + got
                                          : block + got - static_cast<const char*>(line_end) - 1;
      PassMigrationStep("block appended");
    }
  }
  // A line the writer is still in the middle of waits with the rest, so that it is never
  // split by what comes into the destination meanwhile.
  if (copied && still_written && inside_a_line > 0) {
    struct stat now;
    copied = fstat(out, &now) == 0 && ftruncate(out, now.st_size - inside_a_line) == 0 &&
             lseek(source, -inside_a_line, SEEK_CUR) >= 0;
  }
  if (copied && !appended) {
    close(out);
    return still_written ? APPEND_FILE_STILL_WRITTEN : APPEND_FILE_DONE;
  }
  // A write the file system takes back later is reported here, while it can still be
  // undone.
  if (copied && fsync(out) == 0) {
    close(out);
    PassMigrationStep("append synced");
    return still_written ? APPEND_FILE_STILL_WRITTEN : APPEND_FILE_DONE;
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
  if (source_before >= 0) lseek(source, source_before, SEEK_SET);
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
