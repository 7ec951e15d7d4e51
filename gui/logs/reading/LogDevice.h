#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "LogMessage.h"
#include "LogTest.h"

// One device of a module block. All containers keep the order of the file.
struct LogDevice {
  using ResourceLines = std::vector<std::pair<std::string, std::string>>;
  using ResourceInstances = std::vector<std::pair<uint64_t, ResourceLines>>;

  std::string display_name_;
  std::vector<std::pair<std::string, std::string>> properties_;       // starts with ("UDI", udi)
  std::vector<std::pair<std::string, ResourceInstances>> resources_;  // type -> index -> lines
  std::vector<LogTest> tests_;
  std::string result_code_;
  std::vector<LogMessage> messages_;  // messages outside any test
  int32_t status_ = 0;                // LogStatusBit set of its tests
  bool broken_ = false;
};
