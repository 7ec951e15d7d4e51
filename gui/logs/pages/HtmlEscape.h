#pragma once

#include <QString>

// Log and service texts go into pages as text, never as markup: "<", ">", "&", '"' and
// "'" become entities.
inline QString HtmlEscaped(const QString& text) {
  QString escaped = text.toHtmlEscaped();
  escaped.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
  return escaped;
}
