// Rows, device boxes and the overall progress of the execution page.
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QRect>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <type_traits>

#include "run/DiagnosticWidget.h"
#include "run/ProgressWidget.h"
#include "run/TestWidget.h"
#include "run/TestsTableWidget.h"

namespace {

// A row state made from an unknown test status must still be a valid value.
static_assert(std::is_same<std::underlying_type_t<KavriTestStatus>, int32_t>::value,
              "KavriTestStatus needs a fixed 32-bit type");

// Translations of one module's words, as a module's translation file would hold them.
class WordsTranslator : public QTranslator {
 public:
  // A null QString tells Qt that this translator has no entry, so the lookup goes on and ends with
  // the source text. That is why the tests below can compare status labels with bare keys such as
  // "WAITING".
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (QLatin1String(context) != QLatin1String("WidgetModule")) return QString();
    const QString key = QString::fromUtf8(source);
    if (key == QLatin1String("DISK")) return QStringLiteral("Disk");
    if (key == QLatin1String("CHECKED")) return QStringLiteral("checked");
    return QString();
  }
};

class ExecutionWidgetsTest : public ::testing::Test {
 protected:
  // The translator is a member, so it stays alive for as long as it is installed. TearDown takes
  // it out again, so no test leaves its words behind for the next one.
  void SetUp() override { QCoreApplication::installTranslator(&words_); }
  void TearDown() override { QCoreApplication::removeTranslator(&words_); }
  WordsTranslator words_;
};

TEST_F(ExecutionWidgetsTest, MessagesAreTranslatedWordByWordAndKeepTheLastThreeLines) {
  TestWidget row(QStringLiteral("T"), 0, nullptr);
  // An empty message must add no line, so the row stays at 23, its height without messages.
  row.AddTestMessage(QString(), QStringLiteral("WidgetModule"));
  EXPECT_TRUE(row.messages().isEmpty());
  EXPECT_EQ(row.total_height(), 23);

  // Split at spaces this gives "DISK", "CHECKED.", "a|b", an empty part and "x?". The expected
  // text puts one space after each part, which explains both the double space that survives and
  // the space at the end.
  row.AddTestMessage(QStringLiteral("DISK CHECKED. a|b  x?"), QStringLiteral("WidgetModule"));
  // Translated word, translated word with its full stop, "|" kept, the empty part kept.
  EXPECT_EQ(row.messages().at(0), QStringLiteral("Disk checked. a|b  x? "));
  // The height of one line is measured here instead of being written down, so the later checks do
  // not depend on the font.
  const int one_line = row.total_height() - 23;
  EXPECT_GT(one_line, 0);
  // With an empty module name the words have no translation context and stay as they are.
  row.AddTestMessage(QStringLiteral("2"), QString());
  row.AddTestMessage(QStringLiteral("3"), QString());
  EXPECT_EQ(row.total_height(), 23 + 3 * one_line);
  // The fourth message pushes out the first: "2", "3" and "4" remain, and the height stays at
  // three lines.
  row.AddTestMessage(QStringLiteral("4"), QString());
  EXPECT_EQ(row.total_height(), 23 + 3 * one_line);
  ASSERT_EQ(row.messages().size(), 3);
  EXPECT_EQ(row.messages().at(0), QStringLiteral("2 "));
  // The label ends every kept message with a line break, the last one too.
  EXPECT_EQ(row.UiTestMessagesLabel()->text(), QStringLiteral("2 \n3 \n4 \n"));

  row.ClearMessages();
  EXPECT_TRUE(row.messages().isEmpty());
  EXPECT_EQ(row.total_height(), 23);
}

