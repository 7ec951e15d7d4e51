/*
 * Builds a tree of check boxes from the context's selected module and devices, and converts the
 * boxes left checked into DiagnosticsSuite objects appended to that context. OnEnter decides
 * whether the tree is out of date and, if so, clears and rebuilds it; otherwise the rows and their
 * ticks stay as they were. Building fills maps that lead from rows, boxes and info buttons to
 * devices, diagnostics and tests, and the slots for running and for descriptions read those maps
 * back. The maps hold raw pointers to the rows, so they must be emptied together with the tree.
 */
#include "TestsScreen.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "ExecutionScreen.h"
#include "GroupableCheckBox.h"
#include "InfoButton.h"
#include "KavriComboBox.h"
#include "SelectionEntryForms.h"
#include "common/FindOrAdd.h"
#include "core/DiagnosticsSuite.h"
#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "shell/DescriptionPopup.h"
#include "shell/KavriController.h"
#include "shell/KavriLook.h"

using mordu_service::DiagnosticList;
using mordu_service::DiagnosticView;
using mordu_service::ModuleInterfaceView;
using mordu_service::SystemComponentView;
using mordu_service::TestList;
using mordu_service::TestParameters;
using mordu_service::TestView;

void TestsScreenForm::Setup(QWidget* screen) {
  if (screen->objectName().isEmpty()) screen->setObjectName(QStringLiteral("TestsScreen"));
  screen->resize(552, 321);
  screen->setWindowTitle(QString());
  screen->setStyleSheet(QString());
  verticalLayout = new QVBoxLayout(screen);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 9, 0, 0);

  // Runs before the two size policies below, which go through pointers that the control bar has to
  // have filled in by then.
  SetupControlBar(
      screen, verticalLayout, "TestsScreen",
      QStringLiteral("GroupableCheckBox { font-weight: bold; font-size: 8pt; spacing: 5px; }"));
  controls_container_widget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  iterations_label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);

  tree_layout = new QHBoxLayout();
  tree_layout->setObjectName(QStringLiteral("tree_layout"));
  tests_treeWidget = new QTreeWidget(screen);
  tests_treeWidget->setObjectName(QStringLiteral("tests_treeWidget"));
  tests_treeWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  tests_treeWidget->setStyleSheet(QStringLiteral("background-color: white;"));
  tests_treeWidget->setFrameShape(QFrame::Box);
  tests_treeWidget->setFrameShadow(QFrame::Plain);
  tests_treeWidget->setLineWidth(0);
  tests_treeWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  tests_treeWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tests_treeWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tests_treeWidget->setDropIndicatorShown(false);
  // Nothing is selected or edited in the items themselves: the user's choice lives in the check
  // boxes placed on the rows as item widgets.
  tests_treeWidget->setSelectionMode(QAbstractItemView::NoSelection);
  tests_treeWidget->setIndentation(20);
  tests_treeWidget->setRootIsDecorated(true);
  tests_treeWidget->setItemsExpandable(true);
  tests_treeWidget->setExpandsOnDoubleClick(false);
  tests_treeWidget->setColumnCount(1);
  tests_treeWidget->header()->setVisible(false);
  tests_treeWidget->header()->setStretchLastSection(true);
  tree_layout->addWidget(tests_treeWidget);
  verticalLayout->addLayout(tree_layout);
}

