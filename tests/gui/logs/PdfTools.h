#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

#include "LogTestSupport.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlGenerator.h"
#include "mordu_service/InputRequest.h"

// What the PDF tests share: an entry to print, the dialogs an export meets, and the tools that
// read what was printed.
namespace logtest {

// For as long as it lives: the file chooser answers `*path` as a PDF, and each result dialog
// is answered with OK once `told` has it.
class ChosenPdf {
 public:
  ChosenPdf(const QString* path, std::function<void(const mordu_service::InputRequest&)> told) {
    ReportDialogs::SetSaveFileChooserForTesting(
        [path](QWidget*, const QString&, const QString&, const QString&, QString* selected) {
          if (selected != nullptr) *selected = QStringLiteral("PDF files (*.pdf)");
          return *path;
        });
    ReportDialogs::SetResultDialogForTesting(
        [told = std::move(told)](QWidget*, mordu_service::InputRequest& request) {
          told(request);
          request.answer_ = mordu_service::ANSWER_OK;
        });
  }
  ~ChosenPdf() {
    ReportDialogs::SetSaveFileChooserForTesting(nullptr);
    ReportDialogs::SetResultDialogForTesting(nullptr);
  }
  ChosenPdf(const ChosenPdf&) = delete;
  ChosenPdf& operator=(const ChosenPdf&) = delete;
};

// A result dialog as the tests read it: its title and text.
inline QString TitleAndText(const mordu_service::InputRequest& request) {
  return QString::fromStdString(request.title_ + "/" + request.text_ + " ");
}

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
