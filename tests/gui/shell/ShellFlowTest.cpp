// The shell as a screen of a later subsystem uses it: a flow walked forward and back with
// the breadcrumb following, a description pop-up on the overlay, and questions answered.
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

#include "RecordingScreen.h"
#include "mordu_service/InputRequest.h"
#include "shell/BreadcrumbStepWidget.h"
#include "shell/BreadcrumbWidget.h"
#include "shell/DescriptionPopup.h"
#include "shell/KavriController.h"
#include "shell/KavriControllerForm.h"
#include "shell/KavriDialog.h"
#include "shell/KavriDialogSeam.h"
#include "shell/OverlayForm.h"

namespace {

using shell_test::RecordingScreen;

// A devices screen in miniature: shows a description pop-up over itself and asks before it
// lets the user go on.
class DevicesLikeScreen : public RecordingScreen {
 public:
  DevicesLikeScreen(KavriController* controller, QStringList* journal)
      : RecordingScreen(controller, QStringLiteral("Devices"), journal,
                        QStringLiteral("DEVICES_STEP")) {
    popup_.SetSize(445, 307);
    QObject::connect(controller, &KavriController::OverlayClicked, this,
                     [this]() { HideDescription(); });
    QObject::connect(&popup_, &DescriptionPopup::CloseClicked, this,
                     [this]() { HideDescription(); });
  }

  void ShowDescription() {
    popup_.SetTitle(QStringLiteral("Disk 0"));
    popup_.SetText(QStringLiteral("<b>Model</b> fixture disk"));
    controller_->SetOverlayCentralWidget(&popup_);
    controller_->ShowOverlay();
  }
  void HideDescription() {
    controller_->HideOverlay();
    controller_->SetOverlayCentralWidget(nullptr);
  }

  // Asks whether to go on; goes to the next screen on YES.
  void Confirm() {
    mordu_service::InputRequest request("WARNING", "CONFIRM_SELECTION",
                                        mordu_service::REQUEST_QUESTION,
                                        mordu_service::BUTTONS_YES_NO);
    KavriDialog dialog(&request, controller_);
    dialog.exec();
    if (request.answer_ == mordu_service::ANSWER_YES) controller_->GoToNextScreen();
  }

  DescriptionPopup popup_{nullptr};
};

TEST(ShellFlow, AFlowWithBreadcrumbOverlayAndDialogsRunsOffscreen) {
  QStringList journal;
  auto controller = std::make_unique<KavriController>();
  RecordingScreen home(controller.get(), QStringLiteral("Home"), &journal);
  RecordingScreen selection(controller.get(), QStringLiteral("Selection"), &journal,
                            QStringLiteral("DIAGNOSTIC_SELECTION_STEP"));
  DevicesLikeScreen devices(controller.get(), &journal);
  RecordingScreen tests(controller.get(), QStringLiteral("Tests"), &journal,
                        QStringLiteral("TESTS_STEP"));
  controller->AddDefaultScreen(&home);
  QList<KavriScreen*> flow{&selection, &devices, &tests};
  controller->AddFlowScreens(flow, true);
  controller->resize(800, 520);
  controller->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.get()));
  BreadcrumbWidget* bar = controller->breadcrumb();

  controller->GoToScreen(&home);
  controller->GoToScreen(&selection);
  selection.set_selected_option(QStringLiteral("Custom tests"));
  controller->GoToNextScreen();
  EXPECT_EQ(bar->current(), 1);
  EXPECT_EQ(bar->step(0)->subtext(), QStringLiteral("Custom tests"));

  // The description pop-up over the devices screen, and a click beside it hides it again.
  devices.ShowDescription();
  QCoreApplication::processEvents();
  EXPECT_TRUE(controller->overlay()->isVisible());
  EXPECT_TRUE(devices.popup_.isVisible());
  const QPoint beside(20, 500);
  QTest::mouseClick(controller->windowHandle(), Qt::LeftButton, Qt::NoModifier, beside);
  EXPECT_FALSE(controller->overlay()->isVisible());
  EXPECT_EQ(devices.popup_.parent(), nullptr);

  // Shown again and closed with its own button.
  devices.ShowDescription();
  devices.popup_.close_button()->click();
  EXPECT_FALSE(controller->overlay()->isVisible());

  // NO keeps the user where they are; YES goes on.
  KavriDialogSeam::SetHookForTesting(
      [](QDialog* d) { static_cast<KavriDialog*>(d)->answer_button(3)->click(); });
  devices.Confirm();
  EXPECT_EQ(controller->current_screen(), &devices);
  KavriDialogSeam::SetHookForTesting(
      [](QDialog* d) { static_cast<KavriDialog*>(d)->answer_button(2)->click(); });
  devices.Confirm();
  KavriDialogSeam::SetHookForTesting(nullptr);
  EXPECT_EQ(controller->current_screen(), &tests);
  EXPECT_EQ(bar->current(), 2);
  EXPECT_EQ(bar->step(1)->state(), STEP_DONE);

  // Back to the start of the flow, and home.
  controller->GoToPreviousScreen();
  controller->GoToPreviousScreen();
  EXPECT_EQ(controller->current_screen(), &selection);
  EXPECT_EQ(bar->current(), 0);
  QSignalSpy home_clicked(controller.get(), &KavriController::HomeClicked);
  controller->form()->home_pushButton->click();
  EXPECT_EQ(home_clicked.count(), 1);

  EXPECT_EQ(journal, QStringList({"Home.enter", "Home.exit", "Selection.enter", "Selection.exit",
                                  "Devices.enter", "Devices.exit", "Tests.enter", "Tests.exit",
                                  "Devices.enter", "Devices.exit", "Selection.enter"}));

  controller->ClearFlowScreens();
  controller->ClearBreadcrumb();
  controller->ClearDefaultScreens();
  EXPECT_EQ(bar->StepCount(), 0);
  controller.reset();
}

}  // namespace
