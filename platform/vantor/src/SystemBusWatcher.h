#pragma once

namespace vantor {
namespace internal {

// Starts, once, a thread that turns systemd-logind's sleep and session-lock signals into
// system events. Does nothing when the library was built without the system bus or when
// the bus is not there.
void StartSystemBusWatcher();

}  // namespace internal
}  // namespace vantor
