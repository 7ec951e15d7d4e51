#include "TextLogWriter.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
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

bool AppendTo(const std::string& file, const std::string& text) {
  // The service runs as root: a link or a FIFO planted at the log's place is neither
  // followed nor waited on.
  const int fd = vantor::OpenRegularFile(file, O_WRONLY | O_CREAT | O_APPEND, kLogFileMode);
  if (fd < 0) return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) done += static_cast<size_t>(written);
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
