#pragma once
#include <string>

namespace harvel_test {

// The suite's single-instance lock under a system root, held as a running copy of either
// program holds it, until Release() or the end of the object.
class InstanceLock {
 public:
  explicit InstanceLock(const std::string& root);
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  bool held() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace harvel_test
