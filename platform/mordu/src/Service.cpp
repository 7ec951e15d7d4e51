/*
 * Loads modules from JSON files and plays their scripted tests against a device, reporting to two
 * listeners and a text log. Execute finds the module under a shared lock, keeps its state in a Run
 * on the stack and takes it through WriteDeviceHead, RunDiagnostic, RunListedTest and RunTest to
 * FinishRun, which appends the collected block to the log. Waits sleep on one condition variable,
 * which Abort, AbortTool and ending system events wake. ExecuteTool is a shorter path without a
 * Run or a log block. One shared instance is made on first request.
 */
#include "Service.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

#include "LogBlock.h"
#include "ModuleFileReader.h"
#include "ServiceSettings.h"
#include "mordu_service/InputFieldLabel.h"
#include "mordu_service/InputRequest.h"
#include "mordu_service/ToolResult.h"
#include "vantor/TimeHandler.h"

namespace mordu_service {

namespace {

// Words for the listeners and the log where there is no device, loaded module, result or test to
// name.
const char kNoDevice[] = "NO_DEVICE_FOUND";
const char kModuleNotLoaded[] = "MODULE_NOT_LOADED";
const char kNoResult[] = "INVALID";
const char kNoTests[] = "NO_TESTS";

// Events that cancel a run. Other event bits are recorded and appear in the mask NoteCancel
// reports, but they neither stop a test nor wake a waiting one.
const uint64_t kEndingEvents = SYSTEM_EVENT_SHUTDOWN | SYSTEM_EVENT_LOGOFF |
                               SYSTEM_EVENT_CONSOLE_DISCONNECT | SYSTEM_EVENT_SUSPEND;

// The log's status words; a status outside the set is written as "INVALID", which is
// how the programs show it.
const char* StatusWord(int status) {
  switch (status) {
    case TEST_PASSED:
      return "SUCCESS";
    case TEST_FAIL:
      return "FAILED";
    case TEST_UNRECOGNIZED:
      return "UNRECOGNIZED";
    case TEST_NOT_APPLICABLE:
      return "NOT_APPLICABLE";
    case TEST_CANCELED:
      return "ABORTED";
    case TEST_WARNING:
      return "WARNING";
    default:
      return "INVALID";
  }
}

// How much a status weighs in the device's result: the worst one decides.
int Severity(int status) {
  // Results of passed, warning and not applicable weigh 1, 5 and 2, so the warning decides. A
  // weight must stay above 0, because ResultCode starts at 0 and takes only a heavier status.
  switch (status) {
    case TEST_PASSED:
      return 1;
    case TEST_NOT_APPLICABLE:
      return 2;
    case TEST_CANCELED:
      return 4;
    case TEST_WARNING:
      return 5;
    case TEST_FAIL:
      return 6;
    default:
      return 3;  // unrecognized, invalid and anything else
  }
}

// The device's result code: the module's initials, the worst status and a checksum of
// what ran, so that a support desk can tell results apart. One token.
std::string ResultCode(const std::string& module, const std::string& udi,
                       const std::vector<std::pair<std::string, int>>& results) {
  // Takes the first three ASCII letters or digits of the name in upper case and passes over the
  // rest: "a-b c9" gives "ABC".
  std::string prefix;
  for (char c : module) {
    if (prefix.size() == 3) break;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) prefix += c;
    if (c >= 'a' && c <= 'z') prefix += static_cast<char>(c - 'a' + 'A');
  }
  if (prefix.empty()) prefix = "MOD";
  int worst = -1;
  int worst_severity = 0;
  // Unsigned arithmetic wraps at 32 bits, so the same names and statuses in the same order give
  // the same checksum again.
  uint32_t hash = 2166136261u;
  auto mix = [&hash](const std::string& text) {
    for (unsigned char c : text) {
      hash ^= c;
      hash *= 16777619u;
    }
  };
  mix(module);
  mix(udi);
  for (const auto& result : results) {
    mix(result.first);
    mix(std::to_string(result.second));
    // Strictly heavier, so among statuses of equal weight the first one stays.
    if (Severity(result.second) > worst_severity) {
      worst_severity = Severity(result.second);
      worst = result.second;
    }
  }
  char code[32];
  // The digit is 9 when there are no results (worst is still -1), the status itself from 0 to 6,
  // and 7 above that. Prefix "ABC" with worst status 2 gives "ABC2-" and eight hex digits, which
  // fits easily in the buffer.
  const int digit = worst < 0 ? 9 : (worst >= 0 && worst <= 6 ? worst : 7);
  std::snprintf(code, sizeof(code), "%s%d-%08X", prefix.c_str(), digit,
                static_cast<unsigned>(hash));
  return code;
}

// Every notification reads its listener afresh: a listener may be replaced or cleared from
// another thread, or by one of its own calls, while a run goes on, and the next call must
// reach the new one (or none). True when there was a listener to call.
template <typename Listener, typename Result, typename... Parameters, typename... Arguments>
bool Notify(const std::atomic<Listener*>& listener, Result (Listener::*call)(Parameters...),
            Arguments&&... arguments) {
  // One load serves both the null check and the call, so clearing the listener in between cannot
  // lead to a call through null. Replacing a listener does not wait for a call in progress, so the
  // old one must live until that call returns.
  Listener* current = listener.load();
  if (current == nullptr) return false;
  (current->*call)(std::forward<Arguments>(arguments)...);
  return true;
}

// As Notify, for a call whose answer counts; `none` stands for the answer of no listener.
template <typename Listener, typename... Parameters, typename... Arguments>
bool Ask(const std::atomic<Listener*>& listener, bool none, bool (Listener::*call)(Parameters...),
         Arguments&&... arguments) {
  // Callers pass true for permissions such as OnTestStarted, so a run without a listener goes
  // ahead, and false for IsInteractive, so no question is put to nobody.
  Listener* current = listener.load();
  return current != nullptr ? (current->*call)(std::forward<Arguments>(arguments)...) : none;
}

// Applies the configured time factor and drops the fraction: 1500 ms at 0.5 is 750 ms. A factor of
// 0 gives 0, for which Wait checks for cancellation without sleeping.
int64_t Scaled(int64_t ms) {
  return static_cast<int64_t>(static_cast<double>(ms) * ServiceSettings::Instance().delay_scale());
}

}  // namespace

