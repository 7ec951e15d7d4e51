// Diagnostic execution and run-all: selections are resolved into one run per device, each
// run is executed on the service thread, and the main thread writes what the listeners
// queue.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "CliController.h"
#include "CliEvent.h"
#include "CliSuiteListener.h"
#include "CliTestListener.h"
#include "CliTexts.h"
#include "EventQueue.h"
#include "MorduStdio.h"
#include "SystemEventsBridge.h"
#include "ThreadManager.h"
#include "common/FindOrAdd.h"
#include "mordu_service/DiagnosticView.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "mordu_service/MorduService.h"
#include "mordu_service/SystemComponentView.h"
#include "mordu_service/TestView.h"
#include "vantor/Timer.h"

using mordu_service::DiagnosticList;
using mordu_service::DiagnosticView;
using mordu_service::ModuleInterfaceView;
using mordu_service::SystemComponentView;
using mordu_service::TestList;
using mordu_service::TestParameters;
using mordu_service::TestView;

namespace {

// Log-off and shutdown answer only once the run has ended.
constexpr unsigned kRunBlockedEvents = 9;
constexpr int kProgressMilliseconds = 500;
// Longest sleep of the event loop between events; an abort needs no wake-up here (the
// service ends the tests and the events keep coming).
constexpr int kEventWaitMilliseconds = 500;

// A test list with an index of its entries, so that a diagnostic of thousands of tests is
// built in linear time.
class TestListBuilder {
 public:
  // The index holds positions rather than pointers because the vector may move its entries as it
  // grows. For the same reason the returned reference is good only until the next call. A test
  // already listed gives back its existing entry, so assigning to the result replaces the earlier
  // parameters.
  TestParameters& FindOrAdd(TestView* test) {
    auto found = index_.find(test);
    if (found != index_.end()) return list_[found->second].second;
    // The size is taken before the append, so it is the position the new entry is about to get: 0
    // for the first test, 1 for the second.
    index_.emplace(test, list_.size());
    list_.emplace_back(test, TestParameters());
    return list_.back().second;
  }
  TestList& list() { return list_; }

 private:
  TestList list_;
  std::unordered_map<TestView*, size_t> index_;
};

// Appends the tests of `from` not yet in `into`; a test already there keeps its parameters.
void MergeTests(TestList& into, const TestList& from) {
  // Seeded with the tests already in the target, the set then grows with each insertion, so it
  // also filters out tests repeated within the incoming list.
  std::unordered_set<TestView*> present;
  for (const auto& existing : into) present.insert(existing.first);
  for (const auto& entry : from)
    if (present.insert(entry.first).second) into.push_back(entry);
}

// A passed status is missing here on purpose of the rule: a module with nothing to run turns it
// into "not applicable", while a failure, warning or cancellation survives.
bool KeepsStatusAgainstEmptyRun(int status) {
  return status == CliController::STATUS_FAILED || status == CliController::STATUS_WARNING ||
         status == CliController::STATUS_CANCELED;
}

// Wider than the check above: a pass and "not applicable" also survive, so a module without
// devices or suitable tests cannot hide the result of a module that ran earlier.
bool KeepsStatusAgainstFailure(int status) {
  return status == CliController::STATUS_PASSED || KeepsStatusAgainstEmptyRun(status) ||
         status == CliController::STATUS_NOT_APPLICABLE;
}

}  // namespace

// Returns null both when the device list is absent and when no id matches. With equal ids the
// first device in the list wins.
SystemComponentView* CliController::FindDevice(ModuleSelection& selection, std::string id) {
  if (selection.devices == nullptr) return nullptr;
  for (SystemComponentView* device : *selection.devices)
    if (device != nullptr && device->id() == id) return device;
  return nullptr;
}

uint64_t CliController::CountTests(const std::vector<Run*>& runs) {
  uint64_t count = 0;
  for (const Run* run : runs) {
    if (run == nullptr) continue;
    for (const auto& diagnostic : run->diagnostics) count += diagnostic.second.size();
  }
  return count;
}