TestsScreen::TestsScreen(KavriController* controller)
    : KavriScreen(controller),
      info_buttons_(nullptr),
      run_tests_button_(
          KavriLook::ActionButton(TranslationKeys::RUN_TESTS, TranslationKeys::RUN_TESTS_TOOLTIP)),
      back_button_(KavriLook::ActionButton(TranslationKeys::BACK, TranslationKeys::BACK_TOOLTIP)),
      popup_(new DescriptionPopup(nullptr)),
      form_(new TestsScreenForm()) {
  set_step(KavriTranslate(TranslationKeys::TESTS_STEP));
  set_selected_option(KavriTranslate(TranslationKeys::TESTS_SELECTED));
  form_->Setup(this);
  QWidget* scroll_top = new QWidget();
  // Qt places a widget added with AlignTop above the vertical scroll bar, so the bar starts 5
  // pixels lower.
  scroll_top->setFixedHeight(5);
  form_->tests_treeWidget->addScrollBarWidget(scroll_top, Qt::AlignTop);

  connect(form_->select_all_checkbox, &GroupableCheckBox::HasAtLeastOneChecked, this,
          &TestsScreen::UpdateRunTestsButton);
  connect(back_button_, &QPushButton::clicked, controller_, &KavriController::GoToPreviousScreen);
  // Qt calls slots in the order they were connected, so the checked tests reach the context before
  // the next connection leaves this screen. Swapping the two would show the next screen before the
  // suites exist.
  connect(run_tests_button_, &QPushButton::clicked, this, &TestsScreen::SetSelectedTests);
  connect(run_tests_button_, &QPushButton::clicked, controller_, &KavriController::GoToNextScreen);
  connect(&info_buttons_, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
          &TestsScreen::DisplayTestInfo);
  connect(controller_, &KavriController::OverlayClicked, this, &TestsScreen::HideTestInfo);
  connect(popup_, &DescriptionPopup::CloseClicked, this, &TestsScreen::HideTestInfo);
  popup_->SetSize(400, 150);

  // Makes the first OnEnter build the tree, whatever the context's change flag says.
  loaded_ = false;
}

// The popup was created without a parent, so it is deleted here. The form struct only points at
// the tree and its layouts; those belong to the screen and go with it.
TestsScreen::~TestsScreen() {
  delete run_tests_button_;
  delete back_button_;
  delete popup_;
  delete form_;
}

void TestsScreen::OnEnter() {
  controller_->AddAndShowActionWidget(back_button_);
  controller_->AddAndShowActionWidget(run_tests_button_);
  // Has to come before the flag is read below, since it may raise it.
  CheckSelectionChanged();
  KavriContext* context = controller_->execution_context();
  if (!loaded_ || context->selection_changed_) {
    // The button stays off while rows and boxes are replaced; BuildTestsTree turns it on again at
    // its end.
    run_tests_button_->setEnabled(false);
    ClearTestsTree();
    BuildTestsTree();
    loaded_ = true;
    context->selection_changed_ = false;
  }
  controller_->ShowBreadcrumb();
  controller_->ShowActionBar();
  controller_->ShowModuleName();
  controller_->HideGlobalButtons();
  if (ExecutionScreen::Globals().HasRunTimes()) ShowConfiguredRunTimes();
  repaint();
}

// Used when the run count is fixed outside this screen: the combo box is locked and its first
// entry overwritten to show the fixed value. A count of 25 shows as "25", while 0 or a negative
// count shows the INFINITE text.
void TestsScreen::ShowConfiguredRunTimes() {
  KavriComboBox* combo = form_->iterations_number_comboBox;
  const int run_times = ExecutionScreen::Globals().run_times();
  combo->setEnabled(false);
  const QString text =
      run_times > 0 ? QString::number(run_times) : KavriTranslate(TranslationKeys::INFINITE);
  const QFontMetrics metrics(combo->font());
  const int room = metrics.boundingRect(QStringLiteral("00000")).width();
  // The text is cut to the width of five zeros, and the tooltip keeps it whole. The cut text is
  // never read back as a number, because SetSelectedTests ignores the combo box when run times are
  // configured.
  combo->setItemText(0, metrics.elidedText(text, Qt::ElideRight, room));
  combo->setCurrentIndex(0);
  combo->setToolTip(text);
}

