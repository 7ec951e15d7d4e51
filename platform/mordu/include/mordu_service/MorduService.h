#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DiagnosticList.h"
#include "ModuleInterfaceView.h"
#include "ProductVersion.h"
#include "SuiteListenerView.h"
#include "SystemEventId.h"
#include "TestListenerView.h"

namespace mordu_service {

// The diagnostic service: loads the modules, runs their tests and writes the text log.
//
// Execute(module, device, diagnostics, group) runs on the calling thread and calls the
// listeners in this order (a null listener gets no call; the listener pointers are read
// again before every call, so they may be replaced from another thread meanwhile):
//
//   OnSuiteStarted(module, device, group)
//   OnSystemComponentStarted(), OnDiagSuiteStarted(device)
//   for each diagnostic of the list:
//     OnDiagStarted(diagnostic, device, index)        false: OnDiagSkipped, next diagnostic
//     for each test of that diagnostic:
//       OnTestParameters(test, parameters)
//       OnTestStarted(diagnostic, device, test)        false: OnTestSkipped, next test
//       TestListenerView::OnProgress / OnTimeRemaining per step, OnTestMessage per message
//       when the test asks and TestListenerView::IsInteractive():
//         OnQuestionAsked, TestListenerView::OnInteraction (the answer is read after it)
//       OnQuestionAnswered(test, answer)               only for tests with a question
//       OnTestFinished(diagnostic, device, test, status)
//       OnDiagProgress, OnSuiteProgress
//     OnDiagFinished()
//   OnDiagSuiteFinished(module, device, result), OnSystemComponentFinished(device, result)
//   OnLogWritten(path)
//   OnSuiteFinished()
//
// The suite and the device pair come exactly once per Execute, also for an empty list and
// for a null device (the log block of a run that ran no test holds one entry "NO_TESTS",
// not applicable, so that readers find a complete block). A null device runs the listed tests
// without AppliesTo; with a device, a listed test that does not apply finishes as
// TEST_NOT_APPLICABLE without running. After Abort() (or while a system event that ends runs is
// notified) the running test finishes as TEST_CANCELED and every later diagnostic and test is still
// reported (diagnostic start and finish, test start and finish with TEST_CANCELED, no progress);
// the log notes the cause once, as "RUN_ABORTED" or "SYSTEM_EVENT <mask>". Both device finish
// calls carry the device's result code, the token the log writes after "STOP TESTS".
class MorduService {
 public:
  virtual ~MorduService() = default;

  // Reads the module files of the module folder and builds fresh module objects (the
  // previous ones are freed). Returns loaded_modules(), or null when the service is set
  // to fail this way. A malformed module file is skipped with a line on stderr.
  virtual std::vector<ModuleInterfaceView*>* LoadModules(bool enable_services) = 0;
  // The modules of the last LoadModules, sorted as the files are; never null.
  virtual std::vector<ModuleInterfaceView*>* loaded_modules() = 0;
  // Frees every module object; loaded_modules() is empty afterwards.
  virtual void UnloadModules() = 0;
  // Loads one more module by its name (the name inside its file, compared exactly) unless
  // it is loaded already. Null with error_message set when there is none.
  virtual ModuleInterfaceView* LoadModuleInterfaceByName(std::string module_name,
                                                         bool enable_services,
                                                         std::string& error_message) = 0;
  // The enable_services flag of the last load.
  virtual bool services_enabled() = 0;

  virtual void set_suite_listener(SuiteListenerView* listener) = 0;
  virtual SuiteListenerView* suite_listener() = 0;
  virtual void set_test_listener(TestListenerView* listener) = 0;
  virtual TestListenerView* test_listener() = 0;

  // Runs the listed tests of `device` (null: without a device) and writes one log block
  // carrying `group`. Returns when the suite has ended: 0, or 1 when `module` is not a
  // loaded module (null, unloaded or another service's): then nothing runs or is logged,
  // and the listeners get only the suite and device pairs (module and device null, the
  // suite message "MODULE_NOT_LOADED", the result "INVALID").
  virtual int Execute(ModuleInterfaceView* module, SystemComponentView* device,
                      DiagnosticList diagnostics, int64_t group) = 0;
  // Runs a module tool. `module` and `tool` are the pointer values of a loaded
  // ModuleInterfaceView and of one of its ToolViews (reinterpret_cast<uint64_t>); values
  // that name no loaded object are refused, never followed. `values` go to the tool.
  // Blocks for the tool's time; 0 when it ran, 1 when there is no such tool, 2 aborted.
  virtual int ExecuteTool(uint64_t module, uint64_t tool, std::vector<uint64_t> values) = 0;
  // Ends a running tool (the value is not read); 0.
  virtual int AbortTool(uint64_t context) = 0;

  // From any thread: ends the running test as TEST_CANCELED and cancels the rest of the
  // running Execute. Reset at the start of the next Execute.
  virtual void Abort() = 0;
  // From any thread: ORs `id` into the event mask (0 does nothing). While the mask holds
  // shutdown, log-off, console disconnection or suspend, runs are cancelled as by Abort:
  // the running Execute and every later one, until ClearSystemEvent. Session lock and
  // 0x2B2 are only recorded.
  virtual void NotifySystemEvent(SystemEventId id) = 0;
  // Empties the event mask; also from any thread.
  virtual void ClearSystemEvent() = 0;
  virtual uint64_t system_events() = 0;

  virtual ProductVersion* product_version() = 0;

  // Folder and base name of the text log without ".log"; "" for the default log
  // (system root + "/var/lib/harvel/mordu/mordu"). The "_errors" log lies beside it.
  virtual void set_log_path(std::string path) = 0;
  // The log file that runs are written to now (with ".log").
  virtual std::string log_path() = 0;
  // Appends one line to the log, between blocks; line breaks in it become blanks.
  virtual void WriteMessageToLog(std::string message) = 0;
};

}  // namespace mordu_service

// The process's service object; null when the service is set to give none
// ("failure=no_instance" in mordu_service.ini). The same object until released.
mordu_service::MorduService* GetMorduServiceInstance();
// Frees the service object and its modules; a later GetMorduServiceInstance makes a new one.
void ReleaseMorduServiceInstance();
