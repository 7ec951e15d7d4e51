#pragma once

#include <QTextEdit>

#include "core/KavriGuiExport.h"

// A text view of log pages. What is copied from it, to the clipboard or to the selection, is
// the page's text without the line breaks the log screens give its long words
// (SHOWN_BREAK_HTML), once a log screen has shown a page in it.
class KAVRI_GUI_EXPORT LogTextEdit : public QTextEdit {
 public:
  explicit LogTextEdit(QWidget* parent);
  ~LogTextEdit() override;

 protected:
  QMimeData* createMimeDataFromSelection() const override;
};
