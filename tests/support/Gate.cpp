/*
 * Pass blocks until Open; the mutex guards both flags, and as the wait releases it, waiting() can
 * see a thread held inside.
 */
#include "support/Gate.h"

namespace harvel_test {

void Gate::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = false;
}

void Gate::Open() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
  }
  cv_.notify_all();
}

void Gate::Pass() {
  std::unique_lock<std::mutex> lock(mutex_);
  waiting_ = true;
  cv_.wait(lock, [this] { return open_; });
  waiting_ = false;
}

bool Gate::waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

}  // namespace harvel_test
