/*
 * Strict conversion between numbers and text; a parse that fails returns false and leaves the
 * caller's value untouched.
 */
#pragma once
#include "vantor/NumberHandler.h"

class PosixNumberHandler : public NumberHandler {
 public:
  static PosixNumberHandler* Instance();

  bool ToInt64(const std::string& text, int64_t* value) override;
  bool ToDouble(const std::string& text, double* value) override;
  std::string ToString(int64_t value) override;
  std::string ToString(uint64_t value) override;
};
