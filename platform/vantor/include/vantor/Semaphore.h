#pragma once

// A counting semaphore with a maximum: a post at the maximum does nothing.
// Results are 0 or an errno value. Before Init the count is 0 with no practical maximum.
class Semaphore {
 public:
  virtual ~Semaphore() = default;
  // EINVAL unless 0 <= initial <= maximum and maximum >= 1.
  virtual int Init(int initial, int maximum) = 0;
  // Blocks (without spinning) until the count is above 0, then takes one.
  virtual int Wait() = 0;
  // Adds one and wakes a waiter; at the maximum nothing changes and EOVERFLOW is returned.
  virtual int Post() = 0;
};

Semaphore* GetNewSemaphore();
void ReleaseSemaphoreInstance(Semaphore* semaphore);
