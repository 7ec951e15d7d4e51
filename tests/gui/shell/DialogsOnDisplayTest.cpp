// The message box and the log name dialog on a real display of a given resolution, as a user
// sees them: every font is laid out for the display's resolution, not only the dialogs' own
// metrics, which is what an offscreen run cannot show. dialogs_on_display.sh starts the
// display and tells the resolution in HARVEL_DISPLAY_DPI; without it every test is skipped.
// Each dialog's size is printed; HARVEL_DIALOG_SHOTS=<folder> keeps what the screen shows
// of each dialog there as PNG.
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/KavriDpi.h"
#include "mordu_service/InputFieldLabel.h"
#include "mordu_service/InputRequest.h"
#include "shell/KavriBootableDialog.h"
#include "shell/KavriDialog.h"
#include "support/TestTranslations.h"

namespace {

using mordu_service::InputFieldLabel;
using mordu_service::InputRequest;

// The width both dialogs are designed at, at 96 DPI: the width of the mask picture.
constexpr int kDesignWidth = 331;
constexpr int kHeaderHeight = 33;

int DisplayDpi() { return qEnvironmentVariableIntValue("HARVEL_DISPLAY_DPI"); }

class DialogsOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DisplayDpi() == 0) GTEST_SKIP() << "not on a display of a known resolution";
    ASSERT_TRUE(InstallProgramTranslations(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
  }

  // Shows `dialog` where the user would see it and lets the display lay it out.
  static void Show(QDialog& dialog) {
    dialog.move(40, 40);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(50);
  }

  // Tells the dialog's size and its header's width, and keeps the shot when asked.
  static void Record(QDialog& dialog, const QString& name) {
    auto* header = dialog.findChild<QWidget*>(QStringLiteral("header_widget"));
    std::printf("%s at %d DPI: %d x %d, header %d wide\n", qPrintable(name), DisplayDpi(),
                dialog.width(), dialog.height(), header != nullptr ? header->width() : 0);
    const QString folder = qEnvironmentVariable("HARVEL_DIALOG_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    const QRect at = dialog.windowHandle()->geometry();
    dialog.screen()
        ->grabWindow(0, at.x(), at.y(), at.width(), at.height())
        .save(QDir(folder).filePath(QStringLiteral("%1_%2.png").arg(name).arg(DisplayDpi())));
  }

  // The dialog's window on the display has the dialog's size, and the dark header runs
  // across the whole of its top.
  static void ExpectHeaderAcross(QDialog& dialog) {
    EXPECT_EQ(dialog.windowHandle()->geometry().size(), dialog.size());
    auto* header = dialog.findChild<QWidget*>(QStringLiteral("header_widget"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->geometry(), QRect(0, 0, dialog.width(), kHeaderHeight));
    EXPECT_FALSE(dialog.mask().contains(QPoint(dialog.width() - 1, 0)));
    EXPECT_TRUE(dialog.mask().contains(QPoint(dialog.width() - 1, kHeaderHeight)));
  }

  // `widget` lies wholly inside the dialog's body, and a wrapping label is tall enough for
  // every line of its text at the width it was given.
  static void ExpectWhole(QDialog& dialog, QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    auto* body = dialog.findChild<QWidget*>(QStringLiteral("content_widget"));
    ASSERT_NE(body, nullptr);
    const QRect in_body(widget->mapTo(body, QPoint(0, 0)), widget->size());
    EXPECT_TRUE(body->rect().contains(in_body))
        << widget->objectName().toStdString() << " at " << in_body.x() << "," << in_body.y() << " "
        << in_body.width() << "x" << in_body.height() << " in " << body->width() << "x"
        << body->height();
    auto* label = qobject_cast<QLabel*>(widget);
    if (label != nullptr && label->wordWrap()) {
      EXPECT_GE(label->height(), label->heightForWidth(label->width()))
          << label->objectName().toStdString();
    }
  }

  static void ExpectButtonsAtTheirPixelSize(QDialog& dialog, int count) {
    auto* buttons = dialog.findChild<QWidget*>(QStringLiteral("buttons_widget"));
    ASSERT_NE(buttons, nullptr);
    const QList<QPushButton*> found = buttons->findChildren<QPushButton*>();
    EXPECT_EQ(found.size(), count);
    for (QPushButton* button : found) {
      EXPECT_EQ(button->size(), QSize(90, 28));
      ExpectWhole(dialog, button);
    }
  }
};

// The display lays the application's 8-point font out for its resolution, and the program's
// bucket is that resolution: the premise of every other test here.
TEST_F(DialogsOnDisplayTest, TheDisplayScalesTheFonts) {
  ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  EXPECT_EQ(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), DisplayDpi());
  EXPECT_EQ(KavriDpi::Instance()->dpi(), DisplayDpi());
  const double expected_pixels = 8.0 * DisplayDpi() / 72.0;
  EXPECT_NEAR(QFontInfo(QApplication::font()).pixelSize(), expected_pixels, 1.0);
}

// Twice as wide at 192 DPI as at 96, whatever the message, with the body's content centred
// in it and every part of it shown.
TEST_F(DialogsOnDisplayTest, MessageBoxIsItsDesignWidthScaledByTheResolution) {
  InputFieldLabel field;
  field.set_text("An extra line under the message, long enough to wrap onto a second row.");
  struct Case {
    const char* name;
    std::string text;
    int buttons;
    bool with_field;
  } cases[] = {
      {"message_box", "CLOSE_CONFIRMATION_MESSAGE", mordu_service::BUTTONS_OK_CANCEL, false},
      {"message_box_short", "OK", mordu_service::BUTTONS_OK, false},
      {"message_box_field", "DEVICES_LOADING_FAILED", mordu_service::BUTTONS_YES_NO, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputRequest request("WARNING", c.text, mordu_service::REQUEST_WARNING, c.buttons);
    if (c.with_field) request.fields_.push_back(&field);
    KavriDialog dialog(&request, nullptr);
    Show(dialog);
    Record(dialog, QString::fromLatin1(c.name));

    EXPECT_EQ(dialog.width(), kDesignWidth * DisplayDpi() / 96);
    ExpectHeaderAcross(dialog);
    QLabel* message = dialog.form()->message_label;
    ExpectWhole(dialog, message);
    auto* body = dialog.form()->content_widget;
    const int left = message->mapTo(body, QPoint(0, 0)).x();
    EXPECT_NEAR(left, body->width() - left - message->width(), 1);
    for (QLabel* line : dialog.form()->fields_widget->findChildren<QLabel*>())
      ExpectWhole(dialog, line);
    ExpectButtonsAtTheirPixelSize(dialog, c.buttons == mordu_service::BUTTONS_OK ? 1 : 2);
  }
}

// At most the mask picture's width at any resolution: the texts wrap and the dialog grows
// downwards instead, every line still shown.
TEST_F(DialogsOnDisplayTest, LogNameDialogKeepsTheMaskWidth) {
  for (const QString& name :
       {QStringLiteral("harvel_diagnostics_log.html"),
        QStringLiteral("a_much_longer_log_file_name_than_the_field_can_show_at_once.html")}) {
    SCOPED_TRACE(name.toStdString());
    KavriBootableDialog dialog(nullptr, name);
    Show(dialog);
    Record(dialog, name.size() < 30 ? QStringLiteral("log_name_dialog")
                                    : QStringLiteral("log_name_dialog_long_name"));

    EXPECT_EQ(dialog.width(), kDesignWidth);
    ExpectHeaderAcross(dialog);
    KavriBootableDialogForm* form = dialog.form();
    for (QWidget* part : std::vector<QWidget*>{form->logNameLabel, form->logNameField,
                                               form->descriptionLabel, form->buttons_widget})
      ExpectWhole(dialog, part);
    EXPECT_GE(form->logNameField->height(), 25);
    EXPECT_EQ(dialog.getText(), name);
    ExpectButtonsAtTheirPixelSize(dialog, 2);
  }
}

}  // namespace
