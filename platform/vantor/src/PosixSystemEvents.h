#pragma once
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <pthread.h>
#include <utility>

#include "vantor/SystemEvents.h"

class PosixSystemEvents : public SystemEvents {
 public:
  static PosixSystemEvents* Instance();

  int Register(SystemEventHandler handler, unsigned message, unsigned parameter) override;
  int Clear() override;
  bool Deliver(unsigned message, unsigned parameter, int64_t* answer) override;

  // From the signal thread. False when the signal is to take its default action: nothing is
  // registered for its key, or the handler of an earlier one has already answered.
  bool SignalArrived(int signal_number, unsigned message, unsigned parameter);
  // From the system-bus watcher: runs the key's handler, if any, without waiting for it.
  void Post(unsigned message, unsigned parameter);

  // Fork handlers, run by ForkHandlers.cpp.
  static void ForkPrepare();
  static void ForkParent();
  static void ForkChild();

 private:
  struct Event {
    unsigned message = 0;
    unsigned parameter = 0;
    int64_t* answer = nullptr;
    int signal_number = 0;  // 0 when the event does not come from a signal
    bool waited = false;    // Deliver waits for it and owns it
    bool done = false;
    bool ran = false;
    Event* next = nullptr;  // in the queue
  };
  enum SignalState { kSignalIdle, kSignalInFlight, kSignalAnswered };
  typedef std::pair<unsigned, unsigned> Key;

  PosixSystemEvents() = default;
  void StartLocked();
  static void* DispatchLoop(void* self);
  bool OnDispatchThread() const;
  void PushLocked(Event* event);
  Event* PopLocked();

  std::mutex mutex_;
  std::condition_variable queue_changed_;
  std::condition_variable event_done_;
  std::condition_variable dispatcher_ready_;
  std::map<Key, SystemEventHandler> handlers_;
  // A queue of its own links, and signal states in place: a forked child drops what the
  // parent queued without freeing anything (see ForkChild).
  Event* first_ = nullptr;
  Event* last_ = nullptr;
  SignalState signal_states_[NSIG] = {};
  Event* abandoned_ = nullptr;  // in a forked child: the parent's queued events, never run
  // The event whose handler runs. A child forked in that handler goes on without it: the
  // event is the parent's, and may have lived on a thread the child does not have.
  Event* current_ = nullptr;
  bool running_ = false;
  bool started_ = false;
  bool dispatching_ = false;  // the dispatcher has reached its loop
  bool bus_started_ = false;
  pthread_t thread_;
};