void TestsScreen::CheckSelectionChanged() {
  // Compared with the devices the tree was built from: the tree leaves out devices without
  // an applicable test, and those must not count as a change at every visit.
  KavriContext* context = controller_->execution_context();
  // Order does not count. With A and B built, a selection of B and A is unchanged; A and C has the
  // same size but fails on C.
  bool changed = context->selected_devices_.size() != built_devices_.size();
  for (SystemComponentView* device : context->selected_devices_) {
    if (!built_devices_.contains(device)) changed = true;
  }
  // The flag is only raised here, so a change reported from elsewhere survives until OnEnter has
  // rebuilt the tree.
  if (changed) context->selection_changed_ = true;
}

// Adds to the tree and the maps without emptying them, so ClearTestsTree must run first. A
// diagnostic is kept only if one of its tests applies to the device, and a device only if it keeps
// a diagnostic. Without a module the tree holds just the blank first row.
void TestsScreen::BuildTestsTree() {
  KavriContext* context = controller_->execution_context();
  ModuleInterfaceView* module = context->selected_module_;
  const std::string module_name = context->module_name_.toStdString();
  QTreeWidget* tree = form_->tests_treeWidget;
  setFocus(Qt::OtherFocusReason);
  built_devices_ = context->selected_devices_;
  // This blank row is added even when no device follows, so device rows start at index 1.
  QTreeWidgetItem* spacer_row = new QTreeWidgetItem();
  tree->addTopLevelItem(spacer_row);
  tree->setItemWidget(spacer_row, 0, new QWidget());
  if (module != nullptr) {
    for (SystemComponentView* device : context->selected_devices_) {
      QTreeWidgetItem* device_row = new QTreeWidgetItem();
      QWidget* container = new QWidget();
      QVBoxLayout* container_layout = new QVBoxLayout(container);
      container_layout->setContentsMargins(0, 0, 0, 5);
      GroupableCheckBox* device_box =
          new GroupableCheckBox(KavriTranslate(module_name, device->information().name), container);
      device_box->setFocusPolicy(Qt::NoFocus);
      container_layout->addWidget(device_box);
      int kept_diagnostics = 0;
      // Rows join the tree only once they are kept; item widgets wait for that too.
      QList<QPair<QTreeWidgetItem*, QWidget*>> pending_widgets;
      for (DiagnosticView* diagnostic : *module->diagnostics()) {
        QTreeWidgetItem* diagnostic_row = new QTreeWidgetItem();
        QWidget* diagnostic_widget = new QWidget();
        // The entry goes out of scope with this pass, while the widgets it set up stay in use
        // through the pointers copied from it.
        DiagnosticSelectionEntry diagnostic_entry;
        diagnostic_entry.Setup(diagnostic_widget);
        diagnostic_entry.diagnostic_checkBox->setText(
            KavriTranslate(module_name, diagnostic->name()));
        const std::string description = diagnostic->description();
        if (!description.empty()) {
          QLabel* label = diagnostic_entry.diagnostic_description;
          label->setText(KavriTranslate(module_name, description));
          const QFontMetrics metrics(label->font());
          const int one_line = std::max(1, metrics.boundingRect(label->text()).height());
          const int lines = static_cast<int>(
              std::ceil(static_cast<double>(label->sizeHint().height()) / one_line));
          label->setMaximumHeight(lines * metrics.lineSpacing());
        } else {
          diagnostic_entry.diagnostic_description->hide();
        }
        QList<QPair<QTreeWidgetItem*, QWidget*>> test_widgets;
        for (TestView* test : *diagnostic->tests()) {
          // Skipping before anything is created or mapped means that a diagnostic dropped below
          // leaves no map entries behind.
          if (!test->AppliesTo(device)) continue;
          QTreeWidgetItem* test_row = new QTreeWidgetItem(diagnostic_row);
          item_tests_[test_row] = test;
          QWidget* test_widget = new QWidget();
          TestSelectionEntry test_entry;
          test_entry.Setup(test_widget);
          test_entry.test_checkbox->setText(KavriTranslate(module_name, test->name()));
          if (!test->description().empty()) {
            // Only tests with a description join the button group and the map, so a click handled
            // by DisplayTestInfo has a text to show.
            info_buttons_.addButton(test_entry.info_pushButton);
            info_button_items_[test_entry.info_pushButton] = test_row;
          } else {
            test_entry.info_pushButton->hide();
          }
          // By default the tests of the first kept diagnostic of each device are checked. If X has
          // no applicable test and Y and Z do, X leaves the counter at 0, so Y's tests start
          // checked and Z's unchecked.
          test_entry.test_checkbox->setCheckState(kept_diagnostics == 0 ? Qt::Checked
                                                                        : Qt::Unchecked);
          test_widgets.append(qMakePair(test_row, test_widget));
          test_box_items_[test_entry.test_checkbox] = test_row;
          diagnostic_entry.diagnostic_checkBox->AddChild(test_entry.test_checkbox);
        }
        if (diagnostic_entry.diagnostic_checkBox->HasChildren()) {
          device_row->addChild(diagnostic_row);
          pending_widgets.append(qMakePair(diagnostic_row, diagnostic_widget));
          pending_widgets.append(test_widgets);
          device_box->AddChild(diagnostic_entry.diagnostic_checkBox);
          item_diagnostics_[diagnostic_row] = diagnostic;
          ++kept_diagnostics;
        } else {
          // Neither was handed to the tree, so nothing else would free them.
          delete diagnostic_widget;
          delete diagnostic_row;
        }
      }
      if (device_box->HasChildren()) {
        tree->addTopLevelItem(device_row);
        tree->setItemWidget(device_row, 0, container);
        // The tree finds a cell through its row's index, which exists only once the device row has
        // been added, so the widgets are placed after that.
        for (const auto& pending : pending_widgets)
          tree->setItemWidget(pending.first, 0, pending.second);
        item_devices_[device_row] = device;
        // Only kept devices join the top box, whose signal switches the run button.
        form_->select_all_checkbox->AddChild(device_box);
      } else {
        // The container is the parent of the device box and takes it along.
        delete container;
        delete device_row;
      }
    }
  }
  run_tests_button_->setEnabled(true);
  // A single device opens fully; with two or more, only the device rows show at first.
  if (context->selected_devices_.size() < 2) {
    tree->expandAll();
  } else {
    tree->collapseAll();
  }
}

