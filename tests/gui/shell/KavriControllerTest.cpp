/*
 * Drives a KavriController through navigation, stopping, closing and shell changes, and checks
 * what its screens, breadcrumb, action bar and overlay do in response. The fixture's
 * RecordingScreen objects append entries such as "A.enter" to one shared journal, so a test can
 * compare both the calls made and their order. A typical test navigates, reads and empties the
 * journal with Take(), then compares the controller's own record of the current screen with the
 * widget its stack shows. Screens made along the way belong to the fixture, which takes them out
 * of the controller before deleting them.
 */
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "RecordingScreen.h"
#include "core/KavriContext.h"
#include "shell/BreadcrumbStepWidget.h"
#include "shell/BreadcrumbWidget.h"
#include "shell/KavriController.h"
#include "shell/KavriControllerForm.h"
#include "shell/OverlayForm.h"

namespace {

using shell_test::RecordingScreen;

// A controller with a flow of three screens with steps (A, B, C) and two default screens
// (D, E). Screens are deleted before the controller, as their creators do.
class KavriControllerTest : public ::testing::Test {
 protected:
  // Nothing is entered here, so a test starts with an empty journal and no current screen, and
  // picks its own first one. The default screens go in before the flow, which lets a test see that
  // stopping does not simply follow the order of adding.
  void SetUp() override {
    controller_ = std::make_unique<KavriController>();
    a_ = Screen("A", "DEVICES_STEP");
    b_ = Screen("B", "TESTS_STEP");
    c_ = Screen("C", "EXECUTION_STEP");
    d_ = Screen("D");
    e_ = Screen("E");
    controller_->AddDefaultScreen(d_);
    controller_->AddDefaultScreen(e_);
    controller_->AddFlowScreen(a_, true);
    controller_->AddFlowScreen(b_, true);
    controller_->AddFlowScreen(c_, true);
  }

  // This can run twice: the action widget test calls it by hand and the framework calls it again
  // afterwards. The null check, the cleared list and the reset controller make the second run do
  // nothing; without screens_.clear() the screens would be deleted twice.
  void TearDown() override {
    if (controller_ != nullptr) {
      controller_->ClearFlowScreens();
      controller_->ClearDefaultScreens();
    }
    qDeleteAll(screens_);
    screens_.clear();
    controller_.reset();
  }

  // Registers the screen for deletion but does not add it to the controller, which is how the
  // tests get a stranger such as "X". With the default empty step, a screen adds nothing to the
  // breadcrumb even when AddFlowScreen() is asked to add its step.
  RecordingScreen* Screen(const char* name, const char* step = "") {
    auto* screen = new RecordingScreen(controller_.get(), QString::fromLatin1(name), &journal_,
                                       QString::fromLatin1(step));
    screens_.append(screen);
    return screen;
  }

  // Reads the widget stack rather than current_screen(), because a navigation made during an entry
  // could leave the two disagreeing.
  QWidget* Shown() const { return controller_->form()->screens_stack->currentWidget(); }

  // The journal since the last call.
  QStringList Take() {
    // The copy is taken before the clear. Tests also call this and ignore the result, to drop the
    // entries of navigation that only prepares the case.
    QStringList taken = journal_;
    journal_.clear();
    return taken;
  }

