/*
 * Converts text between UTF-8 and wide strings one code point at a time. Both directions stop at a
 * NUL or at the count, whichever comes first, and refuse values that are not valid Unicode code
 * points. Output is appended to the caller's string as the loop goes, so after a false return the
 * string still holds everything converted before the bad unit.
 */
#include "Utf8Codec.h"

#include <cstdint>

namespace vantor {
namespace internal {

namespace {

// Does no checking: WideToUtf8 must already have joined surrogate pairs and refused bad values.
// For example 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(uint32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

bool WideToUtf8(const wchar_t* text, size_t count, std::string* out) {
  if (text == nullptr) return true;
  for (size_t i = 0; i < count && text[i] != L'\0'; ++i) {
    uint32_t code = static_cast<uint32_t>(text[i]);
    if (code >= 0xD800 && code <= 0xDBFF) {
      // A high surrogate at the very end has no partner; low becomes 0 and the range test below
      // refuses it.
      uint32_t low = (i + 1 < count) ? static_cast<uint32_t>(text[i + 1]) : 0;
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if ((code >= 0xDC00 && code <= 0xDFFF) || code > 0x10FFFF) {
      return false;
    }
    AppendUtf8(code, out);
  }
  return true;
}

bool Utf8ToWide(const char* text, size_t count, std::wstring* out) {
  if (text == nullptr) return true;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < count && bytes[i] != 0) {
    unsigned char lead = bytes[i];
    uint32_t code;
    size_t extra;
    // Smallest value that needs this sequence length; C0 80 decodes to 0, below 0x80, and is
    // refused.
    uint32_t minimum;
    if (lead < 0x80) {
      code = lead, extra = 0, minimum = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      code = lead & 0x1F, extra = 1, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      code = lead & 0x0F, extra = 2, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      code = lead & 0x07, extra = 3, minimum = 0x10000;
    } else {
      return false;
    }
    if (extra > 0 && i + extra >= count) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char next = bytes[i + k];
      // This also refuses a NUL in the middle of a sequence.
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    out->push_back(static_cast<wchar_t>(code));
    i += extra + 1;
  }
  return true;
}

}  // namespace internal
}  // namespace vantor