// The order inside the loop matters: BuildRuns fills the list of runs that RunModuleDiagnostics
// only reads.
void CliController::RunChosenDiagnostics() {
  if (!options_.Has(OPTION_PERFORM)) return;
  for (auto& entry : chosen_modules_) {
    ModuleSelection* selection = entry.second;
    if (selection == nullptr || selection->module == nullptr) continue;
    ScanModule(selection);
    BuildRuns(*selection);
    RunModuleDiagnostics(*selection);
    if (output_ != nullptr) output_->NewLine();
  }
}

// Works in two passes. The first spreads the module-wide diagnostics over the device entries, the
// second turns each entry into a Run with one merged test list per diagnostic. Diagnostics,
// missing devices and runs are appended and never cleared here, so a second call on the same
// selection would add them again.
void CliController::BuildRuns(ModuleSelection& sel) {
  if (sel.module == nullptr) return;
  const bool protocol = options_.Has(OPTION_PROTOCOL);
  std::vector<DiagnosticView*>* module_diagnostics = sel.module->diagnostics();

  // The default is the module's first diagnostic with all its tests. It is added before the loop
  // below so that it is spread over the devices like any other module-wide choice.
  if (sel.default_diagnostic && module_diagnostics != nullptr && !module_diagnostics->empty() &&
      module_diagnostics->front() != nullptr) {
    auto* first = new DiagnosticSelection();
    first->diagnostic = module_diagnostics->front();
    first->name = first->diagnostic->name();
    first->all_tests = true;
    first->module_wide = true;
    sel.diagnostics.push_back(first);
  }

  for (DiagnosticSelection* d : sel.diagnostics) {
    if (d == nullptr || !d->module_wide) continue;
    // When devices were named, only the entries marked module-wide receive the diagnostic, and no
    // entry is created. Otherwise every device of the module gets one, with the entry created on
    // demand.
    if (sel.module_devices_given) {
      for (auto& device_entry : sel.device_entries)
        if (device_entry.second->module_wide) device_entry.second->diagnostics.push_back(d);
    } else {
      if (sel.devices != nullptr) {
        for (SystemComponentView* device : *sel.devices) {
          if (device == nullptr) continue;
          sel.FindOrAddDevice(device->id(), nullptr)->diagnostics.push_back(d);
        }
      }
      // With the protocol option a module without devices still needs a run, so a placeholder
      // entry is made. The lookup in the next loop finds no device of that name, and the run is
      // built with a null device.
      if (protocol && (sel.devices == nullptr || sel.devices->empty()))
        sel.FindOrAddDevice(CliTexts::NO_DEVICE_FOUND, nullptr)->diagnostics.push_back(d);
    }
  }

  for (auto& device_entry : sel.device_entries) {
    DeviceEntry* e = device_entry.second;
    SystemComponentView* device = FindDevice(sel, e->id);
    if (device == nullptr) {
      // Without the protocol option a missing device yields no run. If this happens to every
      // entry, the run list stays empty and RunModuleDiagnostics prints the collected ids instead.
      sel.missing_devices.push_back(e->id);
      if (!protocol) continue;
    }
    std::vector<DiagnosticSelection*> source;
    // A module-wide entry takes the whole diagnostic list of the selection. What the first pass
    // pushed into the entry is a subset of that list, so it is dropped rather than added.
    if (e->module_wide) {
      source = sel.diagnostics;
      e->diagnostics.clear();
    } else {
      source = e->diagnostics;
    }
    auto* run = new Run();
    run->device = device;
    for (DiagnosticSelection* d : source) {
      if (d == nullptr || d->diagnostic == nullptr) continue;
      TestListBuilder tests;
      if (d->all_tests) {
        std::vector<TestView*>* all = d->diagnostic->tests();
        size_t skipped = 0;
        const size_t count = all != nullptr ? all->size() : 0;
        if (all != nullptr) {
          for (TestView* t : *all) {
            if (t == nullptr) continue;
            // The option is tested first for a reason: the device can be null only with the
            // protocol option, and then AppliesTo is not reached. It also means that no test is
            // skipped in that mode.
            if (!protocol && !t->AppliesTo(device)) {
              ++skipped;
              continue;
            }
            tests.FindOrAdd(t);
          }
        }
        // Warns only when every listed test was skipped: 5 tests with 5 skipped give the warning,
        // 5 with 4 skipped go on with the one left. The check on the count keeps a diagnostic
        // without tests from being reported as unsupported.
        if (count > 0 && skipped == count) {
          if (output_ != nullptr) {
            output_->PrintKey(std::string(CliTexts::WARNING_LABEL) + CliTexts::BLANK, false);
            output_->PrintKey(MorduStdio::VisibleText(d->name), false);
            output_->PrintText(CliTexts::NOT_SUPPORTED_FOR_DEVICE + MorduStdio::VisibleText(e->id),
                               true);
          }
          continue;
        }
      } else {
        for (auto& test_entry : d->tests) {
          TestSelection* selected = test_entry.second;
          if (selected == nullptr || selected->test == nullptr) continue;
          tests.FindOrAdd(selected->test) = selected->parameters;
        }
      }
      // A diagnostic named twice for one device runs once with the tests of both; the
      // first parameters of a test win.
      MergeTests(FindOrAdd(run->diagnostics, d->diagnostic), tests.list());
    }
    sel.runs.push_back(run);
  }
}

