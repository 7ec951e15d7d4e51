#pragma once

#include <QPointer>

#include "core/KavriGuiExport.h"
#include "shell/KavriScreen.h"

class QLabel;
class QPushButton;

// The system information screen. Until its reports land it shows its title and a back button that returns to the parked flow screen.
class KAVRI_GUI_EXPORT SystemInformationScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit SystemInformationScreen(KavriController* controller);
  ~SystemInformationScreen() override;

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 private:
  QLabel* title_label_;
  QLabel* description_label_;
  // Lives in the controller's action bar while the screen is shown.
  QPointer<QPushButton> back_button_;
};
