#include "LogFileParser.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "LogReadingPool.h"
#include "LogStatusBit.h"
#include "common/LogLocations.h"
#include "core/LogVocabulary.h"
#include "vantor/FileSystem.h"
#include "vantor/NumberHandler.h"
#include "vantor/RegularFile.h"
#include "vantor/TimeHandler.h"

namespace LV = LogVocabulary;

namespace {

// "STOP TESTS" is ten characters; the character after it is skipped as well.
constexpr uint64_t kTestsMarkerEnd = 11;
constexpr size_t kReadBufferSize = 256 * 1024;
// Pieces read at once, at most; and how far past a cut a piece's first head is looked for.
constexpr unsigned kMaxPieces = 4;
constexpr size_t kSplitWindow = 1024 * 1024;

bool IsBlank(char c) { return c == ' '; }

enum class RecordKind { START, STOP, MESSAGE, OTHER };

// Equal texts of a length both sides are known to have: compared inline.
template <size_t N>
bool SameText(const char* a, const std::string& b) {
  return b.size() == N && std::memcmp(a, b.data(), N) == 0;
}

// The keyword of a record line, by its length and first letter before the exact compare.
RecordKind KindOf(std::string_view word) {
  const char* data = word.data();
  switch (word.size()) {
    case 4:
      return SameText<4>(data, LV::STOP) ? RecordKind::STOP : RecordKind::OTHER;
    case 5:
      if (data[0] == 'S')
        return SameText<5>(data, LV::START) ? RecordKind::START : RecordKind::OTHER;
      return SameText<5>(data, LV::ERROR) ? RecordKind::MESSAGE : RecordKind::OTHER;
    case 7:
      return SameText<7>(data, LV::MESSAGE) || SameText<7>(data, LV::WARNING) ? RecordKind::MESSAGE
                                                                              : RecordKind::OTHER;
    case 8:
      return SameText<8>(data, LV::CRITICAL) ? RecordKind::MESSAGE : RecordKind::OTHER;
    default:
      return RecordKind::OTHER;
  }
}

// Plain digits, as the platform parser reads them too (exact in a double up to 15 digits).
// Records take about 2.6 times the bytes of the log they are read from.
uint64_t RecordBytesFor(uint64_t log_bytes) { return log_bytes * 3; }

bool DigitsValue(std::string_view token, uint64_t* value) {
  if (token.empty() || token.size() > 15) return false;
  uint64_t result = 0;
  for (const char c : token) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + static_cast<uint64_t>(c - '0');
  }
  *value = result;
  return true;
}

}  // namespace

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