// State of one Execute call. The module and device pointers are borrowed; they stay valid because
// Execute holds modules_mutex_ shared for as long as the Run exists.
struct Service::Run {
  ServiceModule* module = nullptr;
  SystemComponentView* device = nullptr;
  std::string udi;
  bool cancel_noted = false;
  LogBlock block;
  std::string errors;
  std::vector<std::pair<std::string, int>> results;
  // Counts the tests in the caller's lists before anything runs. Refused and foreign tests stay in
  // this total but never reach done_tests, so suite progress can end below 100.
  size_t total_tests = 0;
  size_t done_tests = 0;
};

Service::Service() : version_(3, 2, 0, 412) {}

// Unloading needs modules_mutex_ exclusively, so destruction waits for an Execute or ExecuteTool
// that still holds it.
Service::~Service() { UnloadModules(); }

std::string Service::Now() {
  TimeHandler* time = get_time_handler();
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  // Without a time handler the log shows plain seconds since the epoch.
  return time ? time->ToText(now) : std::to_string(now);
}

// Replaces the whole module set, so pointers to modules, devices and tests from an earlier load
// are dead afterwards. The exclusive lock makes this wait for running tests and tools. A file that
// cannot be used is reported on stderr and skipped, and an unreadable folder gives an empty list,
// not null.
std::vector<ModuleInterfaceView*>* Service::LoadModules(bool enable_services) {
  std::unique_lock<std::shared_mutex> lock(modules_mutex_);
  module_views_.clear();
  modules_.clear();
  enable_services_ = enable_services;
  // The old modules are already gone here, so this failure leaves the service with none loaded.
  if (ServiceSettings::Instance().failure_mode() == FAILURE_NULL_MODULE_LIST) return nullptr;

  const std::string folder = ServiceSettings::Instance().module_folder();
  std::vector<std::string> files;
  std::error_code error;
  // The error_code forms keep a missing folder from throwing; the error simply ends the loop.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() == ".json" && it->is_regular_file(error))
      files.push_back(it->path());
  }
  if (error && files.empty()) {
    std::fprintf(stderr, "mordu_service: cannot read the module folder %s\n", folder.c_str());
  }
  // Directory order is unspecified. Sorting fixes the order of the modules and their default
  // numbers, and decides which of two files with the same module name is loaded.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    std::string reason;
    // The default number counts loaded modules, not files: if the second of three files is
    // skipped, the third gets 2.
    std::unique_ptr<ServiceModule> module =
        ModuleFileReader::ReadFile(file, static_cast<uint16_t>(modules_.size() + 1), &reason);
    if (!module) {
      std::fprintf(stderr, "mordu_service: module file %s skipped: %s\n", file.c_str(),
                   reason.c_str());
      continue;
    }
    bool duplicate = false;
    for (const auto& loaded : modules_) duplicate = duplicate || loaded->name() == module->name();
    if (duplicate) {
      std::fprintf(stderr, "mordu_service: module file %s skipped: module %s is loaded already\n",
                   file.c_str(), module->name().c_str());
      continue;
    }
    // The plain pointer must be taken before the move below empties the unique_ptr.
    module_views_.push_back(module.get());
    modules_.push_back(std::move(module));
  }
  return &module_views_;
}

