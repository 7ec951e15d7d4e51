#pragma once

// The process's ending and break signals (SIGINT, SIGQUIT, SIGTERM, SIGHUP) are blocked in
// every thread from the moment the library loads; one thread receives them with sigwait. In a
// forked child, which cannot block them in threads it made itself, a handler of the library's
// passes them on to that thread.
namespace vantor {
namespace internal {

// Ends the process the way the signal would by default, terminal restored first. Takes the
// lock that a registration in a forked child holds while it puts the handlers in place.
void TakeDefaultAction(int signal_number);

// The signal thread of a forked child, started by its first registration (or delivery),
// which blocks the signals in the calling thread first; the parent's starts as the library
// loads. Does nothing once the process has one. Called before the library makes a thread of
// its own in the child, so that every such thread takes the blocked mask.
void StartSignalThread();

// Fork handlers, run by ForkHandlers.cpp.
void SignalThreadForkPrepare();
void SignalThreadForkParent();
void SignalThreadForkChild();

}  // namespace internal
}  // namespace vantor
