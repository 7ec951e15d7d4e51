#pragma once

namespace vantor {
namespace internal {

// Starts, once, a thread that turns systemd-logind's sleep and session-lock signals into
// system events. Does nothing when the library was built without the system bus or when
// the bus is not there.
void StartSystemBusWatcher();

// Fork handlers, the first of the library's to run before a fork and the last after it (the
// watcher posts under the system events' lock, and may itself fork). Prepare waits until the
// watcher runs no code of its own, which takes one of its steps at most (no time at all for a
// fork on the watcher's own thread), and keeps it so until the fork is over; the child has no
// watcher and none of the parent's connection.
void SystemBusWatcherForkPrepare();
void SystemBusWatcherForkParent();
void SystemBusWatcherForkChild();

}  // namespace internal
}  // namespace vantor
