#include "TextLogWriter.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "LogBlock.h"
#include "vantor/FileSystem.h"
#include "vantor/RegularFile.h"

namespace mordu_service {

namespace {

const char kLogFolder[] = "/var/lib/harvel/mordu/";
const char kLogBaseName[] = "mordu";
const char kLogExtension[] = ".log";
const char kErrorSuffix[] = "_errors";

const char* const kMarkers[] = {
    "+++ ", "--- ", ">>> RESOURCE ", "<<< RESOURCE", "START TESTS", "STOP TESTS", "UDI"};

// The mode of a log the service creates (the legacy-log migration creates them alike).
constexpr mode_t kLogFileMode = 0644;

bool WriteWhole(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// Appends `text` whole or not at all: what a full disk or the file-size limit let through
// is cut off again, since the readers would take half a block, and the next run's head
// after it, for one damaged block. A log that ends inside a line (a kill, an older writer)
// first gets its line end, so that `text` starts a line of its own.
bool AppendTo(const std::string& file, const std::string& text) {
  // The service runs as root: a link or a FIFO planted at the log's place is neither
  // followed nor waited on.
  const int fd = vantor::OpenRegularFile(file, O_RDWR | O_CREAT | O_APPEND, kLogFileMode);
  if (fd < 0) return false;
  bool ok = true;
  struct stat info;
  if (!text.empty()) ok = ::fstat(fd, &info) == 0;
  if (ok && !text.empty()) {
    // The callers hold the writer's mutex, and the single-instance lock keeps other
    // programs away, so the size stays ours until the write is done.
    const off_t size_before = info.st_size;
    char last = '\n';
    if (size_before > 0) ok = ::pread(fd, &last, 1, size_before - 1) == 1;
    if (ok) ok = WriteWhole(fd, last == '\n' ? text : "\n" + text);
    if (!ok && ::ftruncate(fd, size_before) != 0) {
      // Nothing more can be done: the readers mark what is left as damaged.
    }
  }
  ok = ::close(fd) == 0 && ok;
  return ok;
}

}  // namespace

std::string TextLogWriter::DefaultBase() {
  FileSystem* fs = get_filesystem();
  return (fs ? fs->GetSystemDrive() : std::string()) + kLogFolder + kLogBaseName;
}

void TextLogWriter::set_base(const std::string& base) {
  std::lock_guard<std::mutex> lock(mutex_);
  // config.ini may name the folder with "\" separators.
  std::string converted = base;
  for (char& c : converted)
    if (c == '\\') c = '/';
  base_ = converted;
}

std::string TextLogWriter::Base() { return base_.empty() ? DefaultBase() : base_; }

std::string TextLogWriter::log_file() {
  std::lock_guard<std::mutex> lock(mutex_);
  return Base() + kLogExtension;
}

std::string TextLogWriter::error_file() {
  std::lock_guard<std::mutex> lock(mutex_);
  return Base() + kErrorSuffix + kLogExtension;
}

bool TextLogWriter::Write(const std::string& file, const std::string& other,
                          const std::string& text) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  const bool ok = AppendTo(file, text);
  if (!ok) std::fprintf(stderr, "mordu_service: cannot write the log %s\n", file.c_str());
  AppendTo(other, std::string());  // the two logs always exist together
  return ok;
}

bool TextLogWriter::Append(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string base = Base();
  return Write(base + kLogExtension, base + kErrorSuffix + kLogExtension, text);
}

bool TextLogWriter::AppendError(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string base = Base();
  return Write(base + kErrorSuffix + kLogExtension, base + kLogExtension, text);
}

bool TextLogWriter::AppendLine(const std::string& line) {
  std::string clean = LogBlock::Blanked(line);
  for (const char* marker : kMarkers) {
    if (clean.compare(0, std::string(marker).size(), marker) == 0) {
      clean = " " + clean;
      break;
    }
  }
  return Append(clean + "\n");
}

}  // namespace mordu_service
