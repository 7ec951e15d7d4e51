/*
 * Provides a label that behaves like a button, optionally with a checked state, a link-styled
 * variant of it, and a helper that shortens long label text. Mouse and keyboard releases both go
 * through Click, which emits the signals and flips the state, and then through RefreshVisualState,
 * which makes the look match checked_ again. The base class draws only a focus frame of its own;
 * LinkLabel turns the visual state into style sheets.
 */
#include "ClickableLabel.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "core/KavriDpi.h"

ClickableLabel::ClickableLabel(QWidget* parent)
    : QLabel(parent, Qt::WindowFlags()), checkable_(false), checked_(false) {
  setFocusPolicy(Qt::StrongFocus);
}

ClickableLabel::~ClickableLabel() = default;

void ClickableLabel::SetCheckable(bool on) {
  checkable_ = on;
  if (!on) {
    checked_ = false;
    ChangeVisualState(STATE_NORMAL);
  }
}

// Toggled is not emitted here; it reports user clicks only.
void ClickableLabel::SetChecked(bool on) {
  checked_ = on;
  ChangeVisualState(on ? STATE_HIGHLIGHTED : STATE_NORMAL);
}

void ClickableLabel::mousePressEvent(QMouseEvent*) { ChangeVisualState(STATE_HIGHLIGHTED); }

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->pos())) Click();
  // Runs even if the release fell outside the label, to undo the highlight set by the press.
  RefreshVisualState();
}

void ClickableLabel::keyReleaseEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Click();
      break;
    default:
      break;
  }
  RefreshVisualState();
}

void ClickableLabel::paintEvent(QPaintEvent* event) {
  // The painter lives in this block so that it is finished before QLabel::paintEvent paints on the
  // same widget. The frame therefore lies beneath the text.
  if (hasFocus()) {
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(palette().currentColorGroup(), QPalette::Dark);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
  QLabel::paintEvent(event);
}

void ClickableLabel::ChangeVisualState(int) {}

// Clicked and ClickedOnMe go out before the flip, so their direct handlers still see the old
// state, and a value they set through SetChecked is inverted afterwards if the label is checkable.
void ClickableLabel::Click() {
  emit Clicked();
  emit ClickedOnMe(this);
  if (checkable_) {
    checked_ = !checked_;
    emit Toggled(checked_);
  }
}

void ClickableLabel::RefreshVisualState() {
  ChangeVisualState(checked_ ? STATE_HIGHLIGHTED : STATE_NORMAL);
}

LinkLabel::LinkLabel(QWidget* parent) : ClickableLabel(parent) {
  // The factor is truncated, not rounded: 12 px at 96 DPI, 15 at 120, 18 at 144.
  font_style_ = QStringLiteral(".LinkLabel{font-size: %1px;}\n")
                    .arg(static_cast<int>(12 * KavriDpi::ScaleFactor()));
  // The rules are equally specific and the later one wins, so hover and focus must follow enabled.
  normal_style_ = QStringLiteral(
      ".LinkLabel:enabled{color: rgb(0, 0, 0);}\n"
      ".LinkLabel:hover{color: rgb(0,120,0);}\n"
      ".LinkLabel:focus{color: rgb(0,120,0);}\n");
  selected_style_ = QStringLiteral(
      ".LinkLabel:enabled{color: rgb(88, 157, 14);}\n"
      ".LinkLabel:hover{color: rgb(88,157,14);}"
      ".LinkLabel:focus{color: rgb(88,157,14);}");
  // Entries name modules' devices: their names are shown as they are, never as markup.
  setTextFormat(Qt::PlainText);
  setText(QStringLiteral("Untitled"));
  setStyleSheet(font_style_ + normal_style_);
  setGeometry(0, 0, 200, 10);
  setFocusPolicy(Qt::StrongFocus);
}

LinkLabel::~LinkLabel() = default;

void LinkLabel::ChangeVisualState(int state) {
  // setStyleSheet replaces the whole sheet, so the font rule has to be repeated each time.
  setStyleSheet(font_style_ + (state == STATE_HIGHLIGHTED ? selected_style_ : normal_style_));
}

namespace {

constexpr int kElideThreshold = 200;
constexpr int kElideBudget = 188;

// Right minus left plus one of the bounding rectangle, which is QRect's width.
int BoundingWidth(const QFontMetrics& metrics, const QString& text) {
  return metrics.boundingRect(text).width();
}

}  // namespace

// Text up to 200 px wide is shown whole. Anything wider goes into the tooltip in full and is cut
// from the end: if a dot measures 2 px, the budget is 188 - 6 = 182.
void SetElidedText(QLabel* label, QString text) {
  const QFontMetrics metrics(label->font());
  if (BoundingWidth(metrics, text) <= kElideThreshold) {
    label->setText(text);
    return;
  }
  label->setToolTip(text);
  const int budget = kElideBudget - 3 * metrics.boundingRect(QLatin1Char('.')).width();
  // A budget below the width of any one character must not take the loop past the
  // empty text.
  while (!text.isEmpty() && BoundingWidth(metrics, text) > budget) text.chop(1);
  label->setText(text + QStringLiteral("..."));
}
