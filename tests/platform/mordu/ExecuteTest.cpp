// Runs through MorduService::Execute: callback order and thread, abort, questions,
// statuses and the rules for refused starts.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <thread>

#include "MorduTestSupport.h"
#include "mordu_service/ToolResult.h"

namespace mordu_test {
namespace {

// Loads the fixture modules, scans ALPHA and takes its first device. One listener fills both the
// suite slot and the test slot, so a single recording holds the calls of both kinds in the order
// in which they came.
class MorduExecute : public MorduServiceFixture {
 protected:
  void SetUp() override {
    MorduServiceFixture::SetUp();
    ASSERT_NE(service_->LoadModules(false), nullptr);
    alpha_ = Module("ALPHA");
    ASSERT_NE(alpha_, nullptr);
    // The component list stays empty until a scan has succeeded, so this must come before the
    // at(0) below.
    ASSERT_TRUE(alpha_->Scan());
    disk_ = alpha_->system_components()->at(0);
    service_->set_suite_listener(&listener_);
    service_->set_test_listener(&listener_);
  }
  ModuleInterfaceView* alpha_ = nullptr;
  SystemComponentView* disk_ = nullptr;
  RecordingListener listener_;
};

TEST_F(MorduExecute, TwoTestRunCallsListenersInOrderOnCallingThread) {
  // SECOND ends with status 5, yet Execute returns 0: a test's outcome reaches the caller through
  // the listener and the log, not through the return value.
  ASSERT_EQ(service_->Execute(alpha_, disk_, List(alpha_, "QUICK", {"FIRST", "SECOND"}), 1234), 0);
  std::vector<std::string> calls = listener_.Calls();
  ASSERT_FALSE(calls.empty());
  // The result token is not known beforehand, so it is read from the last call but one and then
  // demanded in both finish calls and in the log. If the run does not end with SuiteFinished,
  // result stays empty and the match below stops the test.
  const std::string result = calls.back() == "SuiteFinished" ? calls[calls.size() - 2] : "";
  std::smatch match;
  std::regex code("SystemComponentFinished (\\S+)");
  ASSERT_TRUE(std::regex_match(result, match, code)) << result;
  const std::string token = match[1];
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "SuiteStarted ALPHA 1234", "SystemComponentStarted", "DiagSuiteStarted 0",
                       "DiagStarted QUICK", "TestStarted FIRST", "Progress FIRST 50 HALF_WAY",
                       "Progress FIRST 100 DONE", "TestFinished FIRST 0", "TestStarted SECOND",
                       "Progress SECOND 100 DONE", "TestFinished SECOND 5", "DiagFinished",
                       "DiagSuiteFinished " + token, "SystemComponentFinished " + token,
                       "SuiteFinished"}));
  // Callbacks come on the thread that called Execute, so a listener needs no hand-over between
  // threads of its own.
  for (std::thread::id id : listener_.threads) EXPECT_EQ(id, std::this_thread::get_id());
  // The device result is the log's "STOP TESTS" token.
  EXPECT_NE(LogText().find("STOP TESTS " + token + "\n"), std::string::npos);
}

