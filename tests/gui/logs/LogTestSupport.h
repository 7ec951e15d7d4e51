#pragma once

#include <sstream>
#include <string>

#include "logs/reading/LogFileParser.h"
#include "logs/reading/LogStatusBit.h"

// Helpers of the log tests: a compact text form of parsed groups that a table of cases can
// compare.
namespace logtest {

inline std::string Hex(int value) {
  std::ostringstream out;
  out << std::hex << value;
  return out.str();
}

// G<key>#<number>{<module>[!]:<status>(<device>)...} where a device reads
// <udi>[!]:<status> and then only its non-empty parts.
inline std::string Summary(const std::map<int64_t, LogGroup>& groups) {
  std::ostringstream out;
  for (const auto& group : groups) {
    out << "G" << group.first << "#" << group.second.number_ << "{";
    bool first_module = true;
    for (const auto& module : group.second.modules_) {
      if (!first_module) out << " ";
      first_module = false;
      out << module.first << (module.second.broken_ ? "!" : "") << ":"
          << Hex(module.second.status_);
      for (const auto& device : module.second.devices_) {
        const LogDevice& d = device.second;
        out << "(" << device.first << (d.broken_ ? "!" : "") << ":" << Hex(d.status_);
        if (!d.display_name_.empty()) out << " dn=" << d.display_name_;
        if (d.properties_.size() > 1) {
          out << " p=";
          for (size_t i = 1; i < d.properties_.size(); ++i) {
            out << (i > 1 ? "," : "") << d.properties_[i].first << "=" << d.properties_[i].second;
          }
        }
        for (const auto& type : d.resources_) {
          for (const auto& instance : type.second) {
            out << " r=" << type.first << "." << instance.first << "{";
            for (size_t i = 0; i < instance.second.size(); ++i) {
              out << (i ? "," : "") << instance.second[i].first << "=" << instance.second[i].second;
            }
            out << "}";
          }
        }
        for (const LogTest& t : d.tests_) {
          out << " t=" << t.name_ << ":" << (t.status_.empty() ? "-" : t.status_);
          if (t.stop_time_ == 0) out << ":nostop";
          for (const LogMessage& m : t.messages_) {
            out << "[" << m.kind_ << " " << m.text_;
            for (const auto& p : m.parameters_) out << " " << p;
            if (!m.code_.empty()) out << " #" << m.code_;
            out << "]";
          }
        }
        for (const LogMessage& m : d.messages_) {
          out << " m=[" << m.kind_ << " " << m.text_;
          for (const auto& p : m.parameters_) out << " " << p;
          if (!m.code_.empty()) out << " #" << m.code_;
          out << "]";
        }
        if (!d.result_code_.empty()) out << " rc=" << d.result_code_;
        out << ")";
      }
    }
    out << "}";
  }
  return out.str();
}

const int64_t kNoon = 1714564800;  // 2024-05-01 12:00:00 UTC

// One group of one module with one device: a passed test with a message, one without
// its stop line and a failed one, and a device message.
inline LogGroup SampleGroup() {
  LogGroup group;
  group.number_ = kNoon;
  LogModule module;
  module.name_ = "TestModule";
  module.status_ = LOG_STATUS_SUCCESS | LOG_STATUS_FAILED;
  LogDevice device;
  device.display_name_ = "DISK";
  device.properties_ = {{"UDI", "disk0"}, {"Vendor", "ANGLE"}};
  device.result_code_ = "0";
  device.status_ = module.status_;
  LogMessage device_message;
  device_message.time_ = kNoon;
  device_message.kind_ = "ERROR";
  device_message.text_ = "DISK";
  device_message.parameters_ = {"NOT_FOUND"};
  device_message.code_ = "17";
  device.messages_.push_back(device_message);
  LogTest passed;
  passed.name_ = "QUICK_TEST";
  passed.start_time_ = kNoon;
  passed.stop_time_ = kNoon + 2;
  passed.seconds_ = 1.5;
  passed.status_ = "SUCCESS";
  LogMessage test_message;
  test_message.time_ = kNoon + 1;
  test_message.kind_ = "MESSAGE";
  test_message.text_ = "READING";
  test_message.parameters_ = {"SECTOR", "12"};
  passed.messages_.push_back(test_message);
  LogTest unfinished;
  unfinished.name_ = "NEVER_STOPPED";
  LogTest failed;
  failed.name_ = "SLOW";
  failed.start_time_ = kNoon + 3;
  failed.seconds_ = 120.25;
  failed.status_ = "FAILED";
  device.tests_ = {passed, unfinished, failed};
  module.devices_.emplace_back("disk0", device);
  group.modules_.emplace_back("TestModule", module);
  return group;
}

// SampleGroup with control characters in every text a page shows of it: the module's and the
// device's names, a property's name and value, a resource line, the device's message, a
// test's name, message and parameter, and the result code; ESC, BEL, BS, FF, DEL, NUL (a
// model and two message parameters, which must not end at it) and the C1 control CSI, and a
// tab, which a page keeps.
inline LogGroup ControlCharactersGroup() {
  LogGroup group = SampleGroup();
  LogModule& module = group.modules_[0].second;
  group.modules_[0].first = module.name_ = "Test\x1b[31mModule";
  LogDevice& device = module.devices_[0].second;
  device.display_name_ = "DISK\a";
  device.properties_.emplace_back("Na\bme", "red \x1b[31mvalue\x1b[0m\tend");
  device.properties_.emplace_back("MODEL", std::string("Red\0HIDDEN", 10));
  device.resources_.push_back({"IO\f", {{0, {{"Base\x7f", "0x10\xc2\x9b"}}}}});
  device.result_code_ = "0\x1b";
  device.messages_[0].text_ = "DISK\x7f";
  device.messages_[0].parameters_ = {"NOT\fFOUND", std::string("Grey\0HIDDEN", 11)};
  LogTest& test = device.tests_[0];
  test.name_ = "QUICK\bTEST";
  test.messages_[0].text_ = "READ\x1b[2J";
  test.messages_[0].parameters_ = {"SEC\aTOR", std::string("Blue\0HIDDEN", 11)};
  return group;
}

// How a page shows the texts of ControlCharactersGroup.
inline const char* const kShownControlTexts[] = {
    "DISK\\x07",      "Na\\x08me:",      "red \\x1b[31mvalue\\x1b[0m\tend",
    "IO\\x0c",        "Base\\x7f:",      "0x10\\x9b",
    "0\\x1b",         "DISK\\x7f",       "NOT\\x0cFOUND",
    "QUICK\\x08TEST", "READ\\x1b[2J",    "SEC\\x07TOR",
    "Red\\x00HIDDEN", "Grey\\x00HIDDEN", "Blue\\x00HIDDEN"};

// A memory module's group of one failed device, DIMM0, that ran `tests`.
inline LogGroup FailedMemoryGroup(std::vector<LogTest> tests) {
  LogGroup group;
  group.number_ = 1714564800;
  LogModule module;
  module.name_ = "MEMORY";
  module.status_ = LOG_STATUS_FAILED;
  LogDevice device;
  device.display_name_ = "DIMM0";
  device.properties_ = {{"UDI", "dimm0"}, {"Vendor", "ANGLE"}};
  device.result_code_ = "17";
  device.status_ = LOG_STATUS_FAILED;
  device.tests_ = std::move(tests);
  module.devices_.emplace_back("dimm0", device);
  group.modules_.emplace_back("MEMORY", module);
  return group;
}

// `count` errors of a memory pattern, logged at `time`, numbered from `first`.
inline std::vector<LogMessage> MismatchMessages(int count, int first, int64_t time) {
  std::vector<LogMessage> messages;
  for (int i = 0; i < count; ++i) {
    LogMessage message;
    message.time_ = time;
    message.kind_ = "ERROR";
    message.text_ = "Mismatch at A" + std::to_string(first + i) + " read 5A5A want A5A5";
    messages.push_back(message);
  }
  return messages;
}

}  // namespace logtest