// Commas go between the ids and the line break follows the last one. An empty list prints nothing
// at all, so a label printed before it would keep its line open.
void CliController::PrintMissingDevices(const std::vector<std::string>& ids) {
  for (size_t i = 0; i < ids.size(); ++i) {
    output_->PrintRaw(MorduStdio::VisibleText(ids[i]), false);
    if (i + 1 < ids.size()) {
      output_->PrintKey(std::string(CliTexts::COMMA) + CliTexts::BLANK, false);
    } else {
      output_->NewLine();
    }
  }
}

// Call DetachListeners first, because the service would otherwise keep pointers to the listeners
// deleted here. The suite listener goes before the queue it was given.
void CliController::EndModuleRun() {
  delete suite_listener_;
  delete test_listener_;
  delete event_queue_;
  suite_listener_ = nullptr;
  test_listener_ = nullptr;
  event_queue_ = nullptr;
  SetBlockedSystemEvents(0);
}

// Besides stopping the service now, this raises a flag that ExecuteRun looks at when a diagnostic
// starts, so that the abort can be repeated there.
void CliController::RequestAbort() {
  if (service_ != nullptr) service_->Abort();
  SetAbortRequestedOnce();
}

// The outcome goes into status_, since the return value is 0 on every path. Once the listeners
// exist, each exit has to call DetachListeners and then EndModuleRun, or they would leak and
// system events would stay blocked.
int CliController::RunModuleDiagnostics(ModuleSelection& sel) {
  if (sel.module == nullptr || output_ == nullptr) return 0;
  SetBlockedSystemEvents(kRunBlockedEvents);
  suite_listener_ = new CliSuiteListener();
  test_listener_ = new CliTestListener();
  event_queue_ = new EventQueue();
  suite_listener_->set_queue(event_queue_);
  if (service_ != nullptr) {
    service_->set_suite_listener(suite_listener_);
    service_->set_test_listener(test_listener_);
  }
  const std::vector<Run*> runs = sel.runs;
  output_->SetModuleName(sel.module->name());

  const bool protocol = options_.Has(OPTION_PROTOCOL);
  const std::string warning = std::string(CliTexts::WARNING_LABEL) + CliTexts::BLANK;
  if (sel.devices == nullptr || sel.devices->empty()) {
    output_->PrintKey(warning, false);
    output_->PrintKey(CliTexts::NO_DEVICES_FOUND_FOR_THIS_MODULE, true);
    if (!KeepsStatusAgainstFailure(status_)) status_ = STATUS_NO_DEVICES;
    if (!protocol) {
      DetachListeners();
      EndModuleRun();
      return 0;
    }
  }
  if (runs.empty()) {
    output_->PrintKey(warning, false);
    output_->PrintKey(
        std::string(CliTexts::FOLLOWING_DEVICES_NOT_AVAILABLE) + CliTexts::COLON + CliTexts::BLANK,
        false);
    PrintMissingDevices(sel.missing_devices);
    if (!KeepsStatusAgainstFailure(status_)) status_ = STATUS_NO_DEVICES;
    DetachListeners();
    EndModuleRun();
    return 0;
  }
  const uint64_t total = CountTests(runs);
  // This exit also protects ExecuteRun, which divides 100 by the total.
  if (total == 0) {
    // An earlier failure, warning or cancellation stays visible in the status.
    if (!KeepsStatusAgainstEmptyRun(status_)) status_ = STATUS_NOT_APPLICABLE;
    output_->PrintKey(CliTexts::WARNING_LABEL, false);
    output_->PrintText(CliTexts::NOTHING_APPLICABLE, false);
    DetachListeners();
    EndModuleRun();
    return 0;
  }
  if (!sel.missing_devices.empty()) {
    output_->PrintKey(warning, false);
    output_->PrintKey(std::string(CliTexts::DEVICES_NOT_FOUND) + CliTexts::COLON + CliTexts::BLANK,
                      false);
    PrintMissingDevices(sel.missing_devices);
  }

  if (service_ == nullptr) {
    // Nothing would ever execute the runs or report their end.
    DetachListeners();
    EndModuleRun();
    return 0;
  }
  ThreadManager* manager = ThreadManager::Instance();
  manager->SetRunValue(group_);
  for (Run* run : runs) {
    if (run == nullptr) continue;
    // In run-all mode a device without any test is passed over. Otherwise its empty run is still
    // requested, provided another run of the module has tests.
    if (options_.Has(OPTION_RUN_ALL) && CountTests({run}) == 0) continue;
    if (output_->AbortRequested()) RequestAbort();
    // The service gets the address of the run's diagnostics, not a copy, so the run must stay
    // alive and unchanged until WaitUntilIdle returns.
    manager->RequestRun(sel.module, run->device, &run->diagnostics);
    ExecuteRun(sel, *run, total);
    // The service thread is back in its loop before the listeners may go.
    manager->WaitUntilIdle();
  }
  DetachListeners();
  EndModuleRun();
  return 0;
}

