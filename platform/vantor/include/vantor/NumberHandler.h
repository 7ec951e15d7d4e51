#pragma once
#include <cstdint>
#include <string>

// Decimal numbers. A text is a number only when the whole of it is one.
class NumberHandler {
 public:
  virtual ~NumberHandler() = default;
  // False for an empty text, trailing characters or a value beyond 64 bits.
  virtual bool ToInt64(const std::string& text, int64_t* value) = 0;
  // False for an empty text, trailing characters, NaN, infinity or an overflow.
  virtual bool ToDouble(const std::string& text, double* value) = 0;
  // Plain decimal.
  virtual std::string ToString(int64_t value) = 0;
  virtual std::string ToString(uint64_t value) = 0;
  // Narrower and differently spelled integers would make the two calls above ambiguous.
  std::string ToString(int value) { return ToString(static_cast<int64_t>(value)); }
  std::string ToString(unsigned value) { return ToString(static_cast<uint64_t>(value)); }
  std::string ToString(long long value) { return ToString(static_cast<int64_t>(value)); }
  std::string ToString(unsigned long long value) { return ToString(static_cast<uint64_t>(value)); }
};

NumberHandler* get_number_handler();
