// The times of a device's messages as they are drawn: in the log views, each on one line as
// long as it fits a third of the page, and in the PDF's text.
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QResource>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "LogTestSupport.h"
#include "PdfTools.h"
#include "core/KavriDpi.h"
#include "logs/export/PdfExport.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlGenerator.h"
#include "mordu_service/InputRequest.h"
#include "shell/LogTextEdit.h"
#include "support/TempFolder.h"
#include "support/TestTranslations.h"

namespace {

constexpr int kMessages = 30;

// A device that logged kMessages messages seconds apart, every fifth with a value long enough
// to wrap.
LogGroup DeviceOfMessages() {
  LogGroup group = logtest::SampleGroup();
  LogDevice& device = group.modules_[0].second.devices_[0].second;
  const LogMessage sample = device.messages_[0];
  device.messages_.clear();
  for (int i = 0; i < kMessages; ++i) {
    LogMessage message = sample;
    // Apart from the times of the tests, which the tests table shows too.
    message.time_ = sample.time_ + 100 + 7 * i;
    if (i % 5 == 0) {
      message.text_ = std::string(40, 'W') + " of disk " + std::to_string(i) +
                      " and so on, for a while longer than one line of the page holds, with more"
                      " words after those and more again";
    }
    device.messages_.push_back(message);
  }
  return group;
}

// The times of a page's device messages, as the page writes them.
QStringList TimesIn(const QString& html) {
  static const QRegularExpression kTime(
      QStringLiteral("<td style='white-space:pre-wrap;' ><b>([^<]*)</b></td>"
                     "<td style='padding-left: 35px; white-space:pre-wrap;' width='100%'>"));
  QStringList times;
  for (auto it = kTime.globalMatch(html); it.hasNext();) times << it.next().captured(1);
  return times;
}

// The blocks of `document` that read `text` exactly.
std::vector<QTextBlock> BlocksReading(const QTextDocument* document, const QString& text) {
  std::vector<QTextBlock> blocks;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    if (block.text() == text) blocks.push_back(block);
  }
  return blocks;
}

class MessageTimesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTestTranslations();
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
    group_ = DeviceOfMessages();
    ASSERT_TRUE(generator_.ReadLogGroup(whole_, &group_, 0, QStringLiteral("ALL")));
    ASSERT_EQ(whole_.size(), 1);
    times_ = TimesIn(whole_[0].html_);
    ASSERT_EQ(times_.size(), kMessages);
  }
  void TearDown() override {
    KavriDpi::SetPhysicalDpiForTesting(0);
    QResource::unregisterResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"));
  }

  // The lines each time of the page in `view` takes, in the page's order.
  std::vector<int> TimeLines(const LogTextEdit& view) {
    std::vector<int> lines;
    QStringList seen;
    for (const QString& time : times_) {
      if (seen.contains(time)) continue;
      seen << time;
      for (const QTextBlock& block : BlocksReading(view.document(), time)) {
        lines.push_back(block.layout()->lineCount());
      }
    }
    return lines;
  }

  // The text pdftotext reads of the PDF of the entry.
  QString PrintedText(HtmlLogEntry entry) {
    pdf_ = QString::fromStdString(temp_.path()) + QStringLiteral("/entry.pdf");
    saved_ = false;
    generator_.ExportLogEntry(entry, 0, "harvel_diagnostics_log.html", "LOG_SAVED_HEADER",
                              "LOG_SAVED_OK", "ERROR", "LOG_SAVE_FAILED");
    if (!saved_) {
      ADD_FAILURE() << "the PDF was not written";
      return {};
    }
    return QString::fromUtf8(logtest::PdfToolOutput(QStringLiteral("pdftotext"), {pdf_, "-"}));
  }

  harvel_test::TempFolder temp_;
  QString pdf_;
  bool saved_ = false;
  const logtest::ChosenPdf chosen_{&pdf_, [this](const mordu_service::InputRequest& request) {
                                     saved_ = request.type_ == mordu_service::REQUEST_INFORMATION;
                                   }};
  HtmlGenerator generator_;
  LogGroup group_;
  QVector<HtmlLogEntry> whole_;
  QStringList times_;
};

