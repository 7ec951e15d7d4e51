#include "KavriLook.h"

#include <QPushButton>

#include "core/KavriDpi.h"
#include "core/KavriTranslator.h"

QString KavriLook::ActionStyleSheet(ActionStyle style) {
  const int font_size = qRound(KavriDpi::ScaleValue(9, 7));
  switch (style) {
    case ACTION_MINIMUM:
      return QStringLiteral(".QPushButton{min-width: 90px;min-height: 28px;}");
    case ACTION_FONT:
      return QStringLiteral(".QPushButton{font-size: %1pt;}").arg(font_size);
    case ACTION_MINIMUM_FONT:
      return QStringLiteral(".QPushButton{min-width: 90px;min-height: 28px; font-size: %1pt;}")
          .arg(font_size);
    case ACTION_PLAIN:
      break;
  }
  return QString();
}

QPushButton* KavriLook::ActionButton(ActionStyle style) {
  QPushButton* button = new QPushButton(nullptr);
  button->setAccessibleName(WHITE_BUTTON);
  const QString sheet = ActionStyleSheet(style);
  if (!sheet.isEmpty()) button->setStyleSheet(sheet);
  return button;
}

QPushButton* KavriLook::ActionButton(const std::string& text_key, const std::string& tooltip_key,
                                     ActionStyle style) {
  QPushButton* button = ActionButton(style);
  button->setText(KavriTranslate(text_key));
  if (!tooltip_key.empty()) button->setToolTip(KavriTranslate(tooltip_key));
  return button;
}

QPushButton* KavriLook::SmallArrowButton(QWidget* parent, const QString& object_name,
                                         const QString& text) {
  QPushButton* button = new QPushButton(parent);
  button->setObjectName(object_name);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  button->setFixedSize(22, 22);
  button->setAccessibleName(SMALL_WHITE_ARROW_BUTTON);
  button->setText(text);
  return button;
}
