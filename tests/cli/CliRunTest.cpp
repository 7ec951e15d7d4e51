// The pieces of a console run in the process: the event queue and its pacing slots, the
// listeners, the protocol's standard-input poller, the tool base class, and the resolution
// of selections into runs.
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "CliController.h"
#include "CliEvent.h"
#include "CliSuiteListener.h"
#include "CliTestListener.h"
#include "CliTestSupport.h"
#include "EventQueue.h"
#include "ModuleSelection.h"
#include "StdinPoller.h"
#include "ToolCli.h"
#include "mordu_service/InputRequest.h"
#include "mordu_service/MorduService.h"
#include "support/FakeModules.h"
#include "support/TempFolder.h"

namespace {

using namespace std::chrono_literals;

// How long a call that must come back may take: long enough for a busy machine to run the
// thread, while one that blocks for good still fails.
constexpr auto kSoon = 10s;

// A call that must come back; a lost pacing slot would block it for good.
template <typename F>
bool ReturnsSoon(F call) {
  // The async policy forces a thread of its own. With a deferred policy the call would never start
  // here, and wait_for would answer deferred instead of ready.
  auto done = std::async(std::launch::async, call);
  return done.wait_for(kSoon) == std::future_status::ready;
}

// Empties the queue and returns the event types in the order they were posted. Peek gives null on
// an empty queue, which ends the loop. Pop takes the event off without freeing it, so the pointer
// read before it is still good for Dispose.
std::vector<int> Drain(EventQueue& queue) {
  std::vector<int> types;
  while (CliEvent* event = queue.Peek()) {
    types.push_back(event->type);
    queue.Pop();
    CliEvent::Dispose(event);
  }
  return types;
}

// Nothing in this test posts a slot or an acknowledgement, so the second and third rounds can
// return only if each refused start gave back what it took.
TEST(CliSuiteListener, NullDiagnosticOrTestGivesItsSlotBack) {
  EventQueue queue;
  CliSuiteListener listener;
  listener.set_queue(&queue);
  for (int i = 0; i < 3; ++i) {
    bool answer = true;
    EXPECT_TRUE(ReturnsSoon([&] { answer = listener.OnDiagStarted(nullptr, nullptr, i); }));
    EXPECT_FALSE(answer);
    EXPECT_TRUE(ReturnsSoon([&] { answer = listener.OnTestStarted(nullptr, nullptr, nullptr); }));
    EXPECT_FALSE(answer);
  }
  // A refused start posts no event either, so the main loop never sees a start without an end.
  EXPECT_TRUE(queue.IsEmpty());
}

// The test plays both sides: the listener calls stand for the service thread, PostTestSlot for the
// main thread. One test slot is free from the beginning, so the first OnTestStarted returns
// without a post; the second needs the one posted below.
TEST(CliSuiteListener, EventsKeepTheirOrderAndThePacing) {
  EventQueue queue;
  CliSuiteListener listener;
  listener.set_queue(&queue);
  // A test of the demo kind, enough for the listener.
  harvel_test::FakeTest test("T", {}, {3, 1, 7, 9});
  EXPECT_TRUE(listener.OnSuiteStarted(nullptr, nullptr, 1));
  EXPECT_TRUE(listener.OnDiagSuiteStarted(nullptr));
  EXPECT_TRUE(listener.OnTestStarted(nullptr, nullptr, &test));
  EXPECT_FALSE(listener.test_finished());
  listener.OnTestFinished(nullptr, nullptr, &test, mordu_service::TEST_WARNING);
  EXPECT_TRUE(listener.test_finished());
  // The next test waits until the main thread has handled the previous end.
  auto next = std::async(std::launch::async,
                         [&] { return listener.OnTestStarted(nullptr, nullptr, &test); });
  // Running into the timeout is the expected result here: it shows that the second start is still
  // waiting, although the first test has already ended.
  EXPECT_EQ(next.wait_for(200ms), std::future_status::timeout);
  queue.PostTestSlot();
  ASSERT_EQ(next.wait_for(kSoon), std::future_status::ready);
  EXPECT_TRUE(next.get());
  listener.OnDiagSuiteFinished(nullptr, nullptr, "R");
  listener.OnSuiteFinished();

  // Written out instead of calling Drain, because the payloads have to be read before Dispose
  // takes the event.
  std::vector<int> types;
  while (CliEvent* event = queue.Peek()) {
    types.push_back(event->type);
    if (event->type == CLI_EVENT_TEST_STARTED) {
      // The event's type is what tells which payload struct the pointer leads to, so each cast is
      // valid only under its own type check.
      auto* payload = static_cast<TestStartedPayload*>(event->payload);
      EXPECT_EQ(payload->name, "T");
      // 7 is the third of the four numbers given to the FakeTest above.
      EXPECT_EQ(payload->attributes.sequence, 7u);
    }
    if (event->type == CLI_EVENT_TEST_FINISHED) {
      EXPECT_EQ(static_cast<TestFinishedPayload*>(event->payload)->status, 5);
    }
    if (event->type == CLI_EVENT_DEVICE_FINISHED) {
      EXPECT_EQ(static_cast<DeviceFinishedPayload*>(event->payload)->result, "R");
    }
    queue.Pop();
    CliEvent::Dispose(event);
  }
  // Suite start 1, device start 2, first test 4 and 5 with its end 6, second test 4 and 5 without
  // an end, device end 8, suite end 9.
  EXPECT_EQ(types, (std::vector<int>{1, 2, 4, 5, 6, 4, 5, 8, 9}));
}

// A diagnostic start is held up twice: it needs the free slot, then the acknowledgement of its own
// event. The first start finds the slot free and lacks only the acknowledgement; the second lacks
// both, because OnDiagFinished alone does not free the slot.
TEST(CliSuiteListener, DiagnosticStartWaitsForTheMainThread) {
  EventQueue queue;
  CliSuiteListener listener;
  listener.set_queue(&queue);
  harvel_test::FakeDiagnostic diagnostic("D");
  auto start = std::async(std::launch::async,
                          [&] { return listener.OnDiagStarted(&diagnostic, nullptr, 0); });
  EXPECT_EQ(start.wait_for(200ms), std::future_status::timeout);
  queue.PostDiagAck();
  ASSERT_EQ(start.wait_for(kSoon), std::future_status::ready);
  EXPECT_TRUE(start.get());
  listener.OnDiagFinished();
  // The next diagnostic waits for the previous one's end to be handled.
  auto second = std::async(std::launch::async,
                           [&] { return listener.OnDiagStarted(&diagnostic, nullptr, 1); });
  EXPECT_EQ(second.wait_for(200ms), std::future_status::timeout);
  queue.PostDiagSlot();
  // May come before the second thread has reached its wait, so an acknowledgement has to be kept
  // until somebody takes it.
  queue.PostDiagAck();
  ASSERT_EQ(second.wait_for(kSoon), std::future_status::ready);
  // A 3 for each of the two starts, with the 7 of the first one's end between them.
  EXPECT_EQ(Drain(queue), (std::vector<int>{3, 7, 3}));
}

// A progress of -1 means that none has been reported since the beginning or the last reset.
// Message and progress are cleared separately.
TEST(CliTestListener, KeepsTheLastMessageAndNeverAsks) {
  CliTestListener listener;
  EXPECT_EQ(listener.progress(), -1);
  listener.OnProgress(nullptr, nullptr, nullptr, 30, "READING");
  // An empty text still moves the progress to 60 but leaves the earlier message standing; only
  // ClearMessage empties it.
  listener.OnProgress(nullptr, nullptr, nullptr, 60, "");
  EXPECT_EQ(listener.progress(), 60);
  EXPECT_EQ(listener.message(), "READING");
  listener.ClearMessage();
  EXPECT_EQ(listener.message(), "");
  listener.ResetProgress();
  EXPECT_EQ(listener.progress(), -1);
  EXPECT_FALSE(listener.IsInteractive());
  mordu_service::InputRequest request("Q", "SURE", mordu_service::REQUEST_QUESTION,
                                      mordu_service::BUTTONS_YES_NO);
  // Set to yes beforehand, so that the ANSWER_NONE found afterwards must have been written by
  // OnInteraction.
  request.answer_ = mordu_service::ANSWER_YES;
  listener.OnInteraction(&request);
  EXPECT_EQ(request.answer_, mordu_service::ANSWER_NONE);
  listener.OnInteraction(nullptr);
}

// The poller passes over the 'x', takes the 'A' as the abort and ends its polling by itself.
TEST(StdinPoller, ReadsOneByteAtATimeAndStopsAfterTheAbortByte) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    StdinPoller poller(fds[0]);
    EXPECT_EQ(poller.byte(), 0);
    ASSERT_EQ(poller.Start(), 0);
    ASSERT_EQ(write(fds[1], "xA", 2), 2);
    const auto until = std::chrono::steady_clock::now() + kSoon;
    while (poller.polling() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(poller.polling());
    EXPECT_TRUE(poller.AbortReceived());
    EXPECT_EQ(poller.byte(), 'A');
    // Later input is left where it is.
    ASSERT_EQ(write(fds[1], "z", 1), 1);
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(poller.byte(), 'A');
  }
  // The poller is gone by now, so nothing else reads from the pipe. It leaves the descriptor open,
  // which is why the test can still read from it and closes both ends itself.
  char rest = 0;
  EXPECT_EQ(read(fds[0], &rest, 1), 1);
  EXPECT_EQ(rest, 'z');
  close(fds[0]);
  close(fds[1]);
}

