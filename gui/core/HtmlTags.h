#pragma once

#include <QString>
#include <QStringRef>
#include <type_traits>

// Pages as the program writes them: every text between tags is escaped, so the first '<'
// after a text opens a tag.

// One past the '>' that closes the tag opened at `from`, -1 when the page ends first; a quoted
// attribute value may hold a '>' of its own.
inline int HtmlTagClosedAt(const QString& html, int from) {
  QChar quote;
  for (int i = from + 1; i < html.size(); ++i) {
    const QChar c = html[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('>')) {
      return i + 1;
    }
  }
  return -1;
}

// As HtmlTagClosedAt, the end of the page for a tag that it ends.
inline int HtmlTagEnd(const QString& html, int from) {
  const int end = HtmlTagClosedAt(html, from);
  return end < 0 ? html.size() : end;
}

// `tag` (from its '<' to its '>') opens a style element.
inline bool OpensStyleElement(const QStringRef& tag) {
  static const QString kStyle = QStringLiteral("<style");
  if (!tag.startsWith(kStyle, Qt::CaseInsensitive) || tag.size() <= kStyle.size()) return false;
  const QChar after = tag.at(kStyle.size());
  return after == QLatin1Char('>') || after.isSpace();
}

// Walks the page in order: `text` gets each run of text between two tags, `tag` each tag
// from its '<' to its '>', and `style_sheet` the content of each style element, which is a
// style sheet rather than text of the page. A `tag` that returns an index past the tag's end
// has the walk go on from there instead, passing over what lies between.
template <typename Text, typename Tag, typename StyleSheet>
void ForEachHtmlPart(const QString& html, Text text, Tag tag, StyleSheet style_sheet) {
  int i = 0;
  while (i < html.size()) {
    if (html[i] != QLatin1Char('<')) {
      int end = html.indexOf(QLatin1Char('<'), i);
      if (end < 0) end = html.size();
      text(html.midRef(i, end - i));
      i = end;
      continue;
    }
    const int end = HtmlTagEnd(html, i);
    const QStringRef opened = html.midRef(i, end - i);
    if constexpr (std::is_void_v<decltype(tag(opened))>) {
      tag(opened);
    } else if (const int next = tag(opened); next > end) {
      i = next;
      continue;
    }
    i = end;
    if (OpensStyleElement(opened)) {
      int close = html.indexOf(QStringLiteral("</style"), end, Qt::CaseInsensitive);
      if (close < 0) close = html.size();
      style_sheet(html.midRef(end, close - end));
      i = close;
    }
  }
}
