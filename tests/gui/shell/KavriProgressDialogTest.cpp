// The progress window's CANCEL, and the input it holds back while it shows: nothing of the
// main window reaches it but its close, its minimise button and its move by the title bar.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "shell/KavriLook.h"
#include "shell/KavriProgressDialog.h"
#include "shell/KavriWindow.h"
#include "shell/KavriWindowForm.h"
#include "support/WaitUntil.h"

namespace {

TEST(KavriProgressDialog, CancelIsADialogButtonAndEachWayAsksTheWorkToStopOnce) {
  struct Way {
    const char* name;
    std::function<void(KavriProgressDialog&)> ask;
  };
  const Way ways[] = {
      {"CANCEL", [](KavriProgressDialog& window) { window.cancel_button()->click(); }},
      {"Esc", [](KavriProgressDialog& window) { QTest::keyClick(&window, Qt::Key_Escape); }},
      {"header close",
       [](KavriProgressDialog& window) {
         window.findChild<QPushButton*>(QStringLiteral("close_pushButton"))->click();
       }},
      {"close", [](KavriProgressDialog& window) { window.close(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    KavriProgressDialog window(QStringLiteral("TITLE"), nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPushButton* cancel = window.cancel_button();
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->text(), KavriTranslate(TranslationKeys::CANCEL));
    EXPECT_EQ(cancel->accessibleName(), KavriLook::WHITE_BUTTON);
    EXPECT_EQ(cancel->size(), QSize(90, 28));
    QSignalSpy asked(&window, &KavriProgressDialog::CancelRequested);
    way.ask(window);
    for (const Way& again : ways) again.ask(window);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(window.cancel_requested());
    EXPECT_FALSE(cancel->isEnabled());
    // The work closes it once it has stopped.
    EXPECT_TRUE(window.isVisible());
    window.Finish();
    EXPECT_FALSE(window.isVisible());
  }
}

// A left-button drag of `widget` by `delta`, as the window system sends it.
void Drag(QWidget* widget, QPoint at, QPoint delta) {
  const QPoint start = widget->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, start, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent move(QEvent::MouseMove, at + delta, start + delta, Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at + delta, start + delta, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &move);
  QApplication::sendEvent(widget, &release);
}

class ProgressOverMainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_.IgnoreClose();
    main_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_));
    main_.activateWindow();
    log_button_ = main_.form()->log_pushButton;
    log_button_->setEnabled(true);
    log_button_->show();
  }

  KavriWindow main_{QStringLiteral("Kavri"), nullptr};
  QPushButton* log_button_ = nullptr;
};

TEST_F(ProgressOverMainWindowTest, HoldsTheMainWindowsInputButItsClose) {
  QSignalSpy log(&main_, &KavriWindow::LogClicked);
  QSignalSpy closes(&main_, &KavriWindow::CloseClicked);
  {
    KavriProgressDialog window(QStringLiteral("TITLE"), &main_);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(log_button_, Qt::LeftButton);
    QTest::keyClick(&main_, Qt::Key_Tab);
    EXPECT_EQ(log.count(), 0);
    // The system's close command and the window's close button each ask the program.
    main_.windowHandle()->close();
    EXPECT_EQ(closes.count(), 1);
    QTest::mouseClick(main_.form()->close_pushButton, Qt::LeftButton);
    EXPECT_EQ(closes.count(), 2);
    EXPECT_TRUE(main_.isVisible());
    // Its own buttons still work.
    QSignalSpy asked(&window, &KavriProgressDialog::CancelRequested);
    QTest::mouseClick(window.cancel_button(), Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
    window.Finish();
  }
  // Once it is gone, the window takes its input again.
  QTest::mouseClick(log_button_, Qt::LeftButton);
  EXPECT_EQ(log.count(), 1);
}

// Where keys follow the pointer, an Esc meant for the main window is held back: it stops the
// work as the progress window's own Esc does, and goes no further.
TEST_F(ProgressOverMainWindowTest, AnEscHeldBackFromTheMainWindowAsksTheWorkToStop) {
  int keys = 0;
  QObject::connect(&main_, &KavriWindow::KeyPressed, [&keys] { ++keys; });
  KavriProgressDialog window(QStringLiteral("TITLE"), &main_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy asked(&window, &KavriProgressDialog::CancelRequested);
  QTest::keyClick(&main_, Qt::Key_A);
  EXPECT_EQ(asked.count(), 0);
  QTest::keyClick(main_.form()->log_pushButton, Qt::Key_Escape);
  EXPECT_EQ(asked.count(), 1);
  EXPECT_TRUE(window.cancel_requested());
  EXPECT_EQ(keys, 0);
  window.Finish();
}

// Whenever the main window would get the keyboard back (a click on its title bar, its return
// from the task bar), the progress window takes it, as a modal window would.
TEST_F(ProgressOverMainWindowTest, TakesTheKeyboardAsAModalWindowWould) {
  ASSERT_TRUE(harvel_test::WaitUntil([&] { return main_.isActiveWindow(); }));
  KavriProgressDialog window(QStringLiteral("TITLE"), &main_);
  window.show();
  EXPECT_TRUE(harvel_test::WaitUntil([&] { return window.isActiveWindow(); }));
  main_.activateWindow();
  QTest::qWait(100);
  EXPECT_TRUE(window.isActiveWindow());
  window.Finish();
}

// The main window can be minimised and moved by its title bar while the work runs, and takes
// the progress window along; its other window buttons, its grips and its title bar's double
// click stay held back.
TEST_F(ProgressOverMainWindowTest, MinimiseAndTheTitleBarsMoveReachTheMainWindow) {
  KavriProgressDialog window(QStringLiteral("TITLE"), &main_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const KavriWindowForm* form = main_.form();
  const QRect before = main_.geometry();
  const QPoint window_before = window.pos();
  struct Case {
    const char* name;
    QWidget* grabbed;
    QPoint delta;
  } cases[] = {
      {"title", form->tittle_label, QPoint(30, 20)},
      {"title bar", form->top_frame, QPoint(-10, 5)},
      {"logo", form->kavri_icon, QPoint(5, 5)},
  };
  QPoint moved;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drag(c.grabbed, QPoint(2, 2), c.delta);
    moved += c.delta;
    EXPECT_EQ(main_.geometry(), before.translated(moved));
    EXPECT_EQ(window.pos(), window_before + moved);
  }
  // A resize grip on the title bar and the title bar's double click do nothing.
  Drag(form->top_grip_left, QPoint(2, 2), QPoint(0, -40));
  QTest::mouseDClick(form->tittle_label, Qt::LeftButton);
  EXPECT_EQ(main_.geometry(), before.translated(moved));
  EXPECT_FALSE(main_.maximized());
  QTest::mouseClick(form->maximize_pushButton, Qt::LeftButton);
  EXPECT_FALSE(main_.maximized());

  QTest::mouseClick(form->minimize_pushButton, Qt::LeftButton);
  EXPECT_TRUE(main_.isMinimized());
  main_.showNormal();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.cancel_requested());
  window.Finish();
}

}  // namespace