void Service::UnloadModules() {
  std::unique_lock<std::shared_mutex> lock(modules_mutex_);
  module_views_.clear();
  modules_.clear();
}

// Adds at most one module and keeps those already loaded, so earlier module pointers stay valid. A
// module found in memory is returned at once, and enable_services is then not applied. Otherwise
// files are read in path order, and modules with other names are discarded, until one matches.
// Unreadable files are passed over silently, and error_message is set only when nothing matches.
ModuleInterfaceView* Service::LoadModuleInterfaceByName(std::string module_name,
                                                        bool enable_services,
                                                        std::string& error_message) {
  {
    std::shared_lock<std::shared_mutex> lock(modules_mutex_);
    for (const auto& module : modules_)
      if (module->name() == module_name) return module.get();
  }
  // The shared lock above ends with its own scope first: a shared_mutex cannot be upgraded, and
  // asking for it exclusively while still sharing it would block forever.
  std::unique_lock<std::shared_mutex> lock(modules_mutex_);
  enable_services_ = enable_services;
  const std::string folder = ServiceSettings::Instance().module_folder();
  std::vector<std::string> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() == ".json") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    std::string reason;
    std::unique_ptr<ServiceModule> module =
        ModuleFileReader::ReadFile(file, static_cast<uint16_t>(modules_.size() + 1), &reason);
    if (module && module->name() == module_name) {
      module_views_.push_back(module.get());
      modules_.push_back(std::move(module));
      return modules_.back().get();
    }
  }
  error_message = "MODULE_NOT_FOUND";
  return nullptr;
}

// Ends the current run and the current tool. The flags are set before wait_mutex_ is taken, so a
// waiter has either seen them or is already asleep when the notification comes; without the lock
// it could slip in between the waiter's check and its sleep.
void Service::Abort() {
  abort_ = true;
  tool_abort_ = true;
  std::lock_guard<std::mutex> lock(wait_mutex_);
  wait_cv_.notify_all();
}

// Events add up in a bit mask until ClearSystemEvent. Execute does not reset them, so after an
// ending event the tests of later runs are canceled too until the mask is cleared.
void Service::NotifySystemEvent(SystemEventId id) {
  if (id == 0) return;
  events_ |= static_cast<uint64_t>(id);
  if ((static_cast<uint64_t>(id) & kEndingEvents) != 0) {
    std::lock_guard<std::mutex> lock(wait_mutex_);
    wait_cv_.notify_all();
  }
}

bool Service::Cancelled(const Run& run) const {
  (void)run;
  return abort_ || (events_ & kEndingEvents) != 0;
}

bool Service::Wait(const Run& run, int64_t ms) {
  // Nothing to sleep for, but a test without a duration can still be canceled between its steps.
  if (ms <= 0) return Cancelled(run);
  std::unique_lock<std::mutex> lock(wait_mutex_);
  return wait_cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return Cancelled(run); });
}

// Only the first canceled test of a run records the reason and tells the listener, although the
// tests after it are canceled as well. An abort takes precedence over an event, and the event mask
// holds the bits recorded so far, not just the ending one.
void Service::NoteCancel(Run& run) {
  if (run.cancel_noted) return;
  run.cancel_noted = true;
  if (abort_) {
    run.block.Message(Now(), "MESSAGE", "RUN_ABORTED", {}, std::string());
    Notify(suite_listener_, &SuiteListenerView::OnAbortRequested);
  } else {
    const uint64_t mask = events_;
    run.block.Message(Now(), "MESSAGE", "SYSTEM_EVENT", {std::to_string(mask)}, std::string());
    Notify(suite_listener_, &SuiteListenerView::OnSystemEvent, mask);
  }
}

