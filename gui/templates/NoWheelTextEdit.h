#pragma once

#include "core/KavriGuiExport.h"
#include "shell/LogTextEdit.h"

// A text view that leaves the mouse wheel to what holds it, so that the wheel over one
// module's log scrolls the whole page instead of the view.
class KAVRI_GUI_EXPORT NoWheelTextEdit : public LogTextEdit {
 public:
  explicit NoWheelTextEdit(QWidget* parent);
  ~NoWheelTextEdit() override;

 protected:
  void wheelEvent(QWheelEvent* event) override;
};
