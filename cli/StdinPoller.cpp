/*
 * Keeps the latest byte from a descriptor in an atomic, so callers can check for an abort without
 * touching the input. Start raises the polling flag and launches the thread, Poll alternates a
 * non-waiting look at the input with a timed rest, and Stop clears the flag, wakes the rest and
 * joins. The thread handle has no lock, so Start and Stop must not overlap.
 */
#include "StdinPoller.h"

#include <chrono>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kCycleMilliseconds = 100;
constexpr char kThreadName[] = "XELio";

bool IsPipeOrSocket(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

bool IsAbortByte(char c) { return c == 'a' || c == 'A'; }
}  // namespace

StdinPoller::StdinPoller(int input) : input_(input) {}

StdinPoller::~StdinPoller() { Stop(); }

int StdinPoller::Start() {
  ThreadHandler* threads = get_thread();
  // Set before the thread exists, because Poll tests the flag first and would end at once on
  // false.
  polling_ = true;
  if (threads == nullptr ||
      threads->Create(&thread_, 0, &StdinPoller::Routine, this, kThreadName) != 0) {
    thread_ = nullptr;
    polling_ = false;
    return START_FAILED;
  }
  if (threads->Start(thread_, 0) != 0) {
    threads->Join(thread_);
    thread_ = nullptr;
    polling_ = false;
    return START_FAILED;
  }
  return 0;
}

void StdinPoller::Stop() {
  {
    // Rest tests the flag under this lock, so the wake-up cannot slip in between its test and its
    // wait.
    std::lock_guard<std::mutex> hold(lock_);
    polling_ = false;
  }
  stopped_.notify_all();
  if (thread_ != nullptr) {
    if (ThreadHandler* threads = get_thread()) threads->Join(thread_);
    thread_ = nullptr;
  }
}

bool StdinPoller::AbortReceived() const { return IsAbortByte(byte_.load()); }

int StdinPoller::Routine(void* argument) {
  static_cast<StdinPoller*>(argument)->Poll();
  return 0;
}

void StdinPoller::Poll() {
  byte_ = static_cast<char>(0xFF);
  if (input_ < 0) return;
  const bool readable = IsPipeOrSocket(input_);
  while (polling_.load()) {
    if (readable) {
      struct pollfd entry = {input_, POLLIN, 0};
      // Only what is waiting is read; the end of the input (POLLHUP, a read of 0) reads
      // nothing.
      if (poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0) {
        char c = 0;
        if (read(input_, &c, 1) == 1) {
          byte_ = c;
          // Ending the loop here also keeps a later byte from overwriting the abort.
          if (IsAbortByte(c)) polling_ = false;
        }
      }
    }
    Rest();
  }
}

void StdinPoller::Rest() {
  std::unique_lock<std::mutex> hold(lock_);
  stopped_.wait_for(hold, std::chrono::milliseconds(kCycleMilliseconds),
                    [this] { return !polling_.load(); });
}
