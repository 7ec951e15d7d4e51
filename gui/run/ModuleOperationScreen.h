#pragma once

#include <QList>
#include <QMap>

#include "ForkScreen.h"
#include "core/KavriGuiExport.h"
#include "mordu_service/ToolView.h"

class DiagnosticSelectionScreen;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// The widgets of the module operation screen, by object name.
struct ModuleOperationScreenForm {
  QVBoxLayout* verticalLayout = nullptr;
  QGridLayout* grid_layout = nullptr;
  QGridLayout* gridLayout = nullptr;
  QRadioButton* radial_button_main_operation = nullptr;
  QLabel* label_main_module_description = nullptr;
  void Setup(QWidget* screen);
};

// The choice between a module's main operation (its diagnostics, through a nested
// selection screen) and one of its tools that has a GUI plug-in screen.
class KAVRI_GUI_EXPORT ModuleOperationScreen : public ForkScreen {
  Q_OBJECT

 public:
  explicit ModuleOperationScreen(KavriController* controller);
  ~ModuleOperationScreen() override;

  ModuleOperationScreenForm* form() const { return form_; }
  QButtonGroup* options() const { return options_; }
  QPushButton* next_button() const { return next_button_; }
  DiagnosticSelectionScreen* selection_screen() const { return selection_screen_; }
  // The tool that each tool option stands for, by flow index.
  QMap<int, mordu_service::ToolView*> option_tools() const { return option_tools_; }

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;

 protected slots:
  void GoToNextScreen();

 private:
  int AddOperationOption(QString name, QString description);
  void DropOptions();

  QButtonGroup* options_;
  ModuleOperationScreenForm* form_;
  QPushButton* next_button_;
  DiagnosticSelectionScreen* selection_screen_;
  QMap<int, mordu_service::ToolView*> option_tools_;
  // The rows that AddOperationOption made, so that a rebuild can drop them.
  QList<QWidget*> option_widgets_;
  QList<QGridLayout*> option_layouts_;
};