int LogFileParser::ParseFile() {
  if (fd_ < 0) return CANNOT_OPEN;
  aborted_ = false;
  struct stat info {};
  file_size_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
                   ? static_cast<uint64_t>(info.st_size)
                   : 0;
  const std::vector<uint64_t> splits = FindSplits();
  std::vector<std::unique_ptr<LogFileParser>> pieces;
  for (size_t i = 0; i < splits.size(); ++i) {
    auto piece = std::make_unique<LogFileParser>(numbered_);
    piece->fd_ = fd_;
    piece->owns_fd_ = false;
    piece->file_size_ = file_size_;
    piece->abort_flag_ = abort_flag_;
    piece->read_buffer_.assign(kReadBufferSize + kWordPadding, '\0');
    piece->read_offset_ = splits[i];
    piece->read_limit_ = i + 1 < splits.size() ? splits[i + 1] : kNoLimit;
    pieces.push_back(std::move(piece));
  }
  // A piece that failed (out of memory) is not taken; this thread reads its lines again.
  // Pieces that no thread could take are read here too, after the others.
  // Small logs are read here alone and start no threads.
  LogReadingPool* pool = pieces.empty() ? nullptr : &LogReadingPool::Shared();
  std::vector<char> finished(pieces.size(), 0);
  std::mutex mutex;
  std::condition_variable ended;
  size_t running = 0;
  size_t started = 0;
  // The pieces write into `finished` and the records here: never left while one still runs.
  struct Waiter {
    std::mutex& mutex;
    std::condition_variable& ended;
    size_t& running;
    ~Waiter() {
      std::unique_lock<std::mutex> lock(mutex);
      ended.wait(lock, [this] { return running == 0; });
    }
  } waiter{mutex, ended, running};
  if (pool != nullptr && pool->threads() > 0) {
    for (size_t i = 0; i < pieces.size(); ++i) {
      LogFileParser* piece = pieces[i].get();
      char* done = &finished[i];
      {
        std::lock_guard<std::mutex> lock(mutex);
        ++running;
      }
      try {
        pool->Post([piece, done, &mutex, &ended, &running] {
          try {
            PrepareHeapForRecords(RecordBytesFor(piece->read_limit_ == kNoLimit
                                                     ? piece->file_size_ - piece->read_offset_
                                                     : piece->read_limit_ - piece->read_offset_));
            piece->ParseLines();
            *done = 1;
          } catch (const std::exception&) {
          }
          std::lock_guard<std::mutex> lock(mutex);
          if (--running == 0) ended.notify_all();
        });
        ++started;
      } catch (const std::exception&) {
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        break;
      }
    }
  }
  read_limit_ = splits.empty() ? kNoLimit : splits.front();
  PrepareHeapForRecords(RecordBytesFor(splits.empty() ? file_size_ : splits.front()));
  ParseLines();
  {
    std::unique_lock<std::mutex> lock(mutex);
    ended.wait(lock, [&running] { return running == 0; });
  }

  // A stopped read keeps what its own part read; nobody wants the rest.
  for (const auto& piece : pieces) aborted_ = aborted_ || piece->aborted_;
  if (aborted_) {
    // Freeing what the pieces read takes about as long as it took to read it: the pool's
    // threads do that, so that the stop is answered now.
    if (pool != nullptr && pool->threads() > 0) {
      for (auto& piece : pieces) {
        try {
          pool->Post([done = std::shared_ptr<LogFileParser>(std::move(piece))] {});
        } catch (const std::exception&) {
        }
      }
    }
    return PARSE_DONE;
  }

  size_t taken = 0;
  pieces_read_ = 1;
  while (taken < started && finished[taken] &&
         TakePiece(*pieces[taken], taken + 1 == pieces.size())) {
    ++taken;
    ++pieces_read_;
  }
  if (taken < pieces.size()) {
    pieces.clear();
    read_offset_ = splits[taken];
    read_limit_ = kNoLimit;
    buffer_begin_ = buffer_end_ = 0;
    at_end_ = false;
    ParseLines();
  }
  if (state_ != WAIT_GROUP) MarkBroken();
  return PARSE_DONE;
}

void LogFileParser::ParseLines() {
  for (;;) {
    if (reread_) {
      reread_ = false;
    } else {
      if (!ReadLine()) break;
      if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
      position_ = 0;
    }
    if (line_.empty()) continue;
    if (state_ == RECOVER) {
      RecoverLine();
      continue;
    }
    if (Dispatch() == LINE_REJECTED) {
      saved_state_ = state_;
      state_ = RECOVER;
      block_broken_ = true;
      reread_ = true;
      MarkBroken();
    }
  }
}

namespace {

// The run number of a group head line ("+++ TIME MODULE NUMBER"), when it has plain digits.
bool HeadNumber(std::string_view line, uint64_t* number) {
  size_t pos = LV::GROUP_BEGIN.size();
  std::string_view token;
  for (int i = 0; i < 3; ++i) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const size_t end = std::min(line.find(' ', pos), line.size());
    if (pos >= end) return false;
    token = line.substr(pos, end - pos);
    pos = end;
  }
  return DigitsValue(token, number);
}

}  // namespace

std::vector<uint64_t> LogFileParser::FindSplits() const {
  const uint64_t size = file_size_;
  if (size == 0) return {};
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  const uint64_t count = std::min<uint64_t>({processors, kMaxPieces, size / piece_size_});
  std::vector<uint64_t> splits;
  if (count < 2) return splits;
  std::string window;
  for (uint64_t i = 1; i < count; ++i) {
    const uint64_t from = size * i / count;
    if (!splits.empty() && from <= splits.back()) continue;
    window.resize(kSplitWindow);
    const ssize_t got = ::pread(fd_, &window[0], window.size(), static_cast<off_t>(from));
    if (got <= 0) break;
    window.resize(static_cast<size_t>(got));
    // The first head in the window whose run number differs from that of the head before.
    bool have_previous = false;
    uint64_t previous = 0;
    for (size_t pos = window.find("\n" + LV::GROUP_BEGIN); pos != std::string::npos;
         pos = window.find("\n" + LV::GROUP_BEGIN, pos + 1)) {
      const size_t begin = pos + 1;
      const size_t end = window.find('\n', begin);
      if (end == std::string::npos) break;
      std::string_view line(window.data() + begin, end - begin);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      uint64_t number = 0;
      const bool numbered = HeadNumber(line, &number);
      if (numbered && have_previous && number != previous) {
        splits.push_back(from + begin);
        break;
      }
      have_previous = numbered;
      previous = number;
    }
  }
  return splits;
}

