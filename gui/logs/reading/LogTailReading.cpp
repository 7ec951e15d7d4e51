// Where LogFileParser begins to read when only the log's last runs are wanted.
//
// With counted keys a group head opens a group of its own when the group before it has
// modules and another number, and nothing after such a head touches the groups before it.
// So the read may begin at a head H whose line every state takes as a head (no ":" for a
// device line to take it as, nothing else for it to be bad for) and whose number differs
// from that of the head line before it, which keyed the group H comes after: read from H
// on, the groups are those of the whole read from H's on, only counted from 0. Each such
// head opens one more group; the read begins at the last_groups_-th one from the end, or
// at the file's start when there are not that many.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <unistd.h>

#include "LogFileParser.h"
#include "LogFileParserInternal.h"
#include "core/LogVocabulary.h"
#include "vantor/TimeHandler.h"

namespace LV = LogVocabulary;
using LogParsing::DigitsValue;

namespace {

// Read back from the end this much at first, then twice as much each time, up to the most.
constexpr uint64_t kFirstStep = 64 * 1024;
constexpr uint64_t kLargestStep = 4 * 1024 * 1024;
// How far past a step a head line found in it may reach; a longer one is not a place to
// begin at.
constexpr uint64_t kLongestHead = 4096;

// Where `text` holds `word` last at or before `last`, as text.rfind(word, last) answers, but
// found by its first character (a head's "+" is rare in a log), where rfind compares the
// whole word at every place of a step of megabytes.
size_t LastAtOrBefore(const std::string& text, const std::string& word, size_t last) {
  if (word.empty() || text.size() < word.size()) return std::string::npos;
  size_t candidates = std::min(last, text.size() - word.size()) + 1;
  const char* const base = text.data();
  while (candidates > 0) {
    const void* hit = ::memrchr(base, word[0], candidates);
    if (hit == nullptr) break;
    const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - base);
    if (std::memcmp(base + at, word.data(), word.size()) == 0) return at;
    candidates = at;
  }
  return std::string::npos;
}

}  // namespace

bool LogFileParser::IsPlainHead(std::string_view line, uint64_t* number) {
  if (line.find(':') != std::string_view::npos) return false;
  size_t pos = LV::GROUP_BEGIN.size();
  std::string_view tokens[4];
  size_t count = 0;
  while (count < 4) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) break;
    const size_t end = std::min(line.find(' ', pos), line.size());
    tokens[count++] = line.substr(pos, end - pos);
    pos = end;
  }
  if (count != 3 || !DigitsValue(tokens[2], number)) return false;
  scratch_.assign(tokens[0]);
  struct tm calendar {};
  return time_handler_->ParseTime(scratch_, &calendar);
}

uint64_t LogFileParser::FindTailStart(std::vector<Anchor>* anchors, std::string* head) {
  head->clear();
  if (last_groups_ <= 0) return file_size_;  // nothing is wanted
  // The head found last (the one after those still to be found) and whether it can be begun
  // at once the head before it is known.
  struct Head {
    uint64_t offset = 0;
    std::string line;  // with its LF
    bool plain = false;
    uint64_t number = 0;
  };
  Head later;
  bool have_later = false;
  int32_t found = 0;
  std::string window;
  uint64_t step = kFirstStep;
  for (uint64_t high = file_size_; high > 0; step = std::min(step * 2, kLargestStep)) {
    const uint64_t low = high > step ? high - step : 0;
    // One byte before the step, to tell whether a head at its first byte starts a line.
    const uint64_t from = low > 0 ? low - 1 : 0;
    const uint64_t to = std::min(file_size_, high + kLongestHead);
    window.resize(to - from);
    const ssize_t got = ::pread(fd_, &window[0], window.size(), static_cast<off_t>(from));
    if (got < 0 || static_cast<uint64_t>(got) < high - from) return 0;  // read it all instead
    window.resize(static_cast<size_t>(got));
    // The heads that start a line in [low, high), last first.
    for (size_t pos = high - from;;) {
      pos = pos == 0 ? std::string::npos : LastAtOrBefore(window, LV::GROUP_BEGIN, pos - 1);
      if (pos == std::string::npos || from + pos < low) break;
      if (from + pos > 0 && window[pos - 1] != '\n') continue;
      Head current;
      current.offset = from + pos;
      const size_t end = window.find('\n', pos);
      // A last line without its LF may still be being written.
      if (end != std::string::npos) {
        current.line = window.substr(pos, end + 1 - pos);
        std::string_view text(current.line.data(), current.line.size() - 1);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        current.plain = IsPlainHead(text, &current.number);
      }
      if (have_later && later.plain && current.plain && later.number != current.number &&
          ++found == last_groups_) {
        anchors->push_back(Anchor{current.offset, current.line});
        anchors->push_back(Anchor{later.offset, later.line});
        *head = later.line;
        return later.offset;
      }
      later = std::move(current);
      have_later = true;
    }
    high = low;
  }
  return 0;
}
