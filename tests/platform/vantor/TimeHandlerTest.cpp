/*
 * Checks that a compact local time with its UTC offset turns into epoch seconds and back, and that
 * near misses are refused. ParseTime fills the struct tm that MakeTime then reads, so parsing
 * comes first.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "vantor/TimeHandler.h"

TEST(VantorTimeHandler, ParseTimeAndMakeTimeApplyTheOffset) {
  // 12:34:56 at +0200 is 10:34:56 UTC, so the first three rows share one result.
  struct Case {
    const char* token;
    int64_t seconds;
  } cases[] = {
      {"20240501T123456+0200", 1714559696}, {"20240501T103456+0000", 1714559696},
      {"20240501T053456-0500", 1714559696}, {"19700101T000000+0000", 0},
      {"20240229T235959+0530", 1709231399},
  };
  for (const Case& c : cases) {
    struct tm fields;
    // Stops the test on failure, since MakeTime would read fields that were never set.
    ASSERT_TRUE(get_time_handler()->ParseTime(c.token, &fields)) << c.token;
    EXPECT_EQ(get_time_handler()->MakeTime(&fields), c.seconds) << c.token;
  }
}

TEST(VantorTimeHandler, ToTextGivesATokenThatParsesBackToTheSameSeconds) {
  for (int64_t seconds : {int64_t{0}, int64_t{1714559696}, int64_t{1735689599}}) {
    std::string token = get_time_handler()->ToText(seconds);
    // Eight date digits, T, six time digits, a sign and four offset digits make 20.
    EXPECT_EQ(token.size(), 20u) << token;
    EXPECT_EQ(token.find_first_of(": "), std::string::npos) << token;
    struct tm fields;
    ASSERT_TRUE(get_time_handler()->ParseTime(token, &fields)) << token;
    EXPECT_EQ(get_time_handler()->MakeTime(&fields), seconds) << token;
  }
}

TEST(VantorTimeHandler, ParseTimeRejectsEverythingButTheExactToken) {
  // 20230229 fails because 2023 is no leap year; 20240229 parses above.
  const char* rejected[] = {
      "",
      "20240501T123456",
      "20240501T123456Z",
      "20240501T12:34:56+0200",
      "2024-05-01T123456+0200",
      "20240501 123456+0200",
      "20240501t123456+0200",
      "20240501T123456+02:00",
      "20240501T123456+0200 ",
      " 20240501T123456+0200",
      "20241301T123456+0200",
      "20240001T123456+0200",
      "20230229T123456+0200",
      "20240431T123456+0200",
      "20240501T243456+0200",
      "20240501T126056+0200",
      "20240501T123460+0200",
      "20240501T123456+0260",
      "2024050AT123456+0200",
      "20240501T123456*0200",
  };
  for (const char* token : rejected) {
    struct tm fields;
    // A nonzero pattern, so that even a field zeroed before the rejection shows in the memcmp.
    memset(&fields, 0x5A, sizeof(fields));
    struct tm untouched = fields;
    EXPECT_FALSE(get_time_handler()->ParseTime(token, &fields)) << token;
    EXPECT_EQ(memcmp(&fields, &untouched, sizeof(fields)), 0) << token;
  }
}