// An abort in the middle of LONG must finish it with status 4, and the tests after it too, even
// those of the next diagnostic. The cancelled tests still get their start and finish calls, but no
// progress calls.
TEST_F(MorduExecute, AbortFromAnotherThreadCancelsCurrentAndRemainingTests) {
  std::atomic<bool> aborted{false};
  std::thread aborter;
  listener_.on_call = [&](const std::string& call) {
    // The exchange lets just the first matching call start a thread. Assigning to aborter while it
    // is still joinable would end the program.
    if (call == "Progress LONG 10 STEP" && !aborted.exchange(true)) {
      aborter = std::thread([this] { service_->Abort(); });
    }
  };
  DiagnosticList list = List(alpha_, "EXTENDED", {"LONG", "FIRST"});
  // List builds entries for one diagnostic at a time, so the second diagnostic is made on its own
  // and appended. It shows that the abort reaches past the end of the current diagnostic.
  const DiagnosticList quick = List(alpha_, "QUICK", {"SECOND"});
  list.push_back(quick[0]);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(service_->Execute(alpha_, disk_, list, 5), 0);
  const auto took = std::chrono::steady_clock::now() - started;
  // Without the progress call no thread was started, and join would throw. When there is one, it
  // has to be joined before aborter goes out of scope.
  if (aborter.joinable()) aborter.join();
  EXPECT_LT(took, std::chrono::milliseconds(3000)) << "the abort did not end the long test";

  EXPECT_EQ(
      Only(listener_.Calls(), {"Diag", "Test", "Progress"}),
      (std::vector<std::string>{"DiagSuiteStarted 0", "DiagStarted EXTENDED", "TestStarted LONG",
                                "Progress LONG 10 STEP", "TestFinished LONG 4", "TestStarted FIRST",
                                "TestFinished FIRST 4", "DiagFinished", "DiagStarted QUICK",
                                "TestStarted SECOND", "TestFinished SECOND 4", "DiagFinished",
                                Only(listener_.Calls(), {"DiagSuiteFinished"}).at(0)}));
  // Every test has its start and stop lines; those never started show 0 seconds.
  const std::string log = LogText();
  // The groups hold the test's name, its status word and the whole seconds. A line that ends in "
  // STOP LONG ABORTED 0 S" gives "LONG ABORTED 0".
  std::regex stop("\\S+ STOP (\\S+) (\\S+) (\\d+) S\n");
  std::vector<std::string> stops;
  // The iterator keeps pointing into log and stop, so both must be named objects that outlive the
  // loop. Iterating over a temporary LogText() would leave it dangling.
  for (std::sregex_iterator it(log.begin(), log.end(), stop), end; it != end; ++it) {
    stops.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
  }
  EXPECT_EQ(stops,
            (std::vector<std::string>{"LONG ABORTED 0", "FIRST ABORTED 0", "SECOND ABORTED 0"}));
  // Other messages may stand between the start line and RUN_ABORTED, but RUN_ABORTED must be the
  // last message before the stop line.
  EXPECT_TRUE(std::regex_search(
      log,
      std::regex(" START LONG\n(\\S+ MESSAGE \\S+.*\n)*\\S+ MESSAGE RUN_ABORTED\n\\S+ STOP LONG ")))
      << log;
  EXPECT_NE(log.find("--- ALPHA\n"), std::string::npos);

  // The abort is forgotten at the next Execute.
  listener_.calls.clear();
  listener_.on_call = nullptr;
  service_->Execute(alpha_, disk_, List(alpha_, "QUICK", {"FIRST"}), 6);
  EXPECT_EQ(Only(listener_.Calls(), {"TestFinished"}),
            (std::vector<std::string>{"TestFinished FIRST 0"}));
}

// One row of the question table: whether the listener says it is interactive, the answer it gives,
// the status that ASK must finish with, and whether the question may reach the listener at all.
struct QuestionCase {
  bool interactive;
  int answer;
  int status;
  bool asked;
};

// Inherits the loaded and scanned fixture, which is set up anew for each row.
class MorduQuestion : public MorduExecute, public ::testing::WithParamInterface<QuestionCase> {};

// For the row {true, ANSWER_NO, TEST_FAIL, true} exactly one Interaction must be recorded, and ASK
// must finish with TEST_FAIL. A row with asked set to false demands no Interaction at all.
TEST_P(MorduQuestion, AnswerDecidesStatus) {
  const QuestionCase c = GetParam();
  listener_.interactive = c.interactive;
  listener_.answer = c.answer;
  service_->Execute(alpha_, disk_, List(alpha_, "EXTENDED", {"ASK"}), 1);
  const std::vector<std::string> calls = listener_.Calls();
  EXPECT_EQ(Only(calls, {"Interaction"}).size(), c.asked ? 1u : 0u);
  EXPECT_EQ(Only(calls, {"TestFinished"}),
            (std::vector<std::string>{"TestFinished ASK " + std::to_string(c.status)}));
  // The question's fields are there to compare only if the question was put to the listener.
  if (c.asked) {
    EXPECT_EQ(listener_.question_fields,
              (std::vector<std::string>{"LOOK_AT_THE_FRONT label", "NOT_SHOWN plain"}));
  }
}

