#pragma once
#include <string>

// wchar_t is 32-bit here: wide text holds code points (UTF-16 surrogate pairs are joined).

// The UTF-8 form of a NUL-terminated wide text; empty on failure or for null.
std::string WideToUtf8(const wchar_t* text);
// The wide form of a NUL-terminated UTF-8 text; empty on failure or for null.
std::wstring Utf8ToWide(const char* text);
