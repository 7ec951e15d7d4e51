#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <QObject>
#include <QTimer>

#include "logs/reading/LogFileParser.h"

namespace harvel_test {

// Holds every log read inside its parse (LogFileParser's read hook) until Release, or until
// `give_up` passes, so that a test can act while a screen waits for its read, and fail rather
// than hang when the screen cannot act meanwhile.
class HeldRead {
 public:
  explicit HeldRead(std::chrono::milliseconds give_up = std::chrono::seconds(20)) {
    LogFileParser::SetReadHookForTesting([this, give_up](uint64_t) {
      std::unique_lock<std::mutex> lock(mutex_);
      held_ = true;
      released_cv_.wait_for(lock, give_up, [this] { return released_; });
    });
  }
  ~HeldRead() { LogFileParser::SetReadHookForTesting(nullptr); }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    released_cv_.notify_all();
  }
  bool held() {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool held_ = false;
  bool released_ = false;
};

// A timer of the window's thread that lets `read` go on its third tick: the read then ends
// only where the window's event loop runs while it waits.
class ReleasingTicker {
 public:
  explicit ReleasingTicker(HeldRead* read) {
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this, read] {
      if (++ticks_ == 3) read->Release();
    });
    timer_.start();
  }
  int ticks() const { return ticks_; }

 private:
  QTimer timer_;
  int ticks_ = 0;
};

}  // namespace harvel_test
