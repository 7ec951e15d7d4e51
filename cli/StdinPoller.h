#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "vantor/ThreadHandler.h"

// The protocol's abort channel: a thread "XELio" that looks at standard input every 100 ms
// and reads one byte when one waits, never blocking on the input. It stops by itself after
// "a" or "A". Only a pipe or a socket is read; a terminal or a file is left alone.
class StdinPoller {
 public:
  enum { START_FAILED = 48 };

  explicit StdinPoller(int input = 0);
  // Stops the thread and waits for its end.
  ~StdinPoller();
  StdinPoller(const StdinPoller&) = delete;
  StdinPoller& operator=(const StdinPoller&) = delete;

  // Starts the thread: 0, or START_FAILED (the host then has no way to abort).
  int Start();
  void Stop();

  // The last byte read: 0 before the thread starts, 0xFF once it runs.
  char byte() const { return byte_.load(); }
  bool polling() const { return polling_.load(); }
  // True once "a" or "A" was read.
  bool AbortReceived() const;

 private:
  static int Routine(void* argument);
  void Poll();
  // Waits one cycle; returns early when stopped.
  void Rest();

  int input_;
  std::atomic<char> byte_{0};
  std::atomic<bool> polling_{false};
  ThreadHandle thread_ = nullptr;
  std::mutex lock_;
  std::condition_variable stopped_;
};
