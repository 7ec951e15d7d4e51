#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVector>
#include <gtest/gtest.h>

#include "LogTestSupport.h"
#include "logs/pages/HtmlGenerator.h"

// What the PDF tests share: an entry to print, and the tools that read what was printed.
namespace logtest {

// The entry of one failed memory test of `messages` messages, then a passed test, as the log
// screens build it.
inline HtmlLogEntry EntryWithMessages(int messages) {
  LogTest failed;
  failed.name_ = "MEMORY_PATTERN_TEST";
  failed.status_ = "FAILED";
  failed.messages_ = MismatchMessages(messages, 0, 1714564800);
  LogTest passed;
  passed.name_ = "MEMORY_WALKING_ONES";
  passed.status_ = "PASSED";
  const LogGroup group = FailedMemoryGroup({failed, passed});
  HtmlGenerator generator;
  QVector<HtmlLogEntry> entries;
  generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
  return entries.value(0);
}

// What a poppler tool (pdftotext, pdfimages, pdftoppm) prints on `arguments`; empty, with a
// failure, when it is missing, fails or does not finish within `wait_ms`.
inline QByteArray PdfToolOutput(const QString& tool, const QStringList& arguments,
                                int wait_ms = 120000) {
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) {
    ADD_FAILURE() << tool.toStdString() << " (Debian's poppler-utils) reads the PDF";
    return {};
  }
  QProcess reader;
  reader.start(program, arguments);
  if (!reader.waitForFinished(wait_ms) || reader.exitStatus() != QProcess::NormalExit ||
      reader.exitCode() != 0) {
    ADD_FAILURE() << tool.toStdString() << " did not read the PDF";
    return {};
  }
  return reader.readAllStandardOutput();
}

}  // namespace logtest