// Lets go of the boxes, buttons and row pointers before the last line destroys the rows, so that
// no map or group is left with entries for them.
void TestsScreen::ClearTestsTree() {
  item_tests_.clear();
  form_->select_all_checkbox->RemoveAll();
  form_->select_all_checkbox->setCheckState(Qt::PartiallyChecked);
  // buttons() returns a list of its own, so removing from the group does not disturb the loop.
  for (QAbstractButton* button : info_buttons_.buttons()) info_buttons_.removeButton(button);
  item_diagnostics_.clear();
  item_devices_.clear();
  // With this list empty, any non-empty selection counts as changed at the next check.
  built_devices_.clear();
  test_box_items_.clear();
  info_button_items_.clear();
  form_->tests_treeWidget->clear();
}

// Walks the tree from device to diagnostic to test and appends one suite for each device that has
// at least one checked test.
void TestsScreen::SetSelectedTests() {
  KavriContext* context = controller_->execution_context();
  ModuleInterfaceView* module = context->selected_module_;
  // Every checked test gets the same copy of the module's parameters, or default ones when the
  // context has none for the module.
  TestParameters parameters;
  if (module != nullptr) {
    const auto found = context->parameters_.find(module->name());
    if (found != context->parameters_.end()) parameters = found->second;
  }
  // The member map leads from box to row; the walk below starts from rows and needs the reverse.
  QMap<QTreeWidgetItem*, GroupableCheckBox*> row_boxes;
  for (auto it = test_box_items_.begin(); it != test_box_items_.end(); ++it)
    row_boxes[it.value()] = it.key();
  QTreeWidget* tree = form_->tests_treeWidget;
  // Index 0 is the blank row. Two devices give a count of 3, and the loop visits 1 and 2.
  for (int top = 1; top < tree->topLevelItemCount(); ++top) {
    QTreeWidgetItem* device_row = tree->topLevelItem(top);
    DiagnosticList* diagnostics = new DiagnosticList();
    for (int d = 0; d < device_row->childCount(); ++d) {
      QTreeWidgetItem* diagnostic_row = device_row->child(d);
      TestList tests;
      for (int t = 0; t < diagnostic_row->childCount(); ++t) {
        QTreeWidgetItem* test_row = diagnostic_row->child(t);
        GroupableCheckBox* box = row_boxes.value(test_row, nullptr);
        TestView* test = item_tests_.value(test_row, nullptr);
        if (box != nullptr && test != nullptr && box->checkState() == Qt::Checked) {
          FindOrAdd(tests, test) = parameters;
        }
      }
      // Diagnostics without a checked test are left out, so an empty list below means that the
      // device has nothing to run.
      if (!tests.empty()) FindOrAdd(*diagnostics, item_diagnostics_.value(diagnostic_row)) = tests;
    }
    // No suite takes this list, so it is freed here; otherwise its pointer passes to the suite.
    if (diagnostics->empty()) {
      delete diagnostics;
      continue;
    }
    DiagnosticsSuite* suite = new DiagnosticsSuite();
    suite->device_ = item_devices_.value(device_row);
    suite->diagnostics_ = diagnostics;
    context->diagnostics_suites_.append(suite);
  }
  if (!ExecutionScreen::Globals().HasRunTimes()) {
    // toInt gives 0 for a text that is not a number.
    context->run_times_ = form_->iterations_number_comboBox->currentText().toInt();
  }
}

