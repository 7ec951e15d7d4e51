/*
 * Declares the listener that stands between the diagnostic service and the event queue. With a
 * queue set, the diagnostic and test start callbacks may block the calling thread, and they return
 * false when handed a null diagnostic or test. Names and stamps describe the current step only and
 * are overwritten by the next one, which is why finish events carry their own copies.
 */
#pragma once
#include <atomic>
#include <string>

#include "mordu_service/SuiteListenerView.h"

// Only pointers to these two are held here, so forward declarations are enough.
class EventQueue;
class Timer;

// Turns the service's suite callbacks into numbered events on the queue; it writes nothing
// itself. Runs on the service thread; the main thread reads the flag and the stamps that
// have accessors, which are atomic for that reason.
class CliSuiteListener : public mordu_service::SuiteListenerView {
 public:
  CliSuiteListener();

  bool OnSuiteStarted(mordu_service::ModuleInterfaceView* module,
                      mordu_service::SystemComponentView* device, int64_t group) override;
  void OnSuiteFinished() override;
  bool OnDiagStarted(mordu_service::DiagnosticView* diagnostic,
                     mordu_service::SystemComponentView* device, int index) override;
  void OnDiagFinished() override;
  bool OnTestStarted(mordu_service::DiagnosticView* diagnostic,
                     mordu_service::SystemComponentView* device,
                     mordu_service::TestView* test) override;
  void OnTestFinished(mordu_service::DiagnosticView* diagnostic,
                      mordu_service::SystemComponentView* device, mordu_service::TestView* test,
                      mordu_service::TestStatus status) override;
  bool OnSystemComponentStarted() override;
  bool OnDiagSuiteStarted(mordu_service::SystemComponentView* device) override;
  void OnSystemComponentFinished(mordu_service::SystemComponentView* device,
                                 std::string result_code) override;
  void OnDiagSuiteFinished(mordu_service::ModuleInterfaceView* module,
                           mordu_service::SystemComponentView* device, std::string result) override;
  void OnSuiteMessage(std::string message) override;

  // Call it before callbacks can arrive: queue_ is a plain pointer without a lock. With null,
  // events are disposed of and no start waits.
  void set_queue(EventQueue* queue) { queue_ = queue; }
  // Goes false at the start of a suite, diagnostic or test and true at the end of a test.
  bool test_finished() const { return test_finished_.load(); }
  int test_start() const { return test_start_.load(); }
  // 0 until the first suite starts; the constructor does not stamp it.
  int suite_start() const { return suite_start_.load(); }
  int suite_end() const { return suite_end_.load(); }
  int last_status() const { return last_status_; }

 private:
  int Now();
  // The payload is null or allocated with new, and its kind must fit the event type.
  void Push(int type, void* payload);

  std::atomic<bool> test_finished_{false};
  bool diag_finished_ = false;
  bool device_finished_ = false;
  int last_status_ = 0;
  std::string device_result_;
  std::string test_name_;
  std::string diag_name_;
  int diag_start_ = 0;
  int diag_end_ = 0;
  std::atomic<int> test_start_{0};
  int test_end_ = 0;
  int device_start_ = 0;
  int device_end_ = 0;
  std::atomic<int> suite_start_{0};
  std::atomic<int> suite_end_{0};
  Timer* timer_ = nullptr;
  EventQueue* queue_ = nullptr;
};
