/*
 * Gives the opened list its own size and place, and closes it when a screen's available area
 * changes. The constructor subscribes to the present screens and to those added later, so the
 * application object must exist before a box is built. showPopup lets Qt open the list first and
 * then adjusts the frame around it.
 */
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
  // The base call comes first because it places the container itself and would overwrite the
  // geometry set below.
  QComboBox::showPopup();
  QFrame* container = nullptr;
  for (QObject* child : children()) {
    container = qobject_cast<QFrame*>(child);
    if (container != nullptr) break;
  }
  if (container == nullptr) return;
  // The first row stands for all rows. Half a pixel is added per row before the product is cut to
  // an integer: 12 entries with a hint of 25 show 10 rows in 10 * 25.5 = 255 pixels.
  const float row_height = static_cast<float>(view()->sizeHintForRow(0)) + 0.5f;
  const float column_width = static_cast<float>(view()->sizeHintForColumn(0)) + 0.5f;
  container->setFixedHeight(
      static_cast<int>(static_cast<float>(std::min(count(), kMaximumVisibleRows)) * row_height));
  container->setMinimumWidth(static_cast<int>(column_width));
  // Subtracting pos() again leaves the global place of the box's top-left corner: for pos (10, 20)
  // in a window at (100, 200), (120, 240) becomes (110, 220).
  container->move(mapToGlobal(pos()) - pos());
}

void KavriComboBox::onWorkAreaResized() { hidePopup(); }

// The disabled value is dark enough (4.4 : 1 on #cccccc) to be read: configuration mode
// shows the configured run count in a disabled box.
const char* const KavriComboBox::RUN_COUNT_STYLE =
    "QComboBox { min-width: 52px; max-width: 52px; width: 52px; min-height: 28px; "
    "max-height: 28px; height: 28px; border: 1px solid #B2B2B2; border-radius: 3px; "
    "background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #D7D7D6, stop: 1 #FFFFFF); "
    "selection-background-color: #1E73DE; padding-left: 4px; }\n"
    "QComboBox:hover { border: 1px solid black; }\n"
    "QComboBox:disabled { border: 1px solid #c7c7c7; background: #cccccc; color: #595959; }\n"
    "QComboBox::drop-down { width: 25px; border: none; }\n"
    "QComboBox::down-arrow { image: url(:/kavri/Resources/Images/General/img_DropDown.png); "
    "margin-top: 3px; margin-left: 2px; }\n"
    "QComboBox::down-arrow:disabled { "
    "image: url(:/kavri/Resources/Images/General/img_DropDown_Disabled.png); }\n"
    "QComboBox QAbstractItemView { selection-background-color: #1E73DE; outline: none; }\n"
    "QComboBox QAbstractItemView::item { min-height: 25px; }";
