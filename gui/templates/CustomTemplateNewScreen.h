#pragma once

#include <QList>
#include <QVector>
#include <vector>

#include "TemplateEntry.h"
#include "core/KavriGuiExport.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "shell/KavriScreen.h"

class CustomTemplateNewProgressScreen;
class CustomTemplateScreen;
class CustomTemplateSelectionWidget;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMovie;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The widgets of the new-template screen, by object name.
struct CustomTemplateNewScreenForm {
  QHBoxLayout* horizontalLayout_3 = nullptr;
  QHBoxLayout* horizontalLayout_4 = nullptr;
  QWidget* widget = nullptr;
  QVBoxLayout* verticalLayout_4 = nullptr;
  QLabel* label = nullptr;
  QLineEdit* file_name_lineEdit = nullptr;
  QLabel* label_2 = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QLineEdit* directory_search_lineEdit = nullptr;
  QPushButton* directory_search_pushButton = nullptr;
  QFrame* line = nullptr;
  QVBoxLayout* verticalLayout_2 = nullptr;
  QStackedWidget* tests_stackedWidget = nullptr;
  QWidget* error_page = nullptr;
  QLabel* error_label = nullptr;
  QWidget* null_page = nullptr;
  QWidget* loading_page = nullptr;
  QLabel* movie_label = nullptr;
  QLabel* label_5 = nullptr;
  QWidget* success_page = nullptr;
  QLabel* label_3 = nullptr;
  CustomTemplateSelectionWidget* selection_widget = nullptr;
  void Setup(QWidget* screen);
};

// The first screen of the create flow: every available module is scanned, its tests that
// apply to a device found are listed, and the user names the template, picks its folder and
// ticks the tests to keep. Owns the progress screen of the last generation.
class KAVRI_GUI_EXPORT CustomTemplateNewScreen : public KavriScreen {
  Q_OBJECT

 public:
  CustomTemplateNewScreen(CustomTemplateScreen* entry_screen, KavriController* controller);
  ~CustomTemplateNewScreen() override;

  const CustomTemplateNewScreenForm* form() const { return ui_; }
  QPushButton* cancel_button() const { return cancel_button_; }
  QPushButton* generate_button() const { return generate_button_; }
  CustomTemplateNewProgressScreen* progress_screen() const { return progress_screen_; }
  // Takes the progress screen (with its finish screen) out of the controller; deleted
  // later from the event loop.
  void DeleteFlowScreens(bool later = true);

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 private slots:
  void GoToPreviousScreen();
  void GoToNextScreen();
  void SearchDirectory();
  void CheckSupports();
  void OnScanFinish(mordu_service::ModuleInterfaceView* module);
  void UpdateGenerateButtonState();

 private:
  void StartSupportCheck();
  void ContinueSupportCheck();
  void EndSupportCheck();
  void ShowLoadModuleError();

  CustomTemplateNewScreenForm* ui_;
  QPushButton* cancel_button_;
  QPushButton* generate_button_;
  CustomTemplateScreen* entry_screen_;
  CustomTemplateNewProgressScreen* progress_screen_;
  QMovie* loading_movie_;
  int pending_scans_;
  // The modules asked for and not yet answered: another screen's scans count for nothing.
  QVector<mordu_service::ModuleInterfaceView*> pending_modules_;
  bool any_supported_;
  QList<mordu_service::ModuleInterfaceView*> scanned_modules_;
  std::vector<TemplateEntry> entries_;
};