// Every log screen's page: the log history's (built as shown), the execution log's and the
// run-all screen's of all modules; at 96 and 192 DPI.
TEST_F(MessageTimesTest, ViewsDrawEachTimeOnOneLineBesideItsWrappedValue) {
  QVector<HtmlLogEntry> shown;
  ASSERT_TRUE(generator_.ReadShownLogGroup(shown, &group_));
  ASSERT_EQ(shown.size(), 1);
  const QString all_modules = generator_.CreateLogEntryAllModules(whole_).html_;
  struct Case {
    const char* name;
    std::function<void(LogTextEdit*)> show;
  };
  const Case cases[] = {
      {"the log history", [&](LogTextEdit* v) { HtmlGenerator::ShowShownPage(v, shown[0].html_); }},
      {"the execution log", [&](LogTextEdit* v) { HtmlGenerator::ShowPage(v, whole_[0].html_); }},
      {"a page of all modules", [&](LogTextEdit* v) { HtmlGenerator::ShowPage(v, all_modules); }},
  };
  for (const int dpi : {96, 192}) {
    KavriDpi::SetPhysicalDpiForTesting(dpi);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpi) + " DPI");
      LogTextEdit view(nullptr);
      view.setReadOnly(true);
      view.resize(780, 430);
      view.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
      c.show(&view);
      view.document()->documentLayout()->documentSize();  // laid out whole
      const std::vector<int> lines = TimeLines(view);
      EXPECT_EQ(lines, std::vector<int>(kMessages, 1));
      // The long value starts beside its time and wraps at the page's right.
      const QTextBlock time = BlocksReading(view.document(), times_[0]).at(0);
      const QTextBlock value = view.document()->find(QStringLiteral("WWWWWWWWWW")).block();
      ASSERT_TRUE(value.isValid());
      QAbstractTextDocumentLayout* layout = view.document()->documentLayout();
      const QRectF time_box = layout->blockBoundingRect(time);
      const QRectF value_box = layout->blockBoundingRect(value);
      EXPECT_GE(value_box.left(), time_box.left() + time.layout()->lineAt(0).naturalTextWidth());
      EXPECT_NEAR(value_box.top(), time_box.top(), 2);
      EXPECT_GT(value.layout()->lineCount(), 1);
      EXPECT_GT(value_box.right(), view.viewport()->width() * 0.8);
    }
  }
}

// A page narrower than three times a time wraps the time within a third of it; widened, the
// same page has each time on one line again.
TEST_F(MessageTimesTest, ATimeWiderThanAThirdOfThePageWrapsUntilThePageWidens) {
  LogTextEdit view(nullptr);
  view.setReadOnly(true);
  view.resize(780, 430);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  HtmlGenerator::ShowPage(&view, whole_[0].html_);
  const QTextBlock time = BlocksReading(view.document(), times_[0]).at(0);
  const qreal one_line = time.layout()->lineAt(0).naturalTextWidth();
  ASSERT_GT(one_line, 20);
  view.resize(static_cast<int>(2 * one_line), 430);
  QTest::qWait(0);
  view.document()->documentLayout()->documentSize();
  const QRectF box = view.document()->documentLayout()->blockBoundingRect(time);
  EXPECT_GT(time.layout()->lineCount(), 1);
  EXPECT_LE(box.width(), view.viewport()->width() / 3.0 + 1);
  view.resize(780, 430);
  QTest::qWait(0);
  view.document()->documentLayout()->documentSize();
  EXPECT_EQ(TimeLines(view), std::vector<int>(kMessages, 1));
}

// pdftotext reads each time whole, at 96 and at 192 DPI (a child of this test prints from a
// screen of that DPI), and in a PDF laid out in parts.
TEST_F(MessageTimesTest, PdfPrintsEachTimeOnOneLine) {
  const QByteArray child_dpi = qgetenv("HARVEL_TEST_TIMES_DPI");
  if (!child_dpi.isEmpty()) {
    ASSERT_EQ(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()), child_dpi.toInt());
    KavriDpi::SetPhysicalDpiForTesting(child_dpi.toInt());
    const QString text = PrintedText(whole_[0]);
    for (const QString& time : times_) EXPECT_TRUE(text.contains(time)) << time.toStdString();
    return;
  }
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"laid out whole", [] {}},
      {"laid out in parts", [] { pdf_export::SetLayoutLimitsForTesting(300, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const QString text = PrintedText(whole_[0]);
    pdf_export::SetLayoutLimitsForTesting(0, 0);
    for (const QString& time : times_) {
      EXPECT_EQ(text.count(time), times_.count(time)) << time.toStdString();
    }
  }
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("192"));
  environment.insert(QStringLiteral("HARVEL_TEST_TIMES_DPI"), QStringLiteral("192"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=MessageTimesTest.PdfPrintsEachTimeOnOneLine")});
  ASSERT_TRUE(child.waitForFinished(50000));
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0);
}

}  // namespace
