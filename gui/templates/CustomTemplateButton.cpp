#include "CustomTemplateButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

CustomTemplateButton::CustomTemplateButton(QWidget* parent) : QPushButton(parent) {
  setFixedSize(240, 69);
}

void CustomTemplateButton::SetTextAndImage(QString text, QString image_path) {
  text_ = text.toUpper();
  image_ = QImage(image_path);
  // The accessible text, since the caption is painted rather than set.
  setAccessibleDescription(text_);
  update();
}

void CustomTemplateButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  painter.drawControl(QStyle::CE_PushButton, option);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  QFont font = painter.font();
  font.setPointSize(static_cast<int>(font.pointSizeF() * 1.2));
  font.setWeight(87);
  painter.setFont(font);
  painter.drawText(QRect(61, 0, 178, 69), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   text_);
  if (!image_.isNull()) painter.drawImage(QRect(15, 15, 39, 39), image_);
}
