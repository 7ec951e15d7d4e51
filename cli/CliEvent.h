#pragma once
#include <string>

#include "mordu_service/RunAttributes.h"

// Event numbers of the suite listener's queue, in the order a run produces them.
enum CliEventType : int {
  CLI_EVENT_SUITE_STARTED = 1,
  CLI_EVENT_DEVICE_STARTED = 2,
  CLI_EVENT_DIAG_STARTED = 3,   // payload: std::string, the diagnostic's name
  CLI_EVENT_TEST_STARTED = 4,   // payload: TestStartedPayload
  CLI_EVENT_TEST_RUNNING = 5,   // always right after CLI_EVENT_TEST_STARTED
  CLI_EVENT_TEST_FINISHED = 6,  // payload: TestFinishedPayload
  CLI_EVENT_DIAG_FINISHED = 7,
  CLI_EVENT_DEVICE_FINISHED = 8,  // payload: DeviceFinishedPayload
  CLI_EVENT_SUITE_FINISHED = 9,
};

struct TestStartedPayload {
  std::string name;
  mordu_service::RunAttributes attributes;
};

struct TestFinishedPayload {
  int status = 0;
  int start = 0;  // Timer::Now stamps
  int end = 0;
};

struct DeviceFinishedPayload {
  std::string result;
  int start = 0;
  int end = 0;
};

// One service callback turned into a record for the main thread. The payload's kind
// follows from the type; whoever pops the event owns it and disposes of it with Dispose.
struct CliEvent {
  int type = 0;
  void* payload = nullptr;

  CliEvent(int event_type, void* event_payload) : type(event_type), payload(event_payload) {}
  // Frees the event together with its payload.
  static void Dispose(CliEvent* event);
};
