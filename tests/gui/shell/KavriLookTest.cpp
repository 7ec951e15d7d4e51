#include <QApplication>
#include <QImage>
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

// An action button shown under the window's sheet, as in the action bar.
class ShownActionButton {
 public:
  ShownActionButton(KavriLook::ActionStyle style, bool enabled) {
    window_.setStyleSheet(KavriWindowForm::WindowStyleSheet());
    auto* layout = new QVBoxLayout(&window_);
    button_ = KavriLook::ActionButton("NEXT", "NEXT_TOOLTIP", style);
    button_->setEnabled(enabled);
    layout->addWidget(button_);
    window_.show();
    QCoreApplication::processEvents();
  }
  QPushButton* operator->() const { return button_; }
  // The height of the text as drawn: the rows inside the border that hold a pixel of it.
  // The text "NEXT" has capitals only, so this is the cap height of the font drawn with.
  int DrawnTextHeight() const {
    const QImage image = button_->grab().toImage();
    int top = -1;
    int bottom = -1;
    for (int y = 2; y < image.height() - 2; ++y) {
      for (int x = 4; x < image.width() - 4; ++x) {
        // Enabled text is #191919 and disabled #949494; the lightest gradients and borders
        // are lighter than both.
        if (qGray(image.pixel(x, y)) < 165) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
      }
    }
    return top < 0 ? 0 : bottom - top + 1;
  }

 private:
  QWidget window_;
  QPushButton* button_;
};

// A button's own font size follows the DPI bucket, and only a button without a sheet keeps
// the window's 9 points; all keep the 28-pixel height and the 90-pixel minimum width inside
// their 1-pixel border.
TEST_F(KavriLookTest, ActionButtonFontFollowsTheBucketWhereverItHasASheet) {
  KavriDpi::SetAvailableGeometryForTesting(QRect(0, 0, 3840, 2160));
  struct Case {
    KavriLook::ActionStyle style;
    double dpi;
    int points;
  } cases[] = {
      {KavriLook::ACTION_MINIMUM_FONT, 96, 9}, {KavriLook::ACTION_MINIMUM_FONT, 192, 7},
      {KavriLook::ACTION_FONT, 192, 7},        {KavriLook::ACTION_MINIMUM, 96, 9},
      {KavriLook::ACTION_MINIMUM, 144, 8},     {KavriLook::ACTION_MINIMUM, 192, 7},
      {KavriLook::ACTION_PLAIN, 192, 9},
  };
  for (const Case& c : cases) {
    KavriDpi::SetPhysicalDpiForTesting(c.dpi);
    ShownActionButton button(c.style, true);
    EXPECT_EQ(button->font().pointSize(), c.points) << c.style << " at " << c.dpi;
    EXPECT_EQ(button->height(), 30) << c.style;
    EXPECT_GE(button->width(), 92) << c.style;
  }
}

// A disabled button of a bar draws its text as large as an enabled one beside it: the
// window's smaller disabled font does not reach a button with a sheet of its own.
TEST_F(KavriLookTest, DisabledActionButtonDrawsTheFontOfAnEnabledOne) {
  KavriDpi::SetAvailableGeometryForTesting(QRect(0, 0, 3840, 2160));
  for (double dpi : {96.0, 192.0}) {
    KavriDpi::SetPhysicalDpiForTesting(dpi);
    const int enabled = ShownActionButton(KavriLook::ACTION_MINIMUM_FONT, true).DrawnTextHeight();
    ASSERT_GT(enabled, 5) << dpi;
    for (KavriLook::ActionStyle style :
         {KavriLook::ACTION_MINIMUM, KavriLook::ACTION_MINIMUM_FONT}) {
      EXPECT_EQ(ShownActionButton(style, true).DrawnTextHeight(), enabled)
          << style << " at " << dpi;
      EXPECT_EQ(ShownActionButton(style, false).DrawnTextHeight(), enabled)
          << style << " disabled at " << dpi;
    }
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
