/*
 * Checks a bar of steps joined by arrows: the state, edge and arrow pictures that follow from the
 * current step, and how the texts are fitted to the width. One fixture drives a bar without a
 * window for the step logic, while the other keeps it in a shown frame, where layouts and events
 * must be processed before sizes mean anything. A separate test reads colours from the painted
 * steps under the window's style sheet. In all of them steps are added first and Reset makes the
 * first one current; an option text goes to the current step, so it has to be set before NextStep.
 */
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include "core/KavriDpi.h"
#include "shell/BreadcrumbStepWidget.h"
#include "shell/BreadcrumbWidget.h"
#include "shell/KavriWindowForm.h"

namespace {

// Holds three steps with the first one current. The helpers turn the whole bar into lists of
// numbers, so one comparison covers every step or arrow and a failure prints them all.
class BreadcrumbWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar_.resize(760, 48);  // as wide as the window gives it
    for (const char* name : {"DIAGNOSTIC", "DEVICES", "TESTS"})
      bar_.AddStep(QString::fromLatin1(name));
    bar_.Reset();
  }

  // Which picture each arrow shows: 1 before the current step, 2 after it, 3 elsewhere.
  QList<int> Arrows() const {
    QList<int> kinds;
    // No count of arrows is needed: arrow gives null past the last one, which ends the loop. Three
    // steps have two arrows, at 0 and 1.
    for (int i = 0;; ++i) {
      QWidget* arrow = bar_.arrow(i);
      if (arrow == nullptr) break;
      const QString style = arrow->styleSheet();
      // A style that is none of the three becomes 0, which no test expects, so it shows up as a
      // failure.
      kinds << (style == BreadcrumbWidget::ARROW_BEFORE_CURRENT_STYLE  ? 1
                : style == BreadcrumbWidget::ARROW_AFTER_CURRENT_STYLE ? 2
                : style == BreadcrumbWidget::ARROW_OTHER_STYLE         ? 3
                                                                       : 0);
    }
    return kinds;
  }

  QList<int> States() const {
    QList<int> states;
    for (int i = 0; i < bar_.StepCount(); ++i) states << bar_.step(i)->state();
    return states;
  }

  // The edge depends on a step's place in the bar and not on its state; a lone step counts as the
  // first.
  QList<int> Edges() const {
    QList<int> edges;
    for (int i = 0; i < bar_.StepCount(); ++i) edges << bar_.step(i)->edge();
    return edges;
  }

  BreadcrumbWidget bar_{nullptr};
};

TEST_F(BreadcrumbWidgetTest, ArrowsAndStatesFollowTheCurrentStep) {
  // The rows build on each other: each move starts where the row before left the bar. With step 1
  // current, arrow 0 lies before it and arrow 1 after it, giving {1, 2}. With step 2 current,
  // arrow 1 lies before it and arrow 0 no longer touches it, giving {3, 1}. Moving past either end
  // must change nothing.
  struct Move {
    const char* what;
    // Null in the first row, which checks the bar as Reset left it.
    void (BreadcrumbWidget::*move)();
    QList<int> states;
    QList<int> arrows;
  } moves[] = {
      {"start", nullptr, {STEP_CURRENT, STEP_NEXT, STEP_NEXT}, {2, 3}},
      {"next", &BreadcrumbWidget::NextStep, {STEP_DONE, STEP_CURRENT, STEP_NEXT}, {1, 2}},
      {"next", &BreadcrumbWidget::NextStep, {STEP_DONE, STEP_DONE, STEP_CURRENT}, {3, 1}},
      {"next at the end",
       &BreadcrumbWidget::NextStep,
       {STEP_DONE, STEP_DONE, STEP_CURRENT},
       {3, 1}},
      {"previous", &BreadcrumbWidget::PreviousStep, {STEP_DONE, STEP_CURRENT, STEP_NEXT}, {1, 2}},
      {"previous", &BreadcrumbWidget::PreviousStep, {STEP_CURRENT, STEP_NEXT, STEP_NEXT}, {2, 3}},
      {"previous at the start",
       &BreadcrumbWidget::PreviousStep,
       {STEP_CURRENT, STEP_NEXT, STEP_NEXT},
       {2, 3}},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    if (m.move != nullptr) (bar_.*m.move)();
    EXPECT_EQ(States(), m.states);
    EXPECT_EQ(Arrows(), m.arrows);
  }
  // Moving back and forth must leave the edges alone; only adding or removing steps changes them.
  EXPECT_EQ(Edges(), QList<int>({EDGE_FIRST, EDGE_MIDDLE, EDGE_LAST}));
}

