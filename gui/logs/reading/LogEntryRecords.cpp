/*
 * Turns each module of a group into one compact byte string and rebuilds a one-module group from
 * it on demand. Pack writes the fields through the Put functions, and Group reads them back
 * through Reader. The bytes carry no field names or tags, so both sides must keep exactly the same
 * order: a field added, dropped or moved in one has to change in the other. Lists are written as a
 * count followed by their items, so even items nobody wants must be stepped over to reach what
 * follows them.
 */
#include "LogEntryRecords.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "AsideProgress.h"

namespace {

// Unsigned numbers in 7-bit groups, low first.
void PutNumber(std::string& out, uint64_t value) {
  // The high bit says that another byte follows: 300 becomes 0xAC 0x02, and anything below 128,
  // zero included, takes one byte.
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

void PutSigned(std::string& out, int64_t value) {
  // Zigzag, so that small negative numbers stay short too.
  PutNumber(out, (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
}

void PutText(std::string& out, const std::string& text) {
  PutNumber(out, text.size());
  out.append(text);
}

void PutPairs(std::string& out, const std::vector<std::pair<std::string, std::string>>& pairs) {
  PutNumber(out, pairs.size());
  for (const auto& pair : pairs) {
    PutText(out, pair.first);
    PutText(out, pair.second);
  }
}

void PutMessages(std::string& out, const std::vector<LogMessage>& messages) {
  PutNumber(out, messages.size());
  for (const LogMessage& message : messages) {
    PutSigned(out, message.time_);
    PutText(out, message.kind_);
    PutText(out, message.text_);
    PutText(out, message.code_);
    PutNumber(out, message.parameters_.size());
    for (const std::string& parameter : message.parameters_) PutText(out, parameter);
  }
}

// Reads what the Put functions wrote, in the same order.
class Reader {
 public:
  // Holds pointers into the string, not a copy, so the string must outlive the reader and stay
  // unchanged.
  explicit Reader(const std::string& in)
      : begin_(in.data()), data_(in.data()), end_(in.data() + in.size()) {}

  // Reading an entry of a million messages takes seconds: a work aside is told how far it has
  // got every ASIDE_ITEMS_PER_TELL items, as the first ASIDE_READ_SHARE of its step; once it
  // is to stop, the rest is passed over (the work throws the entry away).
  bool Counted() {
    // Items are counted across all lists of the entry, so many short lists lead to a report just
    // as one long list does. After a stop the listener is not asked again.
    if (++items_ % ASIDE_ITEMS_PER_TELL == 0 && !stopped_) {
      // Halfway through 1000 bytes this reports 5000 of 100000, which is 5 percent; the end of the
      // entry comes to 10.
      stopped_ = !AsideStepProgress((data_ - begin_) * ASIDE_READ_SHARE, (end_ - begin_) * 100);
      // With nothing left to read, numbers come out as 0 and texts as empty, and the loops that
      // check for remaining bytes end by themselves.
      if (stopped_) data_ = end_;
    }
    return !stopped_;
  }

  uint64_t Number() {
    uint64_t value = 0;
    // Ten groups of 7 bits cover 64 bits, so the shift limit ends the loop after ten bytes at the
    // latest.
    for (int shift = 0; data_ < end_ && shift < 64; shift += 7) {
      const auto byte = static_cast<unsigned char>(*data_++);
      value |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) break;
    }
    return value;
  }
  int64_t Signed() {
    const uint64_t value = Number();
    // Undoes the zigzag: the lowest bit becomes a mask of all zeros or all ones, so 3 gives 1 with
    // its bits flipped, which is -2.
    return static_cast<int64_t>((value >> 1) ^ (~(value & 1) + 1));
  }
  std::string Text() {
    const uint64_t size = Number();
    // A size larger than what is left is cut to the remaining bytes, so data_ never passes end_.
    const size_t taken = size < static_cast<uint64_t>(end_ - data_) ? size : end_ - data_;
    std::string text(data_, taken);
    data_ += taken;
    return text;
  }
  void SkipText() {
    const uint64_t size = Number();
    data_ += size < static_cast<uint64_t>(end_ - data_) ? size : end_ - data_;
  }
  // The list, its first `kept` items read and the others passed over; its length.
  size_t Pairs(std::vector<std::pair<std::string, std::string>>& pairs, size_t kept = SIZE_MAX) {
    const size_t count = Number();
    pairs.resize(std::min(count, kept));
    for (size_t n = 0; n < pairs.size(); ++n) {
      pairs[n].first = Text();
      pairs[n].second = Text();
      // Shrinking the list to the items read so far also ends this loop, as n + 1 is then its
      // size.
      if (!Counted()) pairs.resize(n + 1);
    }
    for (size_t n = pairs.size(); n < count && data_ < end_; ++n) {
      SkipText();
      SkipText();
      Counted();
    }
    // The count as written, even if fewer items were kept or the reading was stopped.
    return count;
  }
  size_t Messages(std::vector<LogMessage>& messages, size_t kept = SIZE_MAX) {
    const size_t count = Number();
    messages.resize(std::min(count, kept));
    for (size_t n = 0; n < messages.size(); ++n) {
      LogMessage& message = messages[n];
      message.time_ = Signed();
      message.kind_ = Text();
      message.text_ = Text();
      message.code_ = Text();
      message.parameters_.resize(Number());
      for (std::string& parameter : message.parameters_) parameter = Text();
      if (!Counted()) messages.resize(n + 1);
    }
    for (size_t n = messages.size(); n < count && data_ < end_; ++n) {
      // The time is passed over as a plain number: the zigzag changes the value, not how its bytes
      // are grouped.
      Number();
      SkipText();
      SkipText();
      SkipText();
      for (uint64_t p = Number(); p > 0 && data_ < end_; --p) SkipText();
      Counted();
    }
    return count;
  }
  bool More() const { return data_ < end_; }
  double Real() {
    double value = 0;
    const uint64_t bits = Number();
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }

 private:
  const char* begin_;
  const char* data_;
  const char* end_;
  qint64 items_ = 0;
  bool stopped_ = false;
};

void PutReal(std::string& out, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  PutNumber(out, bits);
}

void Pack(std::string& out, const LogModule& module, int64_t number) {
  out.clear();
  PutSigned(out, number);
  PutText(out, module.name_);
  PutSigned(out, module.status_);
  // A byte of 0 or 1 is also a complete number, and Group reads the flag back as one.
  out.push_back(module.broken_ ? 1 : 0);
  PutNumber(out, module.devices_.size());
  for (const auto& device_pair : module.devices_) {
    const LogDevice& device = device_pair.second;
    PutText(out, device_pair.first);
    PutText(out, device.display_name_);
    PutPairs(out, device.properties_);
    PutNumber(out, device.resources_.size());
    for (const auto& type : device.resources_) {
      PutText(out, type.first);
      PutNumber(out, type.second.size());
      for (const auto& instance : type.second) {
        PutNumber(out, instance.first);
        PutPairs(out, instance.second);
      }
    }
    PutNumber(out, device.tests_.size());
    for (const LogTest& test : device.tests_) {
      PutText(out, test.name_);
      PutSigned(out, test.start_time_);
      PutSigned(out, test.stop_time_);
      PutReal(out, test.seconds_);
      PutText(out, test.status_);
      PutMessages(out, test.messages_);
    }
    PutText(out, device.result_code_);
    PutMessages(out, device.messages_);
    PutSigned(out, device.status_);
    out.push_back(device.broken_ ? 1 : 0);
  }
}

}  // namespace

void LogEntryRecords::Append(const LogGroup& group) {
  // Packed in one buffer that keeps its size, then copied out at its exact length.
  static thread_local std::string scratch;
  for (const auto& module : group.modules_) {
    Pack(scratch, module.second, group.number_);
    packed_.emplace_back(scratch);
  }
}

// With both limits at SIZE_MAX nothing is left out, and no lengths are collected.
LogGroup LogEntryRecords::Group(int i) const { return Group(i, SIZE_MAX, SIZE_MAX, nullptr); }

LogGroup LogEntryRecords::Group(int i, size_t devices, size_t items, ShownLengths* lengths) const {
  LogGroup group;
  // An index out of range gives a group without modules.
  if (i < 0 || i >= size()) return group;
  Reader in(packed_[i]);
  group.number_ = in.Signed();
  group.modules_.resize(1);
  LogModule& module = group.modules_[0].second;
  module.name_ = in.Text();
  group.modules_[0].first = module.name_;
  module.status_ = static_cast<int32_t>(in.Signed());
  module.broken_ = in.Number() != 0;
  const size_t device_count = in.Number();
  // A device read only for its lengths goes into one that is dropped.
  LogDevice passed_over;
  for (size_t d = 0; d < device_count && in.More(); ++d) {
    const bool read = d < devices;
    if (read) module.devices_.emplace_back();
    std::string passed_udi;
    // These references hold only for this pass, since the next emplace_back may move the devices.
    std::string& udi = read ? module.devices_.back().first : passed_udi;
    LogDevice& device = read ? module.devices_.back().second : passed_over;
    // With 0 kept, the lists of a device left out are still walked and counted, but nothing in
    // them is stored.
    const size_t kept = read ? items : 0;
    ShownDeviceLengths length;
    udi = in.Text();
    device.display_name_ = in.Text();
    length.properties = in.Pairs(device.properties_, kept);
    const size_t types = in.Number();
    length.resources = types > 0;
    // The dropped device is used again for each one passed over, so its lists are emptied first.
    device.resources_.clear();
    for (size_t t = 0; t < types && in.More(); ++t) {
      const bool type_read = t < kept;
      std::string type_name = in.Text();
      const size_t instances = in.Number();
      if (type_read) {
        device.resources_.emplace_back();
        device.resources_.back().first = std::move(type_name);
      }
      for (size_t n = 0; n < instances && in.More(); ++n) {
        const uint64_t index = in.Number();
        std::vector<std::pair<std::string, std::string>> lines;
        // Each instance counts as its lines plus two rows, so one with 5 lines adds 7, whether or
        // not it is kept.
        length.resource_rows += 2 + in.Pairs(lines, type_read && n < kept ? kept : 0);
        if (type_read && n < kept) {
          device.resources_.back().second.emplace_back(index, std::move(lines));
        }
      }
    }
    const size_t tests = in.Number();
    device.tests_.clear();
    for (size_t t = 0; t < tests && in.More(); ++t) {
      // Read until `kept` of them have a row, which is as many as a list shows.
      const bool test_read = length.tests_with_result < kept;
      LogTest test;
      test.name_ = in.Text();
      test.start_time_ = in.Signed();
      test.stop_time_ = in.Signed();
      test.seconds_ = in.Real();
      test.status_ = in.Text();
      if (!test.status_.empty()) ++length.tests_with_result;
      const size_t messages = in.Messages(test.messages_, test_read ? kept : 0);
      if (test_read) {
        // Pushed together with the test, so that test_messages[n] belongs to tests_[n].
        length.test_messages.push_back(messages);
        device.tests_.push_back(std::move(test));
      }
    }
    device.result_code_ = in.Text();
    length.messages = in.Messages(device.messages_, kept);
    device.status_ = static_cast<int32_t>(in.Signed());
    device.broken_ = in.Number() != 0;
    if (lengths == nullptr) continue;
    if (read) {
      // Filled in step with module.devices_, so both lists share their positions; devices beyond
      // the limit only add to the row total.
      lengths->devices.push_back(std::move(length));
    } else {
      lengths->rows_left_out += length.VisibleRows();
    }
  }
  return group;
}

void LogEntryRecords::Clear() {
  packed_.clear();
  // clear() alone would keep the list's own storage; this asks for it to be released too.
  packed_.shrink_to_fit();
}