  // Each screen is given the address of this list, so it has to outlive them all; TearDown deletes
  // the screens while it still exists.
  QStringList journal_;
  std::unique_ptr<KavriController> controller_;
  // Holds each screen made by Screen(), whether or not the controller ever got it. The pointers a_
  // to e_ refer to entries of this list and own nothing.
  QList<RecordingScreen*> screens_;
  RecordingScreen* a_ = nullptr;
  RecordingScreen* b_ = nullptr;
  RecordingScreen* c_ = nullptr;
  RecordingScreen* d_ = nullptr;
  RecordingScreen* e_ = nullptr;
};

TEST_F(KavriControllerTest, WalkingTheFlowExitsBeforeEnteringAndMovesTheBreadcrumb) {
  BreadcrumbWidget* bar = controller_->breadcrumb();
  // Five screens give three steps, since just A, B and C carry one. Step 0 is already current
  // before any screen has been entered.
  ASSERT_EQ(bar->StepCount(), 3);
  EXPECT_EQ(bar->current(), 0);

  controller_->GoToScreen(a_);
  EXPECT_EQ(Take(), QStringList({"A.enter"}));
  EXPECT_EQ(Shown(), a_);

  // The option is set while A is still current; leaving A then turns up this text as the subtext
  // of its finished step.
  a_->set_selected_option(QStringLiteral("Custom tests"));
  controller_->GoToNextScreen();
  EXPECT_EQ(Take(), QStringList({"A.exit", "B.enter"}));
  EXPECT_EQ(Shown(), b_);
  EXPECT_EQ(controller_->current_screen(), b_);
  EXPECT_EQ(bar->current(), 1);
  EXPECT_EQ(bar->step(0)->state(), STEP_DONE);
  EXPECT_EQ(bar->step(0)->subtext(), QStringLiteral("Custom tests"));

  controller_->GoToNextScreen();
  controller_->GoToNextScreen();  // the last flow screen: nothing at all
  EXPECT_EQ(Take(), QStringList({"B.exit", "C.enter"}));
  EXPECT_EQ(bar->current(), 2);

  // Two of these calls move, from C to B and from B to A, and each writes an exit before an enter.
  // The third adds no entry.
  controller_->GoToPreviousScreen();
  controller_->GoToPreviousScreen();
  controller_->GoToPreviousScreen();  // the first flow screen: nothing
  EXPECT_EQ(Take(), QStringList({"C.exit", "B.enter", "B.exit", "A.enter"}));
  EXPECT_EQ(Shown(), a_);
  EXPECT_EQ(bar->current(), 0);
  // Walking back undoes progress: step 0 was done and is current again, and step 1 returns to the
  // state of a step not yet reached.
  EXPECT_EQ(bar->step(0)->state(), STEP_CURRENT);
  EXPECT_EQ(bar->step(1)->state(), STEP_NEXT);
}

// Two separate reasons keep the breadcrumb empty here: "P" has no step although its step is asked
// for, and "S" has one but is added with false. Navigation between them must work all the same.
TEST_F(KavriControllerTest, ScreensWithoutStepsMoveNoBreadcrumbStep) {
  // Flow and breadcrumb are both emptied first, so that the counts of 0 below speak of the two new
  // screens alone.
  controller_->ClearFlowScreens();
  controller_->ClearBreadcrumb();
  RecordingScreen* plain = Screen("P");
  RecordingScreen* stepped = Screen("S", "DEVICES_STEP");
  controller_->AddFlowScreen(plain, true);
  controller_->AddFlowScreen(stepped, false);
  EXPECT_EQ(controller_->breadcrumb()->StepCount(), 0);
  controller_->GoToScreen(plain);
  controller_->GoToNextScreen();
  EXPECT_EQ(controller_->current_screen(), stepped);
  EXPECT_EQ(controller_->breadcrumb()->StepCount(), 0);
}

TEST_F(KavriControllerTest, VisitingADefaultScreenParksTheFlowScreenUntilItIsResumed) {
  controller_->GoToScreen(a_);
  controller_->GoToNextScreen();
  // Drops the entries for A and B, so that the next comparison begins with B's exit.
  Take();

  controller_->GoToScreen(d_);
  EXPECT_EQ(Take(), QStringList({"B.exit", "D.enter"}));
  EXPECT_EQ(controller_->background_flow_screen(), b_);
  EXPECT_TRUE(controller_->HasBackgroundFlowScreen());

  // From one default screen to another parks nothing new.
  controller_->GoToScreen(e_);
  EXPECT_EQ(controller_->background_flow_screen(), b_);

  controller_->GoToBackgroundFlowScreen();
  // The move from D to E was not taken from the journal above, so its two entries come first here,
  // followed by the return to B.
  EXPECT_EQ(Take(), QStringList({"D.exit", "E.enter", "E.exit", "B.enter"}));
  EXPECT_EQ(Shown(), b_);
  EXPECT_FALSE(controller_->HasBackgroundFlowScreen());

  // Resuming used up the parked screen. A second request must leave B alone instead of exiting and
  // entering it again.
  controller_->GoToBackgroundFlowScreen();
  EXPECT_TRUE(Take().isEmpty());
}

// Parking needs a flow screen to be left behind. Here D is the first screen entered, so going on
// to E leaves the background screen null.
TEST_F(KavriControllerTest, DefaultToDefaultParksNothing) {
  controller_->GoToScreen(d_);
  controller_->GoToScreen(e_);
  EXPECT_EQ(controller_->background_flow_screen(), nullptr);
  EXPECT_EQ(Take(), QStringList({"D.enter", "D.exit", "E.enter"}));
}

// Three of the four calls must have no effect: D while it is already current, a screen that was
// not added, and null. The single journal entry shows that D is neither exited nor entered again.
TEST_F(KavriControllerTest, GoToScreenIgnoresTheCurrentScreenAndScreensNeverAdded) {
  RecordingScreen* stranger = Screen("X");
  controller_->GoToScreen(d_);
  controller_->GoToScreen(d_);
  controller_->GoToScreen(stranger);
  controller_->GoToScreen(nullptr);
  EXPECT_EQ(Take(), QStringList({"D.enter"}));
  EXPECT_EQ(controller_->current_screen(), d_);
}

// A navigation made inside OnEnter decides which screen is shown, for every navigation
// that enters before it shows.
TEST_F(KavriControllerTest, TheScreenCurrentAfterOnEnterIsTheOneShown) {
  // The inner call to E completes while the outer call to D is still running D's entry. The outer
  // call must not put D on the stack afterwards.
  d_->on_enter_ = [this]() { controller_->GoToScreen(e_); };
  controller_->GoToScreen(d_);
  EXPECT_EQ(controller_->current_screen(), e_);
  EXPECT_EQ(Shown(), e_);
  // Without this reset, each later visit to D would jump on to E and the checks for D below would
  // fail.
  d_->on_enter_ = nullptr;

  // Back in the flow: B's entry sends the user on to D.
  controller_->GoToScreen(a_);
  controller_->GoToNextScreen();
  controller_->GoToNextScreen();
  b_->on_enter_ = [this]() { controller_->GoToScreen(d_); };
  // The two steps above lead from A to C, so this call goes back to B, whose entry jumps to D. B
  // was already the current flow screen at that moment, which is why it is the one parked.
  controller_->GoToPreviousScreen();
  EXPECT_EQ(controller_->current_screen(), d_);
  EXPECT_EQ(Shown(), d_);
  EXPECT_EQ(controller_->background_flow_screen(), b_);

  // B's hook is still set, so resuming B sends the user straight back to D.
  controller_->GoToBackgroundFlowScreen();
  EXPECT_EQ(controller_->current_screen(), d_);
  EXPECT_EQ(Shown(), d_);
}

// Go by the table rather than by the method names. HasPreviousFlowScreen() is false just for the
// first flow screen, and HasNextFlowScreen() is true for C but false for A and B. A screen outside
// the flow gets true from both, and so does A once the flow is empty.
TEST_F(KavriControllerTest, FlowNeighbourQueries) {
  RecordingScreen* stranger = Screen("X");
  struct Case {
    RecordingScreen* screen;
    bool has_previous;
    bool has_next;
  } cases[] = {
      {a_, false, false},
      {b_, true, false},
      {c_, true, true},
      {stranger, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen->objectName().toStdString());
    EXPECT_EQ(controller_->HasPreviousFlowScreen(c.screen), c.has_previous);
    EXPECT_EQ(controller_->HasNextFlowScreen(c.screen), c.has_next);
  }
  controller_->ClearFlowScreens();
  EXPECT_TRUE(controller_->HasPreviousFlowScreen(a_));
  EXPECT_TRUE(controller_->HasNextFlowScreen(a_));
}

// SetUp has added all of these already. Adding again singly, as a list or as a default screen must
// change no count: 3 flow screens and 2 default screens still make 5 pages in the stack.
TEST_F(KavriControllerTest, AddingAFlowScreenTwiceAddsItAndItsStepOnce) {
  controller_->AddFlowScreen(b_, true);
  QList<KavriScreen*> again{a_, c_};
  controller_->AddFlowScreens(again, true);
  controller_->AddDefaultScreen(d_);
  EXPECT_EQ(controller_->flow_screens().size(), 3);
  EXPECT_EQ(controller_->default_screens().size(), 2);
  EXPECT_EQ(controller_->breadcrumb()->StepCount(), 3);
  EXPECT_EQ(controller_->form()->screens_stack->count(), 5);
}

TEST_F(KavriControllerTest, RemovingTheCurrentFlowScreenLeavesNoCurrentScreen) {
  controller_->GoToScreen(a_);
  controller_->GoToNextScreen();
  Take();
  // Removal unloads the screen instead of exiting it, so a screen must not count on its exit being
  // called when it is removed while current.
  controller_->RemoveFlowScreen(b_);
  EXPECT_EQ(Take(), QStringList({"B.unload"}));
  EXPECT_EQ(controller_->current_screen(), nullptr);
  // Having no parent any more, B is not deleted along with the controller, and the fixture can
  // delete it itself.
  EXPECT_EQ(b_->parent(), nullptr);
  EXPECT_EQ(controller_->form()->screens_stack->indexOf(b_), -1);
  EXPECT_EQ(controller_->breadcrumb()->StepCount(), 2);
  // With its screen gone no step is current, which the breadcrumb reports as -1, although two
  // steps remain.
  EXPECT_EQ(controller_->breadcrumb()->current(), -1);

  // With no current screen the key has no receiver, and HandleKeyPress() must cope with that.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  controller_->HandleKeyPress(&key);
  EXPECT_TRUE(Take().isEmpty());

  controller_->RemoveFlowScreen(b_);  // no longer a flow screen
  EXPECT_TRUE(Take().isEmpty());
}

// The first press comes before any screen is entered and leaves no trace; the second finds D
// current and is passed on.
TEST_F(KavriControllerTest, KeyPressesGoToTheCurrentScreen) {
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  controller_->HandleKeyPress(&key);
  controller_->GoToScreen(d_);
  controller_->HandleKeyPress(&key);
  EXPECT_EQ(Take(), QStringList({"D.enter", "D.key"}));
}

// Going from B to D parks B. Clearing the parked screen takes it out of flow_screens() as
// RemoveFlowScreen() would, but without the "B.unload" entry.
TEST_F(KavriControllerTest, ClearingTheBackgroundScreenDropsItFromTheFlowWithoutUnloading) {
  controller_->GoToScreen(b_);
  controller_->GoToScreen(d_);
  Take();
  controller_->ClearBackgroundFlowScreen();
  EXPECT_TRUE(Take().isEmpty());
  EXPECT_FALSE(controller_->HasBackgroundFlowScreen());
  EXPECT_FALSE(controller_->flow_screens().contains(b_));
}

// The count is read without running the event loop, so the signal has to come from within
// StopAll(). Flow screens are stopped before default screens, although SetUp added the default
// ones first.
TEST_F(KavriControllerTest, StopAllWithIdleScreensReportsAllStoppedBeforeItReturns) {
  QSignalSpy stopped(controller_.get(), &KavriController::AllStopped);
  controller_->StopAll();
  EXPECT_EQ(stopped.count(), 1);
  EXPECT_EQ(Take(), QStringList({"A.stop", "B.stop", "C.stop", "D.stop", "E.stop"}));
}

// Two of the five screens are busy, one in the flow and one default. The signal has to wait for
// the later of the two, and asking twice must not make it come twice.
TEST_F(KavriControllerTest, StopAllWaitsForEveryBusyScreenAndAnnouncesTheEndOnce) {
  b_->busy_ = true;
  e_->busy_ = true;
  EXPECT_TRUE(controller_->IsAnyScreenBusy());
  QSignalSpy stopped(controller_.get(), &KavriController::AllStopped);
  controller_->StopAll();
  EXPECT_EQ(stopped.count(), 0);
  // A second request, as a repeated close does, connects every screen again.
  controller_->StopAll();
  e_->Finish();
  EXPECT_EQ(stopped.count(), 0);
  b_->Finish();
  EXPECT_EQ(stopped.count(), 1);
  EXPECT_FALSE(controller_->IsAnyScreenBusy());
  // A late report of a screen that had already stopped announces nothing more.
  b_->Finish();
  EXPECT_EQ(stopped.count(), 1);
}

// Both handlers write to one list, since two separate signal counts could not show which came
// first. No screen is busy, so both signals arrive before the call returns.
TEST_F(KavriControllerTest, CloseAfterExecutionStopsAllThenAsksToClose) {
  QStringList order;
  QObject::connect(controller_.get(), &KavriController::AllStopped,
                   [&]() { order << "all stopped"; });
  QObject::connect(controller_.get(), &KavriController::StopAndClose, [&]() { order << "close"; });
  controller_->CloseAfterExecution();
  EXPECT_EQ(order, QStringList({"all stopped", "close"}));
}

// Values are grouped by section, then by key. A new set replaces the old one instead of being
// merged into it, so passing an empty set leaves no parameters.
TEST_F(KavriControllerTest, IniValuesReplaceTheContextParameters) {
  controller_->SetIniValuesToExeCtx({{"GLOBAL", {{"RUN_TIMES", "2"}}}});
  EXPECT_EQ(controller_->execution_context()->parameters_.at("GLOBAL").at("RUN_TIMES"), "2");
  controller_->SetIniValuesToExeCtx({});
  EXPECT_TRUE(controller_->execution_context()->parameters_.empty());
  EXPECT_TRUE(controller_->busy_message().isNull());
}

// The mouse input queued while the screens change does not reach the screen just entered;
// the next turn of the event loop lets it through again.
TEST_F(KavriControllerTest, MouseInputQueuedDuringASwitchIsDropped) {
  // As a child of B, the button can be reached only when B is shown, and it is deleted together
  // with B.
  auto* button = new QPushButton(QStringLiteral("Next"), b_);
  button->resize(80, 30);
  controller_->resize(600, 400);
  controller_->show();
  controller_->GoToScreen(a_);
  QSignalSpy clicks(button, &QPushButton::clicked);

  // No turn of the event loop lies between the switch and the click, so the click still counts as
  // input made while the screens change.
  controller_->GoToNextScreen();
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 0);

