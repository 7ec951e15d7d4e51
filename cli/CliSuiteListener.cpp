/*
 * Stamps the suite, device, diagnostic and test callbacks with the timer, keeps the current state
 * in members and pushes an event for each step. Control also flows back through the queue: a
 * diagnostic or test start blocks until a slot is free, and a diagnostic start then waits for an
 * acknowledgement. This class returns a slot only for a start it refuses; the slot of an accepted
 * start must be posted by whoever handles the events, or the next start blocks.
 */
#include "CliSuiteListener.h"

#include "CliEvent.h"
#include "EventQueue.h"
#include "mordu_service/DiagnosticView.h"
#include "mordu_service/TestView.h"
#include "vantor/Timer.h"

// timer_ has to be set in the initializer list because the body already calls Now.
CliSuiteListener::CliSuiteListener() : timer_(get_timer()) {
  diag_start_ = Now();
  diag_end_ = Now();
  test_start_ = Now();
  test_end_ = Now();
  device_start_ = Now();
  device_end_ = Now();
}

// Without a timer the stamps are 0, so differences between them are 0 too.
int CliSuiteListener::Now() { return timer_ != nullptr ? timer_->Now() : 0; }

// Without a queue the event goes straight to CliEvent::Dispose instead of staying allocated with
// nobody to take it.
void CliSuiteListener::Push(int type, void* payload) {
  if (queue_ != nullptr) {
    queue_->Push(new CliEvent(type, payload));
  } else {
    CliEvent::Dispose(new CliEvent(type, payload));
  }
}

bool CliSuiteListener::OnSuiteStarted(mordu_service::ModuleInterfaceView*,
                                      mordu_service::SystemComponentView*, int64_t) {
  test_finished_ = false;
  diag_finished_ = false;
  device_finished_ = false;
  device_result_.clear();
  test_name_.clear();
  diag_name_.clear();
  diag_start_ = Now();
  diag_end_ = Now();
  test_start_ = Now();
  test_end_ = Now();
  device_start_ = Now();
  device_end_ = Now();
  // The suite stamps are renewed before the event is pushed, so a reader woken by it finds the new
  // start time.
  suite_start_ = Now();
  suite_end_ = Now();
  Push(CLI_EVENT_SUITE_STARTED, nullptr);
  return true;
}

void CliSuiteListener::OnSuiteFinished() {
  suite_end_ = Now();
  Push(CLI_EVENT_SUITE_FINISHED, nullptr);
}

bool CliSuiteListener::OnDiagStarted(mordu_service::DiagnosticView* diagnostic,
                                     mordu_service::SystemComponentView*, int) {
  if (queue_ != nullptr) queue_->WaitDiagSlot();
  if (diagnostic == nullptr) {
    // No diagnostic finish follows a refused start: give the slot back at once, so that
    // the next diagnostic start cannot block on it.
    if (queue_ != nullptr) queue_->PostDiagSlot();
    return false;
  }
  diag_name_ = diagnostic->name();
  diag_finished_ = false;
  test_finished_ = false;
  diag_start_ = Now();
  Push(CLI_EVENT_DIAG_STARTED, new std::string(diag_name_));
  // Holds the service thread until the start has been acknowledged, so the diagnostic's first test
  // cannot begin earlier.
  if (queue_ != nullptr) queue_->WaitDiagAck();
  return true;
}

void CliSuiteListener::OnDiagFinished() {
  diag_finished_ = true;
  diag_end_ = Now();
  diag_name_.clear();
  Push(CLI_EVENT_DIAG_FINISHED, nullptr);
}

bool CliSuiteListener::OnTestStarted(mordu_service::DiagnosticView*,
                                     mordu_service::SystemComponentView*,
                                     mordu_service::TestView* test) {
  if (queue_ != nullptr) queue_->WaitTestSlot();
  if (test == nullptr) {
    // As for a diagnostic: a refused test never finishes, so its slot is returned here.
    if (queue_ != nullptr) queue_->PostTestSlot();
    return false;
  }
  test_finished_ = false;
  test_start_ = Now();
  test_name_ = test->name();
  // The payload has its own copy of the name, so clearing test_name_ at the test's end cannot
  // change an event still in the queue.
  auto* payload = new TestStartedPayload();
  payload->name = test_name_;
  payload->attributes = test->attributes();
  Push(CLI_EVENT_TEST_STARTED, payload);
  // Pushed second, so the event with the name and attributes comes ahead of it.
  Push(CLI_EVENT_TEST_RUNNING, nullptr);
  return true;
}

void CliSuiteListener::OnTestFinished(mordu_service::DiagnosticView*,
                                      mordu_service::SystemComponentView*, mordu_service::TestView*,
                                      mordu_service::TestStatus status) {
  test_end_ = Now();
  last_status_ = status;
  test_name_.clear();
  auto* payload = new TestFinishedPayload();
  payload->status = status;
  // Both stamps travel in the payload because the next test start overwrites test_start_.
  payload->start = test_start_;
  payload->end = test_end_;
  // The flag goes up before the event, so the main thread that sees the event sees it too.
  test_finished_ = true;
  Push(CLI_EVENT_TEST_FINISHED, payload);
}

bool CliSuiteListener::OnSystemComponentStarted() { return true; }

bool CliSuiteListener::OnDiagSuiteStarted(mordu_service::SystemComponentView*) {
  device_finished_ = false;
  device_start_ = Now();
  Push(CLI_EVENT_DEVICE_STARTED, nullptr);
  return true;
}

void CliSuiteListener::OnSystemComponentFinished(mordu_service::SystemComponentView*, std::string) {
}

// The end of a device is reported from here, with its result and both stamps;
// OnSystemComponentFinished does nothing.
void CliSuiteListener::OnDiagSuiteFinished(mordu_service::ModuleInterfaceView*,
                                           mordu_service::SystemComponentView*,
                                           std::string result) {
  device_result_ = result;
  device_finished_ = true;
  device_end_ = Now();
  auto* payload = new DeviceFinishedPayload();
  payload->result = result;
  payload->start = device_start_;
  payload->end = device_end_;
  Push(CLI_EVENT_DEVICE_FINISHED, payload);
}

void CliSuiteListener::OnSuiteMessage(std::string) {}