void TestsScreen::UpdateRunTestsButton(bool enabled) { run_tests_button_->setEnabled(enabled); }

void TestsScreen::DisplayTestInfo(QAbstractButton* button) {
  QTreeWidgetItem* row = info_button_items_.value(button, nullptr);
  // An unknown button gives a null row, and a null row gives a null test, so the one check below
  // covers both lookups.
  TestView* test = item_tests_.value(row, nullptr);
  if (test == nullptr) return;
  const std::string module_name = controller_->execution_context()->module_name_.toStdString();
  popup_->SetTitle(KavriTranslate(module_name, test->name()));
  popup_->SetText(KavriTranslate(module_name, test->description()));
  controller_->SetOverlayCentralWidget(popup_);
  controller_->ShowOverlay();
}

// Reached from a click on the overlay, the popup's close signal and Escape, even when no
// description is open. The popup itself is kept for the next one.
void TestsScreen::HideTestInfo() {
  controller_->HideOverlay();
  controller_->SetOverlayCentralWidget(nullptr);
}

void TestsScreen::OnKeyPress(QKeyEvent* e) {
  if (e != nullptr && e->key() == Qt::Key_Escape) HideTestInfo();
}

// Takes back what OnEnter put on the action bar but leaves the tree alone, so the ticks are still
// there on return with the same devices.
void TestsScreen::OnExit() {
  controller_->RemoveAndHideActionWidget(back_button_);
  controller_->RemoveAndHideActionWidget(run_tests_button_);
  controller_->ShowGlobalButtons();
}

bool TestsScreen::isBusy(QString&) { return false; }

// Nothing runs on this screen, so it can report itself stopped at once.
void TestsScreen::Stop() { emit Stopped(this); }

// Drops the pointers to devices, diagnostics and tests held by the maps, and makes the next
// OnEnter rebuild even for the same selection.
void TestsScreen::Unload() {
  ClearTestsTree();
  loaded_ = false;
}
