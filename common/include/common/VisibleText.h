#pragma once
#include <string>

// How both programs show control characters in text from outside (names, values, messages
// that modules report): as "\x" and two lowercase hex digits of the code, so that ESC reads
// "\x1b" and drives neither a terminal nor a page. Shown so are the C0 controls but tab, DEL
// and the C1 controls U+0080 to U+009F; line ends as the place of the text needs.

enum class KeptLineEnds {
  NONE,       // a one-line value on the console: line feeds are escaped too
  LINE_FEED,  // the console's own texts: a carriage return would overwrite the line
  BOTH,       // a page, where CR and LF are white space
};

// Whether the character `code` is shown as an escape.
constexpr bool IsShownEscaped(char32_t code, KeptLineEnds kept) {
  if (code == U'\t') return false;
  if (code == U'\n') return kept == KeptLineEnds::NONE;
  if (code == U'\r') return kept != KeptLineEnds::BOTH;
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// The four characters that show `code` (a code IsShownEscaped accepts, below 0x100).
struct ShownEscape {
  char text[4];
};
constexpr ShownEscape ShownEscapeOf(unsigned code) {
  constexpr char kHex[] = "0123456789abcdef";
  return {{'\\', 'x', kHex[(code >> 4) & 0xF], kHex[code & 0xF]}};
}

// `text` (UTF-8) with every such character shown as its escape; a C1 control counts in its
// UTF-8 form, and every other byte, a stray one included, stays as it is.
std::string VisibleText(const std::string& text, KeptLineEnds kept);
