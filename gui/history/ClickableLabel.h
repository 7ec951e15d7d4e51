#pragma once

#include <QLabel>
#include <QString>

#include "core/KavriGuiExport.h"

// A label that reports clicks made with the mouse (press and release inside it) or with
// Space, Return and Enter, and that can be checkable. Its look changes only through the
// ChangeVisualState hook: 1 while pressed or selected, 2 otherwise.
class KAVRI_GUI_EXPORT ClickableLabel : public QLabel {
  Q_OBJECT

 public:
  enum VisualState { STATE_HIGHLIGHTED = 1, STATE_NORMAL = 2 };

  explicit ClickableLabel(QWidget* parent);
  ~ClickableLabel() override;

  // Turning it off also clears the selection.
  void SetCheckable(bool on);
  bool IsCheckable() const { return checkable_; }
  // Emits nothing.
  void SetChecked(bool on);
  bool IsChecked() const { return checked_; }

 signals:
  void Clicked();
  void ClickedOnMe(ClickableLabel* label);
  void Toggled(bool checked);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

  virtual void ChangeVisualState(int state);

 private:
  // Receivers connected directly still see the old checked state during ClickedOnMe.
  void Click();
  void RefreshVisualState();

  bool checkable_;
  bool checked_;
};

// The entry of a selectable list: black, green while hovered or focused, a lighter green
// while selected; its text size follows the screen's resolution.
class KAVRI_GUI_EXPORT LinkLabel : public ClickableLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(QWidget* parent);
  ~LinkLabel() override;

 protected:
  void ChangeVisualState(int state) override;

 private:
  QString font_style_;
  QString normal_style_;
  QString selected_style_;
};

// Fits `text` into 200 pixels of the label's font: a longer text is cut and ends with
// "...", and its whole form goes into the tooltip. A text that fits leaves the tooltip as
// it was.
KAVRI_GUI_EXPORT void SetElidedText(QLabel* label, QString text);
