// The entry page as the log screens show it, built as it is written (the log history) or
// from the whole page (the other log screens).
#include <QRegularExpression>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "LogTestSupport.h"
#include "logs/pages/HtmlGenerator.h"
#include "logs/reading/LogEntryRecords.h"
#include "support/TestTranslations.h"

namespace {

using logtest::kNoon;
using logtest::SampleGroup;

class ShownPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTestTranslations();
    UseNonSystemLocale();
  }
};

LogDevice& FirstDevice(LogGroup& group) { return group.modules_[0].second.devices_[0].second; }

LogMessage Message(const std::string& kind, const std::string& text, int64_t time) {
  LogMessage message;
  message.kind_ = kind;
  message.text_ = text;
  message.time_ = time;
  return message;
}

LogTest TestOf(const std::string& name, const std::string& status, int messages) {
  LogTest test;
  test.name_ = name;
  test.status_ = status;
  test.start_time_ = kNoon;
  for (int i = 0; i < messages; ++i) {
    test.messages_.push_back(Message("ERROR", "Mismatch at " + std::to_string(i), kNoon + i));
  }
  return test;
}

// A device with a slot, resources of two instances and one passed test.
LogDevice SmallDevice(int i) {
  LogDevice device;
  device.display_name_ = "DISK_" + std::to_string(i);
  device.properties_ = {{"UDI", "disk" + std::to_string(i)}, {"SLOT", std::to_string(i)}};
  device.resources_ = {{"IRQ", {{0, {{"LINE", "11"}}}, {1, {{"LINE", "12"}}}}}};
  device.result_code_ = "0";
  device.status_ = LOG_STATUS_SUCCESS;
  device.tests_ = {TestOf("SMART", "SUCCESS", 1)};
  return device;
}

LogGroup WithDevices(int count) {
  LogGroup group = SampleGroup();
  auto& devices = group.modules_[0].second.devices_;
  for (int i = 0; i < count; ++i) devices.emplace_back("disk" + std::to_string(i), SmallDevice(i));
  return group;
}

QString WholePage(const LogGroup& group) {
  HtmlGenerator generator;
  QVector<HtmlLogEntry> entries;
  generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
  return entries.isEmpty() ? QString() : entries[0].html_;
}

QString WrittenShown(const LogGroup& group, const ShownLengths* lengths = nullptr) {
  HtmlGenerator generator;
  QVector<HtmlLogEntry> entries;
  generator.ReadShownLogGroup(entries, &group, lengths);
  return entries.isEmpty() ? QString() : entries[0].html_;
}

// The entry as the history opens it: from the records a search keeps, read short.
QString HistoryShown(const LogGroup& group) {
  LogEntryRecords records;
  records.Append(group);
  ShownLengths lengths;
  const LogGroup kept = records.Group(0, SHOWN_DEVICES, SHOWN_LIST_ITEMS, &lengths);
  return WrittenShown(kept, &lengths);
}

// The counts of every mark of a page, rows and messages apart.
std::pair<int, int> MarkCounts(const QString& shown) {
  std::pair<int, int> counts;
  const QRegularExpression rows(QStringLiteral("list cut: (?:(\\d+) rows|(1) row)"));
  const QRegularExpression messages(QStringLiteral("(?:(\\d+) messages|(1) message) not shown"));
  for (auto found = rows.globalMatch(shown); found.hasNext();) {
    const auto match = found.next();
    counts.first += (match.captured(1) + match.captured(2)).toInt();
  }
  for (auto found = messages.globalMatch(shown); found.hasNext();) {
    const auto match = found.next();
    counts.second += (match.captured(1) + match.captured(2)).toInt();
  }
  return counts;
}

// A device of `properties` properties whose slot is logged among them, `resources` resource
// instances and `tests` passed and failed tests of a message each.
LogDevice WideDevice(int i, int properties, int resources, int tests) {
  LogDevice device = SmallDevice(i);
  device.properties_ = {{"UDI", "disk" + std::to_string(i)}};
  for (int p = 0; p < properties; ++p) {
    if (p == 3) device.properties_.emplace_back("SLOT", std::to_string(i));
    device.properties_.emplace_back("P" + std::to_string(p), "value " + std::to_string(p));
  }
  device.resources_ = {{"IRQ", {}}};
  for (int r = 0; r < resources; ++r) {
    device.resources_[0].second.push_back({static_cast<uint64_t>(r), {{"LINE", "9"}}});
  }
  device.tests_.clear();
  for (int t = 0; t < tests; ++t) {
    device.tests_.push_back(TestOf("T" + std::to_string(t), t % 2 ? "FAILED" : "SUCCESS", 1));
  }
  return device;
}

LogGroup WithWideDevices(int count, int properties, int resources, int tests) {
  LogGroup group = SampleGroup();
  auto& devices = group.modules_[0].second.devices_;
  for (int i = 0; i < count; ++i) {
    devices.emplace_back("disk" + std::to_string(i), WideDevice(i, properties, resources, tests));
  }
  return group;
}

