#pragma once
#include <cstdint>

namespace mordu_service {

// Result of one test as the service reports it. Callers must accept any other value
// as well: a module may report a status outside this set and it is passed on unchanged;
// the fixed type makes every 32-bit value a valid TestStatus.
enum TestStatus : int32_t {
  TEST_PASSED = 0,
  TEST_FAIL = 1,
  TEST_UNRECOGNIZED = 2,
  TEST_NOT_APPLICABLE = 3,
  TEST_CANCELED = 4,
  TEST_WARNING = 5,
  TEST_INVALID = 6,
};

}  // namespace mordu_service
