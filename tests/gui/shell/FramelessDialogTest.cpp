// What the program's three frameless dialogs share: the window they are, the header that
// moves them, the mask that rounds their top corners and the resolution they answer with.
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QResource>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "core/KavriDpi.h"
#include "mordu_service/InputRequest.h"
#include "shell/KavriBootableDialog.h"
#include "shell/KavriDialog.h"
#include "shell/KavriProgressDialog.h"

namespace {

struct Kind {
  const char* name;
  std::function<std::unique_ptr<QDialog>()> build;
  bool stretched_mask;  // else the mask picture as drawn, at the picture's width
  // The progress window holds the program's input back itself, so that the main window's
  // close still reaches the program.
  Qt::WindowModality modality;
};

mordu_service::InputRequest request("TITLE", "TEXT", 0, mordu_service::BUTTONS_OK);

const Kind kKinds[] = {
    {"message box", [] { return std::make_unique<KavriDialog>(&request, nullptr); }, true,
     Qt::ApplicationModal},
    {"log name dialog", [] { return std::make_unique<KavriBootableDialog>(nullptr); }, false,
     Qt::ApplicationModal},
    {"progress window",
     [] { return std::make_unique<KavriProgressDialog>(QStringLiteral("TITLE"), nullptr); }, true,
     Qt::NonModal},
};

class FramelessDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
  }
  void TearDown() override {
    QResource::unregisterResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"));
    KavriDpi::SetPhysicalDpiForTesting(0);
    KavriDpi::SetAvailableGeometryForTesting(QRect());
  }

  static void Send(QDialog& dialog, QEvent::Type type, const QPoint& at, const QPoint& global) {
    QMouseEvent event(type, at, global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &event);
  }
};

TEST_F(FramelessDialogTest, EachIsAFramelessWindowOfTheProgram) {
  for (const Kind& kind : kKinds) {
    const std::unique_ptr<QDialog> built = kind.build();
    QDialog& dialog = *built;
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog) << kind.name;
    EXPECT_TRUE(flags & Qt::FramelessWindowHint) << kind.name;
    EXPECT_TRUE(flags & Qt::MSWindowsFixedSizeDialogHint) << kind.name;
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint) << kind.name;
    EXPECT_EQ(dialog.windowModality(), kind.modality) << kind.name;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kavri")) << kind.name;
  }
}

// A press on the header drags the dialog with the grabbed point under the mouse until the
// release; one on the header's close button or on the body moves nothing.
TEST_F(FramelessDialogTest, EachIsDraggedByItsHeaderOnly) {
  for (const Kind& kind : kKinds) {
    const std::unique_ptr<QDialog> built = kind.build();
    QDialog& dialog = *built;
    dialog.move(100, 100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << kind.name;
    const QPoint start = dialog.pos();
    const auto drag = [&](const QPoint& press) {
      Send(dialog, QEvent::MouseButtonPress, press, dialog.mapToGlobal(press));
      Send(dialog, QEvent::MouseMove, press + QPoint(30, 20),
           dialog.mapToGlobal(press) + QPoint(30, 20));
      Send(dialog, QEvent::MouseButtonRelease, press + QPoint(30, 20),
           dialog.mapToGlobal(press) + QPoint(30, 20));
    };
    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("close_pushButton"));
    ASSERT_NE(close, nullptr) << kind.name;
    if (close->isVisible()) {
      drag(close->mapTo(&dialog, close->rect().center()));
      EXPECT_EQ(dialog.pos(), start) << kind.name;
    }
    drag(QPoint(40, dialog.height() - 10));
    EXPECT_EQ(dialog.pos(), start) << kind.name;
    drag(QPoint(40, 10));
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 20)) << kind.name;
    // Released, it stays where it was left.
    const QPoint left = dialog.pos();
    Send(dialog, QEvent::MouseMove, QPoint(90, 50), dialog.mapToGlobal(QPoint(90, 50)));
    EXPECT_EQ(dialog.pos(), left) << kind.name;
  }
}

// The mask of the message box and the progress window is stretched to their width, which
// follows the resolution; the log name dialog keeps the picture's width and its mask is the
// picture as drawn. Either way both top corners are cut, and the header spans the dialog.
// Each answers its resolution with the program's bucket.
TEST_F(FramelessDialogTest, EachIsMaskedToItsWidthAndAnswersTheBucketsResolution) {
  const int picture_width = QImage(KavriDialog::MASK_IMAGE).width();
  ASSERT_EQ(picture_width, 331);
  KavriDpi::SetAvailableGeometryForTesting(QRect(0, 0, 3840, 2160));
  for (const double dpi : {96.0, 192.0}) {
    KavriDpi::SetPhysicalDpiForTesting(dpi);
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(dpi));
      const std::unique_ptr<QDialog> built = kind.build();
      QDialog& dialog = *built;
      dialog.show();
      QCoreApplication::processEvents();
      const int width = dialog.width();
      const int height = dialog.height();
      if (!kind.stretched_mask) {
        EXPECT_EQ(width, picture_width);
      }
      auto* header = dialog.findChild<QWidget*>(QStringLiteral("header_widget"));
      ASSERT_NE(header, nullptr);
      EXPECT_EQ(header->geometry(), QRect(0, 0, width, 33));
      EXPECT_EQ(dialog.mask(), KavriDialog::MaskRegion(KavriDialog::MASK_IMAGE, width, height,
                                                       kind.stretched_mask));
      EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0)));
      EXPECT_FALSE(dialog.mask().contains(QPoint(width - 1, 0)));
      EXPECT_TRUE(dialog.mask().contains(QPoint(width - 1, height - 1)));
      EXPECT_EQ(dialog.logicalDpiX(), KavriDpi::BucketFor(dpi));
      EXPECT_EQ(dialog.physicalDpiY(), KavriDpi::BucketFor(dpi));
    }
  }
}

}  // namespace