TEST_F(BreadcrumbWidgetTest, DoneStepShowsTheOptionChosenAndTheCurrentShowsItsNumber) {
  // Written while step 0 is current; after NextStep the same call would go to step 1.
  bar_.SetCurrentStepSubtext(QStringLiteral("Custom tests"));
  bar_.NextStep();
  BreadcrumbStepWidget* done = bar_.step(0);
  EXPECT_EQ(done->subtext(), QStringLiteral("Custom tests"));
  auto* pages = done->findChild<QStackedWidget*>(QStringLiteral("content_stackedWidget"));
  ASSERT_NE(pages, nullptr);
  // Page 0 holds the look of a done step with its option text, page 1 the look with the number.
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(done->findChild<QLabel*>(QStringLiteral("sub_text_label"))->text(),
            QStringLiteral("Custom tests"));
  // The done step's picture comes from the style sheet, so the label must not show a number as
  // well.
  EXPECT_TRUE(done->findChild<QLabel*>(QStringLiteral("icon_label"))->text().isEmpty());
  EXPECT_TRUE(pages->styleSheet().contains(QStringLiteral("icnSelected.png")));

  BreadcrumbStepWidget* current = bar_.step(1);
  auto* current_pages =
      current->findChild<QStackedWidget*>(QStringLiteral("content_stackedWidget"));
  EXPECT_EQ(current_pages->currentIndex(), 1);
  // The number counts from one, so the step at index 1 shows 2.
  EXPECT_EQ(current->findChild<QLabel*>(QStringLiteral("icon_label_2"))->text(),
            QStringLiteral("2"));
  EXPECT_TRUE(current_pages->styleSheet().contains(QStringLiteral("rgb(30,115,220)")));
  EXPECT_TRUE(bar_.step(2)->findChild<QStackedWidget*>()->styleSheet().contains(
      QStringLiteral("icnNextStep.png")));

  // Hiding the option of a done step keeps its text for later.
  done->SetSubtextHidden(true);
  // The bar is not shown in this test, so isVisible would be false for every part; isHidden asks
  // for the frame's own setting.
  EXPECT_TRUE(done->findChild<QFrame*>(QStringLiteral("sub_text_frame"))->isHidden());
  EXPECT_EQ(done->subtext(), QStringLiteral("Custom tests"));
}

TEST_F(BreadcrumbWidgetTest, NoSubtextIsWrittenWhileNoStepIsCurrent) {
  BreadcrumbWidget empty(nullptr);
  // With no steps there is nothing to write to or move to. The calls must leave current at -1, the
  // value for no current step.
  empty.SetCurrentStepSubtext(QStringLiteral("ignored"));
  empty.NextStep();
  empty.PreviousStep();
  EXPECT_EQ(empty.current(), -1);
  EXPECT_EQ(empty.StepCount(), 0);
}

TEST_F(BreadcrumbWidgetTest, RemovingTheLastStepMovesTheLastEdgeAndDropsTheArrowBeforeIt) {
  // Kept to prove below that the remaining arrow is the same widget and not a new one.
  QWidget* first_arrow = bar_.arrow(0);
  bar_.RemoveStep(2);
  EXPECT_EQ(bar_.StepCount(), 2);
  EXPECT_EQ(Edges(), QList<int>({EDGE_FIRST, EDGE_LAST}));
  EXPECT_EQ(bar_.arrow(0), first_arrow);
  // Two steps need one arrow, so the one that led to the removed step is gone.
  EXPECT_EQ(bar_.arrow(1), nullptr);
  // An index past the end is ignored.
  bar_.RemoveStep(5);
  EXPECT_EQ(bar_.StepCount(), 2);
}

