#pragma once

#include "LogTextEdit.h"
#include "core/KavriGuiExport.h"

// A text view for read-only logs: the wheel scrolls, Ctrl + wheel never zooms.
class KAVRI_GUI_EXPORT NoZoomTextEdit : public LogTextEdit {
 public:
  explicit NoZoomTextEdit(QWidget* parent);
  ~NoZoomTextEdit() override;

 protected:
  void wheelEvent(QWheelEvent* event) override;
};
