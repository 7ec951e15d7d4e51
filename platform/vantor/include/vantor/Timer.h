#pragma once

class Timer {
 public:
  virtual ~Timer() = default;
  // Sleeps at least one millisecond, also for 0, so that polling loops never spin a core.
  virtual void Sleep(int milliseconds) = 0;
  // Seconds between two stamps of Now(), right across a wrap of the stamp.
  virtual double ElapsedSeconds(int start, int end) = 0;
  // Milliseconds of the monotonic clock since the library loaded.
  virtual int Now() = 0;
};

Timer* get_timer();
