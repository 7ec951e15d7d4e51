#pragma once

#include <QString>

// Pages as the program writes them: every text between tags is escaped, so the first '<'
// after a text opens a tag.

// One past the '>' that closes the tag opened at `from` (the end of the page when none
// does); a quoted attribute value may hold a '>' of its own.
inline int HtmlTagEnd(const QString& html, int from) {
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
  return html.size();
}
