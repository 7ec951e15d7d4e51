#pragma once

#include <QButtonGroup>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QVector>

#include "core/KavriGuiExport.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "mordu_service/ToolView.h"
#include "shell/KavriScreen.h"

class AllTestsScreen;
class DiagnosticSelectionScreen;
class ModuleButton;
class ModuleOperationScreen;
class ModulesGridLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The widgets of the modules screen, by object name.
struct ModulesScreenForm {
  QVBoxLayout* verticalLayout = nullptr;
  QStackedWidget* modules_screen_stackedWidget = nullptr;
  QWidget* no_modules_page = nullptr;
  QVBoxLayout* verticalLayout_3 = nullptr;
  QFrame* no_modules_frame = nullptr;
  QHBoxLayout* horizontalLayout_3 = nullptr;
  QLabel* label = nullptr;
  QWidget* modules_page = nullptr;
  QVBoxLayout* verticalLayout_2 = nullptr;
  QFrame* buttons_frame = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QScrollArea* buttons_scrollArea = nullptr;
  QWidget* buttons_scrollContent = nullptr;
  void Setup(QWidget* screen);
};

// The home screen: one button per loaded diagnostic module, in name order, each usable
// once its component check says the module has something to test here. Entering it while
// no screen is busy reloads the service's modules and rebuilds the buttons. Choosing a
// module loads its tools' GUI plug-ins and opens its fork screen.
class KAVRI_GUI_EXPORT ModulesScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit ModulesScreen(KavriController* controller);
  ~ModulesScreen() override;

  ModulesScreenForm* form() const { return form_; }
  QPushButton* all_tests_button() const { return all_tests_button_; }
  const QButtonGroup& buttons_group() const { return buttons_group_; }
  QMap<int, QString> button_modules() const { return button_modules_; }
  ModulesGridLayout* grid_layout() const { return grid_layout_; }
  DiagnosticSelectionScreen* selection_screen() const { return selection_screen_; }
  ModuleOperationScreen* operation_screen() const { return operation_screen_; }
  AllTestsScreen* all_tests_screen() const { return all_tests_screen_; }
  QMap<mordu_service::ToolView*, KavriScreen*> plugin_screens() const { return plugin_screens_; }
  int plugin_library_count() const { return plugin_libraries_.size(); }

 signals:
  void ModulesValidationStarted();
  void ModulesValidationFinished(bool enable);

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;
  void SetSelectedModule(mordu_service::ModuleInterfaceView* module);
  void DisplayModulesErrorsMessage(QVector<QString> modules);
  void AllTestsExecute();

 protected slots:
  void ModuleCheckFinish(mordu_service::ModuleInterfaceView* mi, bool available);

 private:
  void ReloadModules();
  bool LoadModuleTranslation(QString name);
  void ClearModules();
  void ShowAllTestsButton();
  void RequestModuleChecks();
  void DeleteSelectionScreens();
  void LoadGuiTools(mordu_service::ModuleInterfaceView* module);
  void ReleaseGuiTools();
  // Loads the tool's plug-in from one listed file; true when it gave a screen.
  bool LoadGuiTool(mordu_service::ToolView* tool, const std::string& entry);

  bool stop_requested_;
  QMap<void*, mordu_service::ToolView*> plugin_libraries_;
  QMap<mordu_service::ToolView*, KavriScreen*> plugin_screens_;
  QMap<int, QString> button_modules_;
  QButtonGroup buttons_group_;
  QMap<mordu_service::ModuleInterfaceView*, ModuleButton*> pending_checks_;
  ModulesScreenForm* form_;
  ModuleOperationScreen* operation_screen_;
  DiagnosticSelectionScreen* selection_screen_;
  AllTestsScreen* all_tests_screen_;
  ModulesGridLayout* grid_layout_;
  QPushButton* all_tests_button_;
  QMutex mutex_;
};
