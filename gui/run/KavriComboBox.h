#pragma once

#include <QComboBox>

#include "core/KavriGuiExport.h"

class QScreen;

// A combo box whose list is at most ten rows high, opens over the box itself and closes
// when the desktop's work area changes (a docked task bar would otherwise leave it
// hanging in the wrong place).
class KAVRI_GUI_EXPORT KavriComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit KavriComboBox(QWidget* parent);

  void showPopup() override;

  static constexpr int kMaximumVisibleRows = 10;
  // The look of the run-count boxes of the tests and run-all screens.
  static const char* const RUN_COUNT_STYLE;

 private slots:
  void onWorkAreaResized();

 private:
  void WatchScreen(QScreen* screen);
};
