// The service thread and the system events of the console program, in process.
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <thread>

#include "CliController.h"
#include "CliTestSupport.h"
#include "ScanRecord.h"
#include "SystemEventsBridge.h"
#include "ThreadManager.h"
#include "mordu_service/MorduService.h"
#include "vantor/SystemEvents.h"

using cli_test::Arguments;
using cli_test::Environment;

namespace {

// The failure mode has to be set before the controller is made, because its constructor already
// brings up the service thread.
TEST(ThreadManager, MissingServiceEndsTheStartWithoutHanging) {
  Environment environment;
  mordu_service::SetFailureModeForTesting(mordu_service::FAILURE_NO_INSTANCE);
  std::ostringstream console;
  auto controller = std::make_unique<CliController>(&console);
  EXPECT_EQ(controller->service(), nullptr);
  Arguments args({"-A"});
  EXPECT_EQ(controller->Start(args.argc(), args.argv()), 1);
  EXPECT_EQ(console.str(), "Cannot load Mordu Service\n");
  // The failure is told by the return value of Start alone; ExitCode stays 0.
  EXPECT_EQ(controller->ExitCode(), 0);
  controller.reset();  // joins the ended thread
}

// Unlike the case above, the service itself exists here, so the start fails one step later, with
// another message, and the service still has to be released when the controller goes.
TEST(ThreadManager, MissingModuleListEndsTheStart) {
  Environment environment;
  mordu_service::SetFailureModeForTesting(mordu_service::FAILURE_NULL_MODULE_LIST);
  std::ostringstream console;
  auto controller = std::make_unique<CliController>(&console);
  ASSERT_NE(controller->service(), nullptr);
  Arguments args({"-A"});
  EXPECT_EQ(controller->Start(args.argc(), args.argv()), 1);
  EXPECT_EQ(console.str(), "Cannot load module(s)\n");
  EXPECT_EQ(controller->ExitCode(), 0);
  controller.reset();
  EXPECT_EQ(ThreadManager::CurrentService(), nullptr);
}

// Service and module list are checked right after construction without any wait, so the
// constructor must return only once the service thread has both ready.
TEST(ThreadManager, ControllerReleasesTheServiceWhenItEnds) {
  Environment environment;
  {
    std::ostringstream console;
    CliController controller(&console);
    EXPECT_NE(ThreadManager::CurrentService(), nullptr);
    EXPECT_NE(ThreadManager::Instance()->modules(), nullptr);
  }
  EXPECT_EQ(ThreadManager::CurrentService(), nullptr);
}

// The request stays set once made: a second break neither clears nor toggles it.
TEST(ThreadManager, ConsoleBreakAbortsOnce) {
  Environment environment;
  std::ostringstream console;
  CliController controller(&console);
  EXPECT_FALSE(AbortRequestedOnce());
  OnConsoleBreak();
  EXPECT_TRUE(AbortRequestedOnce());
  OnConsoleBreak();
  EXPECT_TRUE(AbortRequestedOnce());
}

TEST(ThreadManager, ScanProgressShowsAtMostTwiceASecond) {
  Environment environment(std::string(HARVEL_SOURCE_DIR) + "/tests/cli/fixtures/slow_modules");
  mordu_service::SetDelayScaleForTesting(1);
  std::ostringstream console;
  CliController controller(&console);
  Arguments args({"-Mslow", "-D"});
  ASSERT_EQ(controller.Start(args.argc(), args.argv()), 0);
  // Drops whatever Start has written, so that only the scan's own output is counted.
  console.str("");
  ModuleSelection* slow = controller.chosen_modules().at(0).second;
  const auto start = std::chrono::steady_clock::now();
  controller.ScanModule(slow);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_NE(slow->devices, nullptr);
  EXPECT_EQ(slow->devices->size(), 1u);
  const std::string out = console.str();
  size_t lines = 0;
  // The trailing blank and carriage return belong to the pattern: they keep the closing "Scanning
  // slow devices finished" line out of the count.
  for (size_t p = out.find("Scanning slow devices \r"); p != std::string::npos;
       p = out.find("Scanning slow devices \r", p + 1))
    ++lines;
  // One at the start, then one per half second while the scan runs.
  EXPECT_GE(lines, 2u) << out;
  // The measured time encloses the whole scan, so the bound holds on a slow machine too. A scan of
  // 1.3 s gives 1 + 2.6, cut to 3: lines at 0, 0.5 and 1.0 s.
  EXPECT_LE(lines, static_cast<size_t>(1 + seconds / 0.5)) << out;
  EXPECT_NE(out.find("[Info] Scanning slow devices finished\n \r"), std::string::npos);
}

// The controller frees its record as soon as a scan has been seen to end; the service
// thread must be done with it by then (the thread sanitizer sees a late notify).
TEST(ScanRecord, MayBeFreedAsSoonAsItsWaiterHasSeenItDone) {
  // The order of the two threads differs from round to round, so many rounds are needed to meet
  // the narrow moment between marking and returning.
  for (int i = 0; i < 2000; ++i) {
    auto* record = new ScanRecord();
    std::thread marker([record] { record->MarkDone(); });
    // WaitDone gives false when its time runs out, so the wait is simply repeated until the mark
    // is seen.
    while (!record->WaitDone(1000)) {
    }
    // Deliberately before the join: joining first would guarantee that MarkDone had returned and
    // would hide a late use of the record.
    delete record;
    marker.join();
  }
}

// The registered events and the blocked set are shared by the whole process, so each test starts
// with its own registration and nothing blocked, and clears both at its end.
class SystemEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetBlockedSystemEvents(0);
    RegisterSystemEvents();
  }
  void TearDown() override {
    SetBlockedSystemEvents(0);
    GetSystemEvents()->Clear();
  }
  static bool Deliver(unsigned message, unsigned parameter, int64_t* answer) {
    return GetSystemEvents()->Deliver(message, parameter, answer);
  }
  Environment environment_;
};

