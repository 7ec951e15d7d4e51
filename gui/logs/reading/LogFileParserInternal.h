#pragma once

// What the parser's own sources share: the log parser's object, its line grammar and its
// piece reading are kept apart, and these few pieces are met in more than one of them.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace LogParsing {

constexpr size_t kReadBufferSize = 256 * 1024;

// Plain digits, as the platform parser reads them too (exact in a double up to 15 digits).
inline bool DigitsValue(std::string_view token, uint64_t* value) {
  if (token.empty() || token.size() > 15) return false;
  uint64_t result = 0;
  for (const char c : token) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + static_cast<uint64_t>(c - '0');
  }
  *value = result;
  return true;
}

}  // namespace LogParsing