TEST_F(ExecutionWidgetsTest, RowStatesTextsAndLooks) {
  struct Case {
    KavriTestStatus state;
    const char* text;
    bool picture_shown;
  };
  const Case cases[] = {{ROW_WAITING, "WAITING", false},
                        {ROW_RUNNING, "RUNNING", false},
                        {ROW_SUCCESS, "SUCCESS", true},
                        {ROW_FAILED, "FAILED", true},
                        {ROW_NOT_APPLICABLE, "NOT_APPLICABLE", true},
                        {ROW_ABORTED, "ABORTED", true},
                        {ROW_WARNING, "WARNING", true},
                        {ROW_INVALID, "INVALID", true}};
  for (const Case& c : cases) {
    // Each case gets a new row, so no look is carried over from the state before.
    TestWidget row(QStringLiteral("T"), 1, nullptr);
    row.set_status(c.state);
    EXPECT_EQ(row.test_status(), c.state);
    EXPECT_EQ(row.UiTestStatusLabel()->text(), QLatin1String(c.text)) << c.text;
    // The row is never shown, so isVisible() would be false for its children in every state.
    // isHidden() tells whether the row itself hid the label.
    EXPECT_EQ(!row.UiImageLabel()->isHidden(), c.picture_shown) << c.text;
    EXPECT_EQ(!row.UiProgressBar()->isHidden(), c.state == ROW_RUNNING) << c.text;
  }
  // Another value keeps the text and takes the finished look.
  TestWidget odd(QStringLiteral("T"), 0, nullptr);
  // FAILED comes first so that the kept text differs from the "WAITING" of a waiting row.
  // Otherwise a reset could pass for a kept text.
  odd.set_status(ROW_FAILED);
  odd.set_status(static_cast<KavriTestStatus>(42));
  EXPECT_EQ(odd.UiTestStatusLabel()->text(), QStringLiteral("FAILED"));
}

TEST_F(ExecutionWidgetsTest, RowsAreStripedByPositionAndBarsRoundAtHundred) {
  // The ids are all odd and have gaps. Striping by id parity would give three equal colours, while
  // positions 0, 1 and 2 give white, grey, white.
  DiagnosticWidget box(QStringLiteral("Box"), nullptr);
  box.AddTest(5, QStringLiteral("A"));
  box.AddTest(7, QStringLiteral("B"));
  box.AddTest(9, QStringLiteral("C"));
  EXPECT_EQ(box.TestsCount(), 3);
  // Row() answers an id that was not added with null, so it can be used to ask whether a row
  // exists.
  EXPECT_EQ(box.Row(6), nullptr);
  EXPECT_EQ(box[5].styleSheet(), QStringLiteral("background-color: #FFFFFF;"));
  EXPECT_EQ(box[7].styleSheet(), QStringLiteral("background-color: #EEEEEE;"));
  EXPECT_EQ(box[9].styleSheet(), QStringLiteral("background-color: #FFFFFF;"));
  EXPECT_EQ(box[7].test_status(), ROW_WAITING);

  box[5].set_progress(100);
  EXPECT_TRUE(box[5].UiProgressBar()->styleSheet().contains(QStringLiteral("border-radius: 5px;")));
  EXPECT_EQ(box[5].UiProgressLabel()->text(), QStringLiteral("100%"));
  // Row 5 stands at 100 percent and is left alone although its status is still WAITING. Row 7 has
  // no progress yet and becomes ABORTED.
  box.AbortAll();
  EXPECT_EQ(box[5].test_status(), ROW_WAITING);
  EXPECT_EQ(box[7].test_status(), ROW_ABORTED);

  box.set_unique_code("CODE-1");
  EXPECT_FALSE(box.result_code_text_label()->isHidden());
  EXPECT_EQ(box.result_code_text_label()->text(), QStringLiteral("RESULT_CODE:"));
  // The reset hides the caption, empties the code and takes the aborted row back to WAITING, so
  // the box can serve another run.
  box.ResetTestStatus();
  EXPECT_TRUE(box.result_code_text_label()->isHidden());
  EXPECT_TRUE(box.result_code_label()->text().isEmpty());
  EXPECT_EQ(box[7].test_status(), ROW_WAITING);

  // Header plus each row and its one-pixel line, as the table lays the rows out.
  box.AdjustSizeToContents();
  // The heights are read only after the box is shown and the pending events have run, because
  // layouts settle then.
  box.show();
  QCoreApplication::processEvents();
  int expected = box.header()->height();
  for (int index : {5, 7, 9}) expected += box[index].height() + 1;
  EXPECT_EQ(box.height(), expected);
}

// The colours a shown label is drawn in, over what `root` shows behind it: the one most of
// it takes, and the one farthest from that, which its text takes.
struct DrawnColours {
  QRgb background;
  QRgb text;
};

