#pragma once

#include <QFont>
#include <QPixmap>
#include <QPushButton>
#include <QString>

#include "core/KavriGuiExport.h"
#include "mordu_service/ModuleInterfaceView.h"

// One module's button on the home screen: its icon, its translated name in at most two
// lines and, under them, its version while hovered or focused, or "not available" while
// disabled.
class KAVRI_GUI_EXPORT ModuleButton : public QPushButton {
  Q_OBJECT

 public:
  ModuleButton(mordu_service::ModuleInterfaceView* module, QWidget* parent);
  ~ModuleButton() override;

  mordu_service::ModuleInterfaceView* module() const { return module_; }
  QString name() const { return name_; }
  QString version() const { return version_; }
  QPixmap icon_pixmap() const { return icon_; }
  // The lines of the name as painted (two at most).
  QStringList NameLines() const;

 signals:
  void clicked(mordu_service::ModuleInterfaceView* module);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  int metric(PaintDeviceMetric m) const override;

 private:
  QFont name_font_;
  QFont version_font_;
  mordu_service::ModuleInterfaceView* module_;
  QString name_;
  QString version_;
  QPixmap icon_;
};
