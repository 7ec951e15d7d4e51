#pragma once

#include <QString>
#include <QWidget>

#include "core/KavriGuiExport.h"

class KavriController;
class QKeyEvent;

// Base of every screen the controller shows. The controller calls OnExit on the screen it
// leaves before OnEnter on the one it enters, asks isBusy before closing, calls Stop (which
// must lead to exactly one Stopped(this)) and Unload when it drops the screen.
class KAVRI_GUI_EXPORT KavriScreen : public QWidget {
  Q_OBJECT

 public:
  explicit KavriScreen(KavriController* controller);
  ~KavriScreen() override;

  bool HasStep() const;
  QString step() const;
  void set_step(QString step);
  QString step_selected_option() const;
  void set_selected_option(QString option);
  bool IsLoaded() const;

 public slots:
  virtual void OnEnter();
  virtual void OnExit();
  virtual void OnKeyPress(QKeyEvent* e);
  virtual bool isBusy(QString& message) = 0;
  virtual void Stop() = 0;
  virtual void Unload() = 0;

 signals:
  void Stopped(KavriScreen* screen);

 protected:
  // Resolution metrics answer with the DPI bucket so that fonts and style sheets follow it.
  int metric(PaintDeviceMetric m) const override;

  KavriController* controller_;
  QString step_;
  QString selected_option_;
  bool loaded_;
};
