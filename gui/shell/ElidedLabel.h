/*
 * Declares a label whose settings are Qt properties backed by plain fields, which measuring and
 * painting read. The setters store their value and only set_text() also asks for a repaint, so the
 * other settings show at the next paint. The elided property has no setter, because painting works
 * it out.
 */
#pragma once

#include <QFrame>
#include <QString>
#include <QTextOption>

#include "core/KavriGuiExport.h"

// A frame that draws its text on at most max_lines lines and elides the rest. Its
// properties can be set from style sheets ("qproperty-max_lines: 1;").
class KAVRI_GUI_EXPORT ElidedLabel : public QFrame {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE set_text)
  Q_PROPERTY(int max_lines READ max_lines WRITE set_max_lines)
  Q_PROPERTY(int wrap_mode READ wrap_mode WRITE set_wrap_mode)
  Q_PROPERTY(int alignment READ alignment WRITE set_alignment)
  Q_PROPERTY(Qt::TextElideMode elide_mode READ elide_mode WRITE set_elide_mode)
  Q_PROPERTY(bool elided READ elided)

 public:
  // The mode and alignment properties are plain ints, so these values are what a style sheet
  // writes, such as 2 for wrapping anywhere.
  enum WrapMode { NoWrap = 0, WordWrap = 1, WrapAtWordBoundaryOrAnywhere = 2 };
  Q_ENUM(WrapMode)
  enum Alignment { NoAlign = 0, AlignSingleLineHCenter = 1, AlignVCenter = 2 };
  Q_ENUM(Alignment)

  explicit ElidedLabel(QWidget* parent);
  ElidedLabel(QString text, QWidget* parent);
  ~ElidedLabel() override;

  QString text() const { return text_; }
  void set_text(QString text);
  int max_lines() const { return max_lines_; }
  void set_max_lines(int lines);
  int wrap_mode() const { return wrap_mode_; }
  void set_wrap_mode(int mode);
  int alignment() const { return alignment_; }
  void set_alignment(int alignment);
  Qt::TextElideMode elide_mode() const { return elide_mode_; }
  void set_elide_mode(Qt::TextElideMode mode);
  bool elided() const { return elided_; }

  int heightForWidth(int width) const override;

 signals:
  void ElisionChanged(bool elided);

 protected:
  void paintEvent(QPaintEvent* event) override;
  int metric(PaintDeviceMetric m) const override;

 private:
  // Below 1 no text is painted and heightForWidth() returns the vertical margins alone.
  int max_lines_;
  QString text_;
  int wrap_mode_;
  int alignment_;
  Qt::TextElideMode elide_mode_;
  // The result of the last paint that drew text.
  bool elided_;
  // wrap_mode_ translated for QTextOption; set_wrap_mode() keeps the two in step for the known
  // modes.
  QTextOption::WrapMode layout_wrap_;
};
