// The line grammar of LogFileParser: one line at a time, by state, and the recovery from a
// bad line.
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "LogFileParser.h"
#include "LogFileParserInternal.h"
#include "LogStatusBit.h"
#include "core/LogVocabulary.h"
#include "vantor/NumberHandler.h"
#include "vantor/TimeHandler.h"

namespace LV = LogVocabulary;
using LogParsing::DigitsValue;

namespace {

// "STOP TESTS" is ten characters; the character after it is skipped as well.
constexpr uint64_t kTestsMarkerEnd = 11;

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

// The key of an entry of the records' lists, for LogPositionIndex.
constexpr auto kFirst = [](const auto& pair) -> const auto& { return pair.first; };

}  // namespace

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
  size_t slot = LogPositionIndex::IsShort(group.modules_.size())
                    ? LogPositionIndex::Scan(group.modules_, kFirst, module)
                    : module_positions_[group_key_].Find(group.modules_, kFirst, module);
  if (slot == LogPositionIndex::kNotFound) {
    slot = group.modules_.size();
    group.modules_.emplace_back(module, LogModule());
    group.modules_.back().second.name_ = module;
  }
  LogModule* entry = &group.modules_[slot].second;
  // Bits of the block this head leaves open go with its module to that module's group end.
  if (block_bits_ != 0 && current_module_ != nullptr) {
    left_bits_[current_module_key_] |= block_bits_;
  }
  block_bits_ = 0;
  current_module_ = entry;
  current_module_key_ = ModuleKey(group_key_, slot);
  current_device_positions_ = nullptr;
  hint_index_ = hint_positions_.Find(
      size_hints_, [](const SizeHint& hint) -> const std::string& { return hint.module; }, module);
  if (hint_index_ == LogPositionIndex::kNotFound) {
    hint_index_ = size_hints_.size();
    size_hints_.push_back(SizeHint{module, 0, 0, 0});
  }
  current_device_ = nullptr;
  current_resource_ = nullptr;
  module_ = module;
  device_.clear();
  ignore_device_ = false;
  // A block reads as it would at the head of a piece: a resource head without its type
  // must not file the instance after it under the type of an earlier block.
  resource_type_.clear();
  resource_index_ = 0;
  state_ = GROUP_OPEN;
  if (!number_ok) entry->broken_ = true;
  return Finish(time_ok && number_ok);
}

int LogFileParser::GroupEndHandler() {
  if (!StartsWith(LV::GROUP_END)) return LINE_REJECTED;
  position_ = LV::GROUP_END.size();
  const bool has_name = NextToken();
  if (current_module_ != nullptr) {
    int32_t bits = block_bits_;
    if (!left_bits_.empty()) {
      const auto left = left_bits_.find(current_module_key_);
      if (left != left_bits_.end()) {
        bits |= left->second;
        left_bits_.erase(left);
      }
    }
    current_module_->status_ |= bits;
  }
  block_bits_ = 0;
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
    const int32_t bit = LogStatusBitOf(token_);
    device->status_ |= bit;
    block_bits_ |= bit;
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
        type_positions_.Clear();
        instance_positions_.clear();
        auto& devices = current_module_->devices_;
        size_t at = LogPositionIndex::kNotFound;
        if (LogPositionIndex::IsShort(devices.size())) {
          at = LogPositionIndex::Scan(devices, kFirst, value);
        } else {
          if (current_device_positions_ == nullptr) {
            current_device_positions_ = &device_positions_[current_module_key_];
          }
          at = current_device_positions_->Find(devices, kFirst, value);
        }
        if (at != LogPositionIndex::kNotFound) current_device_ = &devices[at].second;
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
      size_t type = type_positions_.Find(device->resources_, kFirst, resource_type_);
      if (type == LogPositionIndex::kNotFound) {
        type = device->resources_.size();
        device->resources_.emplace_back(resource_type_, LogDevice::ResourceInstances());
      }
      LogDevice::ResourceInstances* instances = &device->resources_[type].second;
      size_t instance = LogPositionIndex::kNotFound;
      if (LogPositionIndex::IsShort(instances->size())) {
        instance = LogPositionIndex::Scan(*instances, kFirst, resource_index_);
      } else {
        if (instance_positions_.size() <= type) instance_positions_.resize(type + 1);
        instance = instance_positions_[type].Find(*instances, kFirst, resource_index_);
      }
      current_resource_ = nullptr;
      if (instance != LogPositionIndex::kNotFound) {
        current_resource_ = &(*instances)[instance].second;
        current_resource_->clear();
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
