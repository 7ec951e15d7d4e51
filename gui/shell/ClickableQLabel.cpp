#include "ClickableQLabel.h"

#include <QEvent>
#include <QKeyEvent>

#include "core/KavriDpi.h"

ClickableQLabel::ClickableQLabel(QString text, QWidget* parent) : QLabel(text, parent) {
  // The factor is truncated first: 14 px up to 144 DPI, 28 px at 192 DPI.
  const int pixels = 14 * static_cast<int>(KavriDpi::ScaleFactor());
  normal_font_.setPixelSize(pixels);
  hover_font_.setPixelSize(pixels);
  hover_font_.setUnderline(true);
  setFont(normal_font_);
  SetTextColor(QColor(0, 102, 204));
}

ClickableQLabel::~ClickableQLabel() = default;

void ClickableQLabel::SetTextColor(const QColor& color) {
  setStyleSheet(QStringLiteral(".ClickableQLabel:enabled{                         color: rgb(") +
                QString::number(color.red()) + QStringLiteral(",") +
                QString::number(color.green()) + QStringLiteral(",") +
                QString::number(color.blue()) + QStringLiteral(");                      }"));
}

void ClickableQLabel::mousePressEvent(QMouseEvent*) { emit clicked(); }

void ClickableQLabel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) emit clicked();
  event->accept();
}

void ClickableQLabel::focusInEvent(QFocusEvent*) {
  setFont(hover_font_);
  emit aquiredFocus(this);
  repaint();
}

void ClickableQLabel::focusOutEvent(QFocusEvent*) {
  setFont(normal_font_);
  emit lostFocus(this);
  repaint();
}

void ClickableQLabel::enterEvent(QEvent*) {
  if (isEnabled()) {
    setFont(hover_font_);
    repaint();
  }
}

void ClickableQLabel::leaveEvent(QEvent*) {
  // The focused row stays underlined: the focus, not the pointer, says which row Space opens.
  setFont(hasFocus() ? hover_font_ : normal_font_);
  repaint();
}

void ClickableQLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && !isEnabled()) setFont(normal_font_);
  // A label that takes the focus draws its text through a document of QLabel's, which
  // learns of a new font only here: without it the underline would be in font() alone.
  QLabel::changeEvent(event);
}