// The last row offers a yes that must have no effect: without an interactive listener the answer
// is never asked for, so the test ends as TEST_UNRECOGNIZED and not as passed.
INSTANTIATE_TEST_SUITE_P(
    Answers, MorduQuestion,
    ::testing::Values(QuestionCase{true, ANSWER_YES, TEST_PASSED, true},
                      QuestionCase{true, ANSWER_NO, TEST_FAIL, true},
                      QuestionCase{true, ANSWER_OK, 6, true},  // no branch: the final status
                      QuestionCase{false, ANSWER_YES, TEST_UNRECOGNIZED, false}));

// The listener gets the number 42 unchanged, while the log writes INVALID in the place where a
// known status has its word, such as ABORTED for 4.
TEST_F(MorduExecute, OutOfRangeStatusIsPassedOnAndLoggedAsInvalid) {
  service_->Execute(alpha_, disk_, List(alpha_, "EXTENDED", {"ODD"}), 1);
  EXPECT_EQ(Only(listener_.Calls(), {"TestFinished"}),
            (std::vector<std::string>{"TestFinished ODD 42"}));
  EXPECT_TRUE(std::regex_search(LogText(), std::regex(" STOP ODD INVALID \\d+ S\n")));
}

// Without a device DiagSuiteStarted carries null and NO_DEVICE_FOUND follows as a message. Neither
// this nor an empty list may leave a started suite or device without its finish call.
TEST_F(MorduExecute, NullDeviceAndEmptyListStillReportSuiteAndDevicePairs) {
  service_->Execute(alpha_, nullptr, DiagnosticList(), 9);
  // A null device runs the listed tests without the applicability check.
  service_->Execute(alpha_, nullptr, List(alpha_, "QUICK", {"FIRST"}), 9);
  const std::vector<std::string> calls =
      Only(listener_.Calls(), {"Suite", "SystemComponent", "DiagSuite", "TestFinished"});
  // 7 + 8 = 15: the empty run fills indexes 0 to 6, and the second run fills 7 to 14, one more
  // because of its TestFinished at index 11.
  ASSERT_EQ(calls.size(), 15u);
  EXPECT_EQ(calls[0], "SuiteStarted ALPHA 9");
  EXPECT_EQ(calls[2], "DiagSuiteStarted null");
  EXPECT_EQ(calls[3], "SuiteMessage NO_DEVICE_FOUND");
  EXPECT_EQ(calls[6], "SuiteFinished");
  EXPECT_EQ(calls[11], "TestFinished FIRST 0");
  EXPECT_EQ(calls[14], "SuiteFinished");
  EXPECT_NE(LogText().find("UDI: NO_DEVICE_FOUND\n"), std::string::npos);
}

// Applicability is judged test by test. FIRST does not apply to the second device, so it finishes
// with 3 and reports no progress, while SECOND in the same diagnostic runs as usual.
TEST_F(MorduExecute, TestThatDoesNotApplyFinishesNotApplicable) {
  SystemComponentView* tape = alpha_->system_components()->at(1);
  EXPECT_FALSE(Test(Diagnostic(alpha_, "QUICK"), "FIRST")->AppliesTo(tape));
  service_->Execute(alpha_, tape, List(alpha_, "QUICK", {"FIRST", "SECOND"}), 1);
  EXPECT_EQ(Only(listener_.Calls(), {"TestFinished", "Progress"}),
            (std::vector<std::string>{"TestFinished FIRST 3", "Progress SECOND 100 DONE",
                                      "TestFinished SECOND 5"}));
}