TEST(StdinPoller, LeavesAFileAloneAndStopsQuickly) {
  harvel_test::TempFolder folder;
  const std::string path = folder.path() + "/input";
  FILE* file = std::fopen(path.c_str(), "w+");
  ASSERT_NE(file, nullptr);
  std::fputs("a", file);
  std::fflush(file);
  // Puts the offset back to the start. Left at the end of the file, a read by the poller would
  // find nothing and the check for the untouched 'a' would prove nothing.
  std::rewind(file);
  auto poller = std::make_unique<StdinPoller>(fileno(file));
  ASSERT_EQ(poller->Start(), 0);
  // The thread sets the byte when it runs, which on a busy machine may be late.
  const auto until = std::chrono::steady_clock::now() + kSoon;
  while (poller->byte() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(5ms);
  // The cast matters where char is signed: the byte is then -1, which would not equal the int
  // 0xFF.
  EXPECT_EQ(poller->byte(), static_cast<char>(0xFF));
  // Two of its cycles, in which it would have read the file.
  std::this_thread::sleep_for(250ms);
  EXPECT_FALSE(poller->AbortReceived());
  EXPECT_EQ(poller->byte(), static_cast<char>(0xFF));
  const auto stop = std::chrono::steady_clock::now();
  // Destroying the poller ends its thread, and this wait is what the one-second limit measures.
  poller.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - stop, 1s);
  // The stream shares its file offset with the descriptor given to the poller, so 'a' comes back
  // only if the poller has read nothing.
  EXPECT_EQ(std::fgetc(file), 'a');
  std::fclose(file);
}

