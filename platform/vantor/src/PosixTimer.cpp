#include "PosixTimer.h"

#include <cerrno>
#include <cstdint>
#include <time.h>

namespace {

int64_t MonotonicMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Taken when the library loads, so that stamps start near 0.
const int64_t kLoadTime = MonotonicMilliseconds();

}  // namespace

PosixTimer* PosixTimer::Instance() {
  static PosixTimer* instance = new PosixTimer;
  return instance;
}

void PosixTimer::Sleep(int milliseconds) {
  // Callers poll with Sleep(0); a millisecond keeps such a loop from spinning a core.
  if (milliseconds < 1) milliseconds = 1;
  struct timespec wait;
  wait.tv_sec = milliseconds / 1000;
  wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

double PosixTimer::ElapsedSeconds(int start, int end) {
  uint32_t difference = static_cast<uint32_t>(end) - static_cast<uint32_t>(start);
  return difference / 1000.0;
}

int PosixTimer::Now() {
  // The stamp wraps like a 32-bit counter; ElapsedSeconds is right across the wrap.
  return static_cast<int>(static_cast<uint32_t>(MonotonicMilliseconds() - kLoadTime));
}

Timer* get_timer() { return PosixTimer::Instance(); }
