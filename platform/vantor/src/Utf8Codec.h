#pragma once
#include <cstddef>
#include <string>

// Code-point conversions between UTF-8 and wchar_t text (32-bit here). Surrogate pairs in
// wide text are joined, so UTF-16 data held in wchar_t converts as well.
namespace vantor {
namespace internal {

// Appends the UTF-8 form of the first `count` wide characters (stopping at a NUL).
// False on a code point that has no UTF-8 form.
bool WideToUtf8(const wchar_t* text, size_t count, std::string* out);
// Appends the code points of the first `count` bytes (stopping at a NUL).
// False on bytes that are not UTF-8.
bool Utf8ToWide(const char* text, size_t count, std::wstring* out);

}  // namespace internal
}  // namespace vantor
