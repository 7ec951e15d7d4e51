#pragma once
#include <cstdint>
#include <string>

#include "DiagnosticList.h"
#include "TestStatus.h"

namespace mordu_service {

class DiagnosticView;
class InputRequest;
class ModuleInterfaceView;
class SystemComponentView;
class TestView;

// Implemented by a program; MorduService::Execute calls it on the calling thread.
// A bool answer of true means "go on". The 22 operations keep this order.
//
// Order of the calls of one Execute (documented in MorduService.h in full):
//   OnSuiteStarted, OnSystemComponentStarted, OnDiagSuiteStarted,
//   per diagnostic: OnDiagStarted, per test: OnTestParameters, OnTestStarted,
//     TestListenerView::OnProgress ..., [OnQuestionAsked, TestListenerView::OnInteraction],
//     OnQuestionAnswered, OnTestMessage ..., OnTestFinished, OnDiagProgress, OnSuiteProgress;
//   OnDiagFinished;
//   OnDiagSuiteFinished, OnSystemComponentFinished, OnSuiteFinished.
class SuiteListenerView {
 public:
  virtual ~SuiteListenerView() = default;

  // 1. `group` is the value the caller passed to Execute. False: no diagnostic runs
  //    (every test is logged as aborted); the finish calls still come.
  virtual bool OnSuiteStarted(ModuleInterfaceView* module, SystemComponentView* device,
                              int64_t group) = 0;
  // 2.
  virtual void OnSuiteFinished() = 0;
  // 3. `index` is the diagnostic's position in the run list, from 0. False skips the
  //    diagnostic (no OnDiagFinished for it).
  virtual bool OnDiagStarted(DiagnosticView* diagnostic, SystemComponentView* device,
                             int index) = 0;
  // 4.
  virtual void OnDiagFinished() = 0;

  // 5 to 15: further reports; a listener may leave them as they are (they do nothing).
  // 5. After each test of a diagnostic: the share of its tests done, 0..100.
  virtual void OnDiagProgress(DiagnosticView* /*diagnostic*/, int /*percent*/) {}
  // 6. Each message line written for a test; `kind` is "MESSAGE", "WARNING", "ERROR" or
  //    "CRITICAL", `text` the whole message as logged (text, parameters, code).
  virtual void OnTestMessage(TestView* /*test*/, std::string /*kind*/, std::string /*text*/) {}
  // 7. Once per Execute, when the run notices an Abort.
  virtual void OnAbortRequested() {}
  // 8. Once per Execute, when a system event that ends the run reaches it; `mask` is the
  //    service's event mask at that moment.
  virtual void OnSystemEvent(uint64_t /*mask*/) {}
  // 9. After the run's block was written and flushed: the log file.
  virtual void OnLogWritten(std::string /*path*/) {}
  // 10. Before a test starts: the parameters it is given.
  virtual void OnTestParameters(TestView* /*test*/, TestParameters /*parameters*/) {}
  // 11. Right before TestListenerView::OnInteraction.
  virtual void OnQuestionAsked(TestView* /*test*/, InputRequest* /*request*/) {}
  // 12. The answer the test goes on with (ANSWER_NONE when nobody was asked).
  virtual void OnQuestionAnswered(TestView* /*test*/, int /*answer*/) {}
  // 13. A test whose OnTestStarted answered false.
  virtual void OnTestSkipped(TestView* /*test*/) {}
  // 14. A diagnostic whose OnDiagStarted answered false.
  virtual void OnDiagSkipped(DiagnosticView* /*diagnostic*/) {}
  // 15. After each test: the share of the Execute's tests done, 0..100.
  virtual void OnSuiteProgress(int /*percent*/) {}

  // 16. False skips the test (no OnTestFinished for it).
  virtual bool OnTestStarted(DiagnosticView* diagnostic, SystemComponentView* device,
                             TestView* test) = 0;
  // 17. `status` may be outside the TestStatus set; it is passed on as the module gave it.
  virtual void OnTestFinished(DiagnosticView* diagnostic, SystemComponentView* device,
                              TestView* test, TestStatus status) = 0;
  // 18. Answer read but not acted on (the device pair always completes).
  virtual bool OnSystemComponentStarted() = 0;
  // 19. As 18.
  virtual bool OnDiagSuiteStarted(SystemComponentView* device) = 0;
  // 20. `result_code` is the device's result code, the token of the log's "STOP TESTS".
  virtual void OnSystemComponentFinished(SystemComponentView* device, std::string result_code) = 0;
  // 21. `result` is the same token as in 20.
  virtual void OnDiagSuiteFinished(ModuleInterfaceView* module, SystemComponentView* device,
                                   std::string result) = 0;
  // 22. A note about the run as a whole (for example a run without a device).
  virtual void OnSuiteMessage(std::string message) = 0;
};

}  // namespace mordu_service