void CliController::DetachListeners() {
  if (service_ == nullptr) return;
  service_->set_suite_listener(nullptr);
  service_->set_test_listener(nullptr);
}

// Handles events one at a time until the suite's end arrives, which is the only way out of the
// loop. An event stays in the queue while it is handled, and its payload is valid until the
// Dispose at the bottom.
void CliController::ExecuteRun(ModuleSelection& sel, Run& run, uint64_t total) {
  unsigned share = 0;
  unsigned sum = 0;
  bool suite_finished = false;
  bool failed = false;
  // Needed for each run, because the end of the previous run's suite lifted the block.
  SetBlockedSystemEvents(kRunBlockedEvents);
  while (!suite_finished) {
    // The push count is read before the queue is looked at. An event arriving between the two
    // steps then makes the count differ from the one handed to WaitForPush, instead of going
    // unnoticed until the timeout.
    const uint64_t seen = event_queue_->pushes();
    CliEvent* event = event_queue_->Peek();
    if (event == nullptr) {
      event_queue_->WaitForPush(seen, kEventWaitMilliseconds);
      continue;
    }
    switch (event->type) {
      case CLI_EVENT_SUITE_STARTED:
        // Whole percent per test, rounded down. With 3 tests the share is 33 and the sum reaches
        // 99, so the suite's end sets 100 itself. With more than 100 tests the share is 0 and the
        // percentage stays at 0 until then.
        share = static_cast<unsigned>(100 / total);
        break;
      case CLI_EVENT_DEVICE_STARTED:
        output_->BeginDevice(run.device != nullptr ? run.device->id() : CliTexts::NO_DEVICE_FOUND,
                             sel.module->name());
        output_->NewLine();
        output_->PrintSeparator();
        PrintDevice(run.device, nullptr);
        output_->PrintSeparator();
        failed = false;
        break;
      case CLI_EVENT_DIAG_STARTED:
        if (AbortRequestedOnce() && service_ != nullptr) service_->Abort();
        event_queue_->PostDiagAck();
        output_->BeginDiagnostic(*static_cast<std::string*>(event->payload));
        break;
      case CLI_EVENT_TEST_STARTED: {
        auto* payload = static_cast<TestStartedPayload*>(event->payload);
        // The progress was reset when the previous test's end was handled, before this test
        // could start; resetting it again here would race with the service thread and could
        // drop the only report of a short test.
        output_->TestProgress(-1, 0.0);
        output_->BeginTest(payload->name, payload->attributes);
        break;
      }
      case CLI_EVENT_TEST_RUNNING:
        FollowTest();
        break;
      case CLI_EVENT_TEST_FINISHED: {
        auto* payload = static_cast<TestFinishedPayload*>(event->payload);
        test_listener_->ResetProgress();
        output_->TestProgress(-1, 0.0);
        double seconds = timer_->ElapsedSeconds(payload->start, payload->end);
        if (payload->status == mordu_service::TEST_FAIL) failed = true;
        if (payload->status == mordu_service::TEST_CANCELED) {
          // Only the first canceled test shows its real duration; later ones show 0 seconds.
          if (canceled_shown_) {
            seconds = 0;
          } else {
            canceled_shown_ = true;
          }
        }
        output_->EndTest(payload->status, seconds);
        UpdateStatusFromTest(static_cast<mordu_service::TestStatus>(payload->status));
        sum += share;
        output_->SuiteProgress(
            static_cast<int>(sum),
            timer_->ElapsedSeconds(suite_listener_->suite_start(), timer_->Now()));
        // Comes after the progress reset and the printed result, so that the next test is not let
        // through while this one is still being reported.
        event_queue_->PostTestSlot();
        break;
      }
      case CLI_EVENT_DIAG_FINISHED:
        output_->EndDiagnostic();
        event_queue_->PostDiagSlot();
        break;
      case CLI_EVENT_DEVICE_FINISHED: {
        auto* payload = static_cast<DeviceFinishedPayload*>(event->payload);
        output_->EndDevice(payload->result, timer_->ElapsedSeconds(payload->start, payload->end),
                           failed);
        break;
      }
      case CLI_EVENT_SUITE_FINISHED:
        sum = 100;
        output_->SuiteProgress(100, timer_->ElapsedSeconds(suite_listener_->suite_start(),
                                                           suite_listener_->suite_end()));
        suite_finished = true;
        SetBlockedSystemEvents(0);
        break;
      default:
        break;
    }
    event_queue_->Pop();
    CliEvent::Dispose(event);
  }
}

