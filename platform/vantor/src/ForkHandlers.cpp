// The library's fork handlers, registered once so that they run in a fixed order. The
// system-bus watcher comes first: a fork waits for it while holding no other lock of the
// library's, since the bus library may fork on the watcher's thread in the middle of a step,
// and that fork's handlers must get through while this one waits.
#include <pthread.h>

#include "PosixSignalHandler.h"
#include "PosixSystemEvents.h"
#include "SignalThread.h"
#include "SystemBusWatcher.h"

namespace {

void Prepare() {
  vantor::internal::SystemBusWatcherForkPrepare();
  PosixSystemEvents::ForkPrepare();
  PosixSignalHandler::ForkPrepare();
  vantor::internal::SignalThreadForkPrepare();
}

// After the fork, the other way round.
void Parent() {
  vantor::internal::SignalThreadForkParent();
  PosixSignalHandler::ForkParent();
  PosixSystemEvents::ForkParent();
  vantor::internal::SystemBusWatcherForkParent();
}

void Child() {
  vantor::internal::SignalThreadForkChild();
  PosixSignalHandler::ForkChild();
  PosixSystemEvents::ForkChild();
  vantor::internal::SystemBusWatcherForkChild();
}

__attribute__((constructor)) void RegisterForkHandlers() {
  // Made as the library loads, so that no fork meets one half made.
  PosixSystemEvents::Instance();
  PosixSignalHandler::Instance();
  pthread_atfork(Prepare, Parent, Child);
}

}  // namespace
