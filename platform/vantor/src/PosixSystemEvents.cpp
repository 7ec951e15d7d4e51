#include "PosixSystemEvents.h"

#include "ForkChild.h"
#include "SignalThread.h"
#include "SystemBusWatcher.h"

namespace {

PosixSystemEvents* g_instance = nullptr;

}  // namespace

PosixSystemEvents* PosixSystemEvents::Instance() {
  // Never destroyed: the signal thread may use it while the process exits.
  static PosixSystemEvents* instance = [] {
    g_instance = new PosixSystemEvents;
    return g_instance;
  }();
  return instance;
}

// A forked child has none of the parent's threads: it keeps the registrations and starts a
// dispatcher thread of its own when it needs one. Nor would anything in it release a lock that
// one of those threads held at the fork (the allocator's, the thread registry's), so the fork
// waits until they run no code of their own: the dispatcher waits for work in its loop.
void PosixSystemEvents::ForkPrepare() {
  std::unique_lock<std::mutex> lock(g_instance->mutex_);
  g_instance->dispatcher_ready_.wait(
      lock, [] { return !g_instance->started_ || g_instance->dispatching_; });
  // Held through the fork; ForkParent and ForkChild let it go.
  lock.release();
}
void PosixSystemEvents::ForkParent() { g_instance->mutex_.unlock(); }
// The child must neither allocate nor free: one of the parent's threads may have held the
// allocator's lock at the fork, and nothing in the child would ever let it go.
void PosixSystemEvents::ForkChild() {
  PosixSystemEvents* self = g_instance;
  // A handler that forks goes on in the child as its dispatcher.
  const bool on_dispatcher = self->OnDispatchThread();
  self->started_ = on_dispatcher;
  self->dispatching_ = on_dispatcher;
  self->running_ = on_dispatcher;
  self->bus_started_ = false;
  // What the parent's threads queued is theirs; those that wait for it are not here. The
  // events they made are left behind unfreed, and kept reachable so that a leak check in the
  // child does not take them for lost; those that waited lived on those threads' stacks.
  auto abandon = [self](Event* event) {
    if (event->waited) return;
    event->next = self->abandoned_;
    self->abandoned_ = event;
  };
  for (Event* event = self->first_; event != nullptr;) {
    Event* next = event->next;
    abandon(event);
    event = next;
  }
  if (self->current_ != nullptr) abandon(self->current_);
  self->current_ = nullptr;
  self->first_ = nullptr;
  self->last_ = nullptr;
  for (SignalState& state : self->signal_states_) state = kSignalIdle;
  vantor::internal::RenewInChild(self->queue_changed_);
  vantor::internal::RenewInChild(self->event_done_);
  vantor::internal::RenewInChild(self->dispatcher_ready_);
  // Taken by this thread in ForkPrepare, so it is this thread's to let go.
  self->mutex_.unlock();
}

void PosixSystemEvents::PushLocked(Event* event) {
  event->next = nullptr;
  if (last_ != nullptr) {
    last_->next = event;
  } else {
    first_ = event;
  }
  last_ = event;
  queue_changed_.notify_all();
}

PosixSystemEvents::Event* PosixSystemEvents::PopLocked() {
  Event* event = first_;
  first_ = event->next;
  if (first_ == nullptr) last_ = nullptr;
  return event;
}

void PosixSystemEvents::StartLocked() {
  if (started_) return;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (pthread_create(&thread_, &attributes, DispatchLoop, this) == 0) started_ = true;
  pthread_attr_destroy(&attributes);
}

bool PosixSystemEvents::OnDispatchThread() const {
  return started_ && pthread_equal(thread_, pthread_self());
}

int PosixSystemEvents::Register(SystemEventHandler handler, unsigned message, unsigned parameter) {
  // In a forked child, before this makes a thread that would take the signals' mask from it.
  vantor::internal::StartSignalThread();
  bool start_bus = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    StartLocked();
    if (handler == nullptr) {
      handlers_.erase(Key(message, parameter));
    } else {
      handlers_[Key(message, parameter)] = handler;
    }
    if (!bus_started_) {
      bus_started_ = true;
      start_bus = true;
    }
  }
  // Sleep and session lock come from the system bus, watched once something is registered.
  if (start_bus) vantor::internal::StartSystemBusWatcher();
  return 0;
}

