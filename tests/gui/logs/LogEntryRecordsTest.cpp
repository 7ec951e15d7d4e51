// An entry's records read back on the thread of a work aside: the reading tells how far it has
// got, within its share of the step, and a stop cuts it short.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "logs/reading/AsideProgress.h"
#include "logs/reading/LogEntryRecords.h"

namespace {

constexpr size_t kMessages = 50000;

LogGroup GroupOfOneLongTest() {
  LogGroup group;
  group.number_ = 1714565400;
  group.modules_.emplace_back("STORAGE", LogModule());
  LogModule& module = group.modules_.back().second;
  module.name_ = "STORAGE";
  module.devices_.emplace_back("UDI-1", LogDevice());
  LogDevice& device = module.devices_.back().second;
  device.display_name_ = "Disk";
  LogTest test;
  test.name_ = "SMART";
  test.status_ = "PASSED";
  for (size_t n = 0; n < kMessages; ++n) {
    LogMessage message;
    message.time_ = static_cast<int64_t>(n);
    message.kind_ = "MESSAGE";
    message.text_ = "message " + std::to_string(n);
    test.messages_.push_back(std::move(message));
  }
  device.tests_.push_back(std::move(test));
  return group;
}

class Listener final : public AsideStepListener {
 public:
  explicit Listener(int stop_at) : stop_at_(stop_at) {}
  bool Within(qint64 part, qint64 parts) override {
    told.push_back(parts > 0 ? static_cast<double>(part) / static_cast<double>(parts) : -1);
    return static_cast<int>(told.size()) < stop_at_;
  }
  bool Stopping() const override { return static_cast<int>(told.size()) >= stop_at_; }
  std::vector<double> told;

 private:
  int stop_at_;
};

struct Listening {
  explicit Listening(AsideStepListener* listener) { SetAsideStepListener(listener); }
  ~Listening() { SetAsideStepListener(nullptr); }
};

TEST(LogEntryRecords, ReadingALongEntryAsideTellsHowFarWithinItsShare) {
  LogEntryRecords records;
  records.Append(GroupOfOneLongTest());
  Listener listener(INT_MAX);
  LogGroup group;
  {
    const Listening listening(&listener);
    group = records.Group(0);
  }
  ASSERT_EQ(group.modules_.size(), 1u);
  ASSERT_EQ(group.modules_[0].second.devices_.size(), 1u);
  const LogTest& test = group.modules_[0].second.devices_[0].second.tests_.at(0);
  ASSERT_EQ(test.messages_.size(), kMessages);
  EXPECT_EQ(test.messages_.back().text_, "message " + std::to_string(kMessages - 1));
  // Every few thousand messages, rising, and never past the reading's share of the step.
  ASSERT_GE(listener.told.size(), kMessages / 4096 - 1);
  for (size_t n = 1; n < listener.told.size(); ++n) EXPECT_GT(listener.told[n], listener.told[n - 1]);
  EXPECT_GT(listener.told.back(), 0.5 * ASIDE_READ_SHARE / 100.0);
  EXPECT_LE(listener.told.back(), ASIDE_READ_SHARE / 100.0);
}

TEST(LogEntryRecords, AStopCutsTheReadingShortAndOtherThreadsReadAsBefore) {
  LogEntryRecords records;
  records.Append(GroupOfOneLongTest());
  Listener listener(2);
  LogGroup cut;
  {
    const Listening listening(&listener);
    cut = records.Group(0);
  }
  EXPECT_EQ(listener.told.size(), 2u);  // nothing asked once it was told to stop
  const auto& devices = cut.modules_.at(0).second.devices_;
  const size_t read = devices.empty() || devices[0].second.tests_.empty()
                          ? 0
                          : devices[0].second.tests_[0].messages_.size();
  EXPECT_LT(read, kMessages);
  // Without a listener the same entry reads whole.
  const LogGroup whole = records.Group(0);
  EXPECT_EQ(whole.modules_.at(0).second.devices_.at(0).second.tests_.at(0).messages_.size(),
            kMessages);
}

}  // namespace
