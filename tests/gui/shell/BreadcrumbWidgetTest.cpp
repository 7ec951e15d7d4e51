#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>

#include "shell/BreadcrumbStepWidget.h"
#include "shell/BreadcrumbWidget.h"

namespace {

class BreadcrumbWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"DIAGNOSTIC", "DEVICES", "TESTS"}) bar_.AddStep(QString::fromLatin1(name));
    bar_.Reset();
  }

  // Which picture each arrow shows: 1 before the current step, 2 after it, 3 elsewhere.
  QList<int> Arrows() const {
    QList<int> kinds;
    for (int i = 0;; ++i) {
      QWidget* arrow = bar_.arrow(i);
      if (arrow == nullptr) break;
      const QString style = arrow->styleSheet();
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

  QList<int> Edges() const {
    QList<int> edges;
    for (int i = 0; i < bar_.StepCount(); ++i) edges << bar_.step(i)->edge();
    return edges;
  }

  BreadcrumbWidget bar_{nullptr};
};

TEST_F(BreadcrumbWidgetTest, ArrowsAndStatesFollowTheCurrentStep) {
  struct Move {
    const char* what;
    void (BreadcrumbWidget::*move)();
    QList<int> states;
    QList<int> arrows;
  } moves[] = {
      {"start", nullptr, {STEP_CURRENT, STEP_NEXT, STEP_NEXT}, {2, 3}},
      {"next", &BreadcrumbWidget::NextStep, {STEP_DONE, STEP_CURRENT, STEP_NEXT}, {1, 2}},
      {"next", &BreadcrumbWidget::NextStep, {STEP_DONE, STEP_DONE, STEP_CURRENT}, {3, 1}},
      {"next at the end", &BreadcrumbWidget::NextStep, {STEP_DONE, STEP_DONE, STEP_CURRENT}, {3, 1}},
      {"previous", &BreadcrumbWidget::PreviousStep, {STEP_DONE, STEP_CURRENT, STEP_NEXT}, {1, 2}},
      {"previous", &BreadcrumbWidget::PreviousStep, {STEP_CURRENT, STEP_NEXT, STEP_NEXT}, {2, 3}},
      {"previous at the start", &BreadcrumbWidget::PreviousStep, {STEP_CURRENT, STEP_NEXT, STEP_NEXT}, {2, 3}},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    if (m.move != nullptr) (bar_.*m.move)();
    EXPECT_EQ(States(), m.states);
    EXPECT_EQ(Arrows(), m.arrows);
  }
  EXPECT_EQ(Edges(), QList<int>({EDGE_FIRST, EDGE_MIDDLE, EDGE_LAST}));
}

TEST_F(BreadcrumbWidgetTest, DoneStepShowsTheOptionChosenAndTheCurrentShowsItsNumber) {
  bar_.SetCurrentStepSubtext(QStringLiteral("Custom tests"));
  bar_.NextStep();
  BreadcrumbStepWidget* done = bar_.step(0);
  EXPECT_EQ(done->subtext(), QStringLiteral("Custom tests"));
  auto* pages = done->findChild<QStackedWidget*>(QStringLiteral("content_stackedWidget"));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(done->findChild<QLabel*>(QStringLiteral("sub_text_label"))->text(), QStringLiteral("Custom tests"));
  EXPECT_TRUE(done->findChild<QLabel*>(QStringLiteral("icon_label"))->text().isEmpty());
  EXPECT_TRUE(pages->styleSheet().contains(QStringLiteral("icnSelected.png")));

  BreadcrumbStepWidget* current = bar_.step(1);
  auto* current_pages = current->findChild<QStackedWidget*>(QStringLiteral("content_stackedWidget"));
  EXPECT_EQ(current_pages->currentIndex(), 1);
  EXPECT_EQ(current->findChild<QLabel*>(QStringLiteral("icon_label_2"))->text(), QStringLiteral("2"));
  EXPECT_TRUE(current_pages->styleSheet().contains(QStringLiteral("rgb(30,115,220)")));
  EXPECT_TRUE(bar_.step(2)->findChild<QStackedWidget*>()->styleSheet().contains(QStringLiteral("icnNextStep.png")));

  // Hiding the option of a done step keeps its text for later.
  done->SetSubtextHidden(true);
  EXPECT_TRUE(done->findChild<QFrame*>(QStringLiteral("sub_text_frame"))->isHidden());
  EXPECT_EQ(done->subtext(), QStringLiteral("Custom tests"));
}

TEST_F(BreadcrumbWidgetTest, NoSubtextIsWrittenWhileNoStepIsCurrent) {
  BreadcrumbWidget empty(nullptr);
  empty.SetCurrentStepSubtext(QStringLiteral("ignored"));
  empty.NextStep();
  empty.PreviousStep();
  EXPECT_EQ(empty.current(), -1);
  EXPECT_EQ(empty.StepCount(), 0);
}

TEST_F(BreadcrumbWidgetTest, RemovingTheLastStepMovesTheLastEdgeAndDropsTheArrowBeforeIt) {
  QWidget* first_arrow = bar_.arrow(0);
  bar_.RemoveStep(2);
  EXPECT_EQ(bar_.StepCount(), 2);
  EXPECT_EQ(Edges(), QList<int>({EDGE_FIRST, EDGE_LAST}));
  EXPECT_EQ(bar_.arrow(0), first_arrow);
  EXPECT_EQ(bar_.arrow(1), nullptr);
  bar_.RemoveStep(5);
  EXPECT_EQ(bar_.StepCount(), 2);
}

TEST_F(BreadcrumbWidgetTest, RemovingTheFirstOrCurrentStep) {
  bar_.NextStep();  // current 1, previous 0
  bar_.RemoveStep(0);
  EXPECT_EQ(bar_.current(), 0);
  EXPECT_EQ(Edges(), QList<int>({EDGE_FIRST, EDGE_LAST}));
  EXPECT_EQ(bar_.step(0)->name(), QStringLiteral("DEVICES"));
  EXPECT_EQ(bar_.arrow(1), nullptr);

  // Without a current step every step waits.
  bar_.RemoveStep(0);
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
  single.show();
  QCoreApplication::processEvents();
  BreadcrumbStepWidget* step = single.step(0);
  EXPECT_EQ(step->edge(), EDGE_FIRST);
  EXPECT_EQ(step->state(), STEP_CURRENT);
  const QRegion mask = step->mask();
  EXPECT_FALSE(mask.contains(QPoint(0, 0)));
  EXPECT_FALSE(mask.contains(QPoint(1, 0)));
  EXPECT_FALSE(mask.contains(QPoint(0, 1)));
  EXPECT_TRUE(mask.contains(QPoint(1, 1)));

  // The first-step left border and no right border.
  const QImage image = step->grab().toImage();
  EXPECT_EQ(image.pixelColor(0, step->height() / 2), QColor(188, 188, 188));
  EXPECT_NE(image.pixelColor(step->width() - 1, step->height() / 2), QColor(188, 188, 188));
}

TEST_F(BreadcrumbWidgetTest, ALongNameShrinksTheSharedFontForEveryStepForGood) {
  const qreal before = bar_.fonts().at(0).pointSizeF();
  bar_.AddStep(QStringLiteral("A VERY LONG NAME OF A STEP THAT DOES NOT FIT ITS BOX AT ALL"));
  const qreal after = bar_.fonts().at(0).pointSizeF();
  EXPECT_LT(after, before);
  for (int i = 0; i < bar_.StepCount(); ++i) {
    EXPECT_DOUBLE_EQ(bar_.step(i)->findChild<QLabel*>(QStringLiteral("main_text_label"))->font().pointSizeF(),
                     after);
  }
  bar_.Clear();
  EXPECT_EQ(bar_.StepCount(), 0);
  EXPECT_DOUBLE_EQ(bar_.fonts().at(0).pointSizeF(), after);
  bar_.AddStep(QStringLiteral("SHORT"));
  EXPECT_DOUBLE_EQ(bar_.fonts().at(0).pointSizeF(), after);
}

}  // namespace