bool LogFileParser::TakePiece(LogFileParser& piece, bool last) {
  // Reading on would meet the piece's first line in WAIT_GROUP, as the piece itself did,
  // and the piece's first head must key its group without the lines before it.
  if (state_ != WAIT_GROUP || !piece.first_head_seen_ || !piece.first_head_numbered_) return false;
  // A block left open at the piece's end would go on into the next piece.
  if (!last && piece.state_ != WAIT_GROUP) return false;
  int64_t offset = 0;
  if (!numbered_) {
    // The piece counted its runs from 0; reading on counts on from here.
    const auto current = groups_.find(group_key_);
    const bool next_run = current != groups_.end() && !current->second.modules_.empty() &&
                          current->second.number_ != piece.first_number_;
    offset = next_run ? counter_ + 1 : counter_;
  }
  // A run that is already here would have taken the piece's blocks into it.
  for (const auto& group : piece.groups_) {
    if (groups_.count(group.first + offset) != 0) return false;
  }
  while (!piece.groups_.empty()) {
    auto node = piece.groups_.extract(piece.groups_.begin());
    node.key() += offset;
    groups_.insert(std::move(node));
  }
  state_ = piece.state_;
  group_key_ = piece.group_key_ + offset;
  counter_ = piece.counter_ + offset;
  // Map nodes do not move: these still point at the records the piece read last.
  current_module_ = piece.current_module_;
  current_device_ = piece.current_device_;
  current_resource_ = piece.current_resource_;
  module_ = piece.module_;
  device_ = piece.device_;
  return true;
}

int LogFileParser::Dispatch() {
  switch (state_) {
    case WAIT_GROUP:
      // Anything before a group head is ignored, never bad.
      GroupHeadHandler();
      return LINE_ACCEPTED;
    case AFTER_TESTS:
      if (GroupEndHandler() == LINE_ACCEPTED) return LINE_ACCEPTED;
      state_ = GROUP_OPEN;
      return DeviceLineHandler();
    case GROUP_OPEN:
    case RESOURCE_INDEX:
      return DeviceLineHandler();
    case RESOURCE_BODY:
      if (resource_just_started_) return DeviceLineHandler();
      if (ResourceEndHandler() == LINE_ACCEPTED) return LINE_ACCEPTED;
      return DeviceLineHandler();
    case TESTS:
      if (tests_just_started_) return RecordHandler();
      if (TestsStopHandler() == LINE_ACCEPTED) return LINE_ACCEPTED;
      return RecordHandler();
    case IN_TEST:
      return RecordHandler();
    case DEVICE:
      if (ResourceHeadHandler() == LINE_ACCEPTED) return LINE_ACCEPTED;
      if (TestsStartHandler() == LINE_ACCEPTED) return LINE_ACCEPTED;
      return DeviceLineHandler();
    case AFTER_RESOURCE:
      if (ResourceHeadHandler() == LINE_ACCEPTED) return LINE_ACCEPTED;
      return TestsStartHandler();
    default:
      return LINE_REJECTED;
  }
}

// A bad line gets one more chance with every handler; when none takes it the parser
// goes back to where it was and the line is dropped.
int LogFileParser::RecoverLine() {
  int (LogFileParser::*const handlers[])() = {
      &LogFileParser::GroupHeadHandler,    &LogFileParser::GroupEndHandler,
      &LogFileParser::TestsStartHandler,   &LogFileParser::TestsStopHandler,
      &LogFileParser::ResourceHeadHandler, &LogFileParser::ResourceEndHandler,
      &LogFileParser::RecordHandler,       &LogFileParser::DeviceLineHandler};
  for (auto handler : handlers) {
    if ((this->*handler)() == LINE_ACCEPTED) return LINE_ACCEPTED;
    // A rejecting handler may have moved the state; the next one starts from RECOVER.
    state_ = RECOVER;
  }
  state_ = saved_state_;
  return LINE_REJECTED;
}