// The page written as shown is the page cut from the whole one, also when the history reads
// the entry's records short: whatever the entry holds, and wherever the page runs out.
TEST_F(ShownPageTest, WrittenAsShownIsTheWholePageCut) {
  struct Case {
    const char* what;
    std::function<LogGroup()> group;
  } cases[] = {
      {"a small entry", [] { return SampleGroup(); }},
      {"thousands of messages, then a warning and a device",
       [] {
         LogGroup group = WithDevices(1);
         FirstDevice(group).tests_ = {TestOf("PATTERN", "FAILED", 5000), TestOf("B", "WARNING", 1)};
         return group;
       }},
      {"thousands of devices", [] { return WithDevices(3000); }},
      {"thousands of tests, some without a result",
       [] {
         LogGroup group = SampleGroup();
         for (int i = 0; i < 3000; ++i) {
           FirstDevice(group).tests_.push_back(
               TestOf("T" + std::to_string(i), i % 3 == 0 ? "" : "SUCCESS", i % 5));
         }
         return group;
       }},
      {"thousands of properties, resources and device messages",
       [] {
         LogGroup group = WithDevices(2);
         LogDevice& device = group.modules_[0].second.devices_[1].second;
         for (int i = 0; i < 3000; ++i) {
           device.properties_.emplace_back("P" + std::to_string(i), std::string(i % 40, 'v'));
           device.messages_.push_back(Message("WARNING", "HOT", kNoon + i));
           device.resources_[0].second.push_back({static_cast<uint64_t>(i), {{"LINE", "9"}}});
         }
         return group;
       }},
      {"many wide devices, each slot after other properties",
       [] { return WithWideDevices(12, 300, 250, 250); }},
      {"a long value first",
       [] {
         LogGroup group = WithDevices(400);
         FirstDevice(group).properties_.emplace_back("DUMP", std::string(200000, 'A'));
         return group;
       }},
      {"long values, each followed by a long list",
       [] {
         LogGroup group = WithDevices(3);
         FirstDevice(group).properties_.emplace_back("DUMP", std::string(90000, 'A'));
         LogTest test = TestOf("PATTERN", "FAILED", 3000);
         test.messages_[7].text_ = std::string(70000, 'B');
         FirstDevice(group).tests_ = {test};
         return group;
       }},
  };
  for (const Case& c : cases) {
    const LogGroup group = c.group();
    const QString cut = HtmlGenerator::ShownHtml(WholePage(group));
    EXPECT_EQ(WrittenShown(group).toStdString(), cut.toStdString()) << c.what;
    EXPECT_EQ(HistoryShown(group).toStdString(), cut.toStdString()) << c.what;
  }
}

// What follows a long list shows as usual: a later test's warning and a later device's rows.
TEST_F(ShownPageTest, WhatFollowsALongListIsShown) {
  LogGroup group = WithDevices(1);
  LogTest warned = TestOf("REFRESH", "WARNING", 0);
  warned.messages_ = {Message("WARNING", "Refresh slow", kNoon)};
  FirstDevice(group).tests_ = {TestOf("PATTERN", "FAILED", 10000), warned};
  const QString shown = HistoryShown(group);
  EXPECT_TRUE(shown.contains(QStringLiteral("Refresh slow")));
  EXPECT_TRUE(shown.contains(QStringLiteral("DISK_0")));
  EXPECT_TRUE(shown.contains(QStringLiteral("<b>SLOT:</b>")));
  // The device after it logged one message of its own.
  EXPECT_EQ(shown.count(QStringLiteral("Mismatch at")), SHOWN_LIST_ITEMS + 1);
  EXPECT_EQ(MarkCounts(shown), std::make_pair(0, 10000 - SHOWN_LIST_ITEMS));
}

// A long value is cut short enough that every list after it shows its first items: the rows
// of its own table and the messages of a test.
TEST_F(ShownPageTest, ListsAfterALongValueShowTheirFirstItems) {
  const int long_value = 280000;
  const int messages = 1000;
  struct Case {
    const char* what;
    bool in_a_message;  // else a property
  } cases[] = {{"a long property", false}, {"a long message", true}};
  for (const Case& c : cases) {
    LogGroup group = WithDevices(1);
    LogDevice& device = FirstDevice(group);
    LogTest test = TestOf("PATTERN", "FAILED", messages);
    if (c.in_a_message) {
      test.messages_[0].text_ = std::string(long_value, 'M');
    } else {
      device.properties_.emplace_back("MODEL", std::string(long_value, 'M'));
    }
    device.properties_.emplace_back("SERIAL", "S3Z9NB0K123456");
    device.tests_ = {test};
    const QString shown = HistoryShown(group);
    EXPECT_EQ(shown.toStdString(), HtmlGenerator::ShownHtml(WholePage(group)).toStdString())
        << c.what;
    // A message's text is written between a blank after its kind and one after its last word.
    const int written = long_value + (c.in_a_message ? 2 : 0);
    EXPECT_EQ(shown.count(SHOWN_TEXT_CUT_MARK.arg(written - SHOWN_VALUE_LENGTH)), 1) << c.what;
    EXPECT_TRUE(shown.contains(QStringLiteral(">S3Z9NB0K123456<"))) << c.what;
    // The test's first messages (the long one among them) and the message of the device after.
    EXPECT_EQ(shown.count(QStringLiteral("Mismatch at")) + (c.in_a_message ? 1 : 0),
              SHOWN_LIST_ITEMS + 1)
        << c.what;
    EXPECT_EQ(MarkCounts(shown), std::make_pair(0, messages - SHOWN_LIST_ITEMS)) << c.what;
    EXPECT_TRUE(shown.contains(QStringLiteral("DISK_0<"))) << c.what;
  }
}

