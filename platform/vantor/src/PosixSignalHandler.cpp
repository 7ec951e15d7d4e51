#include "PosixSignalHandler.h"

#include <cerrno>
#include <pthread.h>

#include "ForkChild.h"
#include "SignalThread.h"

namespace {

PosixSignalHandler* g_instance = nullptr;

}  // namespace

PosixSignalHandler* PosixSignalHandler::Instance() {
  static PosixSignalHandler* instance = [] {
    g_instance = new PosixSignalHandler;
    return g_instance;
  }();
  return instance;
}

// A forked child has no break thread; it starts one of its own when it needs one. The fork
// waits until a starting break thread has reached its loop, so that the child inherits no lock
// that the thread's start-up held.
void PosixSignalHandler::ForkPrepare() {
  std::unique_lock<std::mutex> lock(g_instance->mutex_);
  g_instance->thread_ready_.wait(
      lock, [] { return !g_instance->thread_started_ || g_instance->thread_looping_; });
  // Held through the fork; ForkParent and ForkChild let it go.
  lock.release();
}
void PosixSignalHandler::ForkParent() { g_instance->mutex_.unlock(); }
void PosixSignalHandler::ForkChild() {
  // A callback that forks goes on in the child as its break thread, so that the child's calls
  // still run one after the other.
  const bool on_break_thread =
      g_instance->thread_started_ && pthread_equal(g_instance->thread_, pthread_self());
  g_instance->thread_started_ = on_break_thread;
  g_instance->thread_looping_ = on_break_thread;
  g_instance->pending_ = 0;
  vantor::internal::RenewInChild(g_instance->pending_changed_);
  vantor::internal::RenewInChild(g_instance->thread_ready_);
  g_instance->mutex_.unlock();
}

int PosixSignalHandler::Register(ConsoleBreakHandler handler) {
  // In a forked child, breaks come to the callback from here on.
  vantor::internal::StartSignalThread();
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = handler;
  return 0;
}

int PosixSignalHandler::Unregister() {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = nullptr;
  pending_ = 0;
  return 0;
}

bool PosixSignalHandler::DispatchBreak() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (handler_ == nullptr) return false;
  if (!thread_started_) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    int result = pthread_create(&thread_, &attributes, BreakLoop, this);
    pthread_attr_destroy(&attributes);
    if (result != 0) return false;
    thread_started_ = true;
  }
  ++pending_;
  pending_changed_.notify_one();
  return true;
}

void* PosixSignalHandler::BreakLoop(void* data) {
  PosixSignalHandler* self = static_cast<PosixSignalHandler*>(data);
  pthread_setname_np(pthread_self(), "vantor-break");
  std::unique_lock<std::mutex> lock(self->mutex_);
  self->thread_looping_ = true;
  self->thread_ready_.notify_all();
  for (;;) {
    self->pending_changed_.wait(lock, [self] { return self->pending_ > 0; });
    --self->pending_;
    ConsoleBreakHandler handler = self->handler_;
    if (handler == nullptr) continue;
    lock.unlock();
    handler();
    lock.lock();
  }
  return nullptr;
}

SignalHandler* get_signal_handler() { return PosixSignalHandler::Instance(); }
