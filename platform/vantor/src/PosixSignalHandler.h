#pragma once
#include <condition_variable>
#include <mutex>
#include <pthread.h>

#include "vantor/SignalHandler.h"

class PosixSignalHandler : public SignalHandler {
 public:
  static PosixSignalHandler* Instance();

  int Register(ConsoleBreakHandler handler) override;
  int Unregister() override;

  // From the signal thread: queues one call of the break callback on the break thread.
  // False when no callback is registered.
  bool DispatchBreak();

  // Fork handlers, run by ForkHandlers.cpp.
  static void ForkPrepare();
  static void ForkParent();
  static void ForkChild();

 private:
  static void* BreakLoop(void* self);

  std::mutex mutex_;
  std::condition_variable pending_changed_;
  std::condition_variable thread_ready_;
  ConsoleBreakHandler handler_ = nullptr;
  int pending_ = 0;
  bool thread_started_ = false;
  bool thread_looping_ = false;  // the break thread has reached its loop
  pthread_t thread_;
};