  // The next turn of the event loop ends the flush.
  QCoreApplication::processEvents();
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  controller_->hide();
}

TEST_F(KavriControllerTest, ActionWidgetsStayHiddenUntilShownAndGoBackToTheirOwner) {
  controller_->resize(600, 400);
  controller_->show();
  auto* added = new QPushButton(QStringLiteral("RUN_TESTS"));
  auto* shown = new QPushButton(QStringLiteral("BACK"));
  // A QPointer becomes null when its object is deleted, which lets the end of the test tell
  // whether the controller took a button with it.
  QPointer<QPushButton> kept_added(added);
  QPointer<QPushButton> kept_shown(shown);
  controller_->AddActionWidget(added);
  controller_->AddAndShowActionWidget(shown);
  // Lets the layout place the buttons, so that the positions compared below are real.
  QCoreApplication::processEvents();
  EXPECT_EQ(added->parentWidget(), controller_->form()->action_bar);
  EXPECT_FALSE(added->isVisible());
  EXPECT_TRUE(shown->isVisible());
  // Added after the spacer: right of the home button.
  EXPECT_GT(shown->geometry().x(), controller_->form()->home_pushButton->geometry().right());

  controller_->RemoveAndHideActionWidget(shown);
  EXPECT_EQ(shown->parent(), nullptr);
  EXPECT_TRUE(shown->isHidden());

  // A widget still in the bar when the controller goes is not deleted with it.
  TearDown();
  EXPECT_FALSE(kept_added.isNull());
  EXPECT_FALSE(kept_shown.isNull());
  // Leaving the bar returned both buttons to the test, so the test has to delete them.
  delete added;
  delete shown;
}

