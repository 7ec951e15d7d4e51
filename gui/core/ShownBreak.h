#pragma once

#include <QChar>
#include <QString>
#include <QTextCharFormat>

// A word too long for a line is laid out in a time that grows with its square, so a log
// screen lets its lines break inside such a word: a zero-width space that the log does not
// hold, set apart from any logged one by a style no page uses. What is copied from the view
// leaves these out.
inline const QString SHOWN_BREAK_HTML =
    QStringLiteral("<span style='font-variant:normal'>&#8203;</span>");

inline bool IsShownBreak(QChar c, const QTextCharFormat& format) {
  return c.unicode() == 0x200B && format.hasProperty(QTextFormat::FontCapitalization);
}
