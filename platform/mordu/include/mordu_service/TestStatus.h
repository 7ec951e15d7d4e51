#pragma once

namespace mordu_service {

// Result of one test as the service reports it. Callers must accept any other value
// as well: a module may report a status outside this set and it is passed on unchanged.
enum TestStatus {
  TEST_PASSED = 0,
  TEST_FAIL = 1,
  TEST_UNRECOGNIZED = 2,
  TEST_NOT_APPLICABLE = 3,
  TEST_CANCELED = 4,
  TEST_WARNING = 5,
  TEST_INVALID = 6,
};

}  // namespace mordu_service