int PosixSystemEvents::Clear() {
  std::unique_lock<std::mutex> lock(mutex_);
  handlers_.clear();
  // A handler that clears the table cannot wait for itself.
  if (OnDispatchThread()) return 0;
  event_done_.wait(lock, [this] { return !running_; });
  return 0;
}

bool PosixSystemEvents::Deliver(unsigned message, unsigned parameter, int64_t* answer) {
  vantor::internal::StartSignalThread();
  std::unique_lock<std::mutex> lock(mutex_);
  if (OnDispatchThread()) {
    // Called from a handler: run the other handler here, the thread is already ours.
    auto found = handlers_.find(Key(message, parameter));
    if (found == handlers_.end()) return false;
    SystemEventHandler handler = found->second;
    lock.unlock();
    handler(answer);
    return true;
  }
  StartLocked();
  if (!started_) return false;
  Event event;
  event.message = message;
  event.parameter = parameter;
  event.answer = answer;
  event.waited = true;
  PushLocked(&event);
  event_done_.wait(lock, [&event] { return event.done; });
  return event.ran;
}

bool PosixSystemEvents::SignalArrived(int signal_number, unsigned message, unsigned parameter) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (handlers_.count(Key(message, parameter)) == 0) return false;
  if (signal_number <= 0 || signal_number >= NSIG) return false;
  SignalState& state = signal_states_[signal_number];
  // Asked once and answered: a second request (kill twice, systemctl stop) ends the program.
  if (state == kSignalAnswered) return false;
  // The first request is still being answered: this one adds nothing.
  if (state == kSignalInFlight) return true;
  StartLocked();
  if (!started_) return false;
  state = kSignalInFlight;
  Event* event = new Event;
  event->message = message;
  event->parameter = parameter;
  event->signal_number = signal_number;
  PushLocked(event);
  return true;
}

void PosixSystemEvents::Post(unsigned message, unsigned parameter) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (handlers_.count(Key(message, parameter)) == 0) return;
  StartLocked();
  if (!started_) return;
  Event* event = new Event;
  event->message = message;
  event->parameter = parameter;
  PushLocked(event);
}

void* PosixSystemEvents::DispatchLoop(void* data) {
  PosixSystemEvents* self = static_cast<PosixSystemEvents*>(data);
  pthread_setname_np(pthread_self(), "vantor-events");
  std::unique_lock<std::mutex> lock(self->mutex_);
  self->dispatching_ = true;
  self->dispatcher_ready_.notify_all();
  for (;;) {
    self->queue_changed_.wait(lock, [self] { return self->first_ != nullptr; });
    Event* event = self->PopLocked();
    auto found = self->handlers_.find(Key(event->message, event->parameter));
    if (found != self->handlers_.end()) {
      SystemEventHandler handler = found->second;
      // Looked up and marked running under the lock, so Clear either sees it running or
      // has already removed it.
      self->running_ = true;
      self->current_ = event;
      // The handler answers into a location on this thread, copied back under the lock: if it
      // forks, the child's copy of this thread must not write where a caller's answer was.
      int64_t answer = event->answer != nullptr ? *event->answer : 0;
      lock.unlock();
      handler(&answer);
      lock.lock();
      self->running_ = false;
      if (self->current_ != event) continue;  // a forked child, which has let the event go
      self->current_ = nullptr;
      if (event->answer != nullptr) *event->answer = answer;
      event->ran = true;
    }
    if (event->signal_number != 0) {
      self->signal_states_[event->signal_number] = event->ran ? kSignalAnswered : kSignalIdle;
    }
    if (event->waited) {
      event->done = true;
      self->event_done_.notify_all();
      continue;
    }
    int signal_number = event->ran ? 0 : event->signal_number;
    delete event;
    self->event_done_.notify_all();
    if (signal_number != 0) {
      // The registration went away before the handler could run: the signal acts as usual.
      lock.unlock();
      vantor::internal::TakeDefaultAction(signal_number);
      lock.lock();
    }
  }
  return nullptr;
}

SystemEvents* GetSystemEvents() { return PosixSystemEvents::Instance(); }