// The next line without its LF, as getline reads it: a last line without one still counts.
bool LogFileParser::ReadLine() {
  for (;;) {
    char* data = read_buffer_.data();
    const size_t available = buffer_end_ - buffer_begin_;
    const char* begin = data + buffer_begin_;
    if (const void* end = std::memchr(begin, '\n', available)) {
      const size_t length = static_cast<const char*>(end) - begin;
      line_ = std::string_view(begin, length);
      buffer_begin_ += length + 1;
      return true;
    }
    if (at_end_) {
      if (available == 0) return false;
      line_ = std::string_view(begin, available);
      buffer_begin_ = buffer_end_;
      return true;
    }
    // The unfinished line moves to the front; one longer than the buffer doubles it.
    if (buffer_begin_ > 0) {
      std::memmove(data, begin, available);
      buffer_begin_ = 0;
      buffer_end_ = available;
    }
    if (abort_flag_ != nullptr && abort_flag_->load(std::memory_order_relaxed)) {
      aborted_ = true;
      return false;
    }
    const size_t usable = read_buffer_.size() - kWordPadding;
    if (buffer_end_ == usable) {
      read_buffer_.resize(usable * 2 + kWordPadding, '\0');
      data = read_buffer_.data();
    }
    size_t wanted = read_buffer_.size() - kWordPadding - buffer_end_;
    if (read_limit_ != kNoLimit) wanted = std::min<uint64_t>(wanted, read_limit_ - read_offset_);
    const ssize_t got =
        wanted == 0 ? 0
                    : ::pread(fd_, data + buffer_end_, wanted, static_cast<off_t>(read_offset_));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      at_end_ = true;
    } else {
      buffer_end_ += static_cast<size_t>(got);
      read_offset_ += static_cast<uint64_t>(got);
    }
  }
}

int LogFileParser::Finish(bool accepted) {
  if (NextToken()) return LINE_REJECTED;
  return accepted ? LINE_ACCEPTED : LINE_REJECTED;
}

bool LogFileParser::ParseNewTimeToken() {
  constexpr size_t kLength = kTimeTokenLength, kSeconds = 13;
  // A log repeats the same minute on many lines. Seconds 00 to 59 only move the value, so
  // a token whose other characters equal those of a minute the platform parser accepted
  // takes that minute's value plus its seconds.
  const bool cacheable = token_.size() == kLength && token_[kSeconds] >= '0' &&
                         token_[kSeconds] <= '5' && token_[kSeconds + 1] >= '0' &&
                         token_[kSeconds + 1] <= '9';
  // A valid minute token has the usual length too.
  const char* data = token_.data();
  if (cacheable && minute_valid_ && std::memcmp(data, minute_token_.data(), kSeconds) == 0 &&
      std::memcmp(data + kSeconds + 2, minute_token_.data() + kSeconds + 2,
                  kLength - kSeconds - 2) == 0) {
    time_value_ = minute_value_ + (token_[kSeconds] - '0') * 10 + (token_[kSeconds + 1] - '0');
  } else {
    scratch_.assign(token_);
    if (!time_handler_->ParseTime(scratch_, &calendar_time_)) return false;
    time_value_ = time_handler_->MakeTime(&calendar_time_);
    if (cacheable) {
      // The minute itself: it parses as this token does, its seconds taken away.
      minute_token_ = scratch_;
      minute_token_[kSeconds] = '0';
      minute_token_[kSeconds + 1] = '0';
      minute_value_ = time_value_ - ((data[kSeconds] - '0') * 10 + (data[kSeconds + 1] - '0'));
      minute_valid_ = true;
    }
  }
  if (last_time_token_.size() == token_.size()) {
    std::memcpy(&last_time_token_[0], token_.data(), token_.size());
  } else {
    last_time_token_.assign(token_);
  }
  last_time_value_ = time_value_;
  last_time_valid_ = true;
  return true;
}

void LogFileParser::MarkBroken() {
  if (current_module_ != nullptr) current_module_->broken_ = true;
  if (!device_.empty() && current_device_ != nullptr) current_device_->broken_ = true;
}

