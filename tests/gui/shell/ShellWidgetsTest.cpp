/*
 * Checks the shell's small widgets one at a time: a label that acts as a button, a drag handler
 * for window edges, a wrapping layout, a label that elides its text and a text edit that does not
 * zoom. Most events are built by hand and sent straight to the widget, so their effect can be read
 * as soon as the call returns. What a widget draws is read through grab(), which paints it on the
 * spot. The tests share no widgets, but the DPI overrides are static and have to be undone by the
 * test that sets them.
 */
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidgetItem>
#include <algorithm>
#include <gtest/gtest.h>

#include "core/KavriDpi.h"
#include "shell/ClickableQLabel.h"
#include "shell/ElidedLabel.h"
#include "shell/GripHandler.h"
#include "shell/ModulesGridLayout.h"
#include "shell/NoZoomTextEdit.h"

namespace {

// ClickableQLabel ----------------------------------------------------------------------------

TEST(ClickableQLabel, ClicksOnAnyButtonAndOnSpaceOnly) {
  // The right click, the left click and Space make the three signals; Return and Enter add none.
  ClickableQLabel label(QStringLiteral("Storage"), nullptr);
  QSignalSpy clicked(&label, &ClickableQLabel::clicked);
  QTest::mouseClick(&label, Qt::RightButton);
  QTest::mouseClick(&label, Qt::LeftButton);
  QTest::keyClick(&label, Qt::Key_Space);
  QTest::keyClick(&label, Qt::Key_Return);
  QTest::keyClick(&label, Qt::Key_Enter);
  EXPECT_EQ(clicked.count(), 3);
}

TEST(ClickableQLabel, FocusAndHoverUnderlineAndDisablingRemovesIt) {
  QWidget window;
  auto* label = new ClickableQLabel(QStringLiteral("Storage"), &window);
  label->setFocusPolicy(Qt::StrongFocus);
  window.show();
  QSignalSpy gained(label, &ClickableQLabel::aquiredFocus);
  QSignalSpy lost(label, &ClickableQLabel::lostFocus);

  EXPECT_FALSE(label->font().underline());
  EXPECT_EQ(label->font().pixelSize(), 14);
  // Sending the focus events by hand spares the test from needing an active window.
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(label, &in);
  EXPECT_TRUE(label->font().underline());
  ASSERT_EQ(gained.count(), 1);
  // The signal carries the label itself, so one receiver can serve many labels.
  EXPECT_EQ(gained.at(0).at(0).value<ClickableQLabel*>(), label);
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(label, &out);
  EXPECT_FALSE(label->font().underline());
  EXPECT_EQ(lost.count(), 1);

  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(label, &enter);
  EXPECT_TRUE(label->font().underline());
  // The hover underline is still on here and no leave event follows, so disabling has to clear it
  // by itself.
  label->setEnabled(false);
  EXPECT_FALSE(label->font().underline());
  // A disabled label does not underline on hover.
  QCoreApplication::sendEvent(label, &enter);
  EXPECT_FALSE(label->font().underline());
  EXPECT_TRUE(label->styleSheet().contains(QStringLiteral("color: rgb(0,102,204);")));
}

// The factor is truncated before it multiplies: 14 px up to 144 DPI, 28 px at 192 DPI.
TEST(ClickableQLabel, PixelSizeFollowsTheWholeScaleFactor) {
  // The overrides stand in for the real display, so the sizes below do not depend on the machine.
  KavriDpi::SetAvailableGeometryForTesting(QRect(0, 0, 3840, 2160));
  for (const auto& [dpi, pixels] :
       {std::pair<double, int>{96, 14}, {120, 14}, {144, 14}, {192, 28}}) {
    // The DPI is set before the label is made, so the label starts with it. For example, 144 DPI
    // is 1.5 times 96, cut to 1, which leaves 14 px; 192 DPI gives 2 and so 28 px.
    KavriDpi::SetPhysicalDpiForTesting(dpi);
    ClickableQLabel label(QStringLiteral("Storage"), nullptr);
    EXPECT_EQ(label.font().pixelSize(), pixels) << dpi;
  }
  // Without this reset, labels made by later tests in the same process would still see the last
  // DPI set here.
  KavriDpi::SetPhysicalDpiForTesting(0);
  KavriDpi::SetAvailableGeometryForTesting(QRect());
}

// Whether the label's drawn text has an underline: a row of ink across nearly all the
// columns the text covers, which no glyph row of a plain label makes.
bool DrawnUnderlined(QWidget* label) {
  const QImage image = label->grab().toImage();
  // The corner pixel stands for the background, which holds as long as no glyph reaches the
  // corner.
  const QRgb background = image.pixel(0, 0);
  // The bounds start crossed over, so the first ink pixel sets both, and a label with no ink
  // leaves right below left.
  int left = image.width();
  int right = -1;
  QVector<int> ink(image.height());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == background) continue;
      // Ink is counted per row, while left and right span the text over all rows.
      ++ink[y];
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  if (right < left) return false;
  for (int count : ink) {
    // This is nine tenths in whole numbers: for text 100 columns wide, 90 ink pixels in a row pass
    // (900 >= 900) and 89 do not (890 < 900).
    if (count * 10 >= (right - left + 1) * 9) return true;
  }
  return false;
}

