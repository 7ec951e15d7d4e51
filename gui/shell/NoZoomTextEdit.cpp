#include "NoZoomTextEdit.h"

#include <QAbstractScrollArea>

NoZoomTextEdit::NoZoomTextEdit(QWidget* parent) : LogTextEdit(parent) {}

NoZoomTextEdit::~NoZoomTextEdit() = default;

void NoZoomTextEdit::wheelEvent(QWheelEvent* event) {
  // QTextEdit's own handler zooms on Ctrl; the scroll area's only scrolls.
  QAbstractScrollArea::wheelEvent(event);
  updateMicroFocus();
}
