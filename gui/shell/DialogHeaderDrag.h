#pragma once

#include <QPoint>

#include "core/KavriGuiExport.h"

class QMouseEvent;
class QWidget;

// Moves a frameless dialog while its header is dragged (the close button excepted). Any
// release ends the drag, also one that happens off the header.
class KAVRI_GUI_EXPORT DialogHeaderDrag {
 public:
  void Press(QWidget* dialog, QWidget* header, QWidget* close_button, QMouseEvent* event);
  void Move(QWidget* dialog, QMouseEvent* event);
  void Release(QWidget* dialog);

 private:
  bool dragging_ = false;
  QPoint press_position_;
};
