/*
 * Counting semaphore on a mutex and condition variable; count_ stays between 0 and maximum_,
 * guarded by mutex_.
 */
#pragma once
#include <condition_variable>
#include <mutex>

#include "vantor/Semaphore.h"

class PosixSemaphore : public Semaphore {
 public:
  int Init(int initial, int maximum) override;
  int Wait() override;
  int Post() override;

 private:
  std::mutex mutex_;
  std::condition_variable available_;
  int count_ = 0;
  int maximum_ = 0x7FFFFFFF;
};
