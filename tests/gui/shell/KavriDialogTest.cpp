/*
 * Checks the message box KavriDialog and the log name dialog KavriBootableDialog: their buttons,
 * answers, texts, widths, dragging and shape. An InputRequest carries the title, text, type and
 * button set into a KavriDialog, and the answer is read back from that same request after exec().
 * Tests that need an answer install a hook through KavriDialogSeam, which acts on the dialog
 * during exec(); the others build a dialog and inspect its form directly.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/KavriDpi.h"
#include "mordu_service/InputFieldLabel.h"
#include "mordu_service/InputRequest.h"
#include "shell/KavriBootableDialog.h"
#include "shell/KavriDialog.h"
#include "shell/KavriDialogSeam.h"

namespace {

using mordu_service::InputField;
using mordu_service::InputFieldLabel;
using mordu_service::InputRequest;

class KavriDialogTest : public ::testing::Test {
 protected:
  // The hook and the simulated display are set through static functions and would otherwise carry
  // over into the next test.
  void TearDown() override {
    KavriDialogSeam::SetHookForTesting(nullptr);
    KavriDpi::SetPhysicalDpiForTesting(0);
    KavriDpi::SetAvailableGeometryForTesting(QRect());
  }

  // Runs the dialog of `request` through exec(), answered by `answer`.
  static void Ask(InputRequest* request, const std::function<void(KavriDialog*)>& answer) {
    // The hook holds `answer` by reference, so it is meant for the exec() below and no later one;
    // the next Ask() or TearDown replaces it. The cast holds because the dialog run here is a
    // KavriDialog.
    KavriDialogSeam::SetHookForTesting([&](QDialog* d) { answer(static_cast<KavriDialog*>(d)); });
    KavriDialog dialog(request, nullptr);
    dialog.exec();
  }

  // The order is that of the child list, in which the buttons joined their container, and not one
  // measured from their positions.
  static QStringList ButtonTexts(KavriDialog& dialog) {
    QStringList texts;
    for (QPushButton* b : dialog.form()->buttons_widget->findChildren<QPushButton*>())
      texts << b->text();
    return texts;
  }
};

// The ids run on across the sets: OK and CANCEL are 0 and 1, YES and NO are 2 and 3. A YES/NO
// dialog therefore has to be asked for button 2, not for button 0.
TEST_F(KavriDialogTest, EveryButtonSetAnswersWithTheButtonIdPlusOne) {
  struct Case {
    int buttons;
    int id;
    int answer;
  } cases[] = {
      {mordu_service::BUTTONS_OK, 0, mordu_service::ANSWER_OK},
      {mordu_service::BUTTONS_OK_CANCEL, 0, mordu_service::ANSWER_OK},
      {mordu_service::BUTTONS_OK_CANCEL, 1, mordu_service::ANSWER_CANCEL},
      {mordu_service::BUTTONS_YES_NO, 2, mordu_service::ANSWER_YES},
      {mordu_service::BUTTONS_YES_NO, 3, mordu_service::ANSWER_NO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    InputRequest request("TITLE", "TEXT", mordu_service::REQUEST_QUESTION, c.buttons);
    // No case expects this value, so a dialog that wrote no answer at all would fail the
    // comparison.
    request.answer_ = 99;
    Ask(&request, [&](KavriDialog* d) {
      // A failed ASSERT returns from this lambda only, not from the test, but it does prevent the
      // click on a null button.
      ASSERT_NE(d->answer_button(c.id), nullptr);
      d->answer_button(c.id)->click();
    });
    EXPECT_EQ(request.answer_, c.answer);
  }
}

// The last case is a set number that stands for no known set: the dialog must still be built, just
// without buttons, and the loop over them then has nothing to check.
TEST_F(KavriDialogTest, ButtonSetsShowTheirButtonsInOrder) {
  struct Case {
    int buttons;
    QStringList texts;
  } cases[] = {
      {mordu_service::BUTTONS_OK, {"OK"}},
      {mordu_service::BUTTONS_OK_CANCEL, {"OK", "CANCEL"}},
      {mordu_service::BUTTONS_YES_NO, {"YES", "NO"}},
      {7, {}},
  };
  for (const Case& c : cases) {
    InputRequest request("TITLE", "TEXT", mordu_service::REQUEST_INFORMATION, c.buttons);
    KavriDialog dialog(&request, nullptr);
    EXPECT_EQ(ButtonTexts(dialog), c.texts);
    for (QPushButton* b : dialog.form()->buttons_widget->findChildren<QPushButton*>()) {
      EXPECT_EQ(b->size(), QSize(90, 28));
      EXPECT_EQ(b->accessibleName(), QStringLiteral("white_button"));
    }
  }
}

TEST_F(KavriDialogTest, ClosingWithoutAButtonAnswersNone) {
  // The close button, after a button was hovered; Esc; OnClose from outside; and a set
  // without buttons, whose only way out is the close button.
  const std::function<void(KavriDialog*)> closers[] = {
      [](KavriDialog* d) {
        QTest::mouseMove(d->answer_button(0));
        d->form()->close_pushButton->click();
      },
      [](KavriDialog* d) {
        d->show();
        QTest::keyClick(d, Qt::Key_Escape);
      },
      [](KavriDialog* d) { d->OnClose(); },
  };
  for (const auto& close : closers) {
    InputRequest request("TITLE", "TEXT", mordu_service::REQUEST_WARNING,
                         mordu_service::BUTTONS_OK_CANCEL);
    // Starts with a positive answer, so that the test shows closing overwrites it and does not
    // merely leave it alone.
    request.answer_ = mordu_service::ANSWER_OK;
    Ask(&request, close);
    EXPECT_EQ(request.answer_, mordu_service::ANSWER_NONE);
  }
  InputRequest no_buttons("TITLE", "TEXT", mordu_service::REQUEST_ERROR, 5);
  Ask(&no_buttons, [](KavriDialog* d) {
    // An id without a button gives null, so callers have to check before they click.
    EXPECT_EQ(d->answer_button(0), nullptr);
    d->form()->close_pushButton->click();
  });
  EXPECT_EQ(no_buttons.answer_, mordu_service::ANSWER_NONE);
}

// The text is taken apart at blanks and joined again, so what matters is that nothing is lost on
// the way: the double blank in the middle and the single one at the end must both survive.
TEST_F(KavriDialogTest, MessageIsTranslatedWordByWordKeepingDoubleBlanks) {
  InputRequest request("TITLE", "OK  CANCEL trailing ", mordu_service::REQUEST_QUESTION,
                       mordu_service::BUTTONS_OK);
  KavriDialog dialog(&request, nullptr);
  // Untranslated words come back as themselves; the empty word keeps its two blanks.
  EXPECT_EQ(dialog.form()->message_label->text(), QStringLiteral("OK  CANCEL trailing "));
  EXPECT_EQ(KavriDialog::TranslateMessage("A  B"), QStringLiteral("A  B"));
  // Qt compares a null string and an empty one as equal, so either would pass here.
  EXPECT_EQ(KavriDialog::TranslateMessage(""), QString());
}

// Types 0 to 3 have an icon. The values on either side, 4 and -1, give an empty path, and a dialog
// built with them must still show its title.
TEST_F(KavriDialogTest, HeaderShowsTheTitleAndTheIconOfTheType) {
  for (int type : {0, 1, 2, 3, 4, -1}) {
    InputRequest request("CLOSE_CONFIRMATION_TITLE", "TEXT", type, mordu_service::BUTTONS_OK);
    KavriDialog dialog(&request, nullptr);
    EXPECT_EQ(dialog.form()->header_label->text(), QStringLiteral("CLOSE_CONFIRMATION_TITLE"));
    EXPECT_EQ(KavriDialog::IconFor(type).isEmpty(), type < 0 || type > 3) << type;
  }
  EXPECT_TRUE(KavriDialog::IconFor(2).endsWith(QStringLiteral("icnWarning.png")));
}

TEST_F(KavriDialogTest, OnlyVisibleLabelFieldsAreShown) {
  InputFieldLabel shown;
  shown.set_text("FIRST_LINE");
  shown.set_tooltip("FIRST_TIP");
  InputFieldLabel hidden;
  hidden.set_text("HIDDEN_LINE");
  hidden.hidden_ = 1;
  InputField plain;
  plain.set_text("PLAIN_LINE");

  InputRequest request("TITLE", "TEXT", mordu_service::REQUEST_QUESTION, mordu_service::BUTTONS_OK);
  // One field for each case of the filter: a field that is no label, a visible label, a hidden
  // label and a null entry. Only the second may reach the layout, and the null must be skipped
  // without being read.
  request.fields_ = {&plain, &shown, &hidden, nullptr};
  KavriDialog dialog(&request, nullptr);
  QList<QLabel*> labels;
  QLayout* fields = dialog.form()->verticalLayout_2;
  for (int i = 0; i < fields->count(); ++i)
    labels << qobject_cast<QLabel*>(fields->itemAt(i)->widget());
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), QStringLiteral("FIRST_LINE"));
  EXPECT_EQ(labels[0]->toolTip(), QStringLiteral("FIRST_TIP"));
  EXPECT_EQ(fields->spacing(), 2);

  // The container stays as soon as the request has any field, even if none of them is shown, and
  // it is hidden only when the list is empty. These dialogs are never shown, so isVisible() would
  // be false in both cases and could not tell them apart.
  InputRequest only_hidden("TITLE", "TEXT", 0, 0);
  only_hidden.fields_ = {&hidden};
  KavriDialog empty_fields(&only_hidden, nullptr);
  EXPECT_FALSE(empty_fields.form()->fields_widget->isHidden());
  EXPECT_EQ(empty_fields.form()->verticalLayout_2->count(), 0);

  InputRequest no_fields("TITLE", "TEXT", 0, 0);
  KavriDialog without(&no_fields, nullptr);
  EXPECT_TRUE(without.form()->fields_widget->isHidden());
}

// An empty field text has a bounding height of 0; it takes one row instead of dividing by it.
TEST_F(KavriDialogTest, AFieldWithAnEmptyTextTakesOneRow) {
  InputFieldLabel empty;
  InputRequest request("TITLE", "TEXT", 0, 0);
  request.fields_ = {&empty};
  KavriDialog dialog(&request, nullptr);
  QLabel* label = qobject_cast<QLabel*>(dialog.form()->verticalLayout_2->itemAt(0)->widget());
  ASSERT_NE(label, nullptr);
  // One row is 275 by 50 before scaling. The expected size goes through ScaleSize(), so the check
  // holds at whatever resolution the test runs.
  EXPECT_EQ(label->maximumHeight(), KavriDpi::ScaleSize(QSize(275, 50)).height());
  EXPECT_EQ(label->width(), KavriDpi::ScaleSize(QSize(275, 50)).width());
}

// At 192 DPI the dialog and the message are twice as wide, though the body's margins stay in
// pixels and do not add up to the doubled width; the header spans the dialog.
TEST_F(KavriDialogTest, WidthFollowsTheDpiWhileButtonsKeepTheirSize) {
  // Gives both cases the same screen area, whatever display the test runs on.
  KavriDpi::SetAvailableGeometryForTesting(QRect(0, 0, 3840, 2160));
  // At 96 DPI the dialog is 40 pixels wider than its message: 331 against 291. If the width were
  // simply the message plus that margin, 192 DPI would give 582 + 40 = 622; the expected 662 is
  // 331 doubled, so the dialog's width has to be scaled on its own.
  struct Case {
    double dpi;
    int message_width;
    int dialog_width;
  } cases[] = {{96.0, 291, 331}, {192.0, 582, 662}};
  for (const Case& c : cases) {
    // The resolution is set before each dialog is built, so this covers the size a new dialog
    // takes and not a change under an open one.
    KavriDpi::SetPhysicalDpiForTesting(c.dpi);
    InputRequest request("TITLE", "TEXT", 0, mordu_service::BUTTONS_OK);
    KavriDialog dialog(&request, nullptr);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.form()->message_label->width(), c.message_width);
    EXPECT_EQ(dialog.width(), c.dialog_width);
    EXPECT_EQ(dialog.form()->header_widget->width(), c.dialog_width);
    // Buttons are left out of the scaling and measure 90 by 28 in both cases.
    EXPECT_EQ(dialog.answer_button(0)->size(), QSize(90, 28));
  }
}

TEST_F(KavriDialogTest, DraggingStartsOnTheHeaderOnlyAndKeepsTheGrabbedPoint) {
  InputRequest request("TITLE", "TEXT", 0, mordu_service::BUTTONS_OK);
  KavriDialog dialog(&request, nullptr);
  dialog.move(100, 100);
  dialog.show();
  QCoreApplication::processEvents();
  const QPoint start = dialog.pos();
  const QPoint grab(40, 10);

  // A press on the close button or the body moves nothing.
  const QPoint on_close = dialog.form()->close_pushButton->mapTo(
      &dialog, dialog.form()->close_pushButton->rect().center());
  // The moves are sent with the left button held, as in a real drag, so the place of the press
  // alone decides that the dialog stays put.
  for (const QPoint& press : {on_close, QPoint(40, 80)}) {
    QMouseEvent down(QEvent::MouseButtonPress, press, dialog.mapToGlobal(press), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &down);
    QMouseEvent move(QEvent::MouseMove, press + QPoint(30, 30),
                     dialog.mapToGlobal(press) + QPoint(30, 30), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &move);
    EXPECT_EQ(dialog.pos(), start);
  }

  // Adding the local point to pos() gives its global position because the dialog has no frame, so
  // pos() is also the corner of its contents.
  QMouseEvent down(QEvent::MouseButtonPress, grab, start + grab, Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(&dialog, &down);
  const QPoint target = start + grab + QPoint(55, 25);
  QMouseEvent move(QEvent::MouseMove, grab + QPoint(55, 25), target, Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(&dialog, &move);
  // The mouse went 55 right and 25 down. The dialog must have moved by the same amount, which
  // keeps the point (40, 10) of the header under it.
  EXPECT_EQ(dialog.pos() + grab, target);
  QMouseEvent up(QEvent::MouseButtonRelease, grab, target, Qt::LeftButton, Qt::NoButton,
                 Qt::NoModifier);
  QCoreApplication::sendEvent(&dialog, &up);
  const QPoint after = dialog.pos();
  QCoreApplication::sendEvent(&dialog, &move);
  EXPECT_EQ(dialog.pos(), after);
}

TEST_F(KavriDialogTest, MaskRoundsTheTopCorners) {
  // The picture is read as a plain file from the source tree, so this test needs no registered
  // resources.
  const QString mask =
      QStringLiteral(HARVEL_SOURCE_DIR "/gui/Resources/Images/General/pop_up_mask.png");
  const QRegion shape = KavriDialog::MaskRegion(mask, 331, 138, true);
  // For a shape of 331 by 138 the last column is 330 and the last row 137. The two top corners are
  // cut, while the middle of the top edge and both bottom corners belong to the dialog.
  EXPECT_FALSE(shape.contains(QPoint(0, 0)));
  EXPECT_FALSE(shape.contains(QPoint(330, 0)));
  EXPECT_TRUE(shape.contains(QPoint(165, 0)));
  EXPECT_TRUE(shape.contains(QPoint(0, 137)));
  EXPECT_TRUE(shape.contains(QPoint(330, 137)));
  // Without the picture the dialog keeps its whole rectangle.
  EXPECT_EQ(KavriDialog::MaskRegion(QStringLiteral("/nonexistent.png"), 50, 40, true),
            QRegion(0, 0, 50, 40));
}

// Texts laid out larger, as a display of a higher resolution lays them out, wrap inside the
// dialog's width rather than widen it past its header.
TEST_F(KavriDialogTest, BootableDialogKeepsItsWidthForLargerTexts) {
  const QFont before = QApplication::font();
  QFont larger = before;
  larger.setPointSizeF(before.pointSizeF() * 2);
  // The font applies to the whole program, so it is put back as soon as the dialog has been laid
  // out, before the checks, and no other test inherits it.
  QApplication::setFont(larger);
  KavriBootableDialog dialog;
  dialog.show();
  QCoreApplication::processEvents();
  QApplication::setFont(before);
  EXPECT_EQ(dialog.width(), 331);
  EXPECT_EQ(dialog.form()->header_widget->width(), 331);
  QLabel* description = dialog.form()->descriptionLabel;
  // heightForWidth() is the height the wrapped text needs at the label's actual width; a lower
  // label would cut off lines.
  EXPECT_GE(description->height(), description->heightForWidth(description->width()));
  // Wrapped text takes more height and pushes the buttons down, but they must still end inside the
  // content area.
  EXPECT_LE(dialog.form()->buttons_widget->geometry().bottom(),
            dialog.form()->content_widget->height());
}

// The four ways out are the two buttons, the close button and Esc. Everything except OK counts as
// a cancel.
TEST_F(KavriDialogTest, BootableDialogAnswersOkOnlyWithTheOkButton) {
  struct Case {
    std::function<void(KavriBootableDialog*)> act;
    KavriBootableDialog::InputButtonsId result;
  } cases[] = {
      {[](KavriBootableDialog* d) { d->answer_button(KavriBootableDialog::OK_BUTTON)->click(); },
       KavriBootableDialog::OK_BUTTON},
      {[](KavriBootableDialog* d) {
         d->answer_button(KavriBootableDialog::CANCEL_BUTTON)->click();
       },
       KavriBootableDialog::CANCEL_BUTTON},
      {[](KavriBootableDialog* d) { d->form()->close_pushButton->click(); },
       KavriBootableDialog::CANCEL_BUTTON},
      {[](KavriBootableDialog* d) {
         d->show();
         QTest::keyClick(d, Qt::Key_Escape);
       },
       KavriBootableDialog::CANCEL_BUTTON},
  };
  for (const Case& c : cases) {
    // A new hook is installed for each case before exec(), since it refers to that turn's `c`.
    KavriDialogSeam::SetHookForTesting(
        [&](QDialog* d) { c.act(static_cast<KavriBootableDialog*>(d)); });
    KavriBootableDialog dialog(nullptr, QStringLiteral("tool_log.html"));
    dialog.exec();
    EXPECT_EQ(dialog.getResult(), c.result);
    // The text is the same after a cancel as after OK, so a caller has to ask getResult() before
    // using it.
    EXPECT_EQ(dialog.getText(), QStringLiteral("tool_log.html"));
  }
  KavriBootableDialog defaults;
  EXPECT_EQ(defaults.getText(), QStringLiteral("harvel_diagnostics_log.html"));
  // A dialog that was never run already reports a cancel, so it cannot be mistaken for one that
  // was accepted.
  EXPECT_EQ(defaults.getResult(), KavriBootableDialog::CANCEL_BUTTON);
  // OK stands first.
  auto* layout = defaults.form()->buttons_widget->layout();
  ASSERT_EQ(layout->count(), 2);
  EXPECT_EQ(layout->itemAt(0)->widget(), defaults.answer_button(KavriBootableDialog::OK_BUTTON));
  EXPECT_EQ(defaults.form()->header_label->text(), QStringLiteral("BOOTABLE_POP_UP_TITLE"));
}

}  // namespace
