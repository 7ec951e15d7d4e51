// The progress window's CANCEL, and the input it holds back while it shows: nothing of the
// main window reaches it but its close.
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

TEST(KavriProgressDialog, HoldsTheMainWindowsInputButItsClose) {
  KavriWindow main(QStringLiteral("Kavri"), nullptr);
  main.IgnoreClose();
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  QSignalSpy log(&main, &KavriWindow::LogClicked);
  QSignalSpy closes(&main, &KavriWindow::CloseClicked);
  QPushButton* log_button = main.form()->log_pushButton;
  log_button->setEnabled(true);
  log_button->show();
  {
    KavriProgressDialog window(QStringLiteral("TITLE"), &main);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(log_button, Qt::LeftButton);
    QTest::keyClick(&main, Qt::Key_Escape);
    EXPECT_EQ(log.count(), 0);
    // The system's close command and the window's close button each ask the program.
    main.windowHandle()->close();
    EXPECT_EQ(closes.count(), 1);
    QTest::mouseClick(main.form()->close_pushButton, Qt::LeftButton);
    EXPECT_EQ(closes.count(), 2);
    EXPECT_TRUE(main.isVisible());
    // Its own buttons still work.
    QSignalSpy asked(&window, &KavriProgressDialog::CancelRequested);
    QTest::mouseClick(window.cancel_button(), Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
    window.Finish();
  }
  // Once it is gone, the window takes its input again.
  QTest::mouseClick(log_button, Qt::LeftButton);
  EXPECT_EQ(log.count(), 1);
}

}  // namespace