// The picture is taken from `root`, not from the label, because a label without its own fill shows
// what its ancestors paint. `root` must be an ancestor of the label, as mapTo() requires, and the
// layout must have settled.
DrawnColours ColoursOf(QWidget* root, QLabel* label) {
  const QImage image = root->grab(QRect(label->mapTo(root, QPoint(0, 0)), label->size()))
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  }
  // Pixels of an RGB32 image read back with alpha 255, so 0 is never a key of `counts`. Its count
  // is 0 and the first real colour replaces it.
  QRgb background = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > counts.value(background)) background = it.key();
  }
  // Smoothed glyph edges lie between the two colours, so the farthest grey is the full text
  // colour. With a background of 200 and pixels of 120 and 20, the distances are 80 and 180 and 20
  // is taken. A label of one colour gives that colour twice.
  QRgb text = background;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (std::abs(qGray(it.key()) - qGray(background)) > std::abs(qGray(text) - qGray(background)))
      text = it.key();
  }
  return {background, text};
}

// A run-all box draws its result code as a module's box does: dark on the header's light
// grey, not reversed as a selected text. Both boxes stand in a page, as on the screens.
TEST_F(ExecutionWidgetsTest, RunAllBoxShowsTheResultCodeAsAModuleBoxDoes) {
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  auto* module_box = new DiagnosticWidget(QStringLiteral("Disk"), nullptr);
  auto* run_all_box = new DiagnosticWidget(QStringLiteral("Disk"), nullptr);
  // This call is the only difference between the two boxes, so a difference in colour can come
  // only from it.
  run_all_box->ChangeHeaderStyle();
  for (DiagnosticWidget* box : {module_box, run_all_box}) {
    box->AddTest(0, QStringLiteral("A"));
    box->set_unique_code("0x1F00CAFE");
    // Adding a box to the layout makes the page its parent, and the page then deletes it.
    layout->addWidget(box);
  }
  page.resize(500, 300);
  page.show();
  QCoreApplication::processEvents();
  const DrawnColours module = ColoursOf(&page, module_box->result_code_label());
  const DrawnColours run_all = ColoursOf(&page, run_all_box->result_code_label());
  // Grey runs from 0 to 255. Text below 80 on a background above 160 rules out light text on a
  // dark selection.
  EXPECT_LT(qGray(module.text), 80);
  EXPECT_LT(qGray(run_all.text), 80);
  EXPECT_GT(qGray(run_all.background), 160);
  // The pixels only prove a range, so the palettes are compared for the exact colour.
  EXPECT_EQ(run_all_box->result_code_label()->palette().color(QPalette::WindowText),
            module_box->result_code_label()->palette().color(QPalette::WindowText));
}

TEST_F(ExecutionWidgetsTest, OverallProgressTexts) {
  ProgressWidget progress;
  EXPECT_EQ(progress.status_label()->text(), QStringLiteral("WAITING"));
  // Zero on a new widget does not count as a start, so the status stays WAITING.
  progress.SetProgress(0);
  EXPECT_EQ(progress.status_label()->text(), QStringLiteral("WAITING"));
  progress.SetProgress(40);
  EXPECT_EQ(progress.status_label()->text(), QStringLiteral("IN_PROGRESS"));
  EXPECT_EQ(progress.progress_label()->text(), QStringLiteral("40%"));
  progress.SetProgress(100);
  EXPECT_EQ(progress.status_label()->text(), QStringLiteral("FINISHED"));
  EXPECT_TRUE(
      progress.progress_bar()->styleSheet().contains(QStringLiteral("border-radius: 5px;")));
  // Zero changes the percentage but not the status, so FINISHED stays beside "0%".
  progress.SetProgress(0);
  EXPECT_EQ(progress.status_label()->text(), QStringLiteral("FINISHED"));
  EXPECT_EQ(progress.progress_label()->text(), QStringLiteral("0%"));
}

TEST_F(ExecutionWidgetsTest, WheelOverABoxIsLeftToThePage) {
  DiagnosticWidget box(QStringLiteral("Box"), nullptr);
  box.AddTest(0, QStringLiteral("A"));
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // The event is accepted beforehand, so a false flag afterwards proves that the widget ignored
  // it. Qt passes an ignored wheel event on to the parent, which lets the page scroll.
  wheel.accept();
  QCoreApplication::sendEvent(box.table(), &wheel);
  EXPECT_FALSE(wheel.isAccepted());
  // The first delivery cleared the flag, so it is set again before the box itself is tried.
  wheel.accept();
  QCoreApplication::sendEvent(&box, &wheel);
  EXPECT_FALSE(wheel.isAccepted());
}

}  // namespace
