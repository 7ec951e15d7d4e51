// The main window's outline, help menu placement and global-button table, its close path
// and maximise state, and the answers to the session and power messages.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/Kavri.h"
#include "app/SessionEventFilter.h"
#include "shell/KavriMenuPositioner.h"
#include "shell/KavriWindow.h"
#include "shell/KavriWindowForm.h"
#include "shell/SplashScreen.h"

namespace {

TEST(KavriWindowMask, OutlineCutsTheTopBandAndTheTopLeftCorner) {
  // The function is asked directly with two sizes, so no window has to exist; the second size is
  // the logo's.
  const QRegion mask = KavriWindow::MaskRegion(QSize(800, 600), QSize(74, 74));
  EXPECT_TRUE(mask.contains(QPoint(400, 300)));
  EXPECT_TRUE(mask.contains(QPoint(799, 599)));
  EXPECT_TRUE(mask.contains(QPoint(30, 33)));  // body right of the corner
  EXPECT_FALSE(mask.contains(QPoint(0, 31)));  // above the rounded corner
  EXPECT_FALSE(mask.contains(QPoint(1, 34)));  // outside the corner's ellipse
  EXPECT_TRUE(mask.contains(QPoint(0, 58)));
  EXPECT_FALSE(mask.contains(QPoint(400, 10)));           // the band above the top edge
  // For width 800 this probes x 629, at a row where the rest of the outline is cut away.
  EXPECT_TRUE(mask.contains(QPoint(800 - 209 + 38, 2)));  // the logo reaches into it
  EXPECT_FALSE(mask.contains(QPoint(826, 300)));          // the body rectangle is w wide from x 26
  // The outline follows the size.
  const QRegion wide = KavriWindow::MaskRegion(QSize(1000, 700), QSize(74, 74));
  EXPECT_TRUE(wide.contains(QPoint(1000 - 209 + 38, 2)));
  // At width 1000 the logo's probe moves from x 629 to x 829, so the old place must now be empty.
  // This fails if the logo were tied to the left edge.
  EXPECT_FALSE(wide.contains(QPoint(800 - 209 + 38, 2)));
}

TEST(KavriWindowMenu, MenuRightEdgeMeetsTheButtonFiveRowsBelow) {
  const QRect button(0, 0, 25, 25);
  for (int width : {60, 128, 300}) {
    // QRect edges are inclusive, so right() and bottom() are both 24 here. A 60-pixel menu then
    // starts at x 24 - 59 = -35 and y 29. Negative origins are expected: nothing keeps the result
    // on the screen at this stage.
    const QPoint origin = KavriMenuPositioner::MenuOrigin(button, width);
    EXPECT_EQ(origin.x() + width - 1, button.right());
    EXPECT_EQ(origin.y(), button.bottom() + 5);
  }
}

TEST(KavriWindowButtons, EachSlotTouchesTheButtonsOfItsTable) {
  using W = KavriWindow;
  const int all = W::LOG_BIT | W::SYSTEM_INFORMATION_BIT | W::CUSTOM_TEMPLATE_BIT;
  struct Case {
    W::GlobalButtonAction action;
    // The columns follow the order of the buttons array below; change both together.
    int expected[4];  // for LOG_HISTORY, SYSTEM_INFORMATION, CUSTOM_TEMPLATE, ALL
  };
  // The first four actions touch just the button they are given, or all three for ALL. The last
  // two are bound to one button: they yield its bit when given that button or ALL, and 0 for the
  // other two.
  const Case cases[] = {
      {W::HIDE_BUTTONS, {W::LOG_BIT, W::SYSTEM_INFORMATION_BIT, W::CUSTOM_TEMPLATE_BIT, all}},
      {W::SHOW_BUTTONS, {W::LOG_BIT, W::SYSTEM_INFORMATION_BIT, W::CUSTOM_TEMPLATE_BIT, all}},
      {W::DISABLE_BUTTONS, {W::LOG_BIT, W::SYSTEM_INFORMATION_BIT, W::CUSTOM_TEMPLATE_BIT, all}},
      {W::ENABLE_BUTTONS, {W::LOG_BIT, W::SYSTEM_INFORMATION_BIT, W::CUSTOM_TEMPLATE_BIT, all}},
      {W::SHOW_LOG_HISTORY_BUTTON, {W::LOG_BIT, 0, 0, W::LOG_BIT}},
      {W::HIDE_SYSTEM_INFO_BUTTON, {0, W::SYSTEM_INFORMATION_BIT, 0, W::SYSTEM_INFORMATION_BIT}},
  };
  const GlobalButton buttons[] = {LOG_HISTORY_BUTTON, SYSTEM_INFORMATION_BUTTON,
                                  CUSTOM_TEMPLATE_BUTTON, ALL_GLOBAL_BUTTONS};
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(W::GlobalButtonsAffected(c.action, buttons[i]), c.expected[i])
          << c.action << " " << i;
    }
  }
}

