#pragma once
#include <condition_variable>
#include <mutex>

namespace harvel_test {

// A gate that blocking calls of the fakes wait at while it is closed, so that a test can
// hold another thread inside such a call and release it.
class Gate {
 public:
  void Close();
  void Open();
  void Pass();
  bool waiting();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = true;
  bool waiting_ = false;
};

}  // namespace harvel_test
