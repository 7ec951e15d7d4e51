// How LogFileParser reads the file: cut into pieces at run boundaries, the pieces read at
// once on the reading pool, and merged back where reading on would have given the same groups.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "AllocatorTuning.h"
#include "LogFileParser.h"
#include "LogFileParserInternal.h"
#include "LogReadingPool.h"
#include "core/LogVocabulary.h"

namespace LV = LogVocabulary;
using LogParsing::DigitsValue;
using LogParsing::kReadBufferSize;

namespace {

// Pieces read at once, at most; and how far past a cut a piece's first head is looked for.
constexpr unsigned kMaxPieces = 4;
constexpr size_t kSplitWindow = 1024 * 1024;

// Readings of a file that keeps changing under them, at most; and how many of its first and
// of its last bytes a reading is to find again at its end.
constexpr int kMaxReadings = 3;
constexpr uint64_t kAnchorBytes = 4096;
// How long a reading that ended inside a run waits before it looks at the file once more,
// where nobody appends to it.
constexpr std::chrono::milliseconds kCutEndPause{50};

std::function<void(uint64_t)>& ReadHook() {
  static std::function<void(uint64_t)> hook;
  return hook;
}

std::function<void()>& CutEndPause() {
  static std::function<void()> pause;
  return pause;
}

// Out of line: the reader of every line only pays for a test of the hook.
[[gnu::noinline]] void CallReadHook(uint64_t offset) { ReadHook()(offset); }

// Records take about 2.6 times the bytes of the log they are read from.
uint64_t RecordBytesFor(uint64_t log_bytes) { return log_bytes * 3; }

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

int LogFileParser::ParseFile() {
  if (fd_ < 0) return CANNOT_OPEN;
  changed_while_read_ = false;
  for (int reading = 1;; ++reading) {
    const bool whole = ReadOnce();
    readings_ = reading;
    if (whole || aborted_) return PARSE_DONE;
    // What was read may hold runs of two versions of the file: none of it is kept.
    StartAgain();
    readings_ = reading;
    if (reading == kMaxReadings) {
      changed_while_read_ = true;
      return PARSE_DONE;
    }
  }
}

void LogFileParser::SetReadHookForTesting(std::function<void(uint64_t offset)> hook) {
  ReadHook() = std::move(hook);
}

void LogFileParser::SetCutEndPauseForTesting(std::function<void()> pause) {
  CutEndPause() = std::move(pause);
}

void LogFileParser::StartAgain() {
  LogFileParser fresh(numbered_);
  fresh.fd_ = fd_;
  fresh.owns_fd_ = owns_fd_;
  fresh.abort_flag_ = abort_flag_;
  fresh.piece_size_ = piece_size_;
  fresh.last_groups_ = last_groups_;
  fresh.appends_expected_ = appends_expected_;
  *this = std::move(fresh);
  fresh.fd_ = -1;  // this one's now
  interval_cursor_ = groups_.end();
  count_cursor_ = selection_.end();
  read_buffer_.assign(kReadBufferSize + kWordPadding, '\0');
}

bool LogFileParser::ReadOnce() {
  aborted_ = false;
  changed_ = false;
  struct stat info {};
  const bool stated = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  file_size_ = stated && info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
  // The bytes this read is to find again at its end: the file's first and last ones (of its
  // size now), the head lines the read begins after and at, and the head line at each split.
  std::vector<Anchor> anchors;
  std::string first_head;
  const uint64_t begin = last_groups_ >= 0 && !numbered_ ? FindTailStart(&anchors, &first_head) : 0;
  read_from_ = begin;
  std::vector<std::string> heads;
  const std::vector<uint64_t> splits = FindSplits(begin, &heads);
  if (file_size_ > 0) {
    const uint64_t length = std::min<uint64_t>(kAnchorBytes, file_size_);
    for (const uint64_t offset : {uint64_t{0}, file_size_ - length}) {
      Anchor anchor{offset, std::string(length, '\0')};
      const ssize_t got = ::pread(fd_, &anchor.bytes[0], length, static_cast<off_t>(offset));
      anchor.bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
      anchors.push_back(std::move(anchor));
    }
    for (size_t i = 0; i < splits.size(); ++i) anchors.push_back(Anchor{splits[i], heads[i]});
  }
  std::vector<std::unique_ptr<LogFileParser>> pieces;
  for (size_t i = 0; i < splits.size(); ++i) {
    auto piece = std::make_unique<LogFileParser>(numbered_);
    piece->fd_ = fd_;
    piece->owns_fd_ = false;
    piece->file_size_ = file_size_;
    piece->abort_flag_ = abort_flag_;
    piece->expected_head_ = heads[i];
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
  read_offset_ = begin;
  read_limit_ = splits.empty() ? kNoLimit : splits.front();
  expected_head_ = first_head;
  PrepareHeapForRecords(
      RecordBytesFor((splits.empty() ? std::max(file_size_, begin) : splits.front()) - begin));
  ParseLines();
  {
    std::unique_lock<std::mutex> lock(mutex);
    ended.wait(lock, [&running] { return running == 0; });
  }

  // A stopped read keeps what its own part read; nobody wants the rest.
  for (const auto& piece : pieces) {
    aborted_ = aborted_ || piece->aborted_;
    changed_ = changed_ || piece->changed_;
  }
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
    return true;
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
  const bool cut_at_end = state_ != WAIT_GROUP;
  if (cut_at_end) MarkBroken();
  if (aborted_) return true;
  if (changed_ || (stated && !SameVersion(info, anchors))) return false;
  // Where nobody appends, a run cut short at the log's end is one the service never closed,
  // or a log being copied over from its start that stood still while it was read: a moment
  // later the copy has gone on. Only such a reading pays for the wait.
  if (cut_at_end && stated && !appends_expected_) {
    if (CutEndPause()) {
      CutEndPause()();
    } else {
      std::this_thread::sleep_for(kCutEndPause);
    }
    return SameVersion(info, anchors);
  }
  return true;
}

bool LogFileParser::SameVersion(const struct stat& first,
                                const std::vector<Anchor>& anchors) const {
  struct stat now {};
  if (::fstat(fd_, &now) != 0) return false;
  if (now.st_ino != first.st_ino || now.st_dev != first.st_dev) return false;
  // Runs appended at the end grow the file and leave what was there; anything else that
  // writes to it without growing it changes its times.
  if (now.st_size < first.st_size) return false;
  // Where nobody appends, a file that grew is one being written anew from its start: what was
  // read of it may be a run cut short by the copy.
  if (!appends_expected_ && now.st_size != first.st_size) return false;
  if (now.st_size == first.st_size &&
      (now.st_mtim.tv_sec != first.st_mtim.tv_sec || now.st_mtim.tv_nsec != first.st_mtim.tv_nsec ||
       now.st_ctim.tv_sec != first.st_ctim.tv_sec ||
       now.st_ctim.tv_nsec != first.st_ctim.tv_nsec)) {
    return false;
  }
  // A file written anew, grown or not, is found out where its bytes differ from the old ones:
  // at its start, at its old end, or at a place where a piece began.
  std::string bytes;
  for (const Anchor& anchor : anchors) {
    bytes.resize(anchor.bytes.size());
    if (bytes.empty()) continue;
    const ssize_t got = ::pread(fd_, &bytes[0], bytes.size(), static_cast<off_t>(anchor.offset));
    if (got != static_cast<ssize_t>(bytes.size()) || bytes != anchor.bytes) return false;
  }
  return true;
}

std::vector<uint64_t> LogFileParser::FindSplits(uint64_t begin,
                                                std::vector<std::string>* heads) const {
  if (file_size_ <= begin) return {};
  const uint64_t size = file_size_ - begin;
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  const uint64_t count = std::min<uint64_t>({processors, kMaxPieces, size / piece_size_});
  std::vector<uint64_t> splits;
  if (count < 2) return splits;
  std::string window;
  for (uint64_t i = 1; i < count; ++i) {
    const uint64_t from = begin + size * i / count;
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
        heads->push_back(window.substr(begin, end + 1 - begin));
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
  // What is kept beside those groups' records goes with them, under their keys here.
  while (!piece.module_positions_.empty()) {
    auto node = piece.module_positions_.extract(piece.module_positions_.begin());
    node.key() += offset;
    module_positions_.insert(std::move(node));
  }
  while (!piece.device_positions_.empty()) {
    auto node = piece.device_positions_.extract(piece.device_positions_.begin());
    node.key().first += offset;
    device_positions_.insert(std::move(node));
  }
  while (!piece.left_bits_.empty()) {
    auto node = piece.left_bits_.extract(piece.left_bits_.begin());
    node.key().first += offset;
    left_bits_.insert(std::move(node));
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
  current_module_key_ =
      ModuleKey(piece.current_module_key_.first + offset, piece.current_module_key_.second);
  current_device_positions_ = nullptr;
  block_bits_ = piece.block_bits_;
  // Built for the piece's own device; they are built again from the records when needed.
  type_positions_.Clear();
  instance_positions_.clear();
  return true;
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
    if (wanted > 0 && ReadHook()) CallReadHook(read_offset_);
    const ssize_t got =
        wanted == 0 ? 0
                    : ::pread(fd_, data + buffer_end_, wanted, static_cast<off_t>(read_offset_));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      at_end_ = true;
      // The file got shorter than it was when the read began, or ended inside the head line
      // the read was to begin with.
      if (got == 0 && wanted > 0 && read_offset_ < file_size_) changed_ = true;
      if (!expected_head_.empty()) changed_ = true;
    } else {
      if (!expected_head_.empty()) {
        // A piece must begin at the head line its split was found at. A head line longer
        // than one read (padded with blanks) is compared over the reads it takes: what is
        // left of it is what the next read must begin with.
        const size_t length = std::min(expected_head_.size(), static_cast<size_t>(got));
        if (std::memcmp(data + buffer_end_, expected_head_.data(), length) != 0) {
          changed_ = true;
          expected_head_.clear();
        } else {
          expected_head_.erase(0, length);
        }
      }
      buffer_end_ += static_cast<size_t>(got);
      read_offset_ += static_cast<uint64_t>(got);
    }
  }
}
