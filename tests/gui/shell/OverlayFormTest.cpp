/*
 * Checks where an overlay puts its central widget, which clicks it reports and where the keyboard
 * focus can go while the pop-up is on show. The fixture gives each test an exposed window with the
 * pop-up already in the overlay. A test then sends mouse or key input and reads the result from
 * widget geometry, a signal spy or the application's focus widget. A test may empty the overlay
 * itself, because the teardown empties it once more before it deletes the pop-up.
 */
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>
#include <gtest/gtest.h>

#include "shell/DescriptionPopup.h"
#include "shell/ElidedLabel.h"
#include "shell/OverlayForm.h"

namespace {

// An overlay over a window of its own, with a pop-up in its middle. Mouse input goes through
// the window, as the window system delivers it, so that "under the mouse" is real.
class OverlayFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(600, 400);
    overlay_ = new OverlayForm(&window_);
    overlay_->resize(600, 400);
    popup_ = new DescriptionPopup(nullptr);
    popup_->SetTitle(QStringLiteral("Read test"));
    popup_->SetText(QStringLiteral("Reads every sector."));
    overlay_->SetCentralWidget(popup_);
    window_.show();
    // The mouse helpers need the native window handle, which a widget has only once it has been
    // shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  void TearDown() override {
    // Emptying the overlay leaves the pop-up without a parent, so the delete below is the only
    // one.
    overlay_->SetCentralWidget(nullptr);
    delete popup_;
  }

  // mapTo() needs the window to be an ancestor of the pop-up, so this works only while the pop-up
  // sits in the overlay.
  QPoint OnPopup() const { return popup_->mapTo(&window_, popup_->rect().center()); }
  static QPoint Outside() { return QPoint(20, 380); }

  void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    // The move goes first so that the pointer is already at this point when the button goes down.
    QTest::mouseMove(window_.windowHandle(), at);
    QTest::mousePress(window_.windowHandle(), button, Qt::NoModifier, at);
  }
  void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseMove(window_.windowHandle(), at);
    QTest::mouseRelease(window_.windowHandle(), button, Qt::NoModifier, at);
  }

  QWidget window_;
  OverlayForm* overlay_ = nullptr;
  DescriptionPopup* popup_ = nullptr;
};

TEST_F(OverlayFormTest, TheCentralWidgetSitsAtTheTopInTheMiddle) {
  EXPECT_EQ(popup_->parentWidget(), overlay_);
  EXPECT_EQ(overlay_->central_widget(), popup_);
  const QRect where = popup_->geometry();
  EXPECT_EQ(where.top(), 70);
  // Half of the overlay's width of 600 is 300; the tolerance leaves room for whole-pixel rounding.
  EXPECT_NEAR(where.center().x(), 300, 2);
}

TEST_F(OverlayFormTest, ClickRules) {
  QSignalSpy clicked(overlay_, &OverlayForm::Clicked);
  struct Case {
    const char* what;
    QPoint press;
    QPoint release;
    Qt::MouseButton button;
    int clicks;
  } cases[] = {
      {"outside the pop-up", Outside(), Outside(), Qt::LeftButton, 1},
      {"pressed outside, released on the pop-up", Outside(), OnPopup(), Qt::LeftButton, 0},
      {"right button", Outside(), Outside(), Qt::RightButton, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One spy serves all the cases, so it is emptied to count this case alone.
    clicked.clear();
    Press(c.press, c.button);
    Release(c.release, c.button);
    EXPECT_EQ(clicked.count(), c.clicks);
  }

  // With the middle emptied, a click anywhere counts.
  const QPoint where_the_popup_was = OnPopup();
  // The point had to be taken before this call, which cuts the pop-up's tie to the window.
  overlay_->SetCentralWidget(nullptr);
  EXPECT_EQ(popup_->parent(), nullptr);
  EXPECT_EQ(overlay_->central_widget(), nullptr);
  clicked.clear();
  Press(where_the_popup_was);
  Release(where_the_popup_was);
  EXPECT_EQ(clicked.count(), 1);
}

TEST_F(OverlayFormTest, ThePopupsCloseButtonAsksToClose) {
  QSignalSpy close(popup_, &DescriptionPopup::CloseClicked);
  popup_->close_button()->click();
  EXPECT_EQ(close.count(), 1);
}

TEST_F(OverlayFormTest, ALongTitleIsElidedOnOneLine) {
  popup_->SetTitle(
      QStringLiteral("A description title that is far too long to fit on one line of the pop-up"));
  // grab() paints the label at once, so the elision read below belongs to the new title.
  popup_->title_label()->grab();
  EXPECT_EQ(popup_->title_label()->max_lines(), 1);
  EXPECT_TRUE(popup_->title_label()->elided());
}

TEST_F(OverlayFormTest, TabStaysInsideTheShownPopupUntilAClickOutside) {
  QWidget* outside = new QPushButton(QStringLiteral("outside"), &window_);
  outside->move(10, 10);
  outside->show();
  outside->raise();
  window_.activateWindow();
  QCoreApplication::processEvents();
  ASSERT_TRUE(popup_->active());
  EXPECT_EQ(QApplication::focusWidget(), popup_->close_button());

  QSet<QWidget*> reached;
  // Each Tab goes to whichever widget has the focus by then. Six steps leave room to pass both of
  // the pop-up's widgets checked below and come round again.
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    reached << QApplication::focusWidget();
  }
  EXPECT_FALSE(reached.contains(outside));
  EXPECT_TRUE(reached.contains(popup_->close_button()));
  EXPECT_TRUE(reached.contains(popup_->text_browser()));

  // After a press outside the pop-up the focus is free again.
  QTest::mouseClick(outside, Qt::LeftButton);
  EXPECT_FALSE(popup_->active());
  outside->setFocus();
  EXPECT_EQ(QApplication::focusWidget(), outside);
}

TEST_F(OverlayFormTest, AShortTextAfterALongOneShrinksNothingWhileItFits) {
  QString long_text;
  for (int i = 0; i < 30; ++i) long_text += QStringLiteral("<p>line %1</p>").arg(i);
  popup_->SetText(long_text);
  // The size is taken with thirty paragraphs set, so an equal size after one short word shows that
  // the browser was not fitted to the smaller text.
  const QSize after_long = popup_->text_browser()->size();
  popup_->SetText(QStringLiteral("short"));
  EXPECT_EQ(popup_->text_browser()->size(), after_long);
}

}  // namespace
