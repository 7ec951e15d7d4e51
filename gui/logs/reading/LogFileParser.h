#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "LogGroup.h"
#include "LogPositionIndex.h"
#include "core/KavriGuiExport.h"

class NumberHandler;
class TimeHandler;

// Reads one service text log completely into groups (one per run) and then hands out the
// groups a reader asked for: those of a time interval, or the last N. Forgiving: a line
// that does not fit marks its module block and device broken and the parser picks up
// again at the next line it understands. One object serves one read on one thread.
//
// A large log is read in pieces at once, each on a thread of its own and each starting at
// a group head that opens a new run. A piece's groups are taken only where reading the
// file from its start would have given the very same groups (the block before the piece
// was closed, no run reaches into the piece); otherwise the file is read on from that
// piece's start, so the result never depends on how the file was cut.
//
// A reader that wants only the last runs of counted keys may have just the log's end read:
// from a group head that surely opens a run of its own whatever came before it, far enough
// back for those runs, so that the time does not grow with the log.
//
// A log that another program rewrites in place while it is read (a backup copied over it)
// would give runs of both versions and blocks cut in two. A read checks that the file is still
// the one it split: unchanged, or only grown at its end; otherwise it reads the file again,
// a few times at most, and then gives up with no group at all.
class KAVRI_GUI_EXPORT LogFileParser {
 public:
  enum State : int32_t {
    WAIT_GROUP = 1,
    AFTER_TESTS = 4,
    GROUP_OPEN = 5,
    RESOURCE_INDEX = 6,
    RESOURCE_BODY = 7,
    TESTS = 8,
    IN_TEST = 9,
    DEVICE = 10,
    AFTER_RESOURCE = 11,
    RECOVER = 12,
  };
  // Results of the line handlers (a rejected line is a bad line when no handler of its
  // state takes it), of Open and of ParseFile.
  enum Result : int32_t {
    LINE_ACCEPTED = 0,
    PARSE_DONE = 1,
    CANNOT_OPEN = 4,
    LINE_REJECTED = 13,
  };

  explicit LogFileParser(bool numbered);
  LogFileParser(const LogFileParser&) = delete;
  LogFileParser& operator=(const LogFileParser&) = delete;
  ~LogFileParser();

  // path + name + ".log"; 0, or 4 when the file cannot be opened.
  int Open(const std::string& path, const std::string& name);
  // The named log in the service's log folder of the system root.
  int OpenInLogFolder(const std::string& name);
  int OpenDefaultLog();

  // 4 when no file is open, else 1 after reading the whole file.
  int ParseFile();
  // How many times the last ParseFile read the file: more than once when it changed meanwhile.
  int readings() const { return readings_; }
  // The file changed under each of those readings: ParseFile gave up and holds no group.
  bool changed_while_read() const { return changed_while_read_; }
  // Called before each read of the log's lines, on the thread that reads them, with the
  // offset read from; one process-wide hook, an empty function removes it.
  static void SetReadHookForTesting(std::function<void(uint64_t offset)> hook);
  // Called in place of the wait of a reading that ended inside a run of a log nobody appends
  // to, before the file is looked at once more; an empty function brings the wait back.
  static void SetCutEndPauseForTesting(std::function<void()> pause);

  // Before ParseFile: only the last `count` groups are wanted (count selection). With counted
  // keys ParseFile then reads the log from a group head far enough back for them and no
  // further: groups() holds those groups, perhaps a few before them, under keys of that read,
  // and the count selection gives what reading the whole log gives. Numbered keys, whose
  // last groups may stand anywhere in the log, are still read whole. Negative: read whole.
  void set_last_groups(int32_t count) { last_groups_ = count; }
  // Where the last ParseFile began to read: 0 for the whole log.
  uint64_t read_from() const { return read_from_; }
  // Whether another program may append runs to the log while it is read (the default). A
  // finished run's page reads a log nobody appends to then: set false, a log that grew under
  // the read was written anew meanwhile (copied over from its start), and is read again; so
  // is one that a moment after a reading that ended inside a run is no longer as it was.
  void set_appends_expected(bool expected) { appends_expected_ = expected; }

  // by_interval: the groups with from <= key < to, newest first; otherwise the last
  // `count` groups, oldest first. A lower bound of 0 selects nothing.
  void SelectGroups(uint64_t from, uint64_t to, int32_t count, bool by_interval);
  // The same with a lower bound that is always a start time, so that 0 (1970-01-01 00:00
  // UTC) and the hours before it, which east of UTC are still the first local day, select.
  void SelectGroupsFrom(int64_t from, int64_t to, int32_t count, bool by_interval);
  // Null when no selected group is left. Valid as long as the parser.
  const LogGroup* NextGroup(bool by_interval);

  // A flag another thread may set to stop ParseFile early: it is looked at before every
  // read of the file (each 256 KiB), in every piece, and the parse then ends with the groups
  // read so far. Null (the default) reads the whole file.
  void set_abort_flag(const std::atomic<bool>* flag) { abort_flag_ = flag; }
  // The last ParseFile stopped at the abort flag.
  bool aborted() const { return aborted_; }