TEST_F(BreadcrumbWidgetTest, RemovingTheFirstOrCurrentStep) {
  bar_.NextStep();  // current 1, previous 0
  bar_.RemoveStep(0);
  // The current step stays DEVICES; its index drops from 1 to 0 because a step before it has gone.
  EXPECT_EQ(bar_.current(), 0);
  EXPECT_EQ(Edges(), QList<int>({EDGE_FIRST, EDGE_LAST}));
  EXPECT_EQ(bar_.step(0)->name(), QStringLiteral("DEVICES"));
  EXPECT_EQ(bar_.arrow(1), nullptr);

  // Without a current step every step waits.
  bar_.RemoveStep(0);
  // This time the current step itself was removed. The remaining step is not promoted in its
  // place: it stays STEP_NEXT, and its edge turns from last to first.
  EXPECT_EQ(bar_.current(), -1);
  EXPECT_EQ(States(), QList<int>({STEP_NEXT}));
  EXPECT_EQ(Edges(), QList<int>({EDGE_FIRST}));
  EXPECT_EQ(bar_.arrow(0), nullptr);
}

TEST_F(BreadcrumbWidgetTest, ALoneStepIsTheFirstWithARoundedCorner) {
  BreadcrumbWidget single(nullptr);
  single.AddStep(QStringLiteral("DIAGNOSTIC_SELECTION_STEP"));
  single.Reset();
  single.resize(300, 48);
  // The mask and the picture depend on the final size, so the bar is shown and its events are
  // processed before either is read.
  single.show();
  QCoreApplication::processEvents();
  BreadcrumbStepWidget* step = single.step(0);
  EXPECT_EQ(step->edge(), EDGE_FIRST);
  EXPECT_EQ(step->state(), STEP_CURRENT);
  const QRegion mask = step->mask();
  // Only the three outermost pixels of the corner are cut away, and (1, 1) already belongs to the
  // step.
  EXPECT_FALSE(mask.contains(QPoint(0, 0)));
  EXPECT_FALSE(mask.contains(QPoint(1, 0)));
  EXPECT_FALSE(mask.contains(QPoint(0, 1)));
  EXPECT_TRUE(mask.contains(QPoint(1, 1)));

  // The first-step left border and no right border.
  const QImage image = step->grab().toImage();
  // Sampled at half the height, away from the rounded corner.
  EXPECT_EQ(image.pixelColor(0, step->height() / 2), QColor(188, 188, 188));
  EXPECT_NE(image.pixelColor(step->width() - 1, step->height() / 2), QColor(188, 188, 188));
}

// The bar as the controller holds it: in a frame of a fixed width, laid out and shown.
class FittedBreadcrumb : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QHBoxLayout(&frame_);
    // Of the frame's 800 pixels the side margins leave 760, the width the other fixture gives its
    // bar.
    layout->setContentsMargins(20, 10, 20, 10);
    // The frame is the parent and deletes the bar, so the plain pointer needs no cleanup.
    bar_ = new BreadcrumbWidget(&frame_);
    layout->addWidget(bar_);
    frame_.resize(800, 80);
    frame_.show();
    Settle();
  }
  // Done here and not at the end of the test that sets a resolution, so it also happens when an
  // assertion ends that test early.
  void TearDown() override { KavriDpi::SetPhysicalDpiForTesting(0); }

  // Runs the pending layout at once and then delivers the events it caused. Widths, fonts and
  // elided texts read before this may still be those of the previous size.
  void Settle() {
    frame_.layout()->activate();
    QCoreApplication::processEvents();
  }

  // One visit of a flow as the controller makes it: its steps, each left with an option.
  void Visit(const QStringList& names) {
    // The same bar is used again for each visit, so anything a visit leaves behind would show in
    // the next.
    bar_->Clear();
    for (const QString& name : names) bar_->AddStep(name);
    bar_->Reset();
    // Stops at the last step, which stays current without an option: four names give three done
    // steps.
    for (int i = 0; i + 1 < names.size(); ++i) {
      bar_->SetCurrentStepSubtext(QStringLiteral("Custom tests"));
      bar_->NextStep();
    }
    Settle();
  }

  // Every label's text is whole inside the label or elided, never cut, and no text is
  // drawn below the smallest size.
  void ExpectNothingCut() {
    for (int i = 0; i < bar_->StepCount(); ++i) {
      BreadcrumbStepWidget* step = bar_->step(i);
      for (QLabel* label :
           {step->name_label(), step->compact_name_label(), step->subtext_label()}) {
        // A step has a full and a compact name label and shows one of them depending on its state.
        // The hidden one need not fit. Asking relative to the step ignores whether the window is
        // shown.
        if (!label->isVisibleTo(step)) continue;
        SCOPED_TRACE(label->text().toStdString());
        // The label is passed as the paint device so that the text is measured at the resolution
        // it is drawn with.
        EXPECT_LE(QFontMetrics(label->font(), label).horizontalAdvance(label->text()),
                  label->width());
        EXPECT_GE(label->font().pointSizeF(), BreadcrumbWidget::kSmallestPointSize);
      }
    }
  }

  QWidget frame_;
  BreadcrumbWidget* bar_ = nullptr;
};

