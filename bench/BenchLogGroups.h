#pragma once
// The log groups the benchmarks of the log screens and of the exports open and print, and
// running as the program runs. Header only, for the benchmarks that link the graphical
// program's library.
#include <QResource>
#include <QString>
#include <QTranslator>
#include <QVector>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/KavriTranslator.h"
#include "logs/pages/HtmlGenerator.h"
#include "logs/reading/LogGroup.h"
#include "logs/reading/LogStatusBit.h"

namespace bench_logs {

// `length` characters without a blank, as a module or a damaged log may write a dump.
inline std::string Dump(int length) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string value(static_cast<size_t>(length), '0');
  for (int i = 0; i < length; ++i) value[static_cast<size_t>(i)] = kDigits[i % 16];
  return value;
}

// `length` characters of words, as a long note of a test is written.
inline std::string Words(int length) {
  static const char* const kWords[] = {"the",     "read",    "back", "of",  "sector",
                                       "differs", "from",    "what", "was", "written",
                                       "at",      "address", "retry"};
  std::string value;
  for (size_t n = 0; value.size() < static_cast<size_t>(length); ++n) {
    if (!value.empty()) value += ' ';
    value += kWords[(n * 7) % (sizeof(kWords) / sizeof(kWords[0]))];
  }
  value.resize(static_cast<size_t>(length));
  return value;
}

// A letter followed by `count` combining acute accents, in UTF-8.
inline std::string MarkedLetter(int count) {
  std::string value = "a";
  for (int i = 0; i < count; ++i) value += "\xcc\x81";
  return value;
}

// One module with one device whose properties are UDI, `values` (each named DUMP), and two
// short ones.
inline LogGroup GroupWithValues(const std::vector<std::string>& values) {
  LogGroup group;
  group.number_ = 1714564800;
  LogModule module;
  module.name_ = "STORAGE";
  module.status_ = LOG_STATUS_SUCCESS;
  LogDevice device;
  device.display_name_ = "DISK";
  device.properties_ = {{"UDI", "disk0"}};
  for (const std::string& value : values) device.properties_.emplace_back("DUMP", value);
  device.properties_.emplace_back("Vendor", "ANGLE");
  device.properties_.emplace_back("Style", "font-size:10px");
  device.result_code_ = "0";
  device.status_ = module.status_;
  module.devices_.emplace_back("disk0", device);
  group.modules_.emplace_back("STORAGE", module);
  return group;
}

// A test that started at `start` and took `seconds`, with the result `status`.
inline LogTest TestOf(const std::string& name, qint64 start, int seconds,
                      const std::string& status) {
  LogTest test;
  test.name_ = name;
  test.start_time_ = start;
  test.stop_time_ = start + seconds;
  test.seconds_ = seconds;
  test.status_ = status;
  return test;
}

// A failed test of `count` errors, each a line of about 70 characters, as a failing memory
// module logs one per bad address; `first` numbers the first address.
inline LogTest FailedTest(const std::string& name, qint64 start, int count, int first) {
  LogTest test = TestOf(name, start, 60, "FAILED");
  for (int i = 0; i < count; ++i) {
    LogMessage message;
    message.time_ = start + i / 100;
    message.kind_ = "ERROR";
    char text[96];
    std::snprintf(text, sizeof text,
                  "Data mismatch at address 0x%012llX, expected 0x55AA, read 0x54AA",
                  0x100000ull + 8ull * static_cast<unsigned long long>(first + i));
    message.text_ = text;
    test.messages_.push_back(message);
  }
  return test;
}

// One device that logged `count` messages of its own, a few a second, and one test.
inline LogGroup GroupWithDeviceMessages(int count) {
  LogGroup group = GroupWithValues({});
  LogDevice& device = group.modules_[0].second.devices_[0].second;
  for (int i = 0; i < count; ++i) {
    LogMessage message;
    message.time_ = group.number_ + i / 4;
    message.kind_ = "WARNING";
    message.text_ = "Reallocated sector count rose to " + std::to_string(i + 1);
    device.messages_.push_back(message);
  }
  device.tests_.push_back(TestOf("SMART_SELF_TEST", group.number_, 30, "PASSED"));
  return group;
}

// One device whose one test logged `count` errors; a second test after it.
inline LogGroup GroupWithMessages(int count) {
  LogGroup group = GroupWithValues({});
  LogDevice& device = group.modules_[0].second.devices_[0].second;
  device.tests_.push_back(FailedTest("MEMORY_PATTERN_TEST", group.number_, count, 0));
  LogTest after = FailedTest("MEMORY_WALKING_ONES", group.number_, 0, 0);
  after.status_ = "PASSED";
  device.tests_.push_back(after);
  return group;
}

// One device with `tests` failed tests of `messages` errors each.
inline LogGroup GroupWithTests(int tests, int messages) {
  LogGroup group = GroupWithValues({});
  LogDevice& device = group.modules_[0].second.devices_[0].second;
  for (int n = 0; n < tests; ++n) {
    device.tests_.push_back(FailedTest("MEMORY_PATTERN_TEST_" + std::to_string(n),
                                       group.number_ + 60 * n, messages, n * messages));
  }
  return group;
}

