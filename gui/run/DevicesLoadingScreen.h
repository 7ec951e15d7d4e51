#pragma once

#include "core/KavriGuiExport.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "shell/KavriScreen.h"

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMovie;
class QPushButton;
class QVBoxLayout;

// The widgets of the devices loading screen, by object name.
struct DevicesLoadingScreenForm {
  QHBoxLayout* horizontalLayout;
  QGridLayout* gridLayout;
  QFrame* verticalFrame;
  QVBoxLayout* verticalLayout;
  QLabel* movie_label;
  QLabel* loading_label;
  void Setup(QWidget* screen);
};

// The one shared screen that scans the selected module's devices behind an animation. The
// screen that needs the devices connects to the result signals and goes here; the
// controller parks it meanwhile. After the scan the controller goes back to it and exactly
// one result signal follows; then every receiver is dropped, so a caller connects again
// before each visit.
class KAVRI_GUI_EXPORT DevicesLoadingScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit DevicesLoadingScreen(KavriController* controller);
  ~DevicesLoadingScreen() override;

  DevicesLoadingScreenForm* form() const { return form_; }
  QPushButton* cancel_button() const { return cancel_button_; }
  QMovie* movie() const { return movie_; }

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 signals:
  void ScanSucceeded();
  void ScanFailed();
  void ScanCanceled();

 protected slots:
  void OnScanFinish(mordu_service::ModuleInterfaceView* module);
  void OnScanCanceled();

 private:
  void DropResultReceivers();
  void DisconnectScanController();
  mordu_service::ModuleInterfaceView* selected_module() const;

  bool stop_requested_;
  QPushButton* cancel_button_;
  QMovie* movie_;
  DevicesLoadingScreenForm* form_;
};