// Rows as the log history makes them: a focusable label in a container that goes into a
// cell of a table on a styled screen, made after the screen is on show.
class ClickableQLabelRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_.setObjectName(QStringLiteral("Screen"));
    screen_.setStyleSheet(QStringLiteral("QWidget#Screen { background-color: white; }"));
    auto* layout = new QVBoxLayout(&screen_);
    table_ = new QTableWidget(3, 1, &screen_);
    // With its own Tab navigation on, the table would use Tab to step between cells, and the key
    // would not move the focus from label to label.
    table_->setTabKeyNavigation(false);
    table_->setColumnWidth(0, 300);
    layout->addWidget(table_);
    screen_.resize(400, 300);
    screen_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen_));
  }

  ClickableQLabel* MakeRow(int row) {
    auto* container = new QWidget(table_->viewport());
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new ClickableQLabel(QStringLiteral("Storage - 5/1/2024 12:00:00 PM"), container);
    label->setTextFormat(Qt::PlainText);
    label->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(label);
    // The stretch takes the spare width of the cell, so the label is not pulled across the column.
    layout->addStretch();
    // The table owns the container from here on, and the label with it, so the returned pointer
    // must not be deleted by the caller.
    table_->setCellWidget(row, 0, container);
    return label;
  }

  QWidget screen_;
  QTableWidget* table_ = nullptr;
};

TEST_F(ClickableQLabelRowsTest, TheRowTabReachesIsDrawnUnderlinedAndTheOneItLeftIsNot) {
  ClickableQLabel* first = MakeRow(0);
  ClickableQLabel* second = MakeRow(1);
  QWidget::setTabOrder(first, second);
  // A widget has the keyboard focus only in the active window, so the screen is activated before
  // setFocus().
  QApplication::setActiveWindow(&screen_);
  first->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(first->hasFocus());
  EXPECT_TRUE(DrawnUnderlined(first));
  EXPECT_FALSE(DrawnUnderlined(second));

  // Unlike the hand-made focus events above, this sends a real key, so the focus moves along the
  // tab order set earlier.
  QTest::keyClick(first, Qt::Key_Tab);
  ASSERT_TRUE(second->hasFocus());
  EXPECT_TRUE(DrawnUnderlined(second));
  EXPECT_FALSE(DrawnUnderlined(first));
}