void CliController::ShowTestMessage() {
  const std::string message = test_listener_->message();
  if (message.empty()) return;
  output_->ClearLine();
  output_->PrintKey(std::string(CliTexts::THREE_BLANKS) + CliTexts::INFO_LABEL + CliTexts::BLANK,
                    false);
  output_->PrintKey(MorduStdio::VisibleText(message), true);
  test_listener_->ClearMessage();
}

// Keeps the main thread inside the handling of one event until the test ends, reporting progress
// meanwhile. It takes nothing from the queue, so the finish event is still there for ExecuteRun.
void CliController::FollowTest() {
  int t = timer_->Now();
  // The finish event is pushed right after the flag goes up; it wakes the wait below.
  uint64_t seen = event_queue_->pushes();
  while (!suite_listener_->test_finished()) {
    const int waited = static_cast<int>(timer_->ElapsedSeconds(t, timer_->Now()) * 1000);
    // Waits for the rest of the interval: after 120 ms it asks for 381 ms. The extra millisecond
    // gets past the strict comparison below, and the lower bound of 1 covers an interval already
    // exceeded, such as 600 ms, which would give -99.
    event_queue_->WaitForPush(seen, std::max(1, kProgressMilliseconds + 1 - waited));
    seen = event_queue_->pushes();
    if (timer_->ElapsedSeconds(t, timer_->Now()) > kProgressMilliseconds / 1000.0) {
      t = timer_->Now();
      if (output_->AbortRequested()) RequestAbort();
      // A pending message takes the place of the progress report for this interval.
      if (!test_listener_->message().empty()) {
        ShowTestMessage();
      } else {
        output_->TestProgress(test_listener_->progress(),
                              timer_->ElapsedSeconds(suite_listener_->test_start(), timer_->Now()));
      }
    }
  }
  // A test shorter than one interval never reports inside the loop, so its message and final
  // progress are written here.
  ShowTestMessage();
  output_->TestProgress(test_listener_->progress(),
                        timer_->ElapsedSeconds(suite_listener_->test_start(), timer_->Now()));
}

