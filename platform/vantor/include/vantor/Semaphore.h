#pragma once

// A counting semaphore with a maximum: a post at the maximum does nothing.
class Semaphore {
 public:
  virtual ~Semaphore() = default;
  virtual int Init(int initial, int maximum) = 0;
  virtual int Wait() = 0;
  virtual int Post() = 0;
};

Semaphore* GetNewSemaphore();
void ReleaseSemaphoreInstance(Semaphore* semaphore);
