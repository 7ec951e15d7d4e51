#include "KavriComboBox.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

KavriComboBox::KavriComboBox(QWidget* parent) : QComboBox(parent) {
  // The work area is each screen's available geometry; screens plugged in later count too.
  for (QScreen* screen : QGuiApplication::screens()) WatchScreen(screen);
  connect(qApp, &QGuiApplication::screenAdded, this, &KavriComboBox::WatchScreen);
}

void KavriComboBox::WatchScreen(QScreen* screen) {
  if (screen == nullptr) return;
  connect(screen, &QScreen::availableGeometryChanged, this, &KavriComboBox::onWorkAreaResized,
          Qt::UniqueConnection);
}

void KavriComboBox::showPopup() {
  QComboBox::showPopup();
  QFrame* container = nullptr;
  for (QObject* child : children()) {
    container = qobject_cast<QFrame*>(child);
    if (container != nullptr) break;
  }
  if (container == nullptr) return;
  const float row_height = static_cast<float>(view()->sizeHintForRow(0)) + 0.5f;
  const float column_width = static_cast<float>(view()->sizeHintForColumn(0)) + 0.5f;
  container->setFixedHeight(
      static_cast<int>(static_cast<float>(std::min(count(), kMaximumVisibleRows)) * row_height));
  container->setMinimumWidth(static_cast<int>(column_width));
  container->move(mapToGlobal(pos()) - pos());
}

void KavriComboBox::onWorkAreaResized() { hidePopup(); }
