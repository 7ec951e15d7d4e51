#pragma once

#include <QPushButton>

#include "core/KavriGuiExport.h"

// A push button that reports hover and focus as signals and its click with itself as
// argument. The program's screens reach it through button groups; the signals are there
// for tool plug-ins.
class KAVRI_GUI_EXPORT InfoButton : public QPushButton {
  Q_OBJECT

 public:
  explicit InfoButton(QWidget* parent);
  ~InfoButton() override;

 signals:
  void MouseEnter(QWidget* widget);
  void MouseLeave();
  void Clicked(QWidget* widget);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private slots:
  void HandleClick();
};
