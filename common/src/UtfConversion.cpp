/*
 * Converts zero-terminated text between wide characters and UTF-8 through the shared string
 * handler, measuring first and then filling a buffer of that size. A null pointer and a failed
 * conversion both give an empty string, so callers cannot tell either from empty text.
 */
#include "common/UtfConversion.h"

#include <vector>

#include "vantor/StringHandler.h"

std::string WideToUtf8(const wchar_t* text) {
  if (text == nullptr) return std::string();
  StringHandler* strings = get_string_handler();
  // First the length with the terminating zero, then the conversion into that much room.
  size_t needed = 0;
  if (strings->WideToMultiByte(&needed, nullptr, 0, text, static_cast<size_t>(-1)) != 0 ||
      needed == 0) {
    return std::string();
  }
  std::vector<char> buffer(needed);
  size_t converted = 0;
  if (strings->WideToMultiByte(&converted, buffer.data(), buffer.size(), text, needed - 1) != 0) {
    return std::string();
  }
  // The count includes the terminating zero: "abc" gives 4, of which 3 are kept.
  return std::string(buffer.data(), converted - 1);
}

std::wstring Utf8ToWide(const char* text) {
  if (text == nullptr) return std::wstring();
  StringHandler* strings = get_string_handler();
  size_t needed = 0;
  if (strings->MultiByteToWide(&needed, nullptr, 0, text, static_cast<size_t>(-1)) != 0 ||
      needed == 0) {
    return std::wstring();
  }
  std::vector<wchar_t> buffer(needed);
  size_t converted = 0;
  if (strings->MultiByteToWide(&converted, buffer.data(), buffer.size(), text, needed - 1) != 0) {
    return std::wstring();
  }
  return std::wstring(buffer.data(), converted - 1);
}