TEST_F(FittedBreadcrumb, TheSameStepsAtTheSameWidthKeepTheirSizesOverTenVisits) {
  const QStringList names = {"Diagnostic selection", "Device selection", "Test selection",
                             "Execution"};
  Visit(names);
  // The fonts at 0 and 1 are for the names, the one at 2 for the option texts. This first visit is
  // the measure for all later ones.
  const QList<QFont> first = bar_->fonts();
  const int height = bar_->height();
  EXPECT_DOUBLE_EQ(first.at(2).pointSizeF(), 9.0);  // room enough: the designed sizes
  for (int visit = 0; visit < 10; ++visit) {
    SCOPED_TRACE(visit);
    Visit(names);
    // Compared with the first visit and not the previous one, so a small drift from visit to visit
    // cannot add up unnoticed.
    EXPECT_EQ(bar_->fonts(), first);
    EXPECT_EQ(bar_->height(), height);
    EXPECT_DOUBLE_EQ(bar_->step(0)->subtext_label()->font().pointSizeF(), first.at(2).pointSizeF());
    EXPECT_EQ(bar_->step(0)->subtext_label()->text(), QStringLiteral("Custom tests"));
  }
  // A name that needed smaller fonts does not keep them once it has gone.
  Visit({"A STEP NAME FAR TOO LONG FOR ANY BOX OF THIS BAR AT ALL", "Device selection"});
  // The fitting has to start from the designed sizes and not from the shrunken ones the long name
  // left behind.
  Visit(names);
  EXPECT_EQ(bar_->fonts(), first);
}

TEST_F(FittedBreadcrumb, FiveStepsShrinkThenElideButAreNeverCut) {
  Visit(
      {"Diagnostic selection", "Device selection", "Test selection", "Execution", "Execution log"});
  ExpectNothingCut();
  for (int i = 0; i < bar_->StepCount(); ++i) {
    // The tool tip and the ellipsis go together: a name has a tool tip exactly when its text is
    // elided.
    EXPECT_EQ(bar_->step(i)->name_label()->toolTip().isEmpty(),
              !bar_->step(i)->name_label()->text().endsWith(QChar(0x2026)));
  }
  // A narrow window: the smallest size, and an ellipsis for what still does not fit.
  frame_.resize(600, 80);
  // The margins leave 560 pixels for five steps.
  Settle();
  ExpectNothingCut();
  BreadcrumbStepWidget* first = bar_->step(0);
  EXPECT_TRUE(first->name_label()->text().endsWith(QChar(0x2026)));
  // Only the label's text is shortened; the tool tip and the step's name stay complete, which
  // makes the way back possible.
  EXPECT_EQ(first->name_label()->toolTip(), QStringLiteral("Diagnostic selection"));
  EXPECT_EQ(first->name(), QStringLiteral("Diagnostic selection"));
  EXPECT_LE(bar_->width(), 600);
  // And wide again: the full names come back.
  frame_.resize(1200, 80);
  Settle();
  EXPECT_EQ(bar_->step(0)->name_label()->text(), QStringLiteral("Diagnostic selection"));
}