// No controller exists when the event arrives, so the bridge answers it alone and keeps its bit as
// pending. Making the controller then hands that bit to the service.
TEST_F(SystemEventsTest, EventsBeforeTheServiceAreReplayedAtAttach) {
  // Starts at a value other than the expected one, so that the 0 must have been written by the
  // handler.
  int64_t answer = 77;
  ASSERT_TRUE(Deliver(0x11, 0, &answer));
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(SystemEventsBridge::pending_events(), 0x01u);
  std::ostringstream console;
  CliController controller(&console);
  ASSERT_NE(controller.service(), nullptr);
  EXPECT_EQ(controller.service()->system_events(), 0x01u);
}

// The parameter takes part in choosing the bit: message 0x11 records 0x08 with 0x80000000 but 0x01
// with 0. Bits add up over the rows, hence the masks instead of equality.
TEST_F(SystemEventsTest, RowsAnswerAndRecordTheirEvents) {
  struct Case {
    unsigned message, parameter;
    uint32_t bit;
    int64_t answer;
  };
  const Case cases[] = {
      {0x218, 4, 0x20, 1}, {0x218, 6, 0x20, 1}, {0x2B1, 2, 0x10, 1},   {0x11, 0x80000000u, 0x08, 0},
      {0x2B1, 7, 0x80, 1}, {0x11, 0, 0x01, 0},  {0x2B2, 0, 0x100, 55},  // writes no answer
  };
  std::ostringstream console;
  CliController controller(&console);
  for (const Case& c : cases) {
    // The same 55 as in the last row, where finding it again means that the answer was left
    // untouched.
    int64_t answer = 55;
    ASSERT_TRUE(Deliver(c.message, c.parameter, &answer)) << c.message;
    EXPECT_EQ(answer, c.answer) << c.message << "/" << c.parameter;
    EXPECT_NE(SystemEventsBridge::pending_events() & c.bit, 0u);
    EXPECT_NE(controller.service()->system_events() & c.bit, 0u);
  }
  // A caller that wants no answer may pass null.
  EXPECT_TRUE(Deliver(0x218, 4, nullptr));
}

TEST_F(SystemEventsTest, ShutdownWaitsWhileARunIsBlockingIt) {
  std::ostringstream console;
  CliController controller(&console);
  // 9 is 0x08 + 0x01, the bits of the two 0x11 rows in the table above.
  SetBlockedSystemEvents(9);
  std::atomic<bool> returned{false};
  int64_t answer = 77;
  // Needs a thread of its own, since Deliver does not return while the event is blocked.
  std::thread query([&] {
    Deliver(0x11, 0, &answer);
    returned = true;
  });
  // The service hears of it at once; the answer waits for the run's end.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((controller.service()->system_events() & 0x01) == 0 &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_NE(controller.service()->system_events() & 0x01, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(returned.load());
  // Has to come before the join, which would otherwise wait for a Deliver that cannot return. The
  // answer is read only after the join, when the thread no longer writes it.
  SetBlockedSystemEvents(0);
  query.join();
  EXPECT_TRUE(returned.load());
  EXPECT_EQ(answer, 0);
}

}  // namespace