LogDevice* LogFileParser::CurrentDevice() { return device_.empty() ? nullptr : current_device_; }

int LogFileParser::GroupHeadHandler() {
  if (!StartsWith(LV::GROUP_BEGIN)) return LINE_REJECTED;
  // The previous block was not closed by its group end.
  if (state_ != WAIT_GROUP) MarkBroken();
  block_broken_ = false;
  position_ = LV::GROUP_BEGIN.size();

  if (!NextToken()) return LINE_REJECTED;
  // A time that does not parse does not keep the head from opening its block.
  const bool time_ok = ParseTimeToken();
  if (!NextToken()) return LINE_REJECTED;
  const std::string module(token_);
  bool number_ok = true;
  bool has_number = NextToken();
  int64_t number = 0;
  if (has_number) {
    uint64_t digits = 0;
    if (DigitsValue(token_, &digits)) {
      number = static_cast<int64_t>(digits);
    } else {
      scratch_.assign(token_);
      number_ok = number_handler_->ToInt64(scratch_, &number);
    }
    // A number that does not parse must not put the block into another run's group
    // unnoticed: it keys like a missing number and the block is marked broken below.
    if (!number_ok) has_number = false;
  }
  if (!first_head_seen_) {
    first_head_seen_ = true;
    first_head_numbered_ = has_number;
    first_number_ = number;
  }

  if (has_number) {
    if (numbered_) {
      group_key_ = number;
    } else {
      auto current = groups_.find(group_key_);
      if (current != groups_.end() && !current->second.modules_.empty() &&
          current->second.number_ != number) {
        ++counter_;
      }
      group_key_ = counter_;
    }
  }
  // Keys only grow in a log as written: the newest group is the one to try first.
  auto last = groups_.empty() ? groups_.end() : std::prev(groups_.end());
  if (last == groups_.end() || last->first != group_key_) {
    last = last == groups_.end() || last->first < group_key_
               ? groups_.emplace_hint(groups_.end(), group_key_, LogGroup())
               : groups_.try_emplace(group_key_).first;
  }
  LogGroup& group = last->second;
  if (has_number) group.number_ = number;
  LogModule* entry = nullptr;
  for (auto& pair : group.modules_) {
    if (pair.first == module) {
      entry = &pair.second;
      break;
    }
  }
  if (entry == nullptr) {
    group.modules_.emplace_back(module, LogModule());
    entry = &group.modules_.back().second;
    entry->name_ = module;
  }
  current_module_ = entry;
  hint_index_ = 0;
  while (hint_index_ < size_hints_.size() && size_hints_[hint_index_].module != module)
    ++hint_index_;
  if (hint_index_ == size_hints_.size()) size_hints_.push_back(SizeHint{module, 0, 0, 0});
  current_device_ = nullptr;
  current_resource_ = nullptr;
  module_ = module;
  device_.clear();
  ignore_device_ = false;
  state_ = GROUP_OPEN;
  if (!number_ok) entry->broken_ = true;
  return Finish(time_ok && number_ok);
}

int LogFileParser::GroupEndHandler() {
  if (!StartsWith(LV::GROUP_END)) return LINE_REJECTED;
  position_ = LV::GROUP_END.size();
  const bool has_name = NextToken();
  if (current_module_ != nullptr) {
    for (const auto& device : current_module_->devices_) {
      current_module_->status_ |= device.second.status_;
    }
  }
  const bool closed = state_ == AFTER_TESTS;
  state_ = WAIT_GROUP;
  device_.clear();
  current_device_ = nullptr;
  current_resource_ = nullptr;
  return Finish(closed && has_name && token_ == module_);
}

int LogFileParser::TestsStartHandler() {
  if (!StartsWith(LV::START_TESTS)) return LINE_REJECTED;
  tests_just_started_ = true;
  if (LogDevice* device = CurrentDevice()) {
    device->tests_.clear();
    device->result_code_.clear();
    device->messages_.clear();
    if (hint_index_ < size_hints_.size()) {
      SizeHint& hint = size_hints_[hint_index_];
      if (!ignore_device_) hint.properties = device->properties_.size();
      device->tests_.reserve(hint.tests);
    }
  }
  state_ = TESTS;
  position_ = LV::START_TESTS.size();
  return Finish(true);
}