// Qt normally sets and clears WA_UnderMouse through enter and leave events. The test sets it by
// hand, so the button counts as hovered without real pointer movement.
TEST(KavriWindowMenu, HelpButtonLetsGoOfItsHighlightWhenTheMenuCloses) {
  KavriWindow window(QStringLiteral("Kavri"), nullptr);
  window.show();
  QPushButton* help = window.form()->help_pushButton;
  // Hovered when pressed; the menu then closes with the pointer elsewhere.
  help->setAttribute(Qt::WA_UnderMouse, true);
  QCursor::setPos(window.mapToGlobal(QPoint(5, window.height() - 5)));
  // popup() returns at once, unlike exec(), so the next line can close the menu.
  window.help_menu()->popup(help->mapToGlobal(QPoint(0, help->height())));
  window.help_menu()->hide();
  QCoreApplication::processEvents();
  EXPECT_FALSE(help->testAttribute(Qt::WA_UnderMouse));
  // Closed with the pointer still on the button, it stays hovered.
  help->setAttribute(Qt::WA_UnderMouse, true);
  // The pointer's place is the only thing that differs from the first round, which shows that the
  // flag depends on it and is not simply cleared at each close.
  QCursor::setPos(help->mapToGlobal(help->rect().center()));
  window.help_menu()->popup(help->mapToGlobal(QPoint(0, help->height())));
  window.help_menu()->hide();
  QCoreApplication::processEvents();
  EXPECT_TRUE(help->testAttribute(Qt::WA_UnderMouse));
}

TEST(KavriWindowWidget, SlotsCloseAndMaximise) {
  KavriWindow window(QStringLiteral("Kavri"), nullptr);
  KavriWindowForm* form = window.form();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Kavri"));
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  window.show();

  window.HideSystemInfoButton(SYSTEM_INFORMATION_BUTTON);
  // isHidden() tells whether the widget itself was hidden, whatever the state of its parents, so
  // it fits better here than isVisible().
  EXPECT_TRUE(form->sysinfo_pushButton->isHidden());
  EXPECT_FALSE(form->log_pushButton->isHidden());
  window.HideGlobalButtons();
  // This slot acts on the log button alone, so asking it for the custom button selects nothing and
  // that button stays hidden.
  window.ShowLogHistoryButton(CUSTOM_TEMPLATE_BUTTON);
  EXPECT_TRUE(form->custom_pushButton->isHidden());
  // Without an argument the slot brings back the log button, while the custom button hidden above
  // stays as it was.
  window.ShowLogHistoryButton();
  EXPECT_FALSE(form->log_pushButton->isHidden());
  EXPECT_TRUE(form->custom_pushButton->isHidden());
  window.DisableGlobalButton(SYSTEM_INFORMATION_BUTTON);
  EXPECT_FALSE(form->sysinfo_pushButton->isEnabled());
  EXPECT_TRUE(form->log_pushButton->isEnabled());

  window.SetBiosSerial(QStringLiteral("ABC123"));
  EXPECT_TRUE(form->bios_label->text().endsWith(QStringLiteral(": ")));
  EXPECT_EQ(form->bios_value_label->text(), QStringLiteral("ABC123"));

  // The close button only asks; a close event is refused until the window accepts it.
  QSignalSpy asked(&window, &KavriWindow::CloseClicked);
  // Has to come before the click, so that a close event is refused and the window survives for the
  // checks below.
  window.IgnoreClose();
  form->close_pushButton->click();
  EXPECT_EQ(asked.count(), 1);
  // QWidget::close() returns false when the close event is ignored. The refused event also emits
  // CloseClicked, which takes the count from 1 to 2.
  EXPECT_FALSE(window.close());
  EXPECT_EQ(asked.count(), 2);
  EXPECT_TRUE(window.isVisible());

  // Taken before maximising, since Restore must bring back exactly this rectangle.
  const QRect normal = window.geometry();
  // Called by name through the meta-object, so renaming the slot still compiles and shows up only
  // when the checks below fail.
  QMetaObject::invokeMethod(&window, "Maximize");
  EXPECT_TRUE(window.maximized());
  EXPECT_FALSE(form->restore_pushButton->isHidden());
  EXPECT_TRUE(form->maximize_pushButton->isHidden());
  // The resize grips are off while the window is maximised and must come back with Restore.
  EXPECT_FALSE(form->bottom_grip->isEnabled());
  EXPECT_FALSE(window.size_grip()->isEnabled());
  QMetaObject::invokeMethod(&window, "Restore");
  EXPECT_FALSE(window.maximized());
  EXPECT_EQ(window.geometry(), normal);
  EXPECT_TRUE(form->bottom_grip->isEnabled());

  // The refusal set by IgnoreClose is still in force, so it must be lifted before close() can
  // return true.
  window.AcceptClose();
  EXPECT_TRUE(window.close());
}

