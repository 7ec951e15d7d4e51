/*
 * Checks the conversions between text and numbers behind get_number_handler(). Both parsers go
 * through tables that pair a token with the expected verdict and value; the double parser runs
 * again under a locale that writes a decimal comma. The formatter is compared with literal digits,
 * up to the ends of the 64-bit ranges.
 */
#include <gtest/gtest.h>
#include <limits>
#include <locale.h>

#include "vantor/NumberHandler.h"

TEST(VantorNumberHandler, ToInt64TakesOnlyAWholeDecimalToken) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  } cases[] = {
      {"0", true, 0},
      {"1714566896", true, 1714566896},
      {"-42", true, -42},
      {"+7", true, 7},
      {"9223372036854775807", true, std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", true, std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {" 12", false, 0},
      {"12 ", false, 0},
      {"12a", false, 0},
      {"0x10", false, 0},
      {"1.5", false, 0},
      {"1e3", false, 0},
  };
  for (const Case& c : cases) {
    // 12345 appears in no row, so the second check shows that a refused token such as "12a" leaves
    // the caller's variable as it was.
    int64_t value = 12345;
    EXPECT_EQ(get_number_handler()->ToInt64(c.text, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 12345) << c.text;
  }
}

TEST(VantorNumberHandler, ToDoubleTakesDecimalsAndRejectsEverythingElse) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"12.5", true, 12.5}, {"0", true, 0.0},      {"-3", true, -3.0},     {".5", true, 0.5},
      {"5.", true, 5.0},    {"1e3", true, 1000.0}, {"2.5E-1", true, 0.25}, {"", false, 0},
      {".", false, 0},      {"nan", false, 0},     {"inf", false, 0},      {"-infinity", false, 0},
      {"0x1p3", false, 0},  {"1e", false, 0},      {"1e400", false, 0},    {" 1", false, 0},
      {"1,5", false, 0},    {"12.5 S", false, 0},
  };
  for (const Case& c : cases) {
    double value = -99;
    EXPECT_EQ(get_number_handler()->ToDouble(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
}

TEST(VantorNumberHandler, ToDoubleIgnoresTheProcessLocale) {
  const char* previous = setlocale(LC_NUMERIC, nullptr);
  // The string returned by setlocale may be overwritten by the next call, so it is copied before
  // the switch.
  std::string saved = previous != nullptr ? previous : "C";
  // German uses a decimal comma: a parser built on strtod would stop after "12" here.
  if (setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
    GTEST_SKIP() << "no de_DE.UTF-8 locale: run ./test.sh as root once to generate it";
  double value = 0;
  EXPECT_TRUE(get_number_handler()->ToDouble("12.5", &value));
  EXPECT_DOUBLE_EQ(value, 12.5);
  // The locale belongs to the whole process; left in place, it would reach later tests.
  setlocale(LC_NUMERIC, saved.c_str());
}

TEST(VantorNumberHandler, ToStringIsPlainDecimal) {
  NumberHandler* numbers = get_number_handler();
  // 9223372036854775808 does not fit a signed long long, so the minimum is written as the negated
  // maximum less one.
  EXPECT_EQ(numbers->ToString(static_cast<int64_t>(-9223372036854775807LL - 1)),
            "-9223372036854775808");
  EXPECT_EQ(numbers->ToString(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(numbers->ToString(static_cast<uint16_t>(4)), "4");
  EXPECT_EQ(numbers->ToString(8081u), "8081");
  EXPECT_EQ(numbers->ToString(0), "0");
}