// Plays one script step by step: wait, report progress, write messages, perhaps ask the question.
// The result is the script's status unless the answer maps to another, and cancellation overrides
// both. A test canceled on the way returns without its closing messages.
int Service::RunTest(Run& run, DiagnosticView* diagnostic, ServiceTest* test) {
  const TestScript& script = test->script();
  const std::string test_name = test->name();
  const size_t steps = script.steps.size();
  // Splits the time evenly and drops the remainder: 1000 ms over 3 steps waits 333 ms each. A
  // script without steps counts as one step, which also avoids dividing by zero.
  const int64_t step_ms = Scaled(script.duration_ms) / static_cast<int64_t>(steps == 0 ? 1 : steps);
  int status = script.status;
  bool question_asked = false;

  // Writes the messages tied to one step; -1 selects those for the end of the test. Errors and
  // critical messages are also gathered in run.errors, which FinishRun puts in the error log.
  auto write_messages = [&](int after_step) {
    for (const TestScript::Message& message : script.messages) {
      if (message.after_step != after_step) continue;
      const std::string text =
          run.block.Message(Now(), message.kind, message.text, message.parameters, message.code);
      if (message.kind == "ERROR" || message.kind == "CRITICAL") {
        run.errors += Now() + " " + LogBlock::Token(run.module->name()) + " " +
                      LogBlock::Token(run.udi) + " " + LogBlock::Token(test_name) + " " +
                      message.kind + " " + text + "\n";
      }
      Notify(suite_listener_, &SuiteListenerView::OnTestMessage, test, message.kind, text);
    }
  };

  auto ask = [&]() -> bool {  // false: cancelled meanwhile
    question_asked = true;
    const TestScript::Question& q = script.question;
    // This list owns the fields while the request holds plain pointers to them. Both end when ask
    // returns, so a listener must not keep them.
    std::vector<std::unique_ptr<InputField>> fields;
    InputRequest request(q.title, q.text, q.type, q.buttons);
    for (const TestScript::Field& f : q.fields) {
      std::unique_ptr<InputField> field(f.label ? new InputFieldLabel : new InputField);
      field->set_text(f.text);
      field->set_tooltip(f.tooltip);
      field->hidden_ = f.hidden;
      for (const auto& property : f.properties) field->AddProperty(property.first, property.second);
      request.fields_.push_back(field.get());
      fields.push_back(std::move(field));
    }
    int answer = ANSWER_NONE;
    // Without an interactive listener the answer stays ANSWER_NONE. That is logged and looked up
    // like a real answer, so a script can give a status for unattended runs, and
    // OnQuestionAnswered is then sent without OnQuestionAsked before it.
    if (Ask(test_listener_, false, &TestListenerView::IsInteractive)) {
      Notify(suite_listener_, &SuiteListenerView::OnQuestionAsked, test, &request);
      if (Notify(test_listener_, &TestListenerView::OnInteraction, &request))
        answer = request.answer_;
    }
    Notify(suite_listener_, &SuiteListenerView::OnQuestionAnswered, test, answer);
    run.block.Message(Now(), "MESSAGE", "USER_ANSWER", {std::to_string(answer)}, std::string());
    auto mapped = q.status_by_answer.find(answer);
    if (mapped != q.status_by_answer.end()) status = mapped->second;
    return !Cancelled(run);
  };

  const size_t step_count = steps == 0 ? 1 : steps;
  for (size_t k = 0; k < step_count; ++k) {
    if (Wait(run, step_ms)) return TEST_CANCELED;
    const int progress = steps == 0 ? 100 : script.steps[k].progress;
    const std::string message = steps == 0 ? std::string() : script.steps[k].message;
    Notify(test_listener_, &TestListenerView::OnProgress, diagnostic, test, run.device, progress,
           message);
    // Rounded up to whole seconds, so 0 is not shown while time is left: three steps of 1500 ms
    // leave 3000, 1500 and 0 ms, reported as 3, 2 and 0.
    const int64_t left_ms = step_ms * static_cast<int64_t>(step_count - k - 1);
    Notify(test_listener_, &TestListenerView::OnTimeRemaining, test,
           static_cast<int>((left_ms + 999) / 1000));
    if (steps != 0) write_messages(static_cast<int>(k));
    // A negative after_step puts the question after the last step. The messages of the step are
    // already out by then.
    if (script.question.present && !question_asked &&
        (script.question.after_step == static_cast<int>(k) ||
         (script.question.after_step < 0 && k + 1 == step_count))) {
      if (!ask()) return TEST_CANCELED;
    }
  }
  write_messages(-1);
  // An abort may have come after the last wait, so cancellation is checked once more before the
  // status counts.
  return Cancelled(run) ? TEST_CANCELED : status;
}

