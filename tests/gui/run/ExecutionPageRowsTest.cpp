// Rows of a device box make their labels and bars only when they are first painted or asked
// for them: until then they must answer, and afterwards show, exactly what a row made at
// once does.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "run/DiagnosticWidget.h"
#include "run/TestWidget.h"
#include "run/TestsTableWidget.h"

namespace {

// The look of a row, as its widgets show it.
struct RowLook {
  // The fields stand in the order in which Of fills them by position, so a field added or moved
  // here has to be added or moved there too, and ExpectSameLook needs a line for it.
  QString status;
  bool status_enabled;
  bool name_enabled;
  bool progress_label_hidden;
  QString progress_text;
  bool image_hidden;
  // Tells only that the image label holds some pixmap; two different pictures compare equal.
  bool has_picture;
  bool bar_hidden;
  int bar_value;
  QString bar_style;
  bool loading_hidden;
  bool movie_running;
  bool messages_hidden;
  QString messages;
  int status_min_width;
  int row_height;

  // Takes the row by non-const reference because reading its look changes it: afterwards the row
  // has its widgets. Any check that it still has none must come before this call.
  static RowLook Of(TestWidget& row) {
    row.UiTestStatusLabel();  // a row without its widgets makes them here
    // There is no accessor for this label, so it is looked up by object name. findChild gives null
    // while the label does not exist and the lines below dereference it, which is why the widgets
    // are asked for first.
    QLabel* loading = row.findChild<QLabel*>(QStringLiteral("loading_gif_label"));
    // isHidden reads the label's own hidden flag. isVisible would be false for every label of a
    // row whose window is not shown, as in the comparison of the two rows below.
    return {row.UiTestStatusLabel()->text(),
            row.UiTestStatusLabel()->isEnabled(),
            row.UiTestNameLabel()->isEnabled(),
            row.UiProgressLabel()->isHidden(),
            row.UiProgressLabel()->text(),
            row.UiImageLabel()->isHidden(),
            !row.UiImageLabel()->pixmap(Qt::ReturnByValue).isNull(),
            row.UiProgressBar()->isHidden(),
            row.UiProgressBar()->value(),
            row.UiProgressBar()->styleSheet(),
            loading->isHidden(),
            loading->movie()->state() == QMovie::Running,
            row.UiTestMessagesLabel()->isHidden(),
            row.UiTestMessagesLabel()->text(),
            row.UiTestStatusLabel()->minimumWidth(),
            row.total_height()};
  }
};

// EXPECT and not ASSERT, so that one run lists every field that differs; `steps` names the case in
// each message.
void ExpectSameLook(const RowLook& made, const RowLook& later, const char* steps) {
  EXPECT_EQ(made.status, later.status) << steps;
  EXPECT_EQ(made.status_enabled, later.status_enabled) << steps;
  EXPECT_EQ(made.name_enabled, later.name_enabled) << steps;
  EXPECT_EQ(made.progress_label_hidden, later.progress_label_hidden) << steps;
  EXPECT_EQ(made.progress_text, later.progress_text) << steps;
  EXPECT_EQ(made.image_hidden, later.image_hidden) << steps;
  EXPECT_EQ(made.has_picture, later.has_picture) << steps;
  EXPECT_EQ(made.bar_hidden, later.bar_hidden) << steps;
  EXPECT_EQ(made.bar_value, later.bar_value) << steps;
  EXPECT_EQ(made.bar_style, later.bar_style) << steps;
  EXPECT_EQ(made.loading_hidden, later.loading_hidden) << steps;
  EXPECT_EQ(made.movie_running, later.movie_running) << steps;
  EXPECT_EQ(made.messages_hidden, later.messages_hidden) << steps;
  EXPECT_EQ(made.messages, later.messages) << steps;
  EXPECT_EQ(made.status_min_width, later.status_min_width) << steps;
  EXPECT_EQ(made.row_height, later.row_height) << steps;
}

// Looks for the status label by name instead of asking the row for it, since UiTestStatusLabel
// would make the very widgets whose absence is being checked.
bool HasWidgets(TestWidget& row) {
  return row.findChild<QLabel*>(QStringLiteral("test_status")) != nullptr;
}

class ExposedTestWidget : public TestWidget {
 public:
  using TestWidget::TestWidget;
  using TestWidget::UiWhenFinishedTest;
};

// Each case tells the same steps to two rows, one made at once and one still without widgets, and
// then compares their looks with each other, not with fixed values.
TEST(ExecutionPageRows, ARowMadeLaterShowsWhatItWasToldBefore) {
  struct Case {
    const char* steps;
    std::function<void(TestWidget&)> run;
  };
  // Handed to the row by pointer in the last case, so it has to live until the looks have been
  // compared.
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  const std::vector<Case> cases = {
      {"waiting", [](TestWidget&) {}},
      {"running at 40 % with a message",
       [](TestWidget& row) {
         row.set_status(ROW_RUNNING);
         row.set_progress(40);
         row.AddTestMessage(QStringLiteral("HALF_WAY"), QString());
       }},
      {"passed at 100 % with two messages",
       [](TestWidget& row) {
         row.set_status(ROW_RUNNING);
         row.set_progress(100);
         row.AddTestMessage(QStringLiteral("ONE"), QString());
         row.AddTestMessage(QStringLiteral("TWO"), QString());
         row.set_status(ROW_SUCCESS);
       }},
      {"a percentage out of range leaves the bar, then failed",
       [](TestWidget& row) {
         row.set_status(ROW_RUNNING);
         row.set_progress(30);
         row.set_progress(150);
         row.set_status(ROW_FAILED);
       }},
      {"an unknown state keeps the text and takes no picture",
       [](TestWidget& row) {
         row.set_status(ROW_FAILED);
         row.set_status(static_cast<KavriTestStatus>(42));
       }},
      {"back to waiting after running keeps the animation",
       [](TestWidget& row) {
         row.set_status(ROW_RUNNING);
         row.set_status(ROW_WAITING);
       }},
      {"four messages, then cleared",
       [](TestWidget& row) {
         // A row without widgets has to remember messages it cannot show yet; clearing them must
         // empty that memory as well, or they would turn up once the label is made.
         for (const char* text : {"A", "B", "C", "D"})
           row.AddTestMessage(QLatin1String(text), QString());
         row.ClearMessages();
       }},
      {"a picture of its own",
       [&picture](TestWidget& row) {
         static_cast<ExposedTestWidget&>(row).UiWhenFinishedTest(&picture);
       }},
  };
  for (const Case& c : cases) {
    ExposedTestWidget made(QStringLiteral("T"), 0, nullptr);
    // The row made at once starts waiting and sized to its contents, the state that a row fresh
    // from AddTest has to match in the first case, which runs no steps.
    made.set_status(ROW_WAITING);
    made.AdjustSizeToContents();
    c.run(made);

    // This box is not shown, so nothing paints its row and the row has no cause to make its
    // widgets during the steps.
    DiagnosticWidget box(QStringLiteral("Box"), nullptr);
    box.AddTest(0, QStringLiteral("T"));
    TestWidget& later = box[0];
    c.run(later);
    // Has to stand between the steps and RowLook::Of. If a step had made the widgets already, the
    // comparison would be of two rows made at once and would prove nothing.
    ASSERT_FALSE(HasWidgets(later)) << c.steps;
    ExpectSameLook(RowLook::Of(made), RowLook::Of(later), c.steps);
  }
}

TEST(ExecutionPageRows, RowsOffScreenWaitForTheirWidgetsAndTakeTheHeightOfRowsThatHaveThem) {
  const QString long_name = QStringLiteral("A TEST WITH A NAME LONG ENOUGH TO WRAP ").repeated(4);
  const QString long_message =
      QStringLiteral("a message that takes more than one line ").repeated(5);
  // Rows k and k + 10 get the same name and messages.
  const int pairs = 10;
  // Messages go by k % 3: long for 1, 4 and 7, short for 2, 5 and 8, none for 0, 3, 6 and 9. Rows
  // 3 and 7 also run, so row 7 has both a long message and the running look.
  auto prepare = [&](TestWidget& row, int k) {
    if (k % 3 == 1) row.AddTestMessage(long_message, QString());
    if (k % 3 == 2) row.AddTestMessage(QStringLiteral("SHORT"), QString());
    if (k % 4 == 3) row.set_status(ROW_RUNNING);
  };
  QScrollArea area;
  // Low enough that the second ten rows start out below the visible part.
  area.resize(700, 220);
  area.setWidgetResizable(true);
  auto* box = new DiagnosticWidget(QStringLiteral("Box"), nullptr);
  // The scroll area takes ownership of the box, so the test does not delete it.
  area.setWidget(box);
  // Odd k gets the long name: row 13 is k = 3, like row 3.
  for (int i = 0; i < 2 * pairs; ++i)
    box->AddTest(i, i % pairs % 2 ? long_name : QStringLiteral("SHORT"));
  for (int i = 0; i < 2 * pairs; ++i) prepare((*box)[i], i % pairs);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  box->AdjustSizeToContents();
  QTest::qWait(60);
  // grab paints the area now, so the rows in view make their widgets without waiting for the
  // platform to paint them.
  area.grab();

  EXPECT_TRUE(HasWidgets((*box)[0]));
  for (int i = pairs; i < 2 * pairs; ++i) EXPECT_FALSE(HasWidgets((*box)[i])) << i;
  for (int k = 0; k < pairs; ++k) {
    (*box)[k].UiTestStatusLabel();  // every row of the first ten has its widgets
    // The left side is measured with widgets, the right side without; both the size hint and the
    // height the table gave must agree, or the box would jump while scrolling.
    EXPECT_EQ((*box)[k].sizeHint(), (*box)[k + pairs].sizeHint()) << k;
    EXPECT_EQ(box->table()->rowHeight(k), box->table()->rowHeight(k + pairs)) << k;
  }
  EXPECT_GT(box->table()->rowHeight(1), box->table()->rowHeight(0));  // the long name wraps

  // Scrolled into view, the rows make their widgets and keep their heights.
  const int box_height = box->height();
  // Bringing the last rows into view takes three steps: the scroll, the events that lay the rows
  // out, and the grab that paints them.
  area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
  QApplication::processEvents();
  area.grab();
  // Row 18 is k = 8, and 8 % 3 == 2 gave it the short message; row 19 is k = 9 and has none.
  TestWidget& last_with_message = (*box)[2 * pairs - 2];
  EXPECT_TRUE(HasWidgets(last_with_message));
  EXPECT_FALSE(RowLook::Of(last_with_message).messages_hidden);
  box->AdjustSizeToContents();
  EXPECT_EQ(box->height(), box_height);
}

TEST(ExecutionPageRows, RowsSitInTheirCellsWhereTheStylePutsThem) {
  TestsTableWidget table(nullptr);
  table.setColumnCount(1);
  table.resize(400, 300);
  const int heights[] = {28, 69, 28, 108, 40};
  table.setRowCount(5);
  for (int row = 0; row < 5; ++row) {
    table.setCellWidget(row, 0, new QWidget());
    table.setRowHeight(row, heights[row]);
  }
  // The last row has an item under its widget, so a cell with text is compared too.
  table.setItem(4, 0, new QTableWidgetItem(QStringLiteral("text of its own")));
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  // Each call makes the table one pixel wider to force a new layout, then reads where the cell
  // widgets ended up.
  auto places = [&table] {
    table.resize(table.width() + 1, table.height());  // lays the rows out again
    QApplication::processEvents();
    std::vector<QRect> result;
    for (int row = 0; row < 5; ++row) result.push_back(table.cellWidget(row, 0)->geometry());
    return result;
  };
  const std::vector<QRect> kept = places();
  // A plain styled delegate takes over from the table's own one and places the widgets by asking
  // the style, which gives the reference for the first reading. setItemDelegate takes no
  // ownership; the table owns it as its parent.
  table.setItemDelegate(new QStyledItemDelegate(&table));
  const std::vector<QRect> asked = places();
  for (int row = 0; row < 5; ++row) EXPECT_EQ(kept[row], asked[row]) << row;
}

TEST(ExecutionPageRows, TheBoxKeepsTheSumOfItsRowsProgress) {
  DiagnosticWidget box(QStringLiteral("Box"), nullptr);
  auto sum_of_rows = [&box] {
    // Wider than int, because the last step adds two rows at the largest int.
    qint64 sum = 0;
    for (TestWidget* row : box.rows()) sum += row->progress();
    return sum;
  };
  for (int i = 0; i < 4; ++i) box.AddTest(i, QStringLiteral("T"));
  box[0].set_progress(100);
  box[1].set_progress(40);
  box[1].set_progress(70);  // replaces its earlier value
  box[2].set_progress(-5);  // outside the bar's range, still the row's progress
  EXPECT_EQ(box.ProgressSum(), sum_of_rows());
  // 100 + 70 - 5 + 0: row 1 counts with its latest value only, and row 2 with its negative one.
  EXPECT_EQ(box.ProgressSum(), 165);

  // A row stored again under an index takes the old row's place in the sum.
  TestWidget& replaced = box[1];
  box.AddTest(1, QStringLiteral("T again"));
  // Told to the row that was replaced, through the reference taken before. Its 10 must not reach
  // the sum, which is 100 + 30 - 5 + 0 = 125.
  replaced.set_progress(10);
  box[1].set_progress(30);
  EXPECT_EQ(box.ProgressSum(), sum_of_rows());
  EXPECT_EQ(box.ProgressSum(), 125);

  // Values far apart do not overflow the sum.
  box[0].set_progress(std::numeric_limits<int>::max());
  // The sum is now 2 * 2147483647 + 30 - 5 = 4294967319, more than 32 bits hold even unsigned.
  box[3].set_progress(std::numeric_limits<int>::max());
  EXPECT_EQ(box.ProgressSum(), sum_of_rows());
}

}  // namespace
