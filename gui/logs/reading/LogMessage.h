#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One message line of the service's text log.
struct LogMessage {
  int64_t time_ = 0;
  std::string kind_;  // "MESSAGE", "WARNING", "ERROR" or "CRITICAL"
  std::string text_;
  std::string code_;  // empty when the line has none
  std::vector<std::string> parameters_;
};
