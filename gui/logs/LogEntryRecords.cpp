/*
 * Packs each module of a log group, with its devices, resources, tests and messages, into one
 * compact byte string, and rebuilds it on request. Append runs Pack once per module and stores the
 * result in packed_; Group decodes one stored string through a Reader. The bytes carry no field
 * names or types, so the order of writes in Pack and its helpers is the format. A field added,
 * dropped or moved on one side needs the same change on the other.
 */
#include "LogEntryRecords.h"

#include <cstring>

namespace {

// Unsigned numbers in 7-bit groups, low first.
void PutNumber(std::string& out, uint64_t value) {
  // The high bit of a byte says that more follow. 300 becomes 0xAC 0x02: its low seven bits, 44,
  // with the high bit set, then 2.
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

// The shift by 63 gives all ones for a negative value and zero otherwise, so 1 is written as 2, -1
// as 1 and -2 as 3.
void PutSigned(std::string& out, int64_t value) {
  // Zigzag, so that small negative numbers stay short too.
  PutNumber(out, (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
}

// The length goes first, so the text may hold any byte, zeros included, and needs no terminator.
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
  explicit Reader(const std::string& in) : data_(in.data()), end_(in.data() + in.size()) {}

  uint64_t Number() {
    uint64_t value = 0;
    // Stops at the end of the data or after ten bytes, the most a 64-bit value takes. With nothing
    // left to read the result is 0.
    for (int shift = 0; data_ < end_ && shift < 64; shift += 7) {
      const auto byte = static_cast<unsigned char>(*data_++);
      value |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) break;
    }
    return value;
  }
  int64_t Signed() {
    const uint64_t value = Number();
    // Undoes the zigzag: an odd value gives a mask of all ones, so 3 becomes 1 with every bit
    // flipped, which is -2.
    return static_cast<int64_t>((value >> 1) ^ (~(value & 1) + 1));
  }
  std::string Text() {
    const uint64_t size = Number();
    // A length beyond the remaining bytes is cut to what is left, so data_ never passes end_.
    const size_t taken = size < static_cast<uint64_t>(end_ - data_) ? size : end_ - data_;
    std::string text(data_, taken);
    data_ += taken;
    return text;
  }
  void Pairs(std::vector<std::pair<std::string, std::string>>& pairs) {
    pairs.resize(Number());
    for (auto& pair : pairs) {
      // Each read moves data_, so the two texts are taken in separate statements, first before
      // second.
      pair.first = Text();
      pair.second = Text();
    }
  }
  void Messages(std::vector<LogMessage>& messages) {
    messages.resize(Number());
    for (LogMessage& message : messages) {
      message.time_ = Signed();
      message.kind_ = Text();
      message.text_ = Text();
      message.code_ = Text();
      message.parameters_.resize(Number());
      for (std::string& parameter : message.parameters_) parameter = Text();
    }
  }
  double Real() {
    double value = 0;
    const uint64_t bits = Number();
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }

 private:
  // The next unread byte. It points into the string given to the constructor, which must outlive
  // the Reader.
  const char* data_;
  const char* end_;
};

// Stores the exact bits, so nothing is rounded. 0.0 takes one byte, while 1.0 takes nine because
// its high bits are set.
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
  // A raw 0 or 1 is also what PutNumber would write, so Number() can read the flag back.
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

// A group with three modules adds three entries, each repeating the group's number; one without
// modules adds none.
void LogEntryRecords::Append(const LogGroup& group) {
  // Packed in one buffer that keeps its size, then copied out at its exact length.
  static thread_local std::string scratch;
  for (const auto& module : group.modules_) {
    Pack(scratch, module.second, group.number_);
    packed_.emplace_back(scratch);
  }
}

// The index counts packed modules, not appended groups, so the result holds exactly one module. An
// index out of range gives a default LogGroup.
LogGroup LogEntryRecords::Group(int i) const {
  LogGroup group;
  if (i < 0 || i >= size()) return group;
  Reader in(packed_[i]);
  group.number_ = in.Signed();
  group.modules_.resize(1);
  LogModule& module = group.modules_[0].second;
  module.name_ = in.Text();
  // The module's key in the group is not packed; it is restored from the name.
  group.modules_[0].first = module.name_;
  module.status_ = static_cast<int32_t>(in.Signed());
  module.broken_ = in.Number() != 0;
  module.devices_.resize(in.Number());
  for (auto& device_pair : module.devices_) {
    LogDevice& device = device_pair.second;
    device_pair.first = in.Text();
    device.display_name_ = in.Text();
    in.Pairs(device.properties_);
    device.resources_.resize(in.Number());
    for (auto& type : device.resources_) {
      type.first = in.Text();
      type.second.resize(in.Number());
      for (auto& instance : type.second) {
        instance.first = in.Number();
        in.Pairs(instance.second);
      }
    }
    device.tests_.resize(in.Number());
    for (LogTest& test : device.tests_) {
      test.name_ = in.Text();
      test.start_time_ = in.Signed();
      test.stop_time_ = in.Signed();
      test.seconds_ = in.Real();
      test.status_ = in.Text();
      in.Messages(test.messages_);
    }
    device.result_code_ = in.Text();
    in.Messages(device.messages_);
    device.status_ = static_cast<int32_t>(in.Signed());
    device.broken_ = in.Number() != 0;
  }
  return group;
}

void LogEntryRecords::Clear() {
  packed_.clear();
  // Clearing alone would keep the vector's capacity; this asks for that memory to be released too.
  packed_.shrink_to_fit();
}
