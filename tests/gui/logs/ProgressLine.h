#pragma once
// The line of the exports' progress window: the work's text, then the time the window has been
// up, "(1:23)".
#include <QRegularExpression>
#include <QString>

namespace logtest {

// The time at the line's end, with its blank; empty when it has none.
inline QString UpTimeOf(const QString& line) {
  static const QRegularExpression time(QStringLiteral(" \\((\\d+:)?\\d+:\\d\\d\\)$"));
  return time.match(line).captured(0);
}

// The work's text of the line.
inline QString WithoutUpTime(const QString& line) {
  return line.left(line.size() - UpTimeOf(line).size());
}

}  // namespace logtest