int LogFileParser::TestsStopHandler() {
  if (!StartsWith(LV::STOP_TESTS)) return LINE_REJECTED;
  position_ = kTestsMarkerEnd;
  if (!NextToken()) return LINE_REJECTED;
  if (LogDevice* device = CurrentDevice()) {
    device->result_code_.assign(token_);
    if (hint_index_ < size_hints_.size()) size_hints_[hint_index_].tests = device->tests_.size();
  }
  state_ = AFTER_TESTS;
  return Finish(true);
}

int LogFileParser::ResourceHeadHandler() {
  if (!StartsWith(LV::RESOURCE_BEGIN)) return LINE_REJECTED;
  resource_just_started_ = true;
  state_ = RESOURCE_INDEX;
  position_ = LV::RESOURCE_BEGIN.size();
  if (!NextToken()) return LINE_REJECTED;
  resource_type_.assign(token_);
  current_resource_ = nullptr;
  return Finish(true);
}

int LogFileParser::ResourceEndHandler() {
  if (!StartsWith(LV::RESOURCE_END)) return LINE_REJECTED;
  if (current_resource_ != nullptr && hint_index_ < size_hints_.size()) {
    size_hints_[hint_index_].resource_lines = current_resource_->size();
  }
  state_ = AFTER_RESOURCE;
  position_ = LV::RESOURCE_END.size();
  return Finish(true);
}

int LogFileParser::RecordHandler() {
  position_ = 0;
  if (!NextToken() || !ParseTimeToken()) return LINE_REJECTED;
  if (!NextToken()) return LINE_REJECTED;
  LogDevice* device = CurrentDevice();
  const RecordKind kind_of_line = KindOf(token_);

  if (kind_of_line == RecordKind::START) {
    if ((state_ != TESTS && state_ != RECOVER) || device == nullptr) return LINE_REJECTED;
    tests_just_started_ = false;
    state_ = IN_TEST;
    if (!NextToken()) return Finish(false);
    // Built whole in place: a string made from its text costs less than one assigned to.
    device->tests_.push_back(LogTest{std::string(token_), time_value_, 0, 0.0, std::string(), {}});
    return Finish(true);
  }

  if (kind_of_line == RecordKind::STOP) {
    if (state_ != IN_TEST || device == nullptr || device->tests_.empty()) return LINE_REJECTED;
    state_ = TESTS;
    // IN_TEST is only ever entered by a START line, which added the device's last test.
    LogTest& test = device->tests_.back();
    if (!NextToken() || token_ != test.name_) return Finish(false);
    if (!NextToken()) return Finish(false);
    test.stop_time_ = time_value_;
    test.status_ = std::string(token_);
    device->status_ |= LogStatusBitOf(token_);
    double seconds = 0.0;
    if (!NextToken()) return Finish(false);
    uint64_t digits = 0;
    if (DigitsValue(token_, &digits)) {
      seconds = static_cast<double>(digits);
    } else {
      scratch_.assign(token_);
      if (!number_handler_->ToDouble(scratch_, &seconds)) return Finish(false);
    }
    test.seconds_ = seconds;
    if (!NextToken() || token_ != "S") return Finish(false);
    return Finish(true);
  }

  if (kind_of_line == RecordKind::MESSAGE) {
    if ((state_ != TESTS && state_ != IN_TEST) || device == nullptr) return LINE_REJECTED;
    if (state_ == IN_TEST && device->tests_.empty()) return LINE_REJECTED;
    std::vector<LogMessage>& list =
        state_ == IN_TEST ? device->tests_.back().messages_ : device->messages_;
    const int64_t time = time_value_;
    const std::string_view kind = token_;
    if (!NextToken()) return LINE_REJECTED;
    const std::string_view text = token_;
    // The rest of the line is read first, so that the message is built once, its own
    // parameter list at its size. A line that turns out bad still keeps its message.
    parameters_.clear();
    std::string_view code;
    int result = LINE_ACCEPTED;
    while (NextToken()) {
      if (token_.size() == 4 && SameText<4>(token_.data(), LV::CODE)) {
        if (!NextToken()) {
          result = LINE_REJECTED;
        } else {
          code = token_;
          result = Finish(true);
        }
        break;
      }
      parameters_.push_back(token_);
    }
    list.push_back(LogMessage{time, std::string(kind), std::string(text), std::string(code),
                              std::vector<std::string>(parameters_.begin(), parameters_.end())});
    return result;
  }
  return LINE_REJECTED;
}

