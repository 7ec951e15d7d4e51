// The progress window over the main window on a real display, with the pointer and the keys of
// the display server (xdotool), without a window manager and under twm: where keys follow
// the pointer, what the window manager does with a minimised window, and the title bar's move.
// progress_on_display.sh starts the display and tells the desktop in HARVEL_DESKTOP; without it
// every test is skipped.
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

#include "shell/KavriProgressDialog.h"
#include "shell/KavriWindow.h"
#include "shell/KavriWindowForm.h"
#include "support/WaitUntil.h"
#include "support/WiringWarnings.h"

namespace {

using harvel_test::WaitUntil;

// Input as a user gives it, through the display server.
bool Xdo(const QStringList& arguments) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), arguments);
  return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit &&
         xdotool.exitCode() == 0;
}

bool PointerTo(const QWidget* widget) {
  const QPoint at = widget->mapToGlobal(widget->rect().center());
  return Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

bool Viewable(QWidget& widget) { return widget.windowHandle()->isExposed(); }

class ProgressOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = qEnvironmentVariable("HARVEL_DESKTOP");
    if (desktop_.isEmpty()) GTEST_SKIP() << "not on a virtual display";
    main_ = std::make_unique<KavriWindow>(QStringLiteral("Kavri"), nullptr);
    main_->IgnoreClose();
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    window_ = std::make_unique<KavriProgressDialog>(QStringLiteral("TITLE"), main_.get());
    // Over the main window, away from where the progress window comes.
    ASSERT_TRUE(PointerTo(main_->form()->tittle_label));
    QTest::qWait(100);
  }

  void TearDown() override {
    if (window_ != nullptr) window_->Finish();
  }

  void ShowProgress() {
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  bool under_twm() const { return desktop_ == QStringLiteral("twm"); }

  QString desktop_;
  std::unique_ptr<KavriWindow> main_;
  std::unique_ptr<KavriProgressDialog> window_;
};

// With the pointer over the main window, the keys are the progress window's: a real Esc stops
// the work, and the main window hears nothing of it.
TEST_F(ProgressOnDisplayTest, ARealEscWithThePointerOverTheMainWindowStopsTheWork) {
  int main_keys = 0;
  QObject::connect(main_.get(), &KavriWindow::KeyPressed, [&main_keys] { ++main_keys; });
  ShowProgress();
  QSignalSpy asked(window_.get(), &KavriProgressDialog::CancelRequested);
  EXPECT_TRUE(WaitUntil([&] { return QGuiApplication::focusWindow() == window_->windowHandle(); }))
      << "the progress window never got the keyboard";
  ASSERT_TRUE(Xdo({QStringLiteral("key"), QStringLiteral("Escape")}));
  EXPECT_TRUE(WaitUntil([&] { return asked.count() == 1; }));
  EXPECT_TRUE(window_->cancel_requested());
  EXPECT_EQ(main_keys, 0);
}

// Dragged by its title with the real pointer, the main window moves and takes the progress
// window along; the work goes on. The windows' inner places are compared: a window manager's
// frame can become known to Qt only once a window has moved, and its outer place then shifts by
// the frame alone.
TEST_F(ProgressOnDisplayTest, TheTitleBarMovesTheMainWindowAndTheProgressWindowWithIt) {
  ShowProgress();
  const QPoint main_before = main_->geometry().topLeft();
  const QPoint window_before = window_->geometry().topLeft();
  const QPoint delta(60, 40);
  ASSERT_TRUE(Xdo({QStringLiteral("mousedown"), QStringLiteral("1")}));
  ASSERT_TRUE(Xdo({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                   QString::number(delta.x()), QString::number(delta.y())}));
  ASSERT_TRUE(Xdo({QStringLiteral("mouseup"), QStringLiteral("1")}));
  const auto at = [](const QWidget& window) {
    const QPoint place = window.geometry().topLeft();
    return QString::asprintf("%d, %d", place.x(), place.y()).toStdString();
  };
  EXPECT_TRUE(WaitUntil([&] { return main_->geometry().topLeft() == main_before + delta; }))
      << "the main window is at " << at(*main_) << " from " << main_before.x() << ", "
      << main_before.y();
  EXPECT_TRUE(WaitUntil([&] { return window_->geometry().topLeft() == window_before + delta; }))
      << "the progress window is at " << at(*window_) << " from " << window_before.x() << ", "
      << window_before.y();
  EXPECT_FALSE(window_->cancel_requested());
}

// The main window's own minimise button reaches it. Under a window manager both windows go
// and come back together, the progress window over the main window with the keyboard; without
// one nothing can put a window aside, and the request is all there is.
TEST_F(ProgressOnDisplayTest, TheMinimiseButtonPutsBothWindowsAsideTogether) {
  ShowProgress();
  ASSERT_TRUE(PointerTo(main_->form()->minimize_pushButton));
  ASSERT_TRUE(Xdo({QStringLiteral("click"), QStringLiteral("1")}));
  EXPECT_TRUE(WaitUntil([&] { return main_->isMinimized(); }));
  if (under_twm()) {
    EXPECT_TRUE(WaitUntil([&] { return !Viewable(*main_) && !Viewable(*window_); }))
        << "main window viewable: " << Viewable(*main_)
        << ", progress window viewable: " << Viewable(*window_);
    ASSERT_TRUE(Xdo({QStringLiteral("windowmap"), QString::number(main_->winId())}));
    EXPECT_TRUE(WaitUntil([&] { return Viewable(*main_) && Viewable(*window_); }))
        << "main window viewable: " << Viewable(*main_)
        << ", progress window viewable: " << Viewable(*window_);
    EXPECT_TRUE(
        WaitUntil([&] { return QGuiApplication::focusWindow() == window_->windowHandle(); }));
  } else {
    QTest::qWait(200);
    EXPECT_TRUE(Viewable(*window_));
    main_->showNormal();
  }
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(window_->cancel_requested());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  harvel_test::FailOnWiringWarnings();
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
