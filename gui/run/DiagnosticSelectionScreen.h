#pragma once

#include "ForkScreen.h"
#include "core/KavriGuiExport.h"

class DevicesScreen;
class ExecutionLogScreen;
class ExecutionScreen;
class QButtonGroup;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class QVBoxLayout;
class TestsScreen;

// The widgets of the diagnostic selection screen, by object name.
struct DiagnosticSelectionScreenForm {
  QVBoxLayout* verticalLayout_2;
  QVBoxLayout* verticalLayout;
  QGridLayout* gridLayout_3;
  QRadioButton* radial_button_recommended;
  QLabel* label_recomended_description;
  QGridLayout* gridLayout_2;
  QRadioButton* radial_button_custom;
  QLabel* label_advanced_hint;
  QLabel* label_custom_brief_description;
  void Setup(QWidget* screen);
};

// The choice between the recommended tests (run at once on every device) and custom
// tests (devices and tests chosen first). Both choices scan the module's devices when the
// user confirms it.
class KAVRI_GUI_EXPORT DiagnosticSelectionScreen : public ForkScreen {
  Q_OBJECT

 public:
  explicit DiagnosticSelectionScreen(KavriController* controller);
  ~DiagnosticSelectionScreen() override;

  void SetBackButtonVisible(bool visible);

  DiagnosticSelectionScreenForm* form() const { return form_; }
  QPushButton* next_button() const { return next_button_; }
  QPushButton* back_button() const { return back_button_; }
  QButtonGroup* options() const { return options_; }
  DevicesScreen* devices_screen() const { return devices_screen_; }
  TestsScreen* tests_screen() const { return tests_screen_; }
  ExecutionScreen* execution_screen() const { return execution_screen_; }
  ExecutionLogScreen* execution_log_screen() const { return execution_log_screen_; }

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;

 private slots:
  void OnNextClicked();
  void SetRecommendedTestsState();
  void UpdateNextButton(int flow);

 private:
  DiagnosticSelectionScreenForm* form_;
  QPushButton* next_button_;
  QPushButton* back_button_;
  QButtonGroup* options_;
  DevicesScreen* devices_screen_;
  TestsScreen* tests_screen_;
  ExecutionScreen* execution_screen_;
  ExecutionLogScreen* execution_log_screen_;
};
