#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRect>
#include <QScopedPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/KavriDpi.h"
#include "shell/KavriBootableDialog.h"
#include "shell/KavriLook.h"
#include "shell/KavriWindowForm.h"

namespace {

class KavriLookTest : public ::testing::Test {
 protected:
  void TearDown() override {
    KavriDpi::SetPhysicalDpiForTesting(0);
    KavriDpi::SetAvailableGeometryForTesting(QRect());
  }
};

TEST_F(KavriLookTest, ActionButtonTakesTextAndToolTipFromKeysWithoutParent) {
  QScopedPointer<QPushButton> back(KavriLook::ActionButton("BACK", "BACK_TOOLTIP"));
  EXPECT_EQ(back->parent(), nullptr);
  EXPECT_EQ(back->accessibleName(), QStringLiteral("white_button"));
  // Untranslated keys come back as themselves.
  EXPECT_EQ(back->text(), QStringLiteral("BACK"));
  EXPECT_EQ(back->toolTip(), QStringLiteral("BACK_TOOLTIP"));

  QScopedPointer<QPushButton> cancel(
      KavriLook::ActionButton("CANCEL", std::string(), KavriLook::ACTION_PLAIN));
  EXPECT_TRUE(cancel->toolTip().isEmpty());
  EXPECT_TRUE(cancel->styleSheet().isEmpty());
}

// Shown under the window's sheet, as in the action bar: a button's own font size follows the
// DPI bucket, any other keeps the window's 9 points; all keep the 28-pixel height and the
// 90-pixel minimum width inside their 1-pixel border.
TEST_F(KavriLookTest, ActionButtonFontFollowsTheBucketOnlyWhereItsSheetSetsOne) {
  KavriDpi::SetAvailableGeometryForTesting(QRect(0, 0, 3840, 2160));
  struct Case {
    KavriLook::ActionStyle style;
    double dpi;
    int points;
  } cases[] = {
      {KavriLook::ACTION_MINIMUM_FONT, 96, 9}, {KavriLook::ACTION_MINIMUM_FONT, 192, 7},
      {KavriLook::ACTION_FONT, 192, 7},        {KavriLook::ACTION_MINIMUM, 192, 9},
      {KavriLook::ACTION_PLAIN, 192, 9},
  };
  for (const Case& c : cases) {
    KavriDpi::SetPhysicalDpiForTesting(c.dpi);
    QWidget window;
    window.setStyleSheet(KavriWindowForm::WindowStyleSheet());
    auto* layout = new QVBoxLayout(&window);
    QPushButton* button = KavriLook::ActionButton("NEXT", "NEXT_TOOLTIP", c.style);
    layout->addWidget(button);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(button->font().pointSize(), c.points) << c.style << " at " << c.dpi;
    EXPECT_EQ(button->height(), 30) << c.style;
    EXPECT_GE(button->width(), 92) << c.style;
  }
}

// The header built for the second dialog drags it too, and its close button does not.
TEST_F(KavriLookTest, DialogHeaderDragsTheBootableDialogButNotFromItsCloseButton) {
  KavriBootableDialog dialog(nullptr);
  dialog.move(100, 100);
  dialog.show();
  QCoreApplication::processEvents();
  const QPoint start = dialog.pos();
  auto send = [&](QEvent::Type type, const QPoint& at) {
    QMouseEvent event(type, at, dialog.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &event);
  };
  auto drag = [&](const QPoint& press) {
    send(QEvent::MouseButtonPress, press);
    send(QEvent::MouseMove, press + QPoint(30, 20));
    send(QEvent::MouseButtonRelease, press + QPoint(30, 20));
  };
  QPushButton* close = dialog.form()->close_pushButton;
  drag(close->mapTo(&dialog, close->rect().center()));
  EXPECT_EQ(dialog.pos(), start);
  drag(QPoint(40, 10));
  EXPECT_EQ(dialog.pos(), start + QPoint(30, 20));
}

}  // namespace
