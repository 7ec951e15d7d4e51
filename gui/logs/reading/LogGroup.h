#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "LogModule.h"

// One run read back from the service's text log.
struct LogGroup {
  std::vector<std::pair<std::string, LogModule>> modules_;  // by exact name, in log order
  int64_t number_ = 0;  // number of the last group head that added a module
};
