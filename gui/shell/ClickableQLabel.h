#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include "core/KavriGuiExport.h"

// A link-like label: blue, underlined while hovered or focused, reporting clicks, the
// Space key and focus changes. The log history builds its entry rows from it.
class KAVRI_GUI_EXPORT ClickableQLabel : public QLabel {
  Q_OBJECT

 public:
  ClickableQLabel(QString text, QWidget* parent);
  ~ClickableQLabel() override;

  void SetTextColor(const QColor& color);

 signals:
  void clicked();
  // Spelt as the screens that connect to it expect.
  void aquiredFocus(ClickableQLabel* label);
  void lostFocus(ClickableQLabel* label);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QFont normal_font_;
  QFont hover_font_;
};
