/*
 * Builds a row of step boxes with an arrow between neighbours and keeps their look in line with
 * one position. current_ and previous_ hold that position: moving, resetting or removing changes
 * them first, then UpdateStep and UpdateArrows derive states, edges and arrow pictures from them.
 * Adding or removing a step, a new option text and a resize also lead to RecomputeFonts, which
 * measures the labels and gives every step the same fonts. arrows_[i] stands between steps_[i] and
 * steps_[i + 1], so the two lists must change together.
 */
#include "BreadcrumbWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "BreadcrumbStepWidget.h"

const QString BreadcrumbWidget::ARROW_BEFORE_CURRENT_STYLE =
    QStringLiteral("border-image: url(:/kavri/Resources/Images/General/arrow1.png);");
const QString BreadcrumbWidget::ARROW_AFTER_CURRENT_STYLE =
    QStringLiteral("border-image: url(:/kavri/Resources/Images/General/arrow2.png);");
const QString BreadcrumbWidget::ARROW_OTHER_STYLE =
    QStringLiteral("border-image: url(:/kavri/Resources/Images/General/arrow3.png);");

// With current_ at -1 no step is current, so added steps stay STEP_NEXT until Reset or NextStep
// moves to index 0.
BreadcrumbWidget::BreadcrumbWidget(QWidget* parent)
    : QWidget(parent), current_(-1), previous_(-1), steps_layout_(nullptr) {
  QFont name_font = QApplication::font();
  name_font.setWeight(75);
  name_font.setPointSize(10);
  QFont option_font = QApplication::font();
  option_font.setWeight(50);
  option_font.setPointSize(9);
  // The order matches the kind index in RecomputeFonts. design_fonts_ keeps the starting sizes, so
  // texts can grow again when the bar gets wider.
  fonts_ << name_font << name_font << option_font;
  design_fonts_ = fonts_;

  if (objectName().isEmpty()) setObjectName(QStringLiteral("BreadcrumbWidget"));
  resize(400, 48);
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  // The step texts are fitted to the width the bar gets; they never widen it.
  setMinimumWidth(1);
  setWindowTitle(QString());
  steps_layout_ = new QHBoxLayout(this);
  steps_layout_->setObjectName(QStringLiteral("steps_layout"));
  steps_layout_->setSpacing(0);
  steps_layout_->setContentsMargins(0, 0, 0, 0);
}

// The layout is a child that QWidget's destructor deletes later, so Clear can still use it here.
BreadcrumbWidget::~BreadcrumbWidget() { Clear(); }

int BreadcrumbWidget::StepCount() const { return steps_.size(); }

// An index out of range gives nullptr, which lets current_step pass on a current_ of -1.
BreadcrumbStepWidget* BreadcrumbWidget::step(int index) const {
  return index >= 0 && index < steps_.size() ? steps_.at(index) : nullptr;
}

BreadcrumbStepWidget* BreadcrumbWidget::current_step() const { return step(current_); }

QWidget* BreadcrumbWidget::arrow(int index) const {
  return index >= 0 && index < arrows_.size() ? arrows_.at(index) : nullptr;
}

void BreadcrumbWidget::AddStep(QString name) {
  const int n = steps_.size();
  BreadcrumbStepWidget* added = nullptr;
  if (n == 0) {
    added = new BreadcrumbStepWidget(name, 1, STEP_NEXT, EDGE_FIRST, this);
  } else {
    auto* arrow = new QWidget(this);
    arrow->setFixedWidth(28);
    arrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    arrow->setStyleSheet(ARROW_OTHER_STYLE);
    steps_layout_->addWidget(arrow);
    arrows_.append(arrow);
    added = new BreadcrumbStepWidget(name, n + 1, STEP_NEXT, EDGE_LAST, this);
  }
  // Steps share the width evenly, which is the width their texts are fitted to.
  steps_layout_->addWidget(added, 1);
  steps_.append(added);
  // The new step must already be in steps_: the edges depend on its size, and this turns the
  // former last step into EDGE_MIDDLE.
  UpdateSteps();
  RecomputeFonts();
}

void BreadcrumbWidget::Reset() {
  current_ = 0;
  previous_ = -1;
  UpdateSteps();
}

void BreadcrumbWidget::NextStep() {
  // Also stops on an empty bar, where current_ is -1 and the size minus one is -1 too.
  if (current_ >= steps_.size() - 1) return;
  previous_ = current_;
  current_ = current_ + 1;
  // Both indexes are set before this, since the arrows are styled from the pair. An index of -1 is
  // ignored by UpdateStep.
  UpdateStep(current_);
  UpdateStep(previous_);
}

void BreadcrumbWidget::PreviousStep() {
  if (current_ <= 0) return;
  previous_ = current_;
  current_ = current_ - 1;
  UpdateStep(current_);
  UpdateStep(previous_);
}

void BreadcrumbWidget::SetCurrentStepSubtext(QString text) {
  BreadcrumbStepWidget* current = current_step();
  if (current == nullptr) return;
  current->SetSubtext(std::move(text));
  // A long option text can lower the size shared by all the option labels, so every step is fitted
  // again.
  RecomputeFonts();
}

