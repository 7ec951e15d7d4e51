#include "LogReadingPool.h"

#include <algorithm>
#include <exception>
#include <pthread.h>
#include <system_error>

namespace {

// Most pieces a log is read in at once; the reading thread reads one of them itself.
constexpr unsigned kMaxPieces = 4;

}  // namespace

LogReadingPool& LogReadingPool::Shared() {
  static LogReadingPool pool(
      std::min(kMaxPieces, std::max(1u, std::thread::hardware_concurrency())) - 1);
  return pool;
}

LogReadingPool::LogReadingPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // fewer threads: the reader reads the rest itself
    }
  }
}

LogReadingPool::~LogReadingPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void LogReadingPool::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void LogReadingPool::Work() {
  pthread_setname_np(pthread_self(), "log_reading");
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}
