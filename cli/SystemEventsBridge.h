#pragma once
#include <cstdint>

namespace mordu_service {
class MorduService;
}

// The console program's handlers of the system events (log-off and shutdown queries, power
// broadcasts, session changes). Each handler records its event, tells the attached service,
// and, for log-off and shutdown while a suite or tool runs, answers only once the run has
// ended. Events that arrive before the service exists are replayed to it when attached.
namespace SystemEventsBridge {

// Records the events and returns the answers of the rows below; the handlers themselves.
int OnPowerSuspend(int64_t* answer);
int OnConsoleDisconnect(int64_t* answer);
int OnLogoffQuery(int64_t* answer);
int OnSessionLock(int64_t* answer);
int OnShutdownQuery(int64_t* answer);
int OnMessage2B2(int64_t* answer);

uint32_t pending_events();
uint32_t blocked_events();

}  // namespace SystemEventsBridge

// Registers the seven handlers with the platform's dispatcher; clears the pending mask.
void RegisterSystemEvents();
// Sets the service to notify (null detaches; returns only when no handler is notifying it)
// and tells a new service of every event so far, one bit per call.
void AttachSystemEvents(mordu_service::MorduService* service);
// Handlers of the events in `mask` wait until the mask no longer holds their bit.
void SetBlockedSystemEvents(unsigned mask);
