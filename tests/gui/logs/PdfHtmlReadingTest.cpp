// A page read into a PDF's document in steps makes the document that one read makes.
#include <QAbstractTextDocumentLayout>
#include <QSizeF>
#include <QString>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "LogTestSupport.h"
#include "PdfTools.h"
#include "logs/export/PdfHtmlReading.h"
#include "logs/export/PdfPageArrangement.h"
#include "logs/pages/HtmlGenerator.h"
#include "support/TestTranslations.h"

namespace {

// The entry of `group`, as the log screens build it, behind the head a PDF prints above it.
QString PageOf(const LogGroup& group) {
  HtmlGenerator generator;
  QVector<HtmlLogEntry> entries;
  // value(0) gives a default entry when the generator adds none, so the page would then hold only
  // the head and the step counts below would not be met.
  generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
  return QStringLiteral(
             "<h1 style='font-family: Sans;'><style>body{font: 1em Sans;}</style>"
             "Harvel Diagnostics - Log</h1> <br>") +
         entries.value(0).html_;
}

LogTest TestOf(const std::string& name, const std::string& status,
               std::vector<LogMessage> messages) {
  LogTest test;
  test.name_ = name;
  test.status_ = status;
  test.messages_ = std::move(messages);
  return test;
}

// What the document holds, its formats included.
QString Read(const QString& html, int per_step, int* steps, int stop_at = -1) {
  // The undo history is off while the document grows; only the final HTML is compared.
  QTextDocument document;
  document.setUndoRedoEnabled(false);
  *steps = 0;
  // Starts below zero so that a first report of 0 still counts as progress; from then on each
  // report must be strictly greater than the one before.
  qint64 last = -1;
  const bool read = pdf_export::ReadHtmlInSteps(document, html, per_step,
                                                [&](qint64 done, qint64 then, qint64 all, qint64) {
                                                  EXPECT_GT(done, last) << "each step reads on";
                                                  EXPECT_LE(then, all);
                                                  last = done;
                                                  // Returning false asks the read to stop. The count
                                                  // starts at 1 and only grows, so the default stop_at
                                                  // of -1 never matches and the read runs to its end.
                                                  return ++*steps != stop_at;
                                                });
  // A stopped read gives an empty string, which a finished one cannot be mistaken for: toHtml()
  // writes its html and body tags even for an empty document.
  return read ? document.toHtml() : QString();
}

class PdfHtmlReadingTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallTestTranslations(); }
};