// The pointer passing over the focused row leaves it underlined; the focus going takes the
// underline.
TEST_F(ClickableQLabelRowsTest, TheFocusedRowStaysUnderlinedWhenThePointerLeavesIt) {
  ClickableQLabel* first = MakeRow(0);
  ClickableQLabel* second = MakeRow(1);
  QApplication::setActiveWindow(&screen_);
  first->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(first->hasFocus());
  QEvent enter(QEvent::Enter);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(first, &enter);
  // Hover and focus each ask for the underline; the end of the hover must not clear it while the
  // focus remains.
  QCoreApplication::sendEvent(first, &leave);
  EXPECT_TRUE(DrawnUnderlined(first));

  // Giving the second row the focus takes it from the first, which has no reason left to be
  // underlined.
  second->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(second->hasFocus());
  EXPECT_FALSE(DrawnUnderlined(first));
  EXPECT_TRUE(DrawnUnderlined(second));
}

TEST_F(ClickableQLabelRowsTest, HoverIsDrawnWhileEnabledOnly) {
  ClickableQLabel* row = MakeRow(0);
  EXPECT_FALSE(DrawnUnderlined(row));
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(row, &enter);
  EXPECT_TRUE(DrawnUnderlined(row));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(row, &leave);
  EXPECT_FALSE(DrawnUnderlined(row));

  // The row is hovered again because the leave event has already cleared the underline; now
  // disabling alone has to remove it from the drawing.
  QCoreApplication::sendEvent(row, &enter);
  row->setEnabled(false);
  EXPECT_FALSE(DrawnUnderlined(row));
}

// GripHandler --------------------------------------------------------------------------------

class GripHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a frame the window's outer and inner positions are the same, so the expected
    // rectangles can be compared exactly.
    window_.setWindowFlags(Qt::FramelessWindowHint);
    window_.setGeometry(100, 100, 400, 300);
    // This minimum is what stops the shrinking drag in the table of cases below.
    window_.setMinimumSize(200, 150);
    grip_ = new QWidget(&window_);
    grip_->setGeometry(0, 0, 20, 20);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  // A left-button drag on the grip by `delta`; true when every event was consumed.
  bool Drag(QPoint delta) {
    // Global positions are worked out before the drag starts, because the grip moves along with
    // its window.
    const QPoint start = grip_->mapToGlobal(QPoint(5, 5));
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(5, 5), start, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A move event names no button of its own; the held left button appears only in the set of
    // pressed buttons.
    QMouseEvent move(QEvent::MouseMove, QPoint(5, 5) + delta, start + delta, Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(5, 5) + delta, start + delta,
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    const bool pressed = QCoreApplication::sendEvent(grip_, &press) && press.isAccepted();
    QCoreApplication::sendEvent(grip_, &move);
    QCoreApplication::sendEvent(grip_, &release);
    return pressed;
  }

  QWidget window_;
  QWidget* grip_ = nullptr;
};

// Without a window manager the window system starts no drag, and the grip does the work.
TEST_F(GripHandlerTest, MoveAndResizeFallBackToTheGripsOwnDrag) {
  struct Case {
    int direction;
    QPoint delta;
    // A dragged edge moves while the opposite one stays. GRIP_LEFT by -20 takes the left edge from
    // 100 to 80 and the width from 400 to 420. GRIP_RIGHT ignores the vertical 40.
    // GRIP_BOTTOM_RIGHT by -300 would leave 100 by 0, which the minimum size turns into 200 by
    // 150.
    QRect expected;
  } cases[] = {
      {GRIP_MOVE, QPoint(30, 20), QRect(130, 120, 400, 300)},
      {GRIP_RIGHT, QPoint(50, 40), QRect(100, 100, 450, 300)},
      {GRIP_BOTTOM, QPoint(50, 40), QRect(100, 100, 400, 340)},
      {GRIP_LEFT, QPoint(-20, 0), QRect(80, 100, 420, 300)},
      {GRIP_TOP_LEFT, QPoint(10, 10), QRect(110, 110, 390, 290)},
      {GRIP_BOTTOM_RIGHT, QPoint(-300, -300), QRect(100, 100, 200, 150)},  // held at the minimum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    // The cases share one window, so each starts again from the same rectangle.
    window_.setGeometry(100, 100, 400, 300);
    GripHandler handler(c.direction, nullptr);
    grip_->installEventFilter(&handler);
    Drag(c.delta);
    // The filter comes off so that the next case's handler is alone on the grip.
    grip_->removeEventFilter(&handler);
    EXPECT_EQ(window_.geometry(), c.expected);
  }
}

