#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// The state of one device scan requested from the service thread. The service thread marks
// it done; the main thread waits for that with a time limit, so it can show the scan's
// progress without spinning. The mark is notified under the lock: once the waiter has seen
// it, the service thread no longer touches the record, which its owner may then destroy.
class ScanRecord {
 public:
  bool done() const { return done_.load(); }
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = false;
  }
  void MarkDone() {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    changed_.notify_all();
  }
  // True once done; waits at most `milliseconds` for it.
  bool WaitDone(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [this] { return done_.load(); });
  }

 private:
  std::atomic<bool> done_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
};
