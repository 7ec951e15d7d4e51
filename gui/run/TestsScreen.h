#pragma once

#include <QButtonGroup>
#include <QMap>
#include <QVector>

#include "SelectionEntryForms.h"
#include "core/KavriGuiExport.h"
#include "mordu_service/DiagnosticView.h"
#include "mordu_service/SystemComponentView.h"
#include "mordu_service/TestView.h"
#include "shell/KavriScreen.h"

class DescriptionPopup;
class GroupableCheckBox;
class QAbstractButton;
class QHBoxLayout;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// The widgets of the tests screen, by object name.
struct TestsScreenForm : SelectionControlBarForm {
  QVBoxLayout* verticalLayout = nullptr;
  QHBoxLayout* tree_layout = nullptr;
  QTreeWidget* tests_treeWidget = nullptr;
  void Setup(QWidget* screen);
};

// The step of the custom-tests flow between the devices and the execution: for every
// chosen device, the module's diagnostics with the tests that apply to it, as a tree of
// tri-state boxes; the run count; the tests' descriptions. RUN_TESTS turns the checked
// tests into the plan of the execution context.
class KAVRI_GUI_EXPORT TestsScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit TestsScreen(KavriController* controller);
  ~TestsScreen() override;

  TestsScreenForm* form() const { return form_; }
  QPushButton* run_tests_button() const { return run_tests_button_; }
  QPushButton* back_button() const { return back_button_; }
  DescriptionPopup* popup() const { return popup_; }
  // The rows of the tree by what they show.
  QMap<QTreeWidgetItem*, mordu_service::SystemComponentView*> item_devices() const {
    return item_devices_;
  }
  QMap<QTreeWidgetItem*, mordu_service::DiagnosticView*> item_diagnostics() const {
    return item_diagnostics_;
  }
  QMap<QTreeWidgetItem*, mordu_service::TestView*> item_tests() const { return item_tests_; }
  QMap<GroupableCheckBox*, QTreeWidgetItem*> test_box_items() const { return test_box_items_; }
  QMap<QAbstractButton*, QTreeWidgetItem*> info_button_items() const { return info_button_items_; }

 public slots:
  void OnEnter() override;
  void OnExit() override;
  void OnKeyPress(QKeyEvent* e) override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 private slots:
  void SetSelectedTests();
  void UpdateRunTestsButton(bool enabled);
  void DisplayTestInfo(QAbstractButton* button);
  void HideTestInfo();

 private:
  void CheckSelectionChanged();
  void BuildTestsTree();
  void ClearTestsTree();
  void ShowConfiguredRunTimes();

  QMap<GroupableCheckBox*, QTreeWidgetItem*> test_box_items_;
  QMap<QAbstractButton*, QTreeWidgetItem*> info_button_items_;
  QButtonGroup info_buttons_;
  QMap<QTreeWidgetItem*, mordu_service::SystemComponentView*> item_devices_;
  QMap<QTreeWidgetItem*, mordu_service::DiagnosticView*> item_diagnostics_;
  QMap<QTreeWidgetItem*, mordu_service::TestView*> item_tests_;
  QPushButton* run_tests_button_;
  QPushButton* back_button_;
  DescriptionPopup* popup_;
  TestsScreenForm* form_;
  // The device selection the tree was last built from.
  QVector<mordu_service::SystemComponentView*> built_devices_;
};