// Does nothing when run or aborted, which leaves just the base class's handling of properties to
// test.
class PlainTool : public ToolCli {
 public:
  int Run(int, char**) override { return 0; }
  int Abort() override { return 0; }
};

TEST(ToolCli, PropertiesKeepTheirFirstValueAndCopy) {
  PlainTool tool;
  tool.SetProperty({"BOOTABLE", "FALSE"});
  tool.SetProperty({"BOOTABLE", "TRUE"});
  tool.SetProperty({"MODE", "X"});
  EXPECT_EQ(tool.properties.at("BOOTABLE"), "FALSE");
  PlainTool copy(tool);
  EXPECT_EQ(copy.properties, tool.properties);
  PlainTool other;
  // Tells replacing from merging: after the assignment OLD must be gone, leaving only BOOTABLE and
  // MODE.
  other.SetProperty({"OLD", "1"});
  other = tool;
  EXPECT_EQ(other.properties, tool.properties);
}

// Selections resolved into runs against the fixture modules, in the process.
class BuildRunsTest : public ::testing::Test {
 protected:
  BuildRunsTest()
      : environment_(std::string(HARVEL_SOURCE_DIR) + "/tests/cli/fixtures/run_modules") {}

  // Starts a new controller with the arguments, then scans the first chosen module and builds its
  // runs; null when the start fails. The selection comes out of the controller, which the next
  // Parse destroys, so a result has to be used before parsing again.
  ModuleSelection* Parse(std::vector<std::string> args, bool protocol = false) {
    if (protocol) args.insert(args.begin(), "--XEL");
    controller_.reset();  // one controller (and service thread) at a time
    // Replaced only after the old controller is gone, so an argument vector outlives the
    // controller that was started with it.
    arguments_ = std::make_unique<cli_test::Arguments>(args);
    controller_ = std::make_unique<CliController>(&console_);
    if (controller_->Start(arguments_->argc(), arguments_->argv()) != 0) return nullptr;
    ModuleSelection* selection = controller_->chosen_modules().front().second;
    // The scan comes first because the runs are built for the devices it finds.
    controller_->ScanModule(selection);
    controller_->BuildRuns(*selection);
    return selection;
  }

