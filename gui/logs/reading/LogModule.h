#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "LogDevice.h"

// One module within one run.
struct LogModule {
  std::string name_;
  int32_t status_ = 0;  // OR of its devices' status, taken at each group end line
  std::vector<std::pair<std::string, LogDevice>> devices_;  // UDI -> device
  bool broken_ = false;
};
