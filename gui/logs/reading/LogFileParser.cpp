#include "LogFileParser.h"

#include <algorithm>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>

#include "LogFileParserInternal.h"
#include "common/LogLocations.h"
#include "vantor/FileSystem.h"
#include "vantor/NumberHandler.h"
#include "vantor/RegularFile.h"
#include "vantor/TimeHandler.h"

using LogParsing::kReadBufferSize;

LogFileParser::LogFileParser(bool numbered)
    : time_handler_(get_time_handler()),
      number_handler_(get_number_handler()),
      numbered_(numbered) {
  interval_cursor_ = groups_.end();
  count_cursor_ = selection_.end();
}

LogFileParser::~LogFileParser() {
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
}

int LogFileParser::Open(const std::string& path, const std::string& name) {
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
  owns_fd_ = true;
  // Read as bytes: a CR before the LF is dropped by the reader itself, as a Windows text
  // stream would, and nothing else is translated. Other processes may keep writing.
  // Logs are read whole, in large reads straight into the parser's own buffer, at
  // explicit offsets so that pieces can share the descriptor.
  // A link or a FIFO planted at the log's place is neither followed nor waited on: only a
  // regular file is read, anything else cannot be opened.
  fd_ = vantor::OpenRegularFile(path + name + LogLocations::LOG_EXTENSION, O_RDONLY);
  read_buffer_.assign(kReadBufferSize + kWordPadding, '\0');
  buffer_begin_ = buffer_end_ = 0;
  read_offset_ = 0;
  read_limit_ = kNoLimit;
  at_end_ = false;
  line_ = std::string_view();
  return fd_ >= 0 ? LINE_ACCEPTED : CANNOT_OPEN;
}

int LogFileParser::OpenInLogFolder(const std::string& name) {
  return Open(get_filesystem()->GetSystemDrive() + LogLocations::LOG_FOLDER, name);
}

int LogFileParser::OpenDefaultLog() { return OpenInLogFolder(LogLocations::LOG_BASE_NAME); }

void LogFileParser::SelectGroups(uint64_t from, uint64_t to, int32_t count, bool by_interval) {
  constexpr uint64_t kLargestKey = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  Select(from != 0, static_cast<int64_t>(std::min(from, kLargestKey)),
         static_cast<int64_t>(std::min(to, kLargestKey)), count, by_interval);
  if (!by_interval) return;
  // Keys are signed: a bound past the largest key leaves every key below it.
  if (to > kLargestKey) interval_cursor_ = groups_.end();
  if (from > kLargestKey) interval_cursor_ = groups_.begin();
}

void LogFileParser::SelectGroupsFrom(int64_t from, int64_t to, int32_t count, bool by_interval) {
  Select(true, from, to, count, by_interval);
}

void LogFileParser::Select(bool has_start, int64_t from, int64_t to, int32_t count,
                           bool by_interval) {
  has_start_ = has_start;
  lower_bound_ = from;
  upper_bound_ = to;
  if (by_interval) {
    interval_cursor_ = groups_.lower_bound(to);
    return;
  }
  selection_.clear();
  int64_t key = count;
  for (auto it = groups_.rbegin(); it != groups_.rend() && key > 0; ++it, --key) {
    selection_.emplace(key, &it->second);
  }
  count_cursor_ = selection_.begin();
}

const LogGroup* LogFileParser::NextGroup(bool by_interval) {
  if (!has_start_) return nullptr;
  if (by_interval) {
    if (interval_cursor_ == groups_.begin()) return nullptr;
    auto previous = std::prev(interval_cursor_);
    if (previous->first < lower_bound_) {
      return nullptr;
    }
    interval_cursor_ = previous;
    return &previous->second;
  }
  if (count_cursor_ == selection_.end()) return nullptr;
  const LogGroup* group = count_cursor_->second;
  ++count_cursor_;
  return group;
}