// A refusal is the listener's reply to the start call, so that call is still recorded. What must
// be missing is the matching finish call, and the run must go on with the next test.
TEST_F(MorduExecute, RefusedStartsSkipWithoutFinishCalls) {
  listener_.refuse_test = "FIRST";
  service_->Execute(alpha_, disk_, List(alpha_, "QUICK", {"FIRST", "SECOND"}), 1);
  EXPECT_EQ(Only(listener_.Calls(), {"Test", "DiagFinished"}),
            (std::vector<std::string>{"TestStarted FIRST", "TestStarted SECOND",
                                      "TestFinished SECOND 5", "DiagFinished"}));
  listener_.calls.clear();
  // Refusing the diagnostic drops its tests and its DiagFinished as well, but the suite must still
  // be closed.
  listener_.refuse_diagnostics = true;
  service_->Execute(alpha_, disk_, List(alpha_, "QUICK", {"FIRST"}), 1);
  EXPECT_TRUE(Only(listener_.Calls(), {"Test", "DiagFinished"}).empty());
  EXPECT_EQ(Only(listener_.Calls(), {"SuiteFinished"}).size(), 1u);
}

TEST_F(MorduExecute, ParametersReachTheLogMessages) {
  DiagnosticList list = List(alpha_, "QUICK", {"SECOND"});
  // list[0].second holds the tests of the first diagnostic, and the inner second holds the
  // parameters of its first test. A pair with equal key and value is logged once, any other as
  // key=value, so these two become "7 mode=fast".
  list[0].second[0].second = {{"7", "7"}, {"mode", "fast"}};
  service_->Execute(alpha_, disk_, list, 1);
  EXPECT_TRUE(std::regex_search(LogText(), std::regex(" MESSAGE PARAMETERS 7 mode=fast\n")));
}

// A swap made during a run must take effect at the next call. Progress goes through the test slot
// and TestFinished through the suite slot, so the null test listener silences progress without
// stopping LONG.
TEST_F(MorduExecute, ListenerReplacedFromAnotherThreadDuringRun) {
  RecordingListener second;
  std::thread swapper;
  listener_.on_call = [&](const std::string& call) {
    if (call == "TestStarted LONG") {
      swapper = std::thread([&] {
        service_->set_suite_listener(&second);
        service_->set_test_listener(nullptr);
      });
      // Joining inside the callback makes sure that the swap is complete before the run goes on.
      // It would hang if the setters waited for a lock that is held while a listener is being
      // called.
      swapper.join();
    }
  };
  SetDelayScaleForTesting(0.02);
  service_->Execute(alpha_, disk_, List(alpha_, "EXTENDED", {"LONG"}), 1);
  // The old listener got TestStarted and must get nothing after it.
  EXPECT_TRUE(Only(listener_.Calls(), {"Progress", "TestFinished"}).empty());
  EXPECT_EQ(Only(second.Calls(), {"TestFinished", "SuiteFinished", "Progress"}),
            (std::vector<std::string>{"TestFinished LONG 0", "SuiteFinished"}));
}