// Returns 1 when the module is not loaded and otherwise 0, whatever the tests gave. The shared
// lock is held for the whole run and keeps the module's objects alive, so a listener must not load
// or unload modules or call Execute from within its calls: they need locks held here. Runs from
// other threads queue on run_mutex_.
int Service::Execute(ModuleInterfaceView* module_view, SystemComponentView* device,
                     DiagnosticList diagnostics, int64_t group) {
  std::shared_lock<std::shared_mutex> modules_lock(modules_mutex_);
  ServiceModule* module = nullptr;
  for (const auto& loaded : modules_)
    if (loaded.get() == module_view) module = loaded.get();
  std::lock_guard<std::mutex> run_lock(run_mutex_);
  if (module == nullptr) {
    ReportModuleNotLoaded(group);
    return 1;
  }

  // Cleared only with run_mutex_ held, so a queued caller cannot wipe out the abort of the run in
  // progress. An abort from before this point does not count for the new run.
  abort_ = false;
  Run run;
  run.module = module;
  // A device of another module (or a stale pointer) is never followed: it runs as none.
  run.device = module->OwnsDevice(device) ? device : nullptr;
  // Goes before any test, since it opens the block and sets run.udi, which the error lines and the
  // result code use.
  WriteDeviceHead(run, group);
  for (const auto& entry : diagnostics) run.total_tests += entry.second.size();

  // A refusal does not end the suite: the listeners still see it start and finish, and its tests
  // are logged as aborted.
  const bool go =
      Ask(suite_listener_, true, &SuiteListenerView::OnSuiteStarted, module, run.device, group);
  Notify(suite_listener_, &SuiteListenerView::OnSystemComponentStarted);
  Notify(suite_listener_, &SuiteListenerView::OnDiagSuiteStarted, run.device);
  if (run.device == nullptr) Notify(suite_listener_, &SuiteListenerView::OnSuiteMessage, kNoDevice);

  int index = 0;
  for (const auto& entry : diagnostics) {
    // Skipped diagnostics count too, so the position matches the caller's list.
    const int position = index++;
    if (!module->OwnsDiagnostic(entry.first)) {
      std::fprintf(stderr, "mordu_service: a diagnostic of another module was skipped\n");
      continue;
    }
    if (go) {
      RunDiagnostic(run, entry.first, position, entry.second);
    } else {
      LogRefusedTests(run, entry.second);
    }
  }
  FinishRun(run);
  return 0;
}

void Service::ReportModuleNotLoaded(int64_t group) {
  // Not a loaded module (null, unloaded or foreign): it is never followed, but the
  // listeners still see a whole suite, since callers wait for its end.
  Notify(suite_listener_, &SuiteListenerView::OnSuiteStarted, nullptr, nullptr, group);
  Notify(suite_listener_, &SuiteListenerView::OnSystemComponentStarted);
  Notify(suite_listener_, &SuiteListenerView::OnDiagSuiteStarted, nullptr);
  Notify(suite_listener_, &SuiteListenerView::OnSuiteMessage, kModuleNotLoaded);
  Notify(suite_listener_, &SuiteListenerView::OnDiagSuiteFinished, nullptr, nullptr, kNoResult);
  Notify(suite_listener_, &SuiteListenerView::OnSystemComponentFinished, nullptr, kNoResult);
  Notify(suite_listener_, &SuiteListenerView::OnSuiteFinished);
}

void Service::WriteDeviceHead(Run& run, int64_t group) {
  run.block.GroupHead(Now(), run.module->name(), group);
  if (run.device != nullptr) {
    // The cast holds because Execute keeps only a device the module owns, and those are
    // ServiceDevice objects.
    ServiceDevice* own = static_cast<ServiceDevice*>(run.device);
    const SystemComponentInformation information = own->information();
    run.udi = own->udi();
    run.block.DeviceLine("UDI", run.udi);
    run.block.DeviceLine("DISPLAY_NAME", information.name);
    for (const auto& detail : information.details)
      run.block.DeviceLine(detail.first, detail.second);
    std::map<std::string, uint64_t> indexes;
    for (const SystemComponentResource& resource : own->resources()) {
      // Numbers resources from 0 within their type: types A, B, A get 0, 0 and 1.
      run.block.Resource(resource.type, indexes[resource.type]++, resource.properties);
    }
  } else {
    run.udi = kNoDevice;
    run.block.DeviceLine("UDI", kNoDevice);
    run.block.DeviceLine("DISPLAY_NAME", kNoDevice);
  }
  run.block.TestsStart();
}

