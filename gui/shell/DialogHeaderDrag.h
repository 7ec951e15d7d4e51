#pragma once

#include <QPoint>

#include "core/KavriGuiExport.h"

class QMouseEvent;
class QWidget;

// Moves a frameless dialog while its header is dragged (the close button excepted). Any
// release ends the drag, also one that happens off the header.
class KAVRI_GUI_EXPORT DialogHeaderDrag {
 public:
  // The header that starts a drag and the button inside it that does not; set before the
  // first press.
  void Attach(QWidget* header, QWidget* close_button);
  void Press(QWidget* dialog, QMouseEvent* event);
  void Move(QWidget* dialog, QMouseEvent* event);
  void Release(QWidget* dialog);

 private:
  QWidget* header_ = nullptr;
  QWidget* close_button_ = nullptr;
  bool dragging_ = false;
  QPoint press_position_;
};