// However many devices or tests an entry holds, its page stays bounded, marks included, and
// every row a user would see is either shown or counted once.
TEST_F(ShownPageTest, PageStaysBoundedWhateverTheEntryHolds) {
  auto seen_rows = [](const QString& shown) {
    return shown.count(QStringLiteral("<tr")) - shown.count(QStringLiteral("colspan='3'")) -
           shown.count(QStringLiteral("<tr><td><table width ='100%'")) -
           shown.count(QStringLiteral("<tr><td style='white-space:pre-wrap;' ><b></b>"));
  };
  LogGroup tests = SampleGroup();
  for (int i = 0; i < 20000; ++i) {
    FirstDevice(tests).tests_.push_back(TestOf("T" + std::to_string(i), "SUCCESS", 0));
  }
  struct Case {
    const char* what;
    LogGroup group;
    int rows;  // that a user would see in the whole page
  } cases[] = {
      {"20,000 devices", WithDevices(20000), 1 + 2 + 1 + 2 + 20000 * 11},
      {"20,000 tests", tests, 1 + 2 + 1 + 2 + 20000},
  };
  for (const Case& c : cases) {
    const QString shown = HistoryShown(c.group);
    EXPECT_LT(shown.size(), 3 * SHOWN_PAGE_LENGTH) << c.what;
    EXPECT_LT(shown.count(QStringLiteral("list cut")), 2 * SHOWN_DEVICES) << c.what;
    // The entry's header is a row of its own.
    EXPECT_EQ(seen_rows(shown) - 1 + MarkCounts(shown).first, c.rows) << c.what;
  }
}

// A device that is shown is shown with what tells it apart, its Device ID and its slot, and no
// frame of it holds nothing but a mark; what is left out is counted as before.
TEST_F(ShownPageTest, ShownDevicesAreToldApart) {
  struct Case {
    const char* what;
    LogGroup group;
  } cases[] = {
      {"20,000 devices of a slot and a test", WithDevices(20000)},
      {"60 wide devices", WithWideDevices(60, 300, 250, 250)},
  };
  const QString header = QStringLiteral("font-size:14px'> ");
  for (const Case& c : cases) {
    const QString shown = HistoryShown(c.group);
    EXPECT_EQ(shown.toStdString(), HtmlGenerator::ShownHtml(WholePage(c.group)).toStdString())
        << c.what;
    const QStringList devices = shown.split(header).mid(1);
    // The first device is the sample one; all of those that follow are shown told apart.
    ASSERT_GT(devices.size(), 3) << c.what;
    for (int d = 1; d < devices.size(); ++d) {
      const QString number = QString::number(d - 1);
      EXPECT_TRUE(devices[d].startsWith(QStringLiteral("DISK_") + number + QLatin1Char('<')))
          << c.what << ": " << d;
      EXPECT_TRUE(devices[d].contains(QStringLiteral("<b>Device id:</b></td><td style='padding-"
                                                     "left: 35px; white-space:pre-wrap;' "
                                                     "width='60%'>disk") +
                                      number + QLatin1Char('<')))
          << c.what << ": " << d;
      EXPECT_TRUE(devices[d].contains(QStringLiteral("<b>SLOT:</b></td><td style='padding-left: "
                                                     "35px; white-space:pre-wrap;' width='60%'>") +
                                      number + QLatin1Char('<')))
          << c.what << ": " << d;
    }
    // A header, a properties table and a tests frame each hold a row of their own.
    for (const char* only_a_mark :
         {"<table cellspacing='0' cellpadding='3' style='margin: 5px 0px 0px;'><tr><td colspan",
          "<table  width='100%' cellspacing='0' cellpadding='2'><tr><td colspan",
          "cellpadding='5'><tr><td colspan"}) {
      EXPECT_FALSE(shown.contains(QLatin1String(only_a_mark))) << c.what << ": " << only_a_mark;
    }
    EXPECT_EQ(shown.count(QStringLiteral("cellpadding='0' border='1'")),
              shown.count(QStringLiteral("cellpadding='5'><tr bgcolor=")))
        << c.what;
  }
}

}  // namespace