TEST_F(FittedBreadcrumb, TheDpiBucketDoesNotShrinkNamesThatFit) {
  // Texts are measured at the resolution they are drawn with: a 192 bucket must not make
  // names that fit smaller than the option texts under them.
  KavriDpi::SetPhysicalDpiForTesting(192);
  Visit({"Diagnostic selection", "Device selection", "Execution"});
  // The names keep 10 points, above the option texts. Measuring them for 192 DPI while drawing at
  // a lower resolution would make them seem too wide and shrink them.
  EXPECT_DOUBLE_EQ(bar_->fonts().at(0).pointSizeF(), 10.0);
  EXPECT_DOUBLE_EQ(bar_->fonts().at(1).pointSizeF(), 10.0);
  EXPECT_GT(bar_->fonts().at(0).pointSizeF(), bar_->fonts().at(2).pointSizeF());
  ExpectNothingCut();
}

}  // namespace

// The bar as a flow first builds it: steps added while the bar is hidden under the window's
// style sheet, then shown. Each step shows its state's colours from the first paint on, and
// keeps following the state as the flow moves.
TEST(BreadcrumbColours, EveryStepShowsTheColoursOfItsStateFromTheFirstPaint) {
  QWidget window;
  // Set on the window before the bar exists, so the steps have to get along with an inherited
  // style sheet.
  window.setStyleSheet(KavriWindowForm::WindowStyleSheet());
  auto* window_layout = new QHBoxLayout(&window);
  auto* frame = new QFrame(&window);
  window_layout->addWidget(frame);
  auto* frame_layout = new QHBoxLayout(frame);
  auto* bar = new BreadcrumbWidget(frame);
  frame_layout->addWidget(bar);
  window.resize(800, 80);
  window.show();
  QCoreApplication::processEvents();
  // Hidden again before any step is added, so the steps are created in a bar that is not on
  // screen.
  frame->hide();
  for (const char* name : {"DIAGNOSTIC_SELECTION_STEP", "EXECUTION_STEP"}) {
    bar->AddStep(QString::fromLatin1(name));
    // Reset comes after the first step only, so the second one joins a bar that already has a
    // current step.
    if (bar->StepCount() == 1) bar->Reset();
    bar->UpdateSteps();
  }
  frame->show();
  QCoreApplication::processEvents();

  struct Look {
    QColor text;
    QColor background;
  };
  const Look current{QColor(30, 115, 220), QColor()};  // a gradient: not one colour
  const Look next{QColor(167, 167, 167), QColor(238, 238, 238)};
  const Look done{QColor(84, 84, 84), QColor(238, 238, 238)};
  auto expect = [bar](int index, const Look& look) {
    SCOPED_TRACE(index);
    BreadcrumbStepWidget* step = bar->step(index);
    // A done step shows its name in the full label, the others in the compact one.
    QLabel* name = step->state() == STEP_DONE ? step->name_label() : step->compact_name_label();
    // Reads the text colour from the palette, which avoids picking a pixel out of smoothed
    // letters.
    EXPECT_EQ(name->palette().color(QPalette::WindowText).name(), look.text.name());
    const QImage image = step->grab().toImage();
    // A point near the left side at half the height, used as a sample of the background.
    const QColor inside = image.pixelColor(6, step->height() / 2);
    // An invalid background stands for the gradient, which has no single colour to compare; there
    // it is enough that the point is not white.
    if (look.background.isValid()) {
      EXPECT_EQ(inside.name(), look.background.name());
    } else {
      EXPECT_NE(inside.name(), QColor(Qt::white).name());
    }
  };
  expect(0, current);
  expect(1, next);
  // Both steps change state here, so colours kept from the first paint would fail the next two
  // checks.
  bar->NextStep();
  QCoreApplication::processEvents();
  expect(0, done);
  expect(1, current);
}