  int32_t state() const { return state_; }
  // Logs smaller than two pieces of this size are read on one thread.
  void set_piece_size(uint64_t bytes) { piece_size_ = bytes > 0 ? bytes : 1; }
  // How many pieces the last ParseFile read at once (1: the file was read on one thread).
  size_t pieces_read() const { return pieces_read_; }
  const std::map<int64_t, LogGroup>& groups() const { return groups_; }

 private:
  static constexpr uint64_t kNoLimit = ~uint64_t{0};

  // Bytes the read saw at an offset, to be found there again when it has ended.
  struct Anchor {
    uint64_t offset;
    std::string bytes;
  };

  // A parser ready to read the same file again from its start: what it read is dropped.
  LogFileParser& operator=(LogFileParser&& other) = default;
  void StartAgain();
  // One reading of the whole file; false when the file did not stay the one it split.
  bool ReadOnce();
  // The file is still as `first` found it, or only grown at its end where appends are
  // expected: its size not smaller, its times the same unless it grew, and the anchors' bytes
  // where they were.
  bool SameVersion(const struct stat& first, const std::vector<Anchor>& anchors) const;
  // Every line up to read_limit_ (or the end of the file).
  void ParseLines();
  // Where the pieces after the first one start, and the head line found at each of them;
  // empty to read the file on one thread.
  std::vector<uint64_t> FindSplits(uint64_t begin, std::vector<std::string>* heads) const;
  // Where reading is to begin for the last last_groups_ groups: a head line after which the
  // groups are those of the whole read. Its line and that of the head before it are added
  // to `anchors`, and the line at the offset returned is the first one the read must see.
  uint64_t FindTailStart(std::vector<Anchor>* anchors, std::string* head);
  // A whole group head line that every state of the parser takes as a head which keys its
  // group by `number`: no ":", three tokens, a time that parses and a number of plain digits.
  bool IsPlainHead(std::string_view line, uint64_t* number);
  // Takes a piece read on its own after the lines read so far, when that is what reading
  // on would have given; false leaves both untouched.
  bool TakePiece(LogFileParser& piece, bool last);
  void Select(bool has_start, int64_t from, int64_t to, int32_t count, bool by_interval);

  int Dispatch();
  int RecoverLine();

  int GroupHeadHandler();
  int GroupEndHandler();
  int TestsStartHandler();
  int TestsStopHandler();
  int ResourceHeadHandler();
  int ResourceEndHandler();
  int RecordHandler();
  int DeviceLineHandler();

  bool ReadLine();
  // These are defined below, so that they inline: every line meets a few of them.
  bool StartsWith(const std::string& marker) const;
  bool NextToken();
  static size_t FindBlank(const char* data, size_t pos, size_t size);
  // Bytes kept after the usable part of the read buffer, for FindBlank.
  static constexpr size_t kWordPadding = 8;
  // A handler's own result, turned into a rejection when another token follows.
  int Finish(bool accepted);
  // The token as a time value: the last time token again costs one compare.
  static constexpr size_t kTimeTokenLength = 20;  // "YYYYMMDDTHHMMSS+HHMM"
  bool ParseTimeToken();
  bool ParseNewTimeToken();
  void MarkBroken();
  LogDevice* CurrentDevice();

  int32_t state_ = WAIT_GROUP;
  int32_t saved_state_ = WAIT_GROUP;
  int fd_ = -1;
  bool owns_fd_ = true;       // a piece reads through its parent's descriptor
  uint64_t read_offset_ = 0;  // of the next read
  uint64_t read_limit_ = kNoLimit;
  uint64_t file_size_ = 0;  // as ParseFile found it
  const std::atomic<bool>* abort_flag_ = nullptr;
  bool aborted_ = false;
  uint64_t piece_size_ = 16 * 1024 * 1024;
  int32_t last_groups_ = -1;
  bool appends_expected_ = true;
  uint64_t read_from_ = 0;
  size_t pieces_read_ = 1;
  // The first group head that opened a block, and its run number when it had one.
  bool first_head_seen_ = false;
  bool first_head_numbered_ = false;
  int64_t first_number_ = 0;
  std::vector<char> read_buffer_;
  size_t buffer_begin_ = 0;  // the unread part of read_buffer_
  size_t buffer_end_ = 0;
  bool at_end_ = false;
  std::string_view line_;   // a piece of read_buffer_, valid until the next line is read
  std::string_view token_;  // a piece of line_
  std::string scratch_;     // a token handed to the platform handlers
  std::vector<std::string_view> parameters_;  // the parameters of the message being read
  uint64_t position_ = 0;
  struct tm calendar_time_ {};
  int64_t time_value_ = 0;
  TimeHandler* time_handler_;
  NumberHandler* number_handler_;
  int64_t group_key_ = 0;
  std::string module_;
  std::string device_;
  std::string resource_type_;
  uint64_t resource_index_ = 0;
  bool block_broken_ = false;
  bool reread_ = false;
  bool tests_just_started_ = false;
  bool resource_just_started_ = false;
  bool ignore_device_ = false;
  std::map<int64_t, LogGroup> groups_;
  // The groups count selection hands out, in its order; they stay in groups_, since copying
  // one of a long run would cost as much as reading it.
  std::map<int64_t, const LogGroup*> selection_;
  bool has_start_ = false;  // false: nothing is selected
  int64_t lower_bound_ = 0;
  int64_t upper_bound_ = 0;
  std::map<int64_t, LogGroup>::const_iterator interval_cursor_;
  std::map<int64_t, const LogGroup*>::const_iterator count_cursor_;
  int64_t counter_ = 0;
  bool numbered_;

