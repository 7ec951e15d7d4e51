#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QVector>

#include "ExecutionAllTestsScreen.h"
#include "core/DiagnosticsSuite.h"
#include "core/KavriGuiExport.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "run/ForkScreen.h"
#include "run/SelectionEntryForms.h"

class ExecutionLogScreenAllTests;
class QCheckBox;
class QFrame;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The widgets of the run-all screen, by object name.
struct AllTestsScreenForm : SelectionControlBarForm {
  QVBoxLayout* verticalLayout = nullptr;
  QScrollArea* scrollArea = nullptr;
  QWidget* scrollAreaWidgetContents_3 = nullptr;
  QVBoxLayout* verticalLayout_4 = nullptr;
  QFrame* fame_1 = nullptr;
  QVBoxLayout* verticalLayout_3 = nullptr;
  QWidget* item_1 = nullptr;
  QFrame* frame_2 = nullptr;
  QVBoxLayout* verticalLayout_5 = nullptr;
  QWidget* item_2 = nullptr;
  QFrame* line = nullptr;
  QFrame* frame_3 = nullptr;
  QVBoxLayout* verticalLayout_6 = nullptr;
  QWidget* item_3 = nullptr;
  void Setup(QWidget* screen);
};

// Runs every available module's tests in one pass: the user picks quick, extended and
// unattended tests and the number of runs; the run button has every available module's
// devices scanned, builds the plan of each module from the chosen kinds and moves on to the
// run-all execution screen and then its log. The screen owns the plan's suites.
class KAVRI_GUI_EXPORT AllTestsScreen : public ForkScreen {
  Q_OBJECT

 public:
  // The kinds of tests, keyed as the check boxes are.
  enum Kind { KIND_QUICK = 1, KIND_EXTENDED = 2, KIND_UNATTENDED = 4 };

  explicit AllTestsScreen(KavriController* controller);
  ~AllTestsScreen() override;

  const AllTestsScreenForm* form() const { return ui_; }
  QPushButton* run_button() const { return run_button_; }
  QPushButton* back_button() const { return back_button_; }
  ExecutionAllTestsScreen* execution_screen() const { return execution_screen_; }
  ExecutionLogScreenAllTests* log_screen() const { return log_screen_; }
  const QMap<int, QCheckBox*>& kind_boxes() const { return kind_boxes_; }
  const QVector<mordu_service::ModuleInterfaceView*>& scanned_modules() const {
    return scanned_modules_;
  }
  const ModulesSuites& components_suites() const { return components_suites_; }

 signals:
  void ModulesLoaded();

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;

 protected slots:
  void PrepareTests();
  void ScanComponents();
  void LoadModules(mordu_service::ModuleInterfaceView* module);
  void LoadComponents();
  void FillTests();
  void UpdateRunTestsButton();

 private:
  // The sum of the keys of the checked kinds.
  int CheckedKinds() const;
  void BuildRows();
  void ShowConfiguredRunTimes();
  void ShowNoTestsWarning();
  // Empties the plan and frees its suites, after the executions that may still use them.
  void ReleasePlan();

  AllTestsScreenForm* ui_;
  QPushButton* run_button_;
  QPushButton* back_button_;
  ExecutionAllTestsScreen* execution_screen_;
  ExecutionLogScreenAllTests* log_screen_;
  QMap<int, QCheckBox*> kind_boxes_;
  QVector<mordu_service::ModuleInterfaceView*> scanned_modules_;
  ModulesSuites components_suites_;
};
