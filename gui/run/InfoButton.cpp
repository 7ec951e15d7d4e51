/*
 * Reports pointer entry and focus gain through the same MouseEnter signal, and their ends through
 * MouseLeave, so a button both hovered and focused sends each of them twice. The plain click is
 * forwarded with the button as argument.
 */
#include "InfoButton.h"

InfoButton::InfoButton(QWidget* parent) : QPushButton(parent) {
  connect(this, &QAbstractButton::clicked, this, &InfoButton::HandleClick);
}

InfoButton::~InfoButton() = default;

void InfoButton::focusInEvent(QFocusEvent* event) {
  emit MouseEnter(this);
  QWidget::focusInEvent(event);
}

void InfoButton::focusOutEvent(QFocusEvent* event) {
  emit MouseLeave();
  QWidget::focusOutEvent(event);
}

void InfoButton::enterEvent(QEvent* event) {
  emit MouseEnter(this);
  QWidget::enterEvent(event);
}

void InfoButton::leaveEvent(QEvent* event) {
  emit MouseLeave();
  QWidget::leaveEvent(event);
}

void InfoButton::HandleClick() { emit Clicked(this); }