TEST_F(PdfHtmlReadingTest, StepsMakeTheDocumentOfOneRead) {
  // Seven messages, three of them altered where a cut between steps could change the result: a
  // blank before the end of a paragraph, characters that HTML must escape, and an empty parameter
  // beside one holding '>'.
  std::vector<LogMessage> odd = logtest::MismatchMessages(7, 0, 1714564800);
  odd[2].text_ = "ends in a blank ";
  odd[3].text_ = "<b>markup</b> & \"quotes\" 'too'";
  odd[4].parameters_ = {"", "x > y"};
  const struct Case {
    const char* what;
    LogGroup group;
    int per_step;
    // Ten messages by threes are read as 3, 3, 3 and 1, so 4 reads. With two long tests, 5 by twos
    // takes two steps after the first read and 6 by twos two more, while the short test between
    // adds none: 1 + 2 + 2 = 5.
    int steps;  // the first read included
  } cases[] = {
      {"one test of many messages",
       logtest::FailedMemoryGroup(
           {TestOf("MEMORY_PATTERN_TEST", "FAILED", logtest::MismatchMessages(10, 0, 1714564800))}),
       3, 4},
      {"messages of blanks, markup and empty parameters",
       logtest::FailedMemoryGroup({TestOf("MEMORY_PATTERN_TEST", "FAILED", odd)}), 2, 4},
      {"two long tests and a short one between",
       logtest::FailedMemoryGroup(
           {TestOf("FIRST", "FAILED", logtest::MismatchMessages(5, 0, 1714564800)),
            TestOf("SHORT", "PASSED", logtest::MismatchMessages(1, 9, 1714564800)),
            TestOf("THIRD", "FAILED", logtest::MismatchMessages(6, 20, 1714564800))}),
       2, 1 + 2 + 2},
      {"no cell longer than a step", logtest::SampleGroup(), 2000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString html = PageOf(c.group);
    QTextDocument once;
    once.setHtml(html);
    int steps = 0;
    EXPECT_EQ(Read(html, c.per_step, &steps), once.toHtml());
    // Equal HTML alone would also pass if the page had been read at once; the count proves that
    // the steps took place.
    EXPECT_EQ(steps, c.steps);
  }
}

// The long tests tables a read in steps takes out of their frames before its steps are
// arranged for print as those of one read.
TEST_F(PdfHtmlReadingTest, ArrangedForPrintAsOneRead) {
  const struct Case {
    const char* what;
    LogGroup group;
    int per_step;
  } cases[] = {
      // Its first read holds more of the long test's rows than a frame keeps.
      {"taken out of the frame before the steps",
       logtest::FailedMemoryGroup(
           {TestOf("MEMORY_PATTERN_TEST", "FAILED", logtest::MismatchMessages(1000, 0, 1714564800)),
            TestOf("MEMORY_WALKING_ONES", "PASSED", {})}),
       450},
      {"taken out once whole",
       logtest::FailedMemoryGroup(
           {TestOf("FIRST", "FAILED", logtest::MismatchMessages(700, 0, 1714564800)),
            TestOf("SHORT", "PASSED", logtest::MismatchMessages(3, 0, 1714564800))}),
       250},
  };
  // Set up as a PDF's document is: laid out only once it is printed.
  const auto set_up = [](QTextDocument& document) {
    document.setUndoRedoEnabled(false);
    document.setPageSize(QSizeF(0, 0));
    // Called for its effect, not its result: the first call creates the document's layout, so it
    // exists before any text is read in.
    document.documentLayout();
  };
  // Changes the document it is given and returns the HTML after arranging. The callback always
  // answers true, so the arranging is never stopped, and both documents get the same width of 718.
  const auto arranged = [](QTextDocument& document) {
    EXPECT_TRUE(pdf_export::ArrangeForPrint(document, 718, [](int, int, qint64) { return true; }));
    return document.toHtml();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString html = PageOf(c.group);
    QTextDocument once;
    set_up(once);
    once.setHtml(html);
    QTextDocument stepped;
    set_up(stepped);
    int steps = 0;
    bool taken_out = false;
    // The last argument is handed the document being read so that long tables can leave their
    // frames before the later steps add to them. The step callback only counts, as ++steps > 0 is
    // always true.
    ASSERT_TRUE(pdf_export::ReadHtmlInSteps(
        stepped, html, c.per_step, [&](qint64, qint64, qint64, qint64) { return ++steps > 0; },
        nullptr,
        [&](QTextDocument& first) {
          pdf_export::TakeLongTestsTablesOutEarly(first);
          taken_out = true;
        }));
    EXPECT_TRUE(taken_out);
    // 1000 messages by 450 are read as 450, 450 and 100, and 700 by 250 as 250, 250 and 200: three
    // reads in both cases.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(arranged(stepped), arranged(once));
  }
}

// A page the steps cannot follow as it is written is read at once, as it stands.
TEST_F(PdfHtmlReadingTest, PageNotReadInStepsIsReadAtOnce) {
  const QString paragraphs = QStringLiteral("<p>a</p><p>b</p><p>c</p><p>d</p>");
  // In order: a cell without its closing tag, a comment in the cell, a private-use character in
  // the text, a style element inside the cell, and a line break between paragraphs.
  const QString cases[] = {
      QStringLiteral("<table><tr><td>") + paragraphs + QStringLiteral("</tr></table>"),
      QStringLiteral("<table><tr><td><!-- note -->") + paragraphs +
          QStringLiteral("</td></tr></table>"),
      QStringLiteral("<table><tr><td>") + paragraphs + QChar(0xE000) +
          QStringLiteral("</td></tr></table>"),
      QStringLiteral("<table><tr><td>") + paragraphs +
          QStringLiteral("<style>p{color:red}</style></td></tr></table>"),
      QStringLiteral("<table><tr><td><p>a</p><br><p>b</p><p>c</p></td></tr></table>"),
  };
  for (const QString& html : cases) {
    SCOPED_TRACE(html.toStdString());
    QTextDocument once;
    once.setHtml(html);
    int steps = 0;
    // With one paragraph a step, a page that could be followed would take several reads, so the
    // single one expected below shows that the whole page went in at once.
    EXPECT_EQ(Read(html, 1, &steps), once.toHtml());
    EXPECT_EQ(steps, 1);
  }
}

TEST_F(PdfHtmlReadingTest, StopEndsTheReadAtItsNextStep) {
  const QString html = PageOf(logtest::FailedMemoryGroup(
      {TestOf("MEMORY_PATTERN_TEST", "FAILED", logtest::MismatchMessages(10, 0, 1714564800))}));
  // 1 stops right after the first read, 3 in the middle of the five that ten messages by twos
  // would take. The count must equal stop_at: once the callback has answered false it is not
  // called again.
  for (int stop_at : {1, 3}) {
    int steps = 0;
    EXPECT_TRUE(Read(html, 2, &steps, stop_at).isEmpty());
    EXPECT_EQ(steps, stop_at);
  }
}

}  // namespace