TEST_F(GripHandlerTest, ADisabledGripPassesEverything) {
  GripHandler handler(GRIP_RIGHT, nullptr);
  handler.SetEnabled(false);
  grip_->installEventFilter(&handler);
  Drag(QPoint(50, 0));
  EXPECT_EQ(window_.geometry(), QRect(100, 100, 400, 300));
  // The filter stays installed, so this shows that enabling takes effect without installing it
  // again; the same drag now widens the window from 400 to 450.
  handler.SetEnabled(true);
  Drag(QPoint(50, 0));
  EXPECT_EQ(window_.width(), 450);
}

TEST_F(GripHandlerTest, OnlyTheLeftButtonDrags) {
  GripHandler handler(GRIP_MOVE, nullptr);
  grip_->installEventFilter(&handler);
  const QPoint start = grip_->mapToGlobal(QPoint(5, 5));
  QMouseEvent press(QEvent::MouseButtonPress, QPoint(5, 5), start, Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(grip_, &press);
  // The pointer travels 35 pixels each way with the right button held, which would show in the
  // window's position if the drag had begun.
  QMouseEvent move(QEvent::MouseMove, QPoint(40, 40), start + QPoint(35, 35), Qt::NoButton,
                   Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(grip_, &move);
  EXPECT_EQ(window_.pos(), QPoint(100, 100));
}

TEST_F(GripHandlerTest, GripsShowTheCursorOfTheirDirection) {
  struct Case {
    int direction;
    bool has_cursor;
    Qt::CursorShape shape;
  } cases[] = {
      {GRIP_MOVE, false, Qt::ArrowCursor},
      {GRIP_LEFT, true, Qt::SizeHorCursor},
      {GRIP_TOP, true, Qt::SizeVerCursor},
      {GRIP_TOP_LEFT, true, Qt::SizeFDiagCursor},
      {GRIP_TOP_RIGHT, true, Qt::SizeBDiagCursor},
      {GRIP_BOTTOM_LEFT, true, Qt::SizeBDiagCursor},
      {GRIP_BOTTOM_RIGHT, true, Qt::SizeFDiagCursor},
      {42, false, Qt::ArrowCursor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    QWidget grip(&window_);
    GripHandler handler(c.direction, nullptr);
    // The filter is in place before the grip is shown, so the handler sees the grip's first
    // events. The value 42 is none of the directions and must leave the cursor alone.
    grip.installEventFilter(&handler);
    grip.show();
    grip.move(30, 30);
    QCoreApplication::processEvents();
    // Qt sets this attribute when a widget is given a cursor of its own, which tells a grip left
    // alone from one given an arrow.
    EXPECT_EQ(grip.testAttribute(Qt::WA_SetCursor), c.has_cursor);
    if (c.has_cursor) {
      EXPECT_EQ(grip.cursor().shape(), c.shape);
    }
  }
}

// ModulesGridLayout --------------------------------------------------------------------------

QWidget* FixedBox(QWidget* parent, int w, int h) {
  auto* box = new QWidget(parent);
  // A fixed size makes the box's hint, minimum and maximum agree, so the layout has one size to
  // work with and positions can be worked out exactly.
  box->setFixedSize(w, h);
  return box;
}

TEST(ModulesGridLayout, WrapsOnePixelEarlierThanItsHeightForWidth) {
  QWidget host;
  auto* layout = new ModulesGridLayout(&host);
  layout->set_spacing(10);
  QList<QWidget*> boxes;
  for (int i = 0; i < 3; ++i) {
    boxes << FixedBox(&host, 100, 40);
    layout->addWidget(boxes.last());
  }
  // The host is never shown, so the layout is run by hand and the boxes have their places when
  // this returns.
  layout->setGeometry(QRect(0, 0, 320, 200));
  EXPECT_EQ(boxes[0]->geometry(), QRect(0, 0, 100, 40));
  EXPECT_EQ(boxes[1]->geometry(), QRect(110, 0, 100, 40));
  EXPECT_EQ(boxes[2]->geometry(), QRect(0, 50, 100, 40));  // 220 + 100 > 319
  EXPECT_EQ(layout->heightForWidth(320), 40);              // 220 + 100 > 320 is false
  // At 319 the third box no longer fits beside the others (320 > 319), so there are two rows: 40 +
  // 10 + 40.
  EXPECT_EQ(layout->heightForWidth(319), 90);
  // At 100 there is room for one box in a row, which makes three rows with two gaps.
  EXPECT_EQ(layout->heightForWidth(100), 40 + 10 + 40 + 10 + 40);
  EXPECT_TRUE(layout->hasHeightForWidth());
}

TEST(ModulesGridLayout, RowHeightsNeverShrinkAndOffsetsAreKept) {
  QWidget host;
  auto* layout = new ModulesGridLayout(&host);
  layout->set_spacing(5);
  QWidget* tall = FixedBox(&host, 100, 60);
  QWidget* low = FixedBox(&host, 100, 20);
  QWidget* third = FixedBox(&host, 100, 20);
  layout->addWidget(tall);
  layout->addWidget(low);
  layout->addWidget(third);
  // A second box would need 205 pixels and the rectangle has 150, so each box gets a row of its
  // own, starting from the offset (10, 20).
  layout->setGeometry(QRect(10, 20, 150, 300));
  EXPECT_EQ(tall->pos(), QPoint(10, 20));
  // The first row ends at 20 + 60, and the spacing of 5 gives 85. The third box then comes at 85 +
  // 60 + 5 = 150; the low box's own height would have given 110.
  EXPECT_EQ(low->pos(), QPoint(10, 85));
  // The tallest item so far sets the next row's offset too.
  EXPECT_EQ(third->pos(), QPoint(10, 150));
}

TEST(ModulesGridLayout, SpacingSizesAndItemAccess) {
  QWidget host;
  auto* layout = new ModulesGridLayout(&host);
  layout->set_spacing(7);
  // Zero and negative spacings are ignored, so the 7 stays.
  layout->set_spacing(0);
  layout->set_spacing(-3);
  EXPECT_EQ(layout->grid_spacing(), 7);
  // With no items the result is an invalid size, not an empty one.
  EXPECT_EQ(layout->minimumSize(), QSize(-1, -1));
  QWidget* a = FixedBox(&host, 80, 30);
  QWidget* b = FixedBox(&host, 50, 45);
  layout->addWidget(a);
  layout->addWidget(b);
  // Width and height are taken separately: 80 comes from the first box and 45 from the second.
  EXPECT_EQ(layout->minimumSize(), QSize(80, 45));
  EXPECT_EQ(layout->sizeHint(), QSize(80, 45));
  EXPECT_EQ(layout->count(), 2);
  EXPECT_EQ(layout->itemAt(2), nullptr);
  EXPECT_EQ(layout->itemAt(-1), nullptr);
  EXPECT_EQ(layout->takeAt(5), nullptr);
  QLayoutItem* taken = layout->takeAt(0);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->widget(), a);
  // takeAt() hands the item over to the caller. Deleting it leaves the widget alone, which still
  // belongs to the host.
  delete taken;
  EXPECT_EQ(layout->count(), 1);
}

// ElidedLabel --------------------------------------------------------------------------------

TEST(ElidedLabel, TooLongTextOnOneLineEndsInAnEllipsis) {
  ElidedLabel label(QStringLiteral("several words that are much too long for one narrow line"),
                    nullptr);
  label.resize(120, 40);
  QSignalSpy changed(&label, &ElidedLabel::ElisionChanged);
  // The elision is read after a paint; the first one finds the text too long for 120 pixels and
  // reports the change.
  label.grab();
  EXPECT_TRUE(label.elided());
  ASSERT_EQ(changed.count(), 1);
  EXPECT_TRUE(changed.at(0).at(0).toBool());
  label.grab();
  EXPECT_EQ(changed.count(), 1);  // only changes are reported

  label.set_text(QStringLiteral("short"));
  // The new text fits, so the state flips back and the spy counts a second signal.
  label.grab();
  EXPECT_FALSE(label.elided());
  EXPECT_EQ(changed.count(), 2);
}

TEST(ElidedLabel, ZeroLinesDrawOnlyTheFrame) {
  ElidedLabel label(QStringLiteral("text"), nullptr);
  label.set_max_lines(0);
  label.resize(100, 30);
  // A label without text, of the same class and size, gives the reference picture, so a match
  // means that the text left no mark.
  const QImage empty = [] {
    ElidedLabel blank(nullptr);
    blank.resize(100, 30);
    return blank.grab().toImage();
  }();
  EXPECT_EQ(label.grab().toImage(), empty);
  // Text hidden because no lines are allowed does not count as elided.
  EXPECT_FALSE(label.elided());
}

TEST(ElidedLabel, TwoLinesWrapBeforeEliding) {
  ElidedLabel label(
      QStringLiteral("one two three four five six seven eight nine ten eleven twelve"), nullptr);
  label.set_max_lines(2);
  label.resize(120, 200);
  label.grab();
  EXPECT_TRUE(label.elided());
  const int line = QFontMetrics(label.font()).lineSpacing();
  // The height is capped at the allowed lines, although the text would need more at this width.
  EXPECT_EQ(label.heightForWidth(120), 2 * line);
  label.set_max_lines(10);
  // With ten lines allowed the text takes more than two and still fits, so nothing is cut off.
  EXPECT_GT(label.heightForWidth(120), 2 * line);
  label.grab();
  EXPECT_FALSE(label.elided());
}

TEST(ElidedLabel, PropertiesAreOpenToStyleSheets) {
  ElidedLabel label(nullptr);
  // Without this flag in the size policy a parent layout would not ask the label for its height at
  // a given width.
  EXPECT_TRUE(label.sizePolicy().hasHeightForWidth());
  label.setStyleSheet(
      QStringLiteral(".ElidedLabel { qproperty-max_lines: 3; qproperty-alignment: 2; }"));
  // qproperty- values are applied when the widget is polished, which for a label that is never
  // shown has to be forced.
  label.ensurePolished();
  EXPECT_EQ(label.max_lines(), 3);
  EXPECT_EQ(label.alignment(), ElidedLabel::AlignVCenter);
  label.set_wrap_mode(ElidedLabel::NoWrap);
  label.set_wrap_mode(9);  // unknown: stored, the layout keeps its wrap
  EXPECT_EQ(label.wrap_mode(), 9);
  EXPECT_EQ(label.property("elided").toBool(), false);
}

// NoZoomTextEdit -----------------------------------------------------------------------------

TEST(NoZoomTextEdit, CtrlWheelScrollsInsteadOfZooming) {
  NoZoomTextEdit edit(nullptr);
  QString text;
  for (int i = 0; i < 200; ++i) text += QStringLiteral("line %1\n").arg(i);
  edit.setPlainText(text);
  edit.resize(200, 100);
  edit.show();
  QCoreApplication::processEvents();
  const qreal size = edit.font().pointSizeF();
  // Two hundred lines in a box 100 pixels high leave plenty of range to scroll down from here.
  const int before = edit.verticalScrollBar()->value();
  // An angle of -120 is one notch of a common wheel, turned towards the user, which scrolls down.
  QWheelEvent wheel(QPointF(50, 50), edit.viewport()->mapToGlobal(QPoint(50, 50)), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  // The event goes to the viewport, where a scroll area receives its wheel input.
  QCoreApplication::sendEvent(edit.viewport(), &wheel);
  EXPECT_DOUBLE_EQ(edit.font().pointSizeF(), size);
  EXPECT_GT(edit.verticalScrollBar()->value(), before);
}

}  // namespace
