/*
 * Converts between text such as 20240131T120000+0100, broken-down time and epoch seconds.
 * ParseTime keeps the fields as written and puts the offset in tm_gmtoff, MakeTime uses that
 * offset to reach UTC, and ToText writes seconds in the local zone using the same layout.
 */
#include "PosixTimeHandler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// "YYYYMMDDTHHMMSS+HHMM": 20 characters.
const size_t kTokenLength = 20;

// Relies on the caller for bounds: ParseTime checks the token's length first. On a non-digit the
// value is left untouched.
bool Digits(const std::string& text, size_t at, size_t count, int* value) {
  int number = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + (text[i] - '0');
  }
  *value = number;
  return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table. February 2000 has 29 days, February 1900
  // has 28.
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

PosixTimeHandler* PosixTimeHandler::Instance() {
  static PosixTimeHandler* instance = new PosixTimeHandler;
  return instance;
}

bool PosixTimeHandler::ParseTime(const std::string& token, struct tm* time) {
  if (time == nullptr || token.size() != kTokenLength) return false;
  int year, month, day, hour, minute, second, offset_hours, offset_minutes;
  if (!Digits(token, 0, 4, &year) || !Digits(token, 4, 2, &month) || !Digits(token, 6, 2, &day) ||
      token[8] != 'T' || !Digits(token, 9, 2, &hour) || !Digits(token, 11, 2, &minute) ||
      !Digits(token, 13, 2, &second) || (token[15] != '+' && token[15] != '-') ||
      !Digits(token, 16, 2, &offset_hours) || !Digits(token, 18, 2, &offset_minutes)) {
    return false;
  }
  // The month is tested before DaysInMonth indexes with it. A second of 60 is refused, so leap
  // seconds do not parse.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59 || offset_hours > 23 || offset_minutes > 59) {
    return false;
  }
  struct tm parsed;
  memset(&parsed, 0, sizeof(parsed));
  parsed.tm_year = year - 1900;
  parsed.tm_mon = month - 1;
  parsed.tm_mday = day;
  parsed.tm_hour = hour;
  parsed.tm_min = minute;
  parsed.tm_sec = second;
  parsed.tm_isdst = -1;
  // +0530 gives 5 * 3600 + 30 * 60 = 19800 seconds, and -0530 gives -19800.
  long offset = offset_hours * 3600L + offset_minutes * 60L;
  parsed.tm_gmtoff = token[15] == '-' ? -offset : offset;
  // Week day and year day from the calendar fields, without touching the offset.
  struct tm normal = parsed;
  // timegm treats the fields as UTC and rewrites its argument, so it works on a copy and only the
  // two day fields are taken back.
  time_t seconds = timegm(&normal);
  parsed.tm_wday = normal.tm_wday;
  parsed.tm_yday = normal.tm_yday;
  (void)seconds;
  *time = parsed;
  return true;
}

int64_t PosixTimeHandler::MakeTime(struct tm* time) {
  if (time == nullptr) return -1;
  struct tm fields = *time;
  long offset = time->tm_gmtoff;
  // The fields are local to their offset, so subtracting it gives UTC: 12:00 at +0100 is 11:00
  // UTC.
  return static_cast<int64_t>(timegm(&fields)) - offset;
}

std::string PosixTimeHandler::ToText(int64_t seconds) {
  time_t value = static_cast<time_t>(seconds);
  struct tm local;
  if (localtime_r(&value, &local) == nullptr) return std::string();
  long offset = local.tm_gmtoff;
  char sign = offset < 0 ? '-' : '+';
  // With the sign already kept apart, the divisions work on a positive number: -19800 prints as
  // -0530.
  if (offset < 0) offset = -offset;
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "%04d%02d%02dT%02d%02d%02d%c%02ld%02ld", local.tm_year + 1900,
           local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign,
           offset / 3600, (offset / 60) % 60);
  return buffer;
}

TimeHandler* get_time_handler() { return PosixTimeHandler::Instance(); }
