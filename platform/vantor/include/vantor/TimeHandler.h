#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// Times of the service's text log: one token in ISO 8601 basic format, local time with
// the UTC offset, for example "20240501T123456+0200".
class TimeHandler {
 public:
  virtual ~TimeHandler() = default;
  // Accepts exactly one such token; fills the calendar fields and keeps the offset in
  // tm_gmtoff. False (and *time untouched) otherwise.
  virtual bool ParseTime(const std::string& token, struct tm* time) = 0;
  // Seconds since 1970 of a calendar time from ParseTime: timegm(fields) - tm_gmtoff.
  virtual int64_t MakeTime(struct tm* time) = 0;
  // The token for a time in seconds since 1970, in the local time zone.
  virtual std::string ToText(int64_t seconds) = 0;
};

TimeHandler* get_time_handler();