// Records the calls that RecordingListener leaves to their defaults too.
class EveryCallListener : public RecordingListener {
 public:
  void OnDiagProgress(DiagnosticView*, int percent) override {
    Note("DiagProgress " + std::to_string(percent));
  }
  void OnTestMessage(TestView* test, std::string kind, std::string) override {
    Note("TestMessage " + test->name() + " " + kind);
  }
  void OnAbortRequested() override { Note("AbortRequested"); }
  void OnSystemEvent(uint64_t mask) override { Note("SystemEvent " + std::to_string(mask)); }
  void OnLogWritten(std::string) override { Note("LogWritten"); }
  void OnTestParameters(TestView* test, TestParameters parameters) override {
    Note("TestParameters " + test->name() + " " + std::to_string(parameters.size()));
  }
  void OnQuestionAsked(TestView* test, InputRequest*) override {
    Note("QuestionAsked " + test->name());
  }
  void OnQuestionAnswered(TestView* test, int answer) override {
    Note("QuestionAnswered " + test->name() + " " + std::to_string(answer));
  }
  void OnTestSkipped(TestView* test) override { Note("TestSkipped " + test->name()); }
  void OnDiagSkipped(DiagnosticView* diagnostic) override {
    Note("DiagSkipped " + diagnostic->name());
  }
  void OnSuiteProgress(int percent) override { Note("SuiteProgress " + std::to_string(percent)); }
  void OnTimeRemaining(TestView* test, int seconds) override {
    Note("TimeRemaining " + test->name() + " " + std::to_string(seconds));
  }
  // Being asked counts as a call too, since this read of the listener has to follow a hand-over
  // like the rest. The reply is still the interactive field.
  bool IsInteractive() override {
    Note("IsInteractive");
    return interactive;
  }
};

// Each call hands both listener slots over to a listener of its own: the calls of a run
// must reach the listeners one by one, each exactly the one that the previous call left.
TEST_F(MorduExecute, EveryCallReadsTheListenerAfresh) {
  SetDelayScaleForTesting(0);
  // The mix is chosen for its branches: SECOND is refused by prepare, ASK puts a question, and
  // FIRST in QUICK carries a parameter. Together they reach calls that a plain run would not make.
  DiagnosticList list = List(alpha_, "QUICK", {"FIRST", "SECOND"});
  list.push_back(List(alpha_, "EXTENDED", {"ASK", "FIRST"})[0]);
  list[0].second[0].second = {{"7", "7"}};
  // Each entry is run twice, once to learn its calls and once along the chain, so it must leave
  // the service as it found it. The entries cover a normal run, a null device, a null module and a
  // run with a logoff pending.
  const std::vector<std::function<void()>> runs = {
      [&] { service_->Execute(alpha_, disk_, list, 3); },
      [&] { service_->Execute(alpha_, nullptr, list, 3); },
      [&] { service_->Execute(nullptr, disk_, list, 3); },
      [&] {
        service_->NotifySystemEvent(SYSTEM_EVENT_LOGOFF);
        service_->Execute(alpha_, disk_, list, 3);
        // The mask outlives Execute. Left set, it would already be there when this entry runs for
        // the second time.
        service_->ClearSystemEvent();
      },
  };
  // Any listener of the chain may be the one that gets the question or the start call. All need
  // the same replies, or the second pass would take another path than the first.
  auto prepare = [](EveryCallListener& listener) {
    listener.refuse_test = "SECOND";
    listener.answer = ANSWER_YES;
  };
  std::vector<std::string> every_run;
  for (size_t r = 0; r < runs.size(); ++r) {
    EveryCallListener alone;
    prepare(alone);
    service_->set_suite_listener(&alone);
    service_->set_test_listener(&alone);
    runs[r]();
    // These calls are the script for the chain: call i of the lone listener must be the one call
    // that chain[i] receives.
    const std::vector<std::string> expected = alone.Calls();
    every_run.insert(every_run.end(), expected.begin(), expected.end());

    std::vector<std::unique_ptr<EveryCallListener>> chain;
    // One listener more than there are calls. For 15 calls there are 16 listeners, and the last
    // must stay empty, which shows that the second pass made no extra call.
    for (size_t i = 0; i <= expected.size(); ++i) {
      chain.push_back(std::make_unique<EveryCallListener>());
      prepare(*chain.back());
    }
    // The last listener has no successor and keeps an empty on_call.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
      EveryCallListener* next = chain[i + 1].get();
      // next is captured by value because it belongs to one turn of the loop. The object it points
      // to stays in place, as chain owns it on the heap. Both slots are moved, since the next call
      // may come through either.
      chain[i]->on_call = [this, next](const std::string&) {
        service_->set_suite_listener(next);
        service_->set_test_listener(next);
      };
    }
    service_->set_suite_listener(chain[0].get());
    service_->set_test_listener(chain[0].get());
    runs[r]();
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(chain[i]->Calls(), std::vector<std::string>{expected[i]}) << "run " << r;
    EXPECT_TRUE(chain.back()->Calls().empty()) << "run " << r;
  }
  // The chain's listeners were destroyed with the loop body while the service still pointed at one
  // of them. listener_ lives as long as the fixture.
  service_->set_suite_listener(&listener_);
  service_->set_test_listener(&listener_);
  // The runs reach every kind of call that the hand-over is to follow.
  for (const char* kind : {"IsInteractive", "QuestionAsked", "Interaction", "QuestionAnswered",
                           "TestSkipped", "TestParameters", "TimeRemaining", "TestMessage",
                           "SystemEvent", "SuiteMessage", "LogWritten", "SuiteProgress"}) {
    EXPECT_FALSE(Only(every_run, {kind}).empty()) << kind;
  }
}

