#include "common/VisibleText.h"

namespace {

constexpr unsigned char kC1Lead = 0xC2;  // the first byte of U+0080 to U+00BF in UTF-8

bool IsC1Second(unsigned char c) { return c >= 0x80 && c <= 0x9F; }

}  // namespace

std::string VisibleText(const std::string& text, KeptLineEnds kept) {
  const size_t size = text.size();
  // Most texts hold nothing to show otherwise: find the first that does before copying.
  size_t i = 0;
  for (; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      if (IsShownEscaped(c, kept)) break;
    } else if (c == kC1Lead && i + 1 < size && IsC1Second(static_cast<unsigned char>(text[i + 1]))) {
      break;
    }
  }
  if (i == size) return text;
  std::string shown;
  shown.reserve(size + 8);
  shown.append(text, 0, i);
  for (; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned code = c;
    if (c == kC1Lead && i + 1 < size && IsC1Second(static_cast<unsigned char>(text[i + 1]))) {
      code = static_cast<unsigned char>(text[++i]);
    } else if (c >= 0x80 || !IsShownEscaped(c, kept)) {  // bytes of UTF-8 sequences stay
      shown += static_cast<char>(c);
      continue;
    }
    shown.append(ShownEscapeOf(code).text, 4);
  }
  return shown;
}
