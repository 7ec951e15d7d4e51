#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LogMessage.h"

// One test of a device, from its START line to its STOP line.
struct LogTest {
  std::string name_;
  int64_t start_time_ = 0;
  int64_t stop_time_ = 0;  // 0 until the STOP line
  double seconds_ = 0.0;
  std::string status_;  // result word; empty for a test without its STOP line
  std::vector<LogMessage> messages_;
};
