/*
 * Checks how planned failures are matched to calls, by name and occurrence or by position among
 * all calls. Each ShouldFail call counts and is logged, even when it lets the call through.
 */
#include <gtest/gtest.h>

#include "kmdf/Faults.h"

namespace {

TEST(KmdfFaults, FailsTheChosenOccurrenceOfACallOnly) {
  kmdf::Faults faults;
  faults.FailCall("A", 2, -5);
  int32_t status = 0;
  EXPECT_FALSE(faults.ShouldFail("A", &status));
  EXPECT_FALSE(faults.ShouldFail("B", &status));
  EXPECT_TRUE(faults.ShouldFail("A", &status));
  EXPECT_EQ(status, -5);
  EXPECT_FALSE(faults.ShouldFail("A", &status));
  EXPECT_EQ(faults.call_log(), (std::vector<std::string>{"A", "B", "A failed", "A"}));
  EXPECT_EQ(faults.CallCount("A"), 3u);
}

TEST(KmdfFaults, FailsFromAnOccurrenceOnAndByOverallPosition) {
  kmdf::Faults faults;
  faults.FailCallsFrom("A", 2, -1);
  // The B call is first overall and fails; A's first call is second overall and passes.
  faults.FailNthCall(1, -2);
  int32_t status = 0;
  EXPECT_TRUE(faults.ShouldFail("B", &status));
  EXPECT_EQ(status, -2);
  EXPECT_FALSE(faults.ShouldFail("A", &status));
  EXPECT_TRUE(faults.ShouldFail("A", &status));
  EXPECT_TRUE(faults.ShouldFail("A", &status));
  EXPECT_EQ(faults.failable_calls(), 4u);
  faults.Reset();
  EXPECT_FALSE(faults.ShouldFail("A", &status));
  EXPECT_EQ(faults.failable_calls(), 1u);
}

}  // namespace