int LogFileParser::DeviceLineHandler() {
  const size_t colon = line_.find(LV::SEPARATOR[0]);
  if (colon == std::string::npos) return LINE_REJECTED;
  size_t begin = colon + 1;
  size_t end = line_.size();
  while (begin < end && IsBlank(line_[begin])) ++begin;
  while (end > begin && IsBlank(line_[end - 1])) --end;
  if (begin == end) return LINE_REJECTED;
  // The whole line is taken: nothing is left for an extra token.
  position_ = line_.size();
  const std::string_view name = std::string_view(line_).substr(0, colon);
  const std::string_view value = std::string_view(line_).substr(begin, end - begin);

  switch (state_) {
    case GROUP_OPEN:
      state_ = DEVICE;
      [[fallthrough]];
    case DEVICE: {
      if (current_module_ == nullptr) return LINE_REJECTED;
      if (name == LV::UDI) {
        device_.assign(value);
        current_device_ = nullptr;
        current_resource_ = nullptr;
        for (auto& pair : current_module_->devices_) {
          if (pair.first == value) {
            current_device_ = &pair.second;
            break;
          }
        }
        ignore_device_ = current_device_ != nullptr;
        if (!ignore_device_) {
          current_module_->devices_.emplace_back(device_, LogDevice());
          current_device_ = &current_module_->devices_.back().second;
          if (hint_index_ < size_hints_.size()) {
            current_device_->properties_.reserve(size_hints_[hint_index_].properties);
          }
          current_device_->properties_.emplace_back(std::string(name), device_);
        }
        return Finish(true);
      }
      LogDevice* device = CurrentDevice();
      if (device == nullptr) return LINE_REJECTED;
      if (ignore_device_) return Finish(true);
      if (name == LV::DISPLAY_NAME || name == LV::DISPLAYNAME) {
        device->display_name_.assign(value);
      } else {
        device->properties_.emplace_back(std::string(name), std::string(value));
      }
      return Finish(true);
    }
    case RESOURCE_INDEX: {
      if (name != LV::INDEX) return LINE_REJECTED;
      double number = 0.0;
      uint64_t digits = 0;
      if (DigitsValue(value, &digits)) {
        number = static_cast<double>(digits);
      } else {
        scratch_.assign(value);
        if (!number_handler_->ToDouble(scratch_, &number)) return LINE_REJECTED;
      }
      // Only what fits an unsigned 64-bit index is one; anything else is a bad line
      // (converting it would be undefined).
      if (!std::isfinite(number) || number < 0.0 || number >= 18446744073709551616.0) {
        return LINE_REJECTED;
      }
      LogDevice* device = CurrentDevice();
      if (device == nullptr) return LINE_REJECTED;
      resource_index_ = static_cast<uint64_t>(number);
      state_ = RESOURCE_BODY;
      if (ignore_device_) {
        current_resource_ = nullptr;
        return Finish(true);
      }
      LogDevice::ResourceInstances* instances = nullptr;
      for (auto& pair : device->resources_) {
        if (pair.first == resource_type_) {
          instances = &pair.second;
          break;
        }
      }
      if (instances == nullptr) {
        device->resources_.emplace_back(resource_type_, LogDevice::ResourceInstances());
        instances = &device->resources_.back().second;
      }
      current_resource_ = nullptr;
      for (auto& instance : *instances) {
        if (instance.first == resource_index_) {
          instance.second.clear();
          current_resource_ = &instance.second;
          break;
        }
      }
      if (current_resource_ == nullptr) {
        instances->emplace_back(resource_index_, LogDevice::ResourceLines());
        current_resource_ = &instances->back().second;
        if (hint_index_ < size_hints_.size()) {
          current_resource_->reserve(size_hints_[hint_index_].resource_lines);
        }
      }
      return Finish(true);
    }
    case RESOURCE_BODY:
      resource_just_started_ = false;
      if (current_resource_ != nullptr && !ignore_device_) {
        current_resource_->emplace_back(std::string(name), std::string(value));
      }
      return Finish(true);
    default:
      return LINE_REJECTED;
  }
}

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
    selection_.emplace(key, it->second);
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
  const LogGroup* group = &count_cursor_->second;
  ++count_cursor_;
  return group;
}
