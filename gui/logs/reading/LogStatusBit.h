#pragma once

#include <cstdint>
#include <string_view>

// Bits of a device's and a module's result set, one per kind of test result met.
enum LogStatusBit : int32_t {
  LOG_STATUS_NOT_APPLICABLE = 0x01,
  LOG_STATUS_INVALID = 0x02,
  LOG_STATUS_SUCCESS = 0x04,
  LOG_STATUS_ABORTED = 0x08,
  LOG_STATUS_WARNING = 0x10,
  LOG_STATUS_FAILED = 0x20,
};

// The bit of a result word of a test stop line; 0 for a word the log format does not know
// (such a word is kept in the test but marks nothing).
int32_t LogStatusBitOf(std::string_view word);