// The bar has a fixed height of 54 at each window size, while the overlay has to follow the
// controller's whole area. Events are processed after each resize so that both have settled.
TEST_F(KavriControllerTest, ActionBarKeepsItsHeightAndTheOverlayCoversTheController) {
  controller_->show();
  for (const QSize& size : {QSize(500, 300), QSize(800, 600), QSize(1200, 900)}) {
    controller_->resize(size);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller_->form()->action_bar->height(), 54);
    EXPECT_EQ(controller_->overlay()->geometry(), controller_->rect());
  }
  controller_->hide();
}

TEST_F(KavriControllerTest, ShellPartsShowAndHide) {
  // A widget counts as visible only if its ancestors are shown too, so the controller must be on
  // screen before these checks mean anything.
  controller_->resize(600, 400);
  controller_->show();
  KavriControllerForm* form = controller_->form();

  // An empty name does not hide the frame; only HideModuleName() takes the label away.
  controller_->SetModuleName(QString());
  EXPECT_TRUE(form->module_name_frame->isVisible());
  controller_->SetModuleName(QStringLiteral("Storage"));
  EXPECT_EQ(form->module_name_label->text(), QStringLiteral("Storage"));
  controller_->HideModuleName();
  EXPECT_FALSE(form->module_name_label->isVisible());
  controller_->ShowModuleName();
  EXPECT_TRUE(form->module_name_label->isVisible());

  controller_->HideBreadcrumb();
  EXPECT_FALSE(controller_->breadcrumb()->isVisible());
  controller_->ShowBreadcrumb();
  EXPECT_TRUE(controller_->breadcrumb()->isVisible());
  controller_->HideHomeButton();
  EXPECT_FALSE(form->home_pushButton->isVisible());
  // The button is shown again before its bar is hidden. Once the bar returns the button must be
  // visible with it, so hiding the bar must not hide the button for itself.
  controller_->ShowHomeButton();
  controller_->HideActionBar();
  EXPECT_FALSE(form->action_bar->isVisible());
  controller_->ShowActionBar();
  EXPECT_TRUE(form->home_pushButton->isVisible());

  EXPECT_FALSE(controller_->overlay()->isVisible());
  controller_->ShowOverlay();
  EXPECT_TRUE(controller_->overlay()->isVisible());
  // The point lies inside the 600 by 400 window, and childAt() returns the topmost visible child
  // there. The overlay must therefore lie above the screens to receive their clicks.
  EXPECT_EQ(controller_->childAt(300, 200), controller_->overlay());
  controller_->HideOverlay();
  EXPECT_FALSE(controller_->overlay()->isVisible());
  controller_->hide();
}

