#pragma once

#include <QImage>
#include <QPushButton>
#include <QString>

#include "core/KavriGuiExport.h"

// The large picture button of the template entry screen: its icon on the left and its
// caption, upper-cased and bold, beside it.
class KAVRI_GUI_EXPORT CustomTemplateButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CustomTemplateButton(QWidget* parent = nullptr);

  // A failed load leaves no image, which draws nothing.
  void SetTextAndImage(QString text, QString image_path);
  QString caption() const { return text_; }
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QImage image_;
};
