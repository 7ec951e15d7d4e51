#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>

#include "common/VisibleText.h"

// Log and service texts go into pages as text, never as markup: "<", ">", "&", '"' and
// "'" become entities. Their control characters are shown as the console shows them
// ("\x1b"), so that a page holds none of the bytes a browser or a checker rejects and the
// program's views draw no boxes; tab, CR and LF stay, being white space in a page.

namespace html_escape {

// The characters below 64 that are written otherwise: the C0 controls but tab, LF and CR,
// '"', '&', '\'', '<' and '>'.
constexpr uint64_t kLowEscaped = []() {
  uint64_t mask = 0;
  for (char32_t c = 0; c < 0x20; ++c) {
    if (IsShownEscaped(c, KeptLineEnds::BOTH)) mask |= uint64_t{1} << c;
  }
  for (char c : {'"', '&', '\'', '<', '>'}) mask |= uint64_t{1} << c;
  return mask;
}();

inline bool IsWrittenOtherwise(ushort c) {
  // Above '>' only DEL and the C1 controls are.
  if (c > '>') return static_cast<ushort>(c - 0x7F) <= 0x9F - 0x7F;
  return (kLowEscaped >> c) & 1;
}

// `text` escaped from `from`, its first character written otherwise.
inline QString EscapedFrom(const QString& text, int from) {
  const int size = text.size();
  const QChar* data = text.constData();
  QString escaped;
  escaped.reserve(size + size / 10 + 8);
  escaped.append(data, from);
  for (int i = from; i < size; ++i) {
    const ushort c = data[i].unicode();
    if (!IsWrittenOtherwise(c)) {
      escaped += data[i];
      continue;
    }
    switch (c) {
      case '<':
        escaped += QLatin1String("&lt;");
        break;
      case '>':
        escaped += QLatin1String("&gt;");
        break;
      case '&':
        escaped += QLatin1String("&amp;");
        break;
      case '"':
        escaped += QLatin1String("&quot;");
        break;
      case '\'':
        escaped += QLatin1String("&#39;");
        break;
      default:
        escaped += QLatin1String(ShownEscapeOf(c).text, 4);
    }
  }
  return escaped;
}

}  // namespace html_escape

// Most texts need nothing: they are found so by one scan and handed back without a copy.
inline QString HtmlEscaped(const QString& text) {
  const int size = text.size();
  const QChar* data = text.constData();
  for (int i = 0; i < size; ++i) {
    if (html_escape::IsWrittenOtherwise(data[i].unicode())) {
      return html_escape::EscapedFrom(text, i);
    }
  }
  return text;
}
