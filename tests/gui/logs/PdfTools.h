#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace logtest {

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
