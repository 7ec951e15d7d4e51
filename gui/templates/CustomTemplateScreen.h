#pragma once

#include <QString>

#include "core/KavriGuiExport.h"
#include "shell/KavriScreen.h"

class CustomTemplateButton;
class CustomTemplateExecuteSelectFileScreen;
class CustomTemplateNewScreen;
class QGridLayout;
class QLabel;
class QVBoxLayout;

// The widgets of the template entry screen, by object name.
struct CustomTemplateScreenForm {
  QVBoxLayout* verticalLayout = nullptr;
  QLabel* sub_custom_template_label = nullptr;
  QGridLayout* gridLayout = nullptr;
  QGridLayout* custom_template_grid = nullptr;
  void Setup(QWidget* screen);
};

// The screen behind the window's custom-template button: a short description and two
// buttons, one starting the create flow and one the execute flow. It owns the first screen
// of each flow, and every entry discards them with the rest of their flow.
class KAVRI_GUI_EXPORT CustomTemplateScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit CustomTemplateScreen(KavriController* controller);
  ~CustomTemplateScreen() override;

  const CustomTemplateScreenForm* form() const { return ui_; }
  CustomTemplateButton* create_button() const { return create_button_; }
  CustomTemplateButton* execute_button() const { return execute_button_; }
  CustomTemplateNewScreen* new_template_screen() const { return new_template_screen_; }
  CustomTemplateExecuteSelectFileScreen* select_file_screen() const { return select_file_screen_; }
  // Takes both flows out of the controller; their screens are deleted later from the event
  // loop, since the click that comes back here may belong to one of them.
  void DeleteFlowScreens(bool later = true);

  static const QString CREATE_IMAGE;
  static const QString EXECUTE_IMAGE;

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 private slots:
  void CreateClicked();
  void ExecuteClicked();

 private:
  CustomTemplateScreenForm* ui_;
  CustomTemplateButton* create_button_;
  CustomTemplateButton* execute_button_;
  CustomTemplateNewScreen* new_template_screen_;
  CustomTemplateExecuteSelectFileScreen* select_file_screen_;
};