// A logoff ends a run as an abort does, with status 4 for the current test and the rest. Unlike an
// abort, it is not forgotten by the next Execute but holds until ClearSystemEvent.
TEST_F(MorduExecute, SystemEventEndsTheRunningExecute) {
  service_->NotifySystemEvent(SYSTEM_EVENT_NONE);
  EXPECT_EQ(service_->system_events(), 0u);
  listener_.on_call = [&](const std::string& call) {
    // The event is raised from within a callback, on the thread that is inside Execute, so
    // notifying must not wait for the run to end.
    if (call == "Progress LONG 10 STEP") service_->NotifySystemEvent(SYSTEM_EVENT_LOGOFF);
  };
  service_->Execute(alpha_, disk_, List(alpha_, "EXTENDED", {"LONG", "FIRST"}), 1);
  EXPECT_EQ(Only(listener_.Calls(), {"TestFinished"}),
            (std::vector<std::string>{"TestFinished LONG 4", "TestFinished FIRST 4"}));
  EXPECT_EQ(service_->system_events(), static_cast<uint64_t>(SYSTEM_EVENT_LOGOFF));
  service_->NotifySystemEvent(SYSTEM_EVENT_SESSION_LOCK);
  // The mask gathers events until it is cleared: the session lock is added to the logoff that is
  // already there and does not replace it.
  EXPECT_EQ(service_->system_events(), 0x88u);

  // The next device of the same iteration is cancelled too, until the mask is cleared.
  listener_.calls.clear();
  listener_.on_call = nullptr;
  service_->Execute(alpha_, disk_, List(alpha_, "QUICK", {"FIRST"}), 1);
  EXPECT_EQ(Only(listener_.Calls(), {"TestFinished"}),
            (std::vector<std::string>{"TestFinished FIRST 4"}));
  service_->ClearSystemEvent();
  EXPECT_EQ(service_->system_events(), 0u);
  listener_.calls.clear();
  service_->NotifySystemEvent(SYSTEM_EVENT_SESSION_LOCK);  // recorded only
  service_->Execute(alpha_, disk_, List(alpha_, "QUICK", {"FIRST"}), 1);
  EXPECT_EQ(Only(listener_.Calls(), {"TestFinished"}),
            (std::vector<std::string>{"TestFinished FIRST 0"}));
}

// A null module is reported to the listener and gives the return value 1. No test starts, and the
// suite still ends properly.
TEST_F(MorduExecute, UnknownModuleRunsNothingButEndsTheSuite) {
  // Taken before the run, so that the comparison at the end shows that not a single line was added
  // to the log.
  const std::string before = LogText();
  EXPECT_EQ(service_->Execute(nullptr, disk_, List(alpha_, "QUICK", {"FIRST"}), 1), 1);
  EXPECT_EQ(Only(listener_.Calls(), {"Suite", "DiagSuite", "Test"}),
            (std::vector<std::string>{"SuiteStarted null 1", "DiagSuiteStarted null",
                                      "SuiteMessage MODULE_NOT_LOADED", "DiagSuiteFinished INVALID",
                                      "SuiteFinished"}));
  EXPECT_EQ(LogText(), before);
}

