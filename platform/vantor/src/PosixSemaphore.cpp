#include "PosixSemaphore.h"

#include <cerrno>

int PosixSemaphore::Init(int initial, int maximum) {
  if (maximum < 1 || initial < 0 || initial > maximum) return EINVAL;
  std::lock_guard<std::mutex> lock(mutex_);
  count_ = initial;
  maximum_ = maximum;
  return 0;
}

int PosixSemaphore::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  available_.wait(lock, [this] { return count_ > 0; });
  --count_;
  return 0;
}

int PosixSemaphore::Post() {
  std::lock_guard<std::mutex> lock(mutex_);
  // At the maximum a post does nothing, as the counting semaphore it stands in for.
  if (count_ >= maximum_) return EOVERFLOW;
  ++count_;
  available_.notify_one();
  return 0;
}

Semaphore* GetNewSemaphore() { return new PosixSemaphore; }

void ReleaseSemaphoreInstance(Semaphore* semaphore) { delete semaphore; }