// The signals have three sources: a click on the home button, the overlay's own signal passed on,
// and plain show or hide requests that the controller announces.
TEST_F(KavriControllerTest, ButtonsAndRequestsBecomeSignals) {
  QSignalSpy home(controller_.get(), &KavriController::HomeClicked);
  QSignalSpy overlay(controller_.get(), &KavriController::OverlayClicked);
  QSignalSpy hidden(controller_.get(), &KavriController::GlobalButtonsHidden);
  QSignalSpy shown(controller_.get(), &KavriController::GlobalButtonsShown);
  QSignalSpy history(controller_.get(), &KavriController::LogHistoryButtonShown);
  QSignalSpy info(controller_.get(), &KavriController::SystemInfoButtonHidden);
  controller_->form()->home_pushButton->click();
  emit controller_->overlay()->Clicked();
  controller_->HideGlobalButtons();
  controller_->ShowGlobalButtons();
  controller_->ShowLogHistoryButton();
  controller_->HideSystemInfoButton();
  for (QSignalSpy* spy : {&home, &overlay, &hidden, &shown, &history, &info})
    EXPECT_EQ(spy->count(), 1);
  EXPECT_EQ(controller_->form()->home_pushButton->toolTip().isEmpty(), false);
}

TEST_F(KavriControllerTest, CurrentStepOptionTextCanBeHiddenAndShown) {
  controller_->GoToScreen(a_);
  a_->set_selected_option(QStringLiteral("Recommended tests"));
  controller_->GoToNextScreen();
  controller_->GoToNextScreen();
  // Two moves from A make C's step current. The pointer is kept, so both calls are checked on the
  // same step.
  BreadcrumbStepWidget* current = controller_->breadcrumb()->current_step();
  ASSERT_NE(current, nullptr);
  controller_->HideCurrentBreadcrumbStepSubtext();
  EXPECT_TRUE(current->subtext_hidden());
  controller_->ShowCurrentBreadcrumbStepSubtext();
  EXPECT_FALSE(current->subtext_hidden());
}

}  // namespace
