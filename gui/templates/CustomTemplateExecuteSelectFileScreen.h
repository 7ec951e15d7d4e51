#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>
#include <vector>

#include "ExecutionAllTestsScreen.h"
#include "TemplateEntry.h"
#include "core/DiagnosticsSuite.h"
#include "core/KavriGuiExport.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "shell/KavriScreen.h"

class CustomTemplateExecutionScreen;
class CustomTemplateLogScreen;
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

// The widgets of the template-opening screen, by object name.
struct CustomTemplateExecuteSelectFileScreenForm {
  QHBoxLayout* horizontalLayout_4 = nullptr;
  QHBoxLayout* horizontalLayout_3 = nullptr;
  QWidget* widget = nullptr;
  QVBoxLayout* verticalLayout_4 = nullptr;
  QLabel* label_2 = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QLineEdit* file_name_lineEdit = nullptr;
  QPushButton* search_cfg_pushButton = nullptr;
  QFrame* line_2 = nullptr;
  QVBoxLayout* verticalLayout_3 = nullptr;
  QStackedWidget* tests_stackedWidget = nullptr;
  QWidget* null_page = nullptr;
  QWidget* loading_page = nullptr;
  QLabel* movie_label = nullptr;
  QLabel* label = nullptr;
  QWidget* error_page = nullptr;
  QLabel* error_label = nullptr;
  QWidget* success_page = nullptr;
  QLabel* modules_label = nullptr;
  CustomTemplateSelectionWidget* modules_widget = nullptr;
  QLabel* invalid_modules_label = nullptr;
  CustomTemplateSelectionWidget* invalid_modules_widget = nullptr;
  void Setup(QWidget* screen);
};

// The first screen of the execute flow: the user picks a template file; it is read, every
// available module is scanned afresh and matched against it, and the tests that can run and
// those that cannot are listed. The run button starts the template's execution and log
// screens, which this screen owns, with the plan in the template's module order.
class KAVRI_GUI_EXPORT CustomTemplateExecuteSelectFileScreen : public KavriScreen {
  Q_OBJECT

 public:
  CustomTemplateExecuteSelectFileScreen(CustomTemplateScreen* entry_screen,
                                        KavriController* controller);
  ~CustomTemplateExecuteSelectFileScreen() override;

  const CustomTemplateExecuteSelectFileScreenForm* form() const { return ui_; }
  QPushButton* back_button() const { return back_button_; }
  QPushButton* run_button() const { return run_button_; }
  CustomTemplateExecutionScreen* execution_screen() const { return execution_screen_; }
  CustomTemplateLogScreen* log_screen() const { return log_screen_; }
  const std::vector<TemplateEntry>& template_entries() const { return template_entries_; }
  const std::vector<TemplateEntry>& found_entries() const { return found_entries_; }
  const std::vector<TemplateEntry>& not_loaded_entries() const { return not_loaded_entries_; }
  // The split of the last match, as the two lists show it.
  const std::vector<TemplateEntry>& available_entries() const;
  const std::vector<TemplateEntry>& unavailable_entries() const;
  const ModulesSuites& ordered_suites() const { return ordered_suites_; }
  const QVector<mordu_service::ModuleInterfaceView*>& used_modules() const { return used_modules_; }
  QString file_name() const { return file_name_; }
  // Takes the execution and log screens out of the controller; deleted later from the
  // event loop.
  void DeleteFlowScreens(bool later = true);

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 private slots:
  void OpenTemplateFile();
  void GoToPreviousScreen();
  void ExecuteButtonPressed();
  void OnScanFinish(mordu_service::ModuleInterfaceView* module);

 private:
  void ScanAvailableModules();
  void ModuleScanFinish();
  // The template's tests that can run and those that cannot, each list in file order; also
  // fills not_loaded_entries_.
  void SplitTemplateEntries(std::vector<TemplateEntry>* available,
                            std::vector<TemplateEntry>* unavailable);
  void OrderSuitesByTemplate();
  void ShowMatchResult();
  void ShowError(const QString& text);
  // Frees the suites of earlier matches once no execution can still be using them.
  void ReleaseSuites();

  CustomTemplateExecuteSelectFileScreenForm* ui_;
  QPushButton* back_button_;
  QPushButton* run_button_;
  CustomTemplateScreen* entry_screen_;
  CustomTemplateExecutionScreen* execution_screen_;
  CustomTemplateLogScreen* log_screen_;
  QMovie* loading_movie_;
  int pending_scans_;
  // The modules asked for and not yet answered: another screen's scans count for nothing.
  QVector<mordu_service::ModuleInterfaceView*> pending_modules_;
  std::vector<TemplateEntry> template_entries_;
  std::vector<TemplateEntry> found_entries_;
  std::vector<TemplateEntry> not_loaded_entries_;
  bool has_unavailable_;
  QString file_name_;
  QVector<mordu_service::ModuleInterfaceView*> used_modules_;
  ModulesSuites matched_suites_;
  ModulesSuites ordered_suites_;
  // Every suite a match made, until released.
  QVector<DiagnosticsSuite*> owned_suites_;
};