// One device with `count` properties, each a value of `length` characters of words.
inline LogGroup GroupWithProperties(int count, int length) {
  LogGroup group = GroupWithValues({});
  LogDevice& device = group.modules_[0].second.devices_[0].second;
  std::string value;
  while (static_cast<int>(value.size()) < length) value += "serial 5A3F ";
  value.resize(static_cast<size_t>(length));
  for (int i = 0; i < count; ++i) {
    device.properties_.emplace_back("PROPERTY_" + std::to_string(i), value);
  }
  return group;
}

// A group of `count` devices copied from the sample's, the `i`th named `name`_i, its UDI
// `udi` and i, with a slot out of `slot_count`, and then shaped by `shape(device, i, group
// number)`.
template <class Shape>
inline LogGroup GroupOfDevices(int count, const std::string& name, const std::string& udi,
                               int slot_count, Shape shape) {
  LogGroup group = GroupWithValues({});
  LogModule& module = group.modules_[0].second;
  const LogDevice first = module.devices_[0].second;
  module.devices_.clear();
  for (int i = 0; i < count; ++i) {
    LogDevice device = first;
    const std::string id = udi + std::to_string(i);
    device.display_name_ = name + "_" + std::to_string(i);
    device.properties_ = {{"UDI", id}, {"SLOT", std::to_string(i % slot_count)}};
    shape(device, i, group.number_);
    module.devices_.emplace_back(id, device);
  }
  return group;
}

// `count` devices, each with a slot and one passed test.
inline LogGroup GroupWithDevices(int count) {
  return GroupOfDevices(count, "DISK", "disk", 64, [](LogDevice& device, int i, qint64 number) {
    device.tests_ = {TestOf("SMART_CHECK", number + i, 1, "SUCCESS")};
  });
}

// One device with `count` passed tests.
inline LogGroup GroupWithPassedTests(int count) {
  LogGroup group = GroupWithValues({});
  LogDevice& device = group.modules_[0].second.devices_[0].second;
  for (int i = 0; i < count; ++i) {
    LogTest test;
    test.name_ = "READ_SECTOR_" + std::to_string(i);
    test.start_time_ = group.number_ + i;
    test.stop_time_ = test.start_time_ + 1;
    test.seconds_ = 0.5;
    test.status_ = "SUCCESS";
    device.tests_.push_back(test);
  }
  return group;
}

// `count` devices of `properties` properties, `resources` resource instances and `tests`
// tests of one message each, as a module lists a board's every function.
inline LogGroup GroupWithFullDevices(int count, int properties, int resources, int tests) {
  return GroupOfDevices(count, "FUNCTION", "pci", 8, [=](LogDevice& device, int, qint64 number) {
    for (int i = 2; i < properties; ++i) {
      device.properties_.emplace_back("REGISTER_" + std::to_string(i), "0x" + Dump(8) + " enabled");
    }
    LogDevice::ResourceInstances io;
    for (int r = 0; r < resources; ++r) {
      io.push_back({static_cast<uint64_t>(r),
                    {{"START", "0xF0" + std::to_string(10 + r % 90)}, {"END", "0xF0FF"}}});
    }
    device.resources_ = {{"IO", io}};
    for (int t = 0; t < tests; ++t) {
      LogTest test = TestOf("REGISTER_CHECK_" + std::to_string(t), number + t, 1,
                            t % 50 == 49 ? "WARNING" : "SUCCESS");
      LogMessage message;
      message.time_ = test.start_time_;
      message.kind_ = "MESSAGE";
      message.text_ = "PATTERN_ERRORS 0 CODE 0";
      test.messages_ = {message};
      device.tests_.push_back(test);
    }
  });
}

// A test of `count` messages, a later test that warns with one message, and a second device:
// what follows the long list.
inline LogGroup GroupWithAListThenMore(int count) {
  LogGroup group = GroupWithMessages(count);
  LogModule& module = group.modules_[0].second;
  LogDevice& device = module.devices_[0].second;
  LogTest test = TestOf("MEMORY_REFRESH_TEST", group.number_ + 100, 5, "WARNING");
  LogMessage message;
  message.time_ = test.start_time_ + 2;
  message.kind_ = "WARNING";
  message.text_ = "Refresh interval longer than expected";
  test.messages_ = {message};
  device.tests_.push_back(test);
  LogDevice second = GroupWithValues({}).modules_[0].second.devices_[0].second;
  second.display_name_ = "SECOND_DISK";
  second.properties_ = {{"UDI", "disk1"}, {"SLOT", "2"}};
  module.devices_.emplace_back("disk1", second);
  return group;
}

// The program's translations and the machine's time zone, as the running program has them.
inline void RunAsTheProgram() {
  unsetenv("TZ");
  tzset();
  KavriTranslator::InitTranslator();
  static QTranslator translator;
  if (!KavriTranslator::InstallKavriTranslator(&translator)) {
    std::fprintf(stderr, "the program's translations did not load\n");
  }
  for (const char* module : {"STORAGE", "MEMORY", "PROCESSOR"}) {
    const QString file = QStringLiteral(HARVEL_BIN_DIR "/%1.rcc").arg(QString(module).toLower());
    if (QResource::registerResource(file) && KavriTranslator::LoadTranslator(module)) {
      KavriTranslator::InstallTranslator(module);
    }
  }
}

// The entry as an export builds it.
inline HtmlLogEntry EntryOf(const LogGroup& group) {
  HtmlGenerator generator;
  QVector<HtmlLogEntry> entries;
  generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
  return entries.isEmpty() ? HtmlLogEntry() : entries[0];
}

}  // namespace bench_logs
