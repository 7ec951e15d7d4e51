#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The threads that read the pieces of large logs: started when the first large log is read
// and kept for the life of the program, so that a read starts no threads, and each thread's
// heap, once it has grown for one log, serves the next.
class LogReadingPool {
 public:
  // The program's pool; its threads are started on first use.
  static LogReadingPool& Shared();

  explicit LogReadingPool(unsigned threads);
  LogReadingPool(const LogReadingPool&) = delete;
  LogReadingPool& operator=(const LogReadingPool&) = delete;
  ~LogReadingPool();

  // How many threads run the tasks (0 when none could be started).
  unsigned threads() const { return static_cast<unsigned>(threads_.size()); }

  // Runs the tasks on the pool's threads, at most threads() at once. A task of a read must
  // not wait for another task.
  void Post(std::function<void()> task);

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