TEST_F(MorduExecute, ToolRunsAndCanBeAborted) {
  ToolView* tool = alpha_->tools()->at(0);
  const uint64_t module_value = reinterpret_cast<uint64_t>(alpha_);
  const uint64_t tool_value = reinterpret_cast<uint64_t>(tool);
  // Modules and tools are named by their addresses, passed as integers. 12345 is not the address
  // of a tool of this module, which gives 1, in contrast to 2 for an aborted tool and 0 for a
  // completed one.
  EXPECT_EQ(service_->ExecuteTool(module_value, 12345, {}), 1);
  // Aborts until the tool has returned: one that comes before the tool starts is not its own,
  // and on a busy machine the tool may start after the first.
  std::atomic<bool> returned{false};
  std::thread aborter([this, &returned] {
    while (!returned) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      service_->AbortTool(0);
    }
  });
  // This check must not be a fatal one: returning here would destroy aborter while it is still
  // joinable, which ends the program.
  EXPECT_EQ(service_->ExecuteTool(module_value, tool_value, {1, 2}), 2);
  // Has to be set before the join, since the thread leaves its loop on this flag alone.
  returned = true;
  aborter.join();
  SetDelayScaleForTesting(0);
  EXPECT_EQ(service_->ExecuteTool(module_value, tool_value, {}), 0);
}

// A caller asks for readings with two parameters in a fixed order, first the tag and then the
// address of a ToolResult. Any other shape is an ordinary run that returns 0 as well.
TEST_F(MorduExecute, ToolHandsItsReadingsOnlyToACallerThatAsksForThem) {
  SetDelayScaleForTesting(0);
  const uint64_t module_value = reinterpret_cast<uint64_t>(alpha_);
  const uint64_t tool_value = reinterpret_cast<uint64_t>(alpha_->tools()->at(0));
  mordu_service::ToolResult result;
  const uint64_t address = reinterpret_cast<uint64_t>(&result);
  // Values of the caller's own, or no tag: nothing is written.
  EXPECT_EQ(
      service_->ExecuteTool(module_value, tool_value, {address, mordu_service::TOOL_RESULT_TAG}),
      0);
  EXPECT_EQ(service_->ExecuteTool(module_value, tool_value, {mordu_service::TOOL_RESULT_TAG}), 0);
  EXPECT_EQ(service_->ExecuteTool(module_value, tool_value, {mordu_service::TOOL_RESULT_TAG, 0}),
            0);
  // The calls above share one result, so this single check covers the swapped order, the tag alone
  // and the tag with a zero address.
  EXPECT_TRUE(result.drives.empty());
  EXPECT_EQ(
      service_->ExecuteTool(module_value, tool_value, {mordu_service::TOOL_RESULT_TAG, address}),
      0);
  ASSERT_EQ(result.drives.size(), 1u);
  EXPECT_EQ(result.drives[0].udi, "alpha-disk");
  EXPECT_EQ(result.drives[0].name, "DISK");
  ASSERT_EQ(result.drives[0].attributes.size(), 2u);
  // Refers into result, so drives and attributes must not change while it is in use.
  const mordu_service::ToolAttribute& hours = result.drives[0].attributes[1];
  EXPECT_EQ(hours.id, 9);
  EXPECT_EQ(hours.name, "HOURS");
  EXPECT_EQ(hours.value, 90);
  EXPECT_EQ(hours.worst, 90);
  EXPECT_EQ(hours.threshold, 0);
  // The raw reading is text, unlike the numeric value, worst and threshold.
  EXPECT_EQ(hours.raw, "1234");
}

}  // namespace
}  // namespace mordu_test