  // Per run: device id, then per diagnostic its name and the test names with parameters.
  static std::string Describe(const ModuleSelection& selection) {
    std::string text;
    // The leading colons are needed: inside a gtest fixture plain Run finds the member function of
    // testing::Test, not this type.
    for (const ::Run* run : selection.runs) {
      text += "[" + (run->device != nullptr ? run->device->id() : std::string("-")) + "]";
      for (const auto& diagnostic : run->diagnostics) {
        text += " " + diagnostic.first->name() + ":";
        for (const auto& test : diagnostic.second) {
          text += " " + test.first->name();
          for (const auto& p : test.second) text += "(" + p.first + ")";
        }
      }
    }
    return text;
  }

  // Members are destroyed in reverse order, so the controller goes first, while the console it
  // writes to, its arguments and the environment still exist. Keep controller_ last.
  cli_test::Environment environment_;
  std::ostringstream console_;
  std::unique_ptr<cli_test::Arguments> arguments_;
  std::unique_ptr<CliController> controller_;
};

// With no diagnostic named, QUICK_CHECK is taken. READ does not apply to device 1, so the count is
// 2 tests on device 0 plus 1 on device 1, which makes 3.
TEST_F(BuildRunsTest, DefaultDiagnosticSkipsInapplicableTestsOutsideTheProtocol) {
  ModuleSelection* s = Parse({"-Mdisk"});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Describe(*s), "[0] QUICK_CHECK: READ SEEK[1] QUICK_CHECK: SEEK");
  EXPECT_EQ(CliController::CountTests(s->runs), 3u);
}

// LABEL stays in the run of device 0 here, whereas the same -K without the protocol drops it
// there. A module without devices gets a single run whose device is null, shown as "-".
TEST_F(BuildRunsTest, ProtocolIncludesEveryTestAndRunsWithoutDevice) {
  ModuleSelection* s = Parse({"-Mdisk", "-K"}, true);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Describe(*s), "[0] OTHER_CHECK: LABEL[1] OTHER_CHECK: LABEL");
  s = Parse({"-Mempty", "-Q"}, true);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Describe(*s), "[-] EMPTY_CHECK: NOTHING");
}

// OTHER_CHECK has only LABEL, which does not apply to device 0, so nothing of it remains there.
// Device 1 keeps both diagnostics.
TEST_F(BuildRunsTest, WhollyInapplicableDiagnosticIsDroppedWithAWarning) {
  ModuleSelection* s = Parse({"-Mdisk", "-K", "-Q"});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Describe(*s), "[0] QUICK_CHECK: READ SEEK[1] OTHER_CHECK: LABEL QUICK_CHECK: SEEK");
  EXPECT_NE(console_.str().find("[Warning] Other check are not supported for device: 0\n"),
            std::string::npos)
      << console_.str();
}

// Device 0 is not named and gets no run. The unknown 9 does not fail the start; it is put in
// missing_devices.
TEST_F(BuildRunsTest, DevicesGivenTwiceRunOnceAndMissingOnesAreNoted) {
  ModuleSelection* s = Parse({"-Mdisk", "-Qr", "1", "9", "1"});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Describe(*s), "[1] QUICK_CHECK: SEEK");
  EXPECT_EQ(s->missing_devices, std::vector<std::string>{"9"});
}

}  // namespace
