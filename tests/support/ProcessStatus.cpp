/*
 * Scans the status text for the line that begins with the field's name.
 */
#include "support/ProcessStatus.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace harvel_test {

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  // The colon stops a name from matching a longer one that begins with it.
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.compare(0, key.size(), key) == 0)
      return std::strtol(line.c_str() + key.size(), nullptr, 10);
  }
  return -1;
}

}  // namespace harvel_test
