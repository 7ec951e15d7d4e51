#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include "core/KavriGuiExport.h"

class QPushButton;

// Places the help menu under its button: right edges aligned, the top 5 pixels below the
// button's last row, whatever the menu's width. Owned by the menu it watches.
class KAVRI_GUI_EXPORT KavriMenuPositioner : public QObject {
 public:
  explicit KavriMenuPositioner(QPushButton* button);
  ~KavriMenuPositioner() override;

  // Where the menu's top-left corner goes, in the button's coordinates.
  static QPoint MenuOrigin(const QRect& button_rect, int menu_width);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPushButton* button_;
};