void CliController::RunAll() {
  if (!options_.Has(OPTION_RUN_ALL) || output_ == nullptr) return;
  output_->PrintKey(CliTexts::DASH_LINE, true);
  output_->PrintKey(CliTexts::EXECUTING_ALL_MODULES, true);
  output_->PrintKey(CliTexts::DASH_LINE, true);
  output_->NewLine();
  const std::string warning = std::string(CliTexts::WARNING_LABEL) + CliTexts::BLANK;
  if (run_all_modules_.empty()) {
    output_->PrintKey(warning, false);
    output_->PrintKey(CliTexts::NO_MODULE_LOADED, true);
    output_->NewLine();
    return;
  }
  const bool any_flag = run_all_quick_ || run_all_extended_ || run_all_unattended_;
  for (auto& entry : run_all_modules_) {
    ModuleSelection* s = entry.second;
    if (s == nullptr || s->module == nullptr) continue;
    ScanModule(s);
    bool chosen = false;
    std::vector<DiagnosticView*>* diagnostics = s->module->diagnostics();
    if (s->devices != nullptr) {
      for (SystemComponentView* d : *s->devices) {
        if (d == nullptr) continue;
        DeviceEntry* device_entry = s->FindOrAddDevice(d->id(), nullptr);
        // Without any filter flag the module's default diagnostic is enough; BuildRuns adds it and
        // spreads it over the devices.
        if (!any_flag) {
          s->default_diagnostic = true;
          chosen = true;
          continue;
        }
        if (diagnostics == nullptr) continue;
        for (DiagnosticView* a : *diagnostics) {
          if (a == nullptr) continue;
          const uint32_t kind = a->attributes().kind;
          // Each check drops only its own kind, so a diagnostic of any other kind passes both.
          if (kind == mordu_service::RUN_KIND_QUICK && !run_all_quick_) continue;
          if (kind == mordu_service::RUN_KIND_EXTENDED && !run_all_extended_) continue;
          // One selection is made per device because its tests are filtered by that device. It is
          // stored only in the device entry and not in the module's list, so BuildRuns does not
          // spread it to other devices.
          auto* selection = new DiagnosticSelection();
          selection->diagnostic = a;
          selection->name = a->name();
          selection->all_tests = false;
          selection->module_wide = true;
          if (a->tests() != nullptr) {
            for (TestView* t : *a->tests()) {
              if (t == nullptr || !t->AppliesTo(d)) continue;
              if (run_all_unattended_ && t->RequiresUser()) continue;
              const std::string name = t->name();
              // Tests are kept by name, so the first applicable one wins when two share a name.
              if (selection->FindTest(name) != nullptr) continue;
              auto* test = new TestSelection();
              test->name = name;
              test->test = t;
              selection->tests.emplace_back(name, test);
              chosen = true;
            }
          }
          device_entry->diagnostics.push_back(selection);
        }
      }
    }
    // A module without devices also goes this way, since RunModuleDiagnostics prints that warning
    // and sets the status. The other branch is left for modules whose devices have no test that
    // passed the filters.
    if (chosen || s->devices == nullptr || s->devices->empty()) {
      BuildRuns(*s);
      RunModuleDiagnostics(*s);
      output_->NewLine();
    } else {
      output_->PrintKey(warning, false);
      output_->PrintKey(CliTexts::NO_AVAILABLE_TESTS_FOR_RUN_ALL, true);
      output_->NewLine();
      if (!KeepsStatusAgainstFailure(status_)) status_ = STATUS_INVALID_DIAGNOSTIC;
    }
  }
}