  // Where the records of the current block live. Map nodes never move, and the module's
  // and device's vectors only grow at their own heads, where these are taken again.
  LogModule* current_module_ = nullptr;
  LogDevice* current_device_ = nullptr;
  LogDevice::ResourceLines* current_resource_ = nullptr;
  // Logs repeat the same second on many lines: the last time token and its value.
  std::string last_time_token_;
  int64_t last_time_value_ = 0;
  bool last_time_valid_ = false;
  std::string minute_token_;
  int64_t minute_value_ = 0;
  bool minute_valid_ = false;
  // Devices of one module tend to look alike from run to run: the sizes the module's last
  // device ended with, so that the next one's lists are allocated once.
  struct SizeHint {
    std::string module;
    size_t properties = 0;
    size_t tests = 0;
    size_t resource_lines = 0;  // of its last resource instance
  };
  std::vector<SizeHint> size_hints_;
  size_t hint_index_ = 0;
  LogPositionIndex hint_positions_;

  // A log may make any of the records' lists long: each look-up in one goes through an index
  // of its positions (LogPositionIndex), kept beside the records for as long as the list can
  // still grow. Modules by name per group; devices by UDI per module of a group, which is
  // its group's key and its position in the group; the resource types of the device being
  // read, and the instances of each of them. A device's resources grow only while its UDI
  // line is the last one read.
  using ModuleKey = std::pair<int64_t, size_t>;
  std::map<int64_t, LogPositionIndex> module_positions_;
  std::map<ModuleKey, LogPositionIndex> device_positions_;
  ModuleKey current_module_key_{0, 0};
  LogPositionIndex* current_device_positions_ = nullptr;  // of the current module, once long
  LogPositionIndex type_positions_;
  std::vector<LogPositionIndex> instance_positions_;  // by position of the type
  // A module's status is that of all its devices at its group end, and a device's status only
  // ever gains bits: the group end takes the bits its devices gained since the module's last
  // group end, rather than going through all its devices again. Those of the current block,
  // and those of blocks left without their group end, by module.
  int32_t block_bits_ = 0;
  std::map<ModuleKey, int32_t> left_bits_;

  // Kept after what every line meets, which stays where it was in the object.
  int readings_ = 0;
  bool changed_while_read_ = false;
  // What this reader saw does not fit the file as it was split: its first read did not begin
  // with the head line the split found there, or the file ended before its first size.
  bool changed_ = false;
  std::string expected_head_;  // what is still to be read of a piece's first head line
};

// The first blank at or after pos, or size: eight characters at a time, which is what
// makes the tokenizer cheap (tokens are mostly 5 to 20 characters long). A word may reach
// past the end of the line: the read buffer always has kWordPadding more bytes, all of them
// initialised, and what is found there is cut back to size.
inline size_t LogFileParser::FindBlank(const char* data, size_t pos, size_t size) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the word scan reads bytes low first");
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  static_assert(kWordPadding >= sizeof(uint64_t), "a word read at the last character fits");
  while (pos < size) {
    uint64_t word;
    std::memcpy(&word, data + pos, sizeof(word));
    const uint64_t x = word ^ kBlanks;
    // The lowest zero byte of x is exact; a borrow can only mark bytes above it.
    const uint64_t found = (x - kOnes) & ~x & kHighs;
    if (found != 0) {
      const size_t blank = pos + (static_cast<size_t>(__builtin_ctzll(found)) >> 3);
      return blank < size ? blank : size;
    }
    pos += 8;
  }
  return size;
}

inline bool LogFileParser::NextToken() {
  const char* data = line_.data();
  const size_t size = line_.size();
  size_t pos = position_;
  while (pos < size && data[pos] == ' ') ++pos;
  if (pos >= size) {
    position_ = size;
    token_ = std::string_view();
    return false;
  }
  const size_t end = FindBlank(data, pos, size);
  token_ = std::string_view(data + pos, end - pos);
  position_ = end < size ? end + 1 : end;
  return true;
}

inline bool LogFileParser::StartsWith(const std::string& marker) const {
  return line_.size() >= marker.size() && line_[0] == marker[0] &&
         std::memcmp(line_.data(), marker.data(), marker.size()) == 0;
}

inline bool LogFileParser::ParseTimeToken() {
  // The usual time token is compared at its known length.
  constexpr size_t kLength = kTimeTokenLength;
  if (last_time_valid_ &&
      (token_.size() == kLength
           ? last_time_token_.size() == kLength &&
                 std::memcmp(token_.data(), last_time_token_.data(), kLength) == 0
           : token_ == last_time_token_)) {
    time_value_ = last_time_value_;
    return true;
  }
  return ParseNewTimeToken();
}
