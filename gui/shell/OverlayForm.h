#pragma once

#include <QWidget>

#include "core/KavriGuiExport.h"

class QGridLayout;
class QHBoxLayout;

// The textured layer the controller lays over the current screen, holding one widget (a
// description pop-up) near its top. A click outside that widget reports Clicked().
class KAVRI_GUI_EXPORT OverlayForm : public QWidget {
  Q_OBJECT

 public:
  explicit OverlayForm(QWidget* parent);
  ~OverlayForm() override;

  // Takes out whatever the middle held (un-parented, not deleted) and puts `widget` there;
  // null leaves the middle empty.
  void SetCentralWidget(QWidget* widget);
  QWidget* central_widget() const { return central_widget_; }

  static const QString TEXTURE_IMAGE;

 signals:
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Form {
    QGridLayout* gridLayout;
    QHBoxLayout* widget_layout;
  };

  Form* form_;
  bool pressed_;
  QWidget* central_widget_;
};
