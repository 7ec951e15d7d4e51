#pragma once
#include <map>
#include <mutex>
#include <string>

#include "vantor/AppMutex.h"

class PosixAppMutex : public AppMutex {
 public:
  static PosixAppMutex* Instance();

  int Acquire() override;

 private:
  std::mutex mutex_;
  // Lock files this process holds, by path; the descriptors stay open until the end.
  std::map<std::string, int> held_;
};
