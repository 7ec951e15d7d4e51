/*
 * Lays out text line by line with QTextLayout, once to measure and once to paint. heightForWidth()
 * counts the lines a given width needs, up to max_lines_, while paintEvent() draws them and
 * shortens the last permitted one. Both read the same text, wrap mode and line limit. Painting
 * also settles whether text was cut, keeps that in elided_ and signals a change.
 */
#include "ElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include "core/KavriDpi.h"

ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), parent) {
  // Layouts ask for heightForWidth() only when the size policy announces it.
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

ElidedLabel::ElidedLabel(QString text, QWidget* parent)
    : QFrame(parent),
      max_lines_(1),
      text_(std::move(text)),
      wrap_mode_(WordWrap),
      alignment_(NoAlign),
      elide_mode_(Qt::ElideRight),
      elided_(false),
      layout_wrap_(QTextOption::WordWrap) {}

ElidedLabel::~ElidedLabel() = default;

void ElidedLabel::set_text(QString text) {
  text_ = std::move(text);
  // elided() keeps its old answer until the repaint requested here has run.
  update();
}

void ElidedLabel::set_max_lines(int lines) { max_lines_ = lines; }

// An unknown mode is stored and returned by wrap_mode(), but the layout goes on wrapping as
// before.
void ElidedLabel::set_wrap_mode(int mode) {
  wrap_mode_ = mode;
  switch (mode) {
    case NoWrap:
      layout_wrap_ = QTextOption::NoWrap;
      break;
    case WordWrap:
      layout_wrap_ = QTextOption::WordWrap;
      break;
    case WrapAtWordBoundaryOrAnywhere:
      layout_wrap_ = QTextOption::WrapAtWordBoundaryOrAnywhere;
      break;
    default:
      break;
  }
}

void ElidedLabel::set_alignment(int alignment) { alignment_ = alignment; }

void ElidedLabel::set_elide_mode(Qt::TextElideMode mode) { elide_mode_ = mode; }

int ElidedLabel::heightForWidth(int width) const {
  QTextLayout layout(text_, font());
  QTextOption option;
  option.setWrapMode(layout_wrap_);
  layout.setTextOption(option);
  int lines = 0;
  layout.beginLayout();
  while (lines < max_lines_) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    ++lines;
  }
  layout.endLayout();
  const QMargins margins = contentsMargins();
  // Text that wraps to three lines under a limit of two, with a spacing of 15 and no margins,
  // gives 2 * 15 = 30.
  return margins.top() + lines * QFontMetrics(font()).lineSpacing() + margins.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (max_lines_ < 1) return;

  QPainter painter(this);
  const QFontMetrics metrics = painter.fontMetrics();
  const int spacing = metrics.lineSpacing();
  const QMargins margins = contentsMargins();

  QTextLayout layout(text_, painter.font());
  QTextOption option;
  option.setWrapMode(layout_wrap_);
  layout.setTextOption(option);

  bool elided = false;
  bool drawn = false;
  int line_number = 1;
  int offset = 0;
  layout.beginLayout();
  QTextLine line = layout.createLine();
  while (line.isValid()) {
    // The right margin is added, not taken off, as the label has always laid it out.
    line.setLineWidth(width() - margins.left() + margins.right());
    int y = offset + margins.top();
    if (alignment_ == AlignVCenter) {
      y = static_cast<int>((contentsRect().height() - layout.boundingRect().height()) * 0.5 + y);
    }
    if (height() < y + spacing || line_number >= max_lines_) {
      // The last line takes all the remaining text, not just its own wrapped part, so that
      // elidedText() can see that something is left over. With a limit of two and a second line
      // starting at character 20, it gets everything from 20 on.
      const QString rest = text_.mid(line.textStart());
      const QString shown = metrics.elidedText(rest, elide_mode_, width());
      // Centring applies only if this closing line is also the first; after a drawn line the text
      // starts at the left margin.
      if (!drawn && alignment_ == AlignSingleLineHCenter) {
        painter.drawText(QRect(margins.left(), y, width(), metrics.height()), Qt::AlignCenter,
                         shown);
      } else {
        painter.drawText(QPoint(margins.left(), y + metrics.ascent()), shown);
      }
      // One more valid line means that the text did not fit. Text that wraps to exactly max_lines_
      // lines yields none here and does not count as elided.
      line = layout.createLine();
      elided = line.isValid();
      break;
    }
    line.draw(&painter, QPoint(margins.left(), y));
    drawn = true;
    offset += spacing;
    ++line_number;
    line = layout.createLine();
  }
  layout.endLayout();

  if (elided != elided_) {
    // Stored before the signal, so a slot that calls elided() reads the new value.
    elided_ = elided;
    emit ElisionChanged(elided);
  }
}

int ElidedLabel::metric(PaintDeviceMetric m) const {
  return KavriDpi::Metric(m, QWidget::metric(m));
}
