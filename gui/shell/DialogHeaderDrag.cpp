/*
 * Turns a dialog's mouse events into window moves: Press() decides whether a drag starts, and
 * dragging_ carries that decision to Move() and Release().
 */
#include "DialogHeaderDrag.h"

#include <QMouseEvent>
#include <QWidget>

void DialogHeaderDrag::Attach(QWidget* header, QWidget* close_button) {
  header_ = header;
  close_button_ = close_button;
}

void DialogHeaderDrag::Press(QWidget* dialog, QMouseEvent* event) {
  const QPoint in_header = header_->mapFrom(dialog, event->pos());
  const QPoint in_close = close_button_->mapFrom(dialog, event->pos());
  if (header_->rect().contains(in_header) && !close_button_->rect().contains(in_close)) {
    dragging_ = true;
    press_position_ = event->pos();
    dialog->setCursor(Qt::ClosedHandCursor);
  }
}

void DialogHeaderDrag::Move(QWidget* dialog, QMouseEvent* event) {
  // Keeps the grabbed point under the cursor: pressed at (40, 10) and now at global (500, 300),
  // the dialog goes to (460, 290).
  if (dragging_) dialog->move(event->globalPos() - press_position_);
}

void DialogHeaderDrag::Release(QWidget* dialog) {
  if (dragging_) {
    dragging_ = false;
    dialog->unsetCursor();
  }
}
