#pragma once

#include <QChar>
#include <QString>
#include <QTextCharFormat>

// A word too long for a line is laid out in a time that grows with its square, so a log
// screen lets its lines break inside such a word: a zero-width space that the log does not
// hold (SHOWN_BREAK_HTML). A zero-width space the log does hold is shown set apart by a style
// no page uses (SHOWN_LOGGED_ZERO_WIDTH_SPACE_HTML), so that what is copied from the view, a
// document with the property SHOWN_PAGE_PROPERTY, is the logged text without the breaks.
inline const QString SHOWN_BREAK_HTML = QStringLiteral("&#8203;");
inline const QString SHOWN_LOGGED_ZERO_WIDTH_SPACE_HTML =
    QStringLiteral("<span style='font-variant:normal'>&#8203;</span>");
inline constexpr char SHOWN_PAGE_PROPERTY[] = "kavriShownPage";

inline bool IsZeroWidthSpace(QChar c) { return c.unicode() == 0x200B; }

// `c`, of the format `format`, is a break a shown page was given.
inline bool IsShownBreak(QChar c, const QTextCharFormat& format) {
  return IsZeroWidthSpace(c) && !format.hasProperty(QTextFormat::FontCapitalization);
}
