/*
 * Acts as an event filter that moves the button's menu into place each time the menu is shown,
 * when its width can be read.
 */
#include "KavriMenuPositioner.h"

#include <QEvent>
#include <QMenu>
#include <QPushButton>

KavriMenuPositioner::KavriMenuPositioner(QPushButton* button) : QObject(nullptr), button_(button) {}

KavriMenuPositioner::~KavriMenuPositioner() = default;

QPoint KavriMenuPositioner::MenuOrigin(const QRect& button_rect, int menu_width) {
  // A 100 x 30 button at (0, 0) with a 150-wide menu gives (99 - 149, 29 + 5) = (-50, 34).
  return QPoint(button_rect.right() - (menu_width - 1), button_rect.bottom() + 5);
}

bool KavriMenuPositioner::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show || button_ == nullptr || watched != button_->menu()) {
    return false;
  }
  QMenu* menu = button_->menu();
  menu->move(button_->mapToGlobal(MenuOrigin(button_->rect(), menu->width())));
  return true;
}