void BreadcrumbWidget::RemoveStep(int index) {
  if (index < 0 || index >= steps_.size()) return;
  BreadcrumbStepWidget* removed = steps_.takeAt(index);
  steps_layout_->removeWidget(removed);
  // Removing the current step leaves the bar with none. Otherwise the indexes behind the removed
  // one shift: with current_ 2 and previous_ 1, removing step 0 gives 1 and 0.
  if (index == current_) current_ = previous_ = -1;
  if (index < current_) current_ -= 1;
  if (index < previous_) previous_ -= 1;
  if (!steps_.isEmpty()) {
    // The arrow after the removed step goes with it, but the last step has none, so the one before
    // it goes. Of three steps, removing index 2 takes arrow 1, and removing index 0 takes arrow 0.
    int arrow_index = index;
    if (removed->edge() == EDGE_LAST) {
      steps_.last()->SetEdge(EDGE_LAST);
      arrow_index = index - 1;
    }
    if (arrow_index >= 0 && arrow_index < arrows_.size()) {
      QWidget* arrow = arrows_.takeAt(arrow_index);
      steps_layout_->removeWidget(arrow);
      delete arrow;
    }
    if (removed->edge() == EDGE_FIRST) steps_.first()->SetEdge(EDGE_FIRST);
  }
  // Deleted only now because its edge is read above to choose the arrow and the neighbour to
  // change.
  delete removed;
  UpdateSteps();
  RecomputeFonts();
}

void BreadcrumbWidget::Clear() {
  while (!steps_.isEmpty()) {
    BreadcrumbStepWidget* s = steps_.takeFirst();
    steps_layout_->removeWidget(s);
    delete s;
  }
  while (!arrows_.isEmpty()) {
    QWidget* a = arrows_.takeFirst();
    steps_layout_->removeWidget(a);
    delete a;
  }
}

void BreadcrumbWidget::UpdateSteps() {
  for (int i = 0; i < steps_.size(); ++i) UpdateStep(i);
}

void BreadcrumbWidget::UpdateStep(int index) {
  if (index < 0 || index >= steps_.size()) return;
  BreadcrumbStepWidget* s = steps_.at(index);
  // A lone step counts as the first.
  if (index == 0) {
    s->SetEdge(EDGE_FIRST);
  } else if (index == steps_.size() - 1) {
    s->SetEdge(EDGE_LAST);
  } else {
    s->SetEdge(EDGE_MIDDLE);
  }
  if (index == current_) {
    s->SetState(STEP_CURRENT);
  } else if (index < current_) {
    s->SetState(STEP_DONE);
  } else {
    s->SetState(STEP_NEXT);
  }
  UpdateArrows();
}

void BreadcrumbWidget::UpdateArrows() {
  if (arrows_.isEmpty()) return;
  const int count = steps_.size();
  auto set = [this](int i, const QString& style) {
    if (i >= 0 && i < arrows_.size()) arrows_.at(i)->setStyleSheet(style);
  };
  // A bar of four steps moving from 1 to 2 gets arrow 1 as the one before the current step and
  // arrow 2 as the one after it; arrow 0 goes back to the plain style.
  if (current_ > 0) set(current_ - 1, ARROW_BEFORE_CURRENT_STYLE);
  if (current_ >= 0 && current_ < count - 1) set(current_, ARROW_AFTER_CURRENT_STYLE);
  // The arrows around the previous step are reset, except one it shares with the current step,
  // which was styled just above. Moving back from 2 to 1, arrow 1 is shared and only arrow 2 is
  // reset.
  if (previous_ > 0 && previous_ != current_ + 1) set(previous_ - 1, ARROW_OTHER_STYLE);
  if (previous_ > 0 && previous_ < count - 1 && previous_ != current_ - 1) {
    set(previous_, ARROW_OTHER_STYLE);
  }
}

void BreadcrumbWidget::RecomputeFonts() {
  if (steps_.isEmpty()) return;
  int arrows_width = 0;
  for (QWidget* a : arrows_) arrows_width += a->minimumWidth();
  // Four steps and three arrows of 28 in a bar 400 wide give (400 - 84) / 4 = 79 for each step.
  // The share is computed, not read from the boxes, so it does not depend on the layout having
  // run.
  const int share =
      std::max(0, (contentsRect().width() - arrows_width) / static_cast<int>(steps_.size()));
  for (int kind = 0; kind < design_fonts_.size(); ++kind) {
    qreal size = design_fonts_.at(kind).pointSizeF();
    for (BreadcrumbStepWidget* s : steps_) {
      QLabel* label = kind == 0   ? s->name_label()
                      : kind == 1 ? s->compact_name_label()
                                  : s->subtext_label();
      // The tightest label of a kind sets the size for all steps, so equal texts look alike along
      // the bar.
      size = std::min(size, s->FitFont(label, design_fonts_.at(kind), s->TextWidth(label, share)));
    }
    fonts_[kind] = design_fonts_.at(kind);
    // If the tightest label needs 7 points, the kind is still set to 8.
    fonts_[kind].setPointSizeF(std::max(size, kSmallestPointSize));
  }
  for (BreadcrumbStepWidget* s : steps_) {
    s->SetTextWidths({s->TextWidth(s->name_label(), share),
                      s->TextWidth(s->compact_name_label(), share),
                      s->TextWidth(s->subtext_label(), share)});
  }
  ApplyFonts();
}

void BreadcrumbWidget::ApplyFonts() {
  for (BreadcrumbStepWidget* s : steps_) {
    s->SetFonts(fonts_);
    s->ApplyFonts();
  }
}

// The widget already has its new size here, so contentsRect gives the width to fit to.
void BreadcrumbWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RecomputeFonts();
}
