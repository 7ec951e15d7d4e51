#include "PosixNumberHandler.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <locale.h>
#include <stdlib.h>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal notation only: [+-] digits [. digits] [e [+-] digits], with at least one digit
// in the mantissa. strtod alone would also take blanks, hexadecimal, "inf" and "nan".
bool IsDecimalNumber(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == n;
}

// The programs may switch the process locale (Qt does); numbers in files always use ".".
locale_t CLocale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

PosixNumberHandler* PosixNumberHandler::Instance() {
  static PosixNumberHandler* instance = new PosixNumberHandler;
  return instance;
}

bool PosixNumberHandler::ToInt64(const std::string& text, int64_t* value) {
  if (value == nullptr || text.empty()) return false;
  size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k) {
    if (!IsDigit(text[k])) return false;
  }
  errno = 0;
  char* end = nullptr;
  long long parsed = strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || end != text.c_str() + text.size()) return false;
  *value = static_cast<int64_t>(parsed);
  return true;
}

bool PosixNumberHandler::ToDouble(const std::string& text, double* value) {
  if (value == nullptr || !IsDecimalNumber(text)) return false;
  errno = 0;
  char* end = nullptr;
  double parsed = strtod_l(text.c_str(), &end, CLocale());
  if (end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
  // ERANGE with a finite result is an underflow to (nearly) zero, which is still the number.
  *value = parsed;
  return true;
}

std::string PosixNumberHandler::ToString(int64_t value) { return std::to_string(value); }

std::string PosixNumberHandler::ToString(uint64_t value) { return std::to_string(value); }

NumberHandler* get_number_handler() { return PosixNumberHandler::Instance(); }
