#pragma once

#include "shell/KavriGuiExport.h"
#include "shell/KavriScreen.h"

class QLabel;

// The home screen. Until module loading and the module buttons land, entering it only
// reports a finished validation, so that the system information button comes on.
class KAVRI_GUI_EXPORT ModulesScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit ModulesScreen(KavriController* controller);
  ~ModulesScreen() override;

 signals:
  void ModulesValidationStarted();
  void ModulesValidationFinished(bool success);

 public slots:
  void OnEnter() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 private:
  QLabel* title_label_;
};