TEST(KavriSplash, TextsAndPlacesAtTheDesignSize) {
  const SplashScreen::TextPlaces places = SplashScreen::PlacesFor(QSize(320, 415));
  EXPECT_EQ(places.version, QPoint(193, 208));
  EXPECT_EQ(places.title, QPoint(6, 207));
  EXPECT_EQ(places.revision, QPoint(6, 377));
  EXPECT_EQ(places.notice, QRect(6, 327, 320, 150));
  // Twice the design size doubles each coordinate: version goes from (193, 208) to (386, 416),
  // revision from (6, 377) to (12, 754).
  const SplashScreen::TextPlaces doubled = SplashScreen::PlacesFor(QSize(640, 830));
  EXPECT_EQ(doubled.version, QPoint(386, 416));
  EXPECT_EQ(doubled.revision, QPoint(12, 754));

  SplashScreen splash(nullptr);
  // These texts are pinned here, so a new version or revision number has to be changed in this
  // test too.
  EXPECT_EQ(splash.version_text(), QStringLiteral("4.7.0"));
  EXPECT_EQ(splash.revision_text(), QStringLiteral("Revision: 8081"));
  EXPECT_TRUE(splash.notice_text().contains(QStringLiteral("2015")));
  EXPECT_EQ(splash.title_text(), QStringLiteral("Harvel Diagnostics"));
}

struct SessionCase {
  unsigned message;
  quintptr wparam;
  // On a 64-bit build the cast from an unsigned 0x80000000 gives a positive value, with no sign
  // extension into the upper half.
  qintptr lparam;
  bool consumed;
  // The value expected in the result after the call. It is checked for messages that are not
  // consumed as well: the filter must store 0 for them, not leave the result untouched.
  long answer;
};

TEST(KavriSessionEvents, DispatchConsumesOnlyItsMessagesAndAnswersThem) {
  // Without an application object the handlers only answer.
  const SessionCase cases[] = {
      {0x11, 0, static_cast<qintptr>(0x80000000u), true, 0},  // log-off query refused
      {0x11, 0, 0, true, 0},                                  // shutdown query refused
      {0x11, 0, 1, false, 0},                                 // other end-session values
      {0x218, 4, 0, true, 1},                                 // suspend granted
      {0x218, 6, 0, true, 1},                                 // critical resume
      {0x218, 7, 0, true, 0},                                 // resumed: repaint only
      {0x218, 5, 0, false, 0},
      {0x2B1, 2, 0, true, 1},  // console disconnection
      {0x2B1, 7, 0, true, 1},  // session lock
      {0x2B1, 3, 0, false, 0},
      {0x2B2, 0, 0, false, 0},  // only through the platform's dispatcher
      {0x10, 0, 0, false, 0},
  };
  for (const SessionCase& c : cases) {
    // std::hex stays in force for the whole message, so all three numbers print in hex without a
    // prefix: 0x218 shows as 218.
    SCOPED_TRACE(testing::Message() << std::hex << c.message << " " << c.wparam << " " << c.lparam);
    // No case expects 99, so a filter that forgot to write its answer would be caught.
    long result = 99;
    EXPECT_EQ(SessionEventFilter(c.message, c.wparam, c.lparam, &result), c.consumed);
    EXPECT_EQ(result, c.answer);
  }
}

// Each handler returns 0, and its answer travels through the pointer. The variable is carried from
// call to call, 42, 42, 0, 1, so the order matters: before each handler that writes, it holds a
// different value from the one expected.
TEST(KavriSessionEvents, HandlersWriteTheirAnswersOrNone) {
  int64_t answer = 42;
  EXPECT_EQ(Kavri::OnMessage2B2(&answer), 0);
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(Kavri::OnLogoffQuery(&answer), 0);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(Kavri::OnSessionLock(&answer), 0);
  EXPECT_EQ(answer, 1);
  // The answer pointer may be null for this handler, which then still returns 0.
  EXPECT_EQ(Kavri::OnShutdownQuery(nullptr), 0);
}

}  // namespace
