#include "CustomTemplateButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "core/KavriDpi.h"

CustomTemplateButton::CustomTemplateButton(QWidget* parent) : QPushButton(parent) {
  // Designed at 96 DPI; the caption's font grows with the DPI bucket, so the tile does too.
  setFixedSize(qRound(240 * KavriDpi::ScaleFactor()), qRound(69 * KavriDpi::ScaleFactor()));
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
  // Right of the picture, which keeps its designed size and stays vertically centred.
  painter.drawText(QRect(61, 0, width() - 62, height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
  if (!image_.isNull()) painter.drawImage(QRect(15, (height() - 39) / 2, 39, 39), image_);
}