void Service::LogRefusedTests(Run& run, const TestList& tests) {
  // The suite start was refused: nothing runs, but the log still names every test.
  for (const auto& item : tests) {
    if (!run.module->OwnsTest(item.first)) continue;
    run.block.TestStart(Now(), item.first->name());
    run.block.TestStop(Now(), item.first->name(), StatusWord(TEST_CANCELED), 0);
    // Recorded as results so that the result code reflects the refusal and FinishRun does not add
    // its NO_TESTS entry.
    run.results.emplace_back(item.first->name(), TEST_CANCELED);
  }
}

// A diagnostic the listener refuses gets OnDiagSkipped instead of OnDiagFinished, and its tests
// leave no log entry.
void Service::RunDiagnostic(Run& run, DiagnosticView* diagnostic, int position,
                            const TestList& tests) {
  if (!Ask(suite_listener_, true, &SuiteListenerView::OnDiagStarted, diagnostic, run.device,
           position)) {
    Notify(suite_listener_, &SuiteListenerView::OnDiagSkipped, diagnostic);
    return;
  }
  size_t diagnostic_done = 0;
  for (const auto& item : tests) {
    if (!run.module->OwnsTest(item.first)) {
      std::fprintf(stderr, "mordu_service: a test of another module was skipped\n");
      continue;
    }
    ServiceTest* test = static_cast<ServiceTest*>(item.first);
    if (!RunListedTest(run, diagnostic, test, item.second)) continue;
    ++diagnostic_done;
    ++run.done_tests;
    // Refused tests are not counted as done: with four tests and the second refused, the values
    // are 25, 50 and 75. The divisors cannot be 0 inside this loop.
    Notify(suite_listener_, &SuiteListenerView::OnDiagProgress, diagnostic,
           static_cast<int>(diagnostic_done * 100 / tests.size()));
    Notify(suite_listener_, &SuiteListenerView::OnSuiteProgress,
           static_cast<int>(run.done_tests * 100 / run.total_tests));
  }
  Notify(suite_listener_, &SuiteListenerView::OnDiagFinished);
}

