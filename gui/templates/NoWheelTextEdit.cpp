#include "NoWheelTextEdit.h"

#include <QWheelEvent>

NoWheelTextEdit::NoWheelTextEdit(QWidget* parent) : LogTextEdit(parent) {}

NoWheelTextEdit::~NoWheelTextEdit() = default;

// Ignored, the event goes on to the parent: the page's scroll area.
void NoWheelTextEdit::wheelEvent(QWheelEvent* event) { event->ignore(); }