// Frames one test with its start and stop entries and records its status. The listener is asked
// before the start entry is written, so a refused test appears neither in the log nor in the
// result code.
bool Service::RunListedTest(Run& run, DiagnosticView* diagnostic, ServiceTest* test,
                            const TestParameters& parameters) {
  const std::string test_name = test->name();
  Notify(suite_listener_, &SuiteListenerView::OnTestParameters, test, parameters);
  if (!Ask(suite_listener_, true, &SuiteListenerView::OnTestStarted, diagnostic, run.device,
           test)) {
    Notify(suite_listener_, &SuiteListenerView::OnTestSkipped, test);
    return false;
  }
  // A steady clock keeps the duration right when the system time is changed during the test.
  const auto started = std::chrono::steady_clock::now();
  run.block.TestStart(Now(), test_name);
  int status = TEST_CANCELED;
  // Once a run is canceled, its remaining tests still come through here and are logged as aborted
  // without running.
  if (Cancelled(run)) {
    NoteCancel(run);
  } else {
    if (!parameters.empty()) {
      std::vector<std::string> words;
      for (const auto& parameter : parameters) {
        // A parameter whose name equals its value is written once, any other as name=value.
        words.push_back(parameter.first == parameter.second
                            ? parameter.first
                            : parameter.first + "=" + parameter.second);
      }
      run.block.Message(Now(), "MESSAGE", "PARAMETERS", words, std::string());
    }
    // Without a device there is nothing to check against, so the test runs.
    if (run.device != nullptr && !test->AppliesTo(run.device)) {
      status = TEST_NOT_APPLICABLE;
    } else {
      status = RunTest(run, diagnostic, test);
      // A script or an answer may itself give TEST_CANCELED, so the reason is noted only when the
      // run really was canceled.
      if (status == TEST_CANCELED && Cancelled(run)) NoteCancel(run);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  run.block.TestStop(Now(), test_name, StatusWord(status), std::llround(seconds));
  if (status == TEST_FAIL) {
    run.errors += Now() + " " + LogBlock::Token(run.module->name()) + " " +
                  LogBlock::Token(run.udi) + " " + LogBlock::Token(test_name) + " FAILED\n";
  }
  run.results.emplace_back(test_name, status);
  Notify(suite_listener_, &SuiteListenerView::OnTestFinished, diagnostic, run.device, test,
         static_cast<TestStatus>(status));
  return true;
}

// Closes the block and appends it to the log in one piece, so nothing of a run's block is there
// earlier. This comes before the finish calls, so a listener told of the end can already find the
// entry.
void Service::FinishRun(Run& run) {
  const std::string name = run.module->name();
  // Readers take a test block without a test for a damaged one: a run that ran no test
  // says so with a test entry of its own.
  if (run.results.empty()) {
    const std::string now = Now();
    // This entry is not added to run.results, so the result code still carries the digit 9 for no
    // results.
    run.block.TestStart(now, kNoTests);
    run.block.TestStop(now, kNoTests, StatusWord(TEST_NOT_APPLICABLE), 0);
  }
  const std::string result = ResultCode(name, run.udi, run.results);
  run.block.TestsStop(result);
  run.block.GroupEnd(name);
  log_.Append(run.block.text());
  if (!run.errors.empty()) log_.AppendError(run.errors);

  Notify(suite_listener_, &SuiteListenerView::OnDiagSuiteFinished, run.module, run.device, result);
  Notify(suite_listener_, &SuiteListenerView::OnSystemComponentFinished, run.device, result);
  Notify(suite_listener_, &SuiteListenerView::OnLogWritten, log_.log_file());
  Notify(suite_listener_, &SuiteListenerView::OnSuiteFinished);
}

// Returns 1 for an unknown module or tool, 2 when aborted and 0 when the time ran out normally. It
// does not take run_mutex_, so a tool can run beside an Execute.
int Service::ExecuteTool(uint64_t module_value, uint64_t tool_value, std::vector<uint64_t> values) {
  std::shared_lock<std::shared_mutex> modules_lock(modules_mutex_);
  ServiceTool* tool = nullptr;
  for (const auto& module : modules_) {
    // The handles are addresses compared as numbers and are not followed unless they match.
    if (reinterpret_cast<uint64_t>(module.get()) == module_value)
      tool = module->FindTool(tool_value);
  }
  if (tool == nullptr) return 1;
  tool_abort_ = false;
  std::unique_lock<std::mutex> lock(wait_mutex_);
  // System events wake this wait as well, but the condition looks only at tool_abort_, so they do
  // not end a tool.
  const bool aborted =
      wait_cv_.wait_for(lock, std::chrono::milliseconds(Scaled(tool->duration_ms())),
                        [this] { return tool_abort_.load(); });
  if (aborted) return 2;
  // Only a caller that asked for the readings with the tag gets them written.
  if (values.size() >= 2 && values[0] == TOOL_RESULT_TAG && values[1] != 0) {
    *reinterpret_cast<ToolResult*>(values[1]) = tool->readings();
  }
  return 0;
}

// Ends the tool but leaves a running Execute alone, unlike Abort.
int Service::AbortTool(uint64_t context) {
  (void)context;
  tool_abort_ = true;
  std::lock_guard<std::mutex> lock(wait_mutex_);
  wait_cv_.notify_all();
  return 0;
}

}  // namespace mordu_service

namespace {

std::mutex g_instance_mutex;
mordu_service::Service* g_instance = nullptr;

}  // namespace

mordu_service::MorduService* GetMorduServiceInstance() {
  std::lock_guard<std::mutex> lock(g_instance_mutex);
  if (g_instance == nullptr) {
    // Checked only while there is no instance. Nothing is stored on this failure, so a later call
    // tries again.
    if (mordu_service::ServiceSettings::Instance().failure_mode() ==
        mordu_service::FAILURE_NO_INSTANCE) {
      return nullptr;
    }
    g_instance = new mordu_service::Service;
  }
  return g_instance;
}

// Pointers to the service and its modules are dead after this. The next GetMorduServiceInstance
// makes a fresh service without modules or listeners.
void ReleaseMorduServiceInstance() {
  std::lock_guard<std::mutex> lock(g_instance_mutex);
  delete g_instance;
  g_instance = nullptr;
}
