/*
 * Lets the user choose kinds of tests, scans the available modules, builds a plan of suites and
 * hands it to the execution and log screens. The run button starts PrepareTests, which releases
 * the last plan and has the scans requested. LoadModules gathers the finished modules, and once
 * all are in, ModulesLoaded runs LoadComponents and then FillTests. These steps share
 * scanned_modules_ and components_suites_, which must be empty before a new scan. The suites are
 * raw pointers owned here, and the execution screen receives the same pointers, so they may be
 * freed only through ReleasePlan.
 */
#include "AllTestsScreen.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <string>

#include "ExecutionLogScreenAllTests.h"
#include "ModuleNameLess.h"
#include "common/FindOrAdd.h"
#include "core/DevicesScanController.h"
#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/MorduServiceExecutor.h"
#include "core/TranslationKeys.h"
#include "mordu_service/InputRequest.h"
#include "run/DevicesLoadingScreen.h"
#include "run/ExecutionScreen.h"
#include "run/GroupableCheckBox.h"
#include "run/KavriComboBox.h"
#include "run/SelectionEntryForms.h"
#include "shell/KavriController.h"
#include "shell/KavriDialog.h"
#include "shell/KavriLook.h"

using mordu_service::DiagnosticList;
using mordu_service::DiagnosticView;
using mordu_service::ModuleInterfaceView;
using mordu_service::SystemComponentView;
using mordu_service::TestList;
using mordu_service::TestView;

namespace {

// The three rows: container, texts, key, checked at first.
struct KindRow {
  QWidget* AllTestsScreenForm::*container;
  const std::string* text;
  const std::string* description;
  // One bit of Kind, so that keys can be added up and tested with &.
  int key;
  bool checked;
};

// A suite's diagnostics_ is deleted separately because LoadComponents allocates it separately. The
// device_ is left alone, as it comes from the module.
void DeleteSuites(const QVector<DiagnosticsSuite*>& suites) {
  for (DiagnosticsSuite* suite : suites) {
    if (suite == nullptr) continue;
    delete suite->diagnostics_;
    delete suite;
  }
}

// A frame holding one row container above a spacer.
QWidget* AddRowFrame(QWidget* parent, QVBoxLayout* column, QFrame*& frame, QVBoxLayout*& layout,
                     const char* frame_name, const char* layout_name, const char* item_name,
                     int top_margin) {
  frame = new QFrame(parent);
  frame->setObjectName(QLatin1String(frame_name));
  layout = new QVBoxLayout(frame);
  layout->setObjectName(QLatin1String(layout_name));
  layout->setSpacing(0);
  layout->setContentsMargins(0, top_margin, 0, 0);
  QWidget* item = new QWidget(frame);
  item->setObjectName(QLatin1String(item_name));
  layout->addWidget(item);
  // Takes the spare height inside the frame, so the row stays at its top.
  layout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
  column->addWidget(frame);
  return item;
}

}  // namespace

void AllTestsScreenForm::Setup(QWidget* screen) {
  if (screen->objectName().isEmpty()) screen->setObjectName(QStringLiteral("AllTestsScreen"));
  screen->resize(441, 194);
  screen->setWindowTitle(QString());
  screen->setStyleSheet(QStringLiteral(
      "QWidget#scrollAreaWidgetContents_3 { background-color: white; border: none; }\n"
      "QScrollArea#scrollArea { border: none; }"));
  verticalLayout = new QVBoxLayout(screen);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setContentsMargins(0, 0, 0, 0);

  SetupControlBar(
      screen, verticalLayout, "AllTestsScreen",
      QStringLiteral(".QLabel { \n  font-size: 8pt;\n  font-weight: bold;\n  spacing: 5px;\n}"));

  scrollArea = new QScrollArea(screen);
  scrollArea->setObjectName(QStringLiteral("scrollArea"));
  scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scrollArea->setWidgetResizable(true);
  // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
  scrollAreaWidgetContents_3 = new QWidget();
  scrollAreaWidgetContents_3->setObjectName(QStringLiteral("scrollAreaWidgetContents_3"));
  verticalLayout_4 = new QVBoxLayout(scrollAreaWidgetContents_3);
  verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
  verticalLayout_4->setSpacing(6);
  verticalLayout_4->setContentsMargins(0, 10, 0, 0);
  item_1 = AddRowFrame(scrollAreaWidgetContents_3, verticalLayout_4, fame_1, verticalLayout_3,
                       "fame_1", "verticalLayout_3", "item_1", 0);
  item_2 = AddRowFrame(scrollAreaWidgetContents_3, verticalLayout_4, frame_2, verticalLayout_5,
                       "frame_2", "verticalLayout_5", "item_2", 0);
  line = new QFrame(scrollAreaWidgetContents_3);
  line->setObjectName(QStringLiteral("line"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setStyleSheet(QStringLiteral("QFrame {\nborder-top: 1px solid gray;\n}"));
  verticalLayout_4->addWidget(line);
  item_3 = AddRowFrame(scrollAreaWidgetContents_3, verticalLayout_4, frame_3, verticalLayout_6,
                       "frame_3", "verticalLayout_6", "item_3", 10);
  verticalLayout_4->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  // Item 4 is the spacer just added; items 0 to 3 are the first two frames, the line and the third
  // frame. The stretch gives the spacer the free height, so inserting an item above it means
  // changing this index.
  verticalLayout_4->setStretch(4, 100);
  scrollArea->setWidget(scrollAreaWidgetContents_3);
  verticalLayout->addWidget(scrollArea);
}

AllTestsScreen::AllTestsScreen(KavriController* controller)
    : ForkScreen(controller),
      ui_(new AllTestsScreenForm()),
      run_button_(KavriLook::ActionButton(TranslationKeys::RUN_TESTS,
                                          TranslationKeys::RUN_TESTS_TOOLTIP,
                                          KavriLook::ACTION_MINIMUM)),
      back_button_(KavriLook::ActionButton(TranslationKeys::BACK, TranslationKeys::BACK_TOOLTIP,
                                           KavriLook::ACTION_MINIMUM)),
      execution_screen_(new ExecutionAllTestsScreen(controller)),
      log_screen_(new ExecutionLogScreenAllTests(controller)) {
  // Owned from the start, so that a screen destroyed before its first entry frees them too.
  screens_ << execution_screen_ << log_screen_;
  set_step(KavriTranslate(TranslationKeys::DIAGNOSTIC_SELECTION_STEP));
  ui_->Setup(this);
  connect(run_button_, &QPushButton::clicked, this, &AllTestsScreen::PrepareTests);
  connect(this, &ForkScreen::IsPossibleFlow, run_button_, &QPushButton::setEnabled);
  connect(back_button_, &QPushButton::clicked, controller_, &KavriController::HomeClicked);
  // Slots run in the order they were connected, and FillTests reads the plan that LoadComponents
  // builds. With these two lines swapped, FillTests would find the plan still empty and show the
  // warning.
  connect(this, &AllTestsScreen::ModulesLoaded, this, &AllTestsScreen::LoadComponents);
  connect(this, &AllTestsScreen::ModulesLoaded, this, &AllTestsScreen::FillTests);
}

AllTestsScreen::~AllTestsScreen() {
  // Asked while the execution screen still exists: a run in progress keeps the suites.
  ReleasePlan();
  DeleteFlowScreens();
  delete run_button_;
  delete back_button_;
  // Frees only the struct of pointers; the widgets made in Setup belong to this screen's widget
  // tree.
  delete ui_;
}

void AllTestsScreen::OnEnter() {
  controller_->AddAndShowActionWidget(back_button_);
  controller_->AddAndShowActionWidget(run_button_);
  controller_->ShowBreadcrumb();
  controller_->ShowModuleName();
  controller_->ShowActionBar();
  if (!loaded_) {
    // The constructor has already listed both screens, so the list is emptied first to keep them
    // from appearing twice.
    screens_.clear();
    screens_ << execution_screen_ << log_screen_;
    // Built once; an entry after Unload only puts the flow back.
    if (flows_.isEmpty()) {
      const int flow = CreateNewFlow(KavriTranslate(TranslationKeys::MAIN_MODULE_OPERATION));
      AddNewScreenToFlow(flow, execution_screen_);
      AddNewScreenToFlow(flow, log_screen_);
    }
    InstallFlow(0);
    // A later pass finds the boxes in place and leaves them, which keeps the user's choices and
    // avoids a second set in the same containers.
    if (kind_boxes_.isEmpty()) BuildRows();
    loaded_ = true;
  }
  if (ExecutionScreen::Globals().HasRunTimes()) ShowConfiguredRunTimes();
  ui_->select_all_checkbox->hide();
}

void AllTestsScreen::BuildRows() {
  // The container is a pointer to member, resolved against ui_ in the loop below. With these
  // defaults CheckedKinds starts at 1 + 4 = 5.
  const KindRow rows[] = {
      {&AllTestsScreenForm::item_1, &TranslationKeys::TESTS_QUICK,
       &TranslationKeys::TESTS_QUICK_DESCRIPTION, KIND_QUICK, true},
      {&AllTestsScreenForm::item_2, &TranslationKeys::TESTS_EXTENDED,
       &TranslationKeys::TESTS_EXTENDED_DESCRIPTION, KIND_EXTENDED, false},
      {&AllTestsScreenForm::item_3, &TranslationKeys::TESTS_UNATTENDED,
       &TranslationKeys::TESTS_UNATTENDED_DESCRIPTION, KIND_UNATTENDED, true},
  };
  for (const KindRow& row : rows) {
    DiagnosticSelectionEntry entry;
    entry.Setup(ui_->*row.container);
    entry.diagnostic_checkBox->setText(KavriTranslate(*row.text));
    entry.diagnostic_description->setText(KavriTranslate(*row.description));
    kind_boxes_.insert(row.key, entry.diagnostic_checkBox);
    // The clicked signal is not sent by setChecked, so setting the initial state below does not
    // run UpdateRunTestsButton.
    connect(entry.diagnostic_checkBox, &QCheckBox::clicked, this,
            &AllTestsScreen::UpdateRunTestsButton);
    entry.diagnostic_checkBox->setChecked(row.checked);
  }
}

void AllTestsScreen::ShowConfiguredRunTimes() {
  KavriComboBox* combo = ui_->iterations_number_comboBox;
  const int run_times = ExecutionScreen::Globals().run_times();
  combo->setEnabled(false);
  // A negative count runs until stopped, as 0 does.
  const QString text =
      run_times > 0 ? QString::number(run_times) : KavriTranslate(TranslationKeys::INFINITE);
  const QFontMetrics metrics(combo->font());
  const int room = metrics.horizontalAdvance(QStringLiteral("00000"));
  // The first item is overwritten with text cut to the width of five zeros. The tooltip carries
  // the text in full.
  combo->setItemText(0, metrics.elidedText(text, Qt::ElideRight, room));
  combo->setCurrentIndex(0);
  combo->setToolTip(text);
}

void AllTestsScreen::OnExit() {
  controller_->RemoveAndHideActionWidget(run_button_);
  controller_->RemoveAndHideActionWidget(back_button_);
  // A scan that ends after this no longer reaches LoadModules until ScanComponents connects it
  // again.
  disconnect(controller_->execution_context()->scan_controller_,
             &DevicesScanController::ScanFinished, this, &AllTestsScreen::LoadModules);
}

bool AllTestsScreen::isBusy(QString&) { return false; }

void AllTestsScreen::Stop() { emit Stopped(this); }

int AllTestsScreen::CheckedKinds() const {
  int kinds = 0;
  for (auto it = kind_boxes_.cbegin(); it != kind_boxes_.cend(); ++it) {
    // Quick and unattended together give 1 + 4 = 5. As the keys are separate bits, each sum stands
    // for exactly one combination of boxes.
    if (it.value()->checkState() == Qt::Checked) kinds += it.key();
  }
  return kinds;
}

void AllTestsScreen::UpdateRunTestsButton() {
  // Unattended alone chooses no tests: it only narrows quick and extended ones.
  run_button_->setEnabled((CheckedKinds() & (KIND_QUICK | KIND_EXTENDED)) != 0);
}

void AllTestsScreen::PrepareTests() {
  scanned_modules_.clear();
  // The old plan has to go before the scan, because LoadComponents appends to components_suites_
  // and would otherwise add the new suites to the old ones.
  ReleasePlan();
  ScanComponents();
  // Text that is not a number gives 0, which means running until stopped.
  controller_->execution_context()->run_times_ =
      ui_->iterations_number_comboBox->currentText().toInt(nullptr, 10);
}

void AllTestsScreen::ShowNoTestsWarning() {
  mordu_service::InputRequest request(TranslationKeys::WARNING,
                                      TranslationKeys::NO_AVAILABLE_TESTS_FOR_RUN_ALL,
                                      mordu_service::REQUEST_WARNING, mordu_service::BUTTONS_OK);
  // The request is declared before the dialog that points to it, so it is destroyed after it. The
  // call to exec returns only when the user has closed the dialog.
  KavriDialog dialog(&request, parentWidget());
  dialog.exec();
}

void AllTestsScreen::ScanComponents() {
  KavriContext* context = controller_->execution_context();
  // Iterates over its own copy, so a change to the context's list during the loop does not disturb
  // it.
  const QVector<ModuleInterfaceView*> modules = context->available_modules_;
  if (modules.isEmpty()) {
    ShowNoTestsWarning();
    return;
  }
  controller_->GoToScreen(context->devices_loading_screen_);
  DevicesScanController* scanner = context->scan_controller_;
  for (ModuleInterfaceView* module : modules) {
    // OnExit removes this connection, so making it before GoToScreen would lose it if that call
    // exits this screen. The unique flag keeps the loop from connecting once per module, which
    // would run LoadModules several times for one finished scan.
    connect(scanner, &DevicesScanController::ScanFinished, this, &AllTestsScreen::LoadModules,
            Qt::UniqueConnection);
    // A scan already running is not asked for again: its end is awaited.
    if (!scanner->IsScanning(module)) scanner->RequestScan(module);
  }
}

void AllTestsScreen::LoadModules(ModuleInterfaceView* module) {
  // A module that reports twice is listed once; otherwise the sizes could match before every
  // module is in.
  if (!scanned_modules_.contains(module)) scanned_modules_.append(module);
  if (scanned_modules_.size() == controller_->execution_context()->available_modules_.size()) {
    emit ModulesLoaded();
  }
}

void AllTestsScreen::LoadComponents() {
  // Scans can end in any order. Sorting here makes the order of the plan, and of the list
  // FillTests gives to the log screen, independent of that.
  std::sort(scanned_modules_.begin(), scanned_modules_.end(), ModuleNameLess);
  const int kinds = CheckedKinds();
  const bool unattended = (kinds & KIND_UNATTENDED) != 0;
  // True only when quick and extended are both chosen. The kind is then not checked at all, so
  // even a test with neither bit is taken.
  const bool any_kind = (kinds & (KIND_QUICK | KIND_EXTENDED)) == (KIND_QUICK | KIND_EXTENDED);
  controller_->execution_context()->unattended_ = unattended;
  for (ModuleInterfaceView* module : scanned_modules_) {
    // With no box checked the plan stays empty, and FillTests shows the warning.
    if (module == nullptr || kinds == 0) continue;
    QVector<DiagnosticsSuite*> suites;
    for (SystemComponentView* device : *module->system_components()) {
      DiagnosticList diagnostics;
      for (DiagnosticView* diagnostic : *module->diagnostics()) {
        TestList tests;
        for (TestView* test : *diagnostic->tests()) {
          if (!test->AppliesTo(device)) continue;
          if (unattended && test->RequiresUser()) continue;
          // Only the test's own kind counts, never its diagnostic's.
          const uint32_t kind = test->attributes().kind & static_cast<uint32_t>(kinds);
          // For quick plus unattended, kinds is 5: a test of kind 3 gives 3 & 5 = 1 and is kept,
          // while one of kind 2 gives 0 and is dropped.
          if (!any_kind && kind != KIND_QUICK && kind != KIND_EXTENDED) continue;
          FindOrAdd(tests, test);
        }
        // Empty levels are left out all the way up: a diagnostic without tests, a device without
        // diagnostics, a module without suites. An empty components_suites_ therefore means that
        // nothing can be run.
        if (!tests.empty()) FindOrAdd(diagnostics, diagnostic) = tests;
      }
      if (diagnostics.empty()) continue;
      DiagnosticsSuite* suite = new DiagnosticsSuite();
      suite->device_ = device;
      suite->diagnostics_ = new DiagnosticList(diagnostics);
      suites.append(suite);
    }
    if (!suites.isEmpty()) components_suites_.append(qMakePair(module, suites));
  }
}

void AllTestsScreen::FillTests() {
  if (components_suites_.isEmpty()) {
    // Changes the screen before the warning opens, since the dialog holds up this method until it
    // is closed.
    controller_->GoToBackgroundFlowScreen();
    ShowNoTestsWarning();
    return;
  }
  log_screen_->set_used_modules(scanned_modules_);
  // Both screens get their data before the move, so the execution screen already has its plan when
  // it is entered.
  execution_screen_->set_components_diagnostics_suites(components_suites_);
  controller_->GoToBackgroundFlowScreen();
  controller_->GoToNextScreen();
}

void AllTestsScreen::ReleasePlan() {
  QVector<DiagnosticsSuite*> suites;
  // Flattens the plan first, so that the suites can still be freed after components_suites_ is
  // cleared. Two modules with 3 and 2 suites give a list of 5.
  for (const auto& module : components_suites_) suites += module.second;
  components_suites_.clear();
  if (suites.isEmpty()) return;
  QString unused;
  if (!execution_screen_->isBusy(unused)) {
    // The idle execution screen is given an empty plan first, so that it is not left with pointers
    // to the suites deleted next.
    execution_screen_->set_components_diagnostics_suites(ModulesSuites());
    DeleteSuites(suites);
    return;
  }
  // Executions of the run may still be queued on the worker thread; freed after them, or
  // with the queued call when the worker thread has already ended.
  KavriContext* context = controller_->execution_context();
  // The custom deleter frees the suites when the last holder of plan goes away, whichever thread
  // that happens on.
  std::shared_ptr<QVector<DiagnosticsSuite*>> plan(new QVector<DiagnosticsSuite*>(suites),
                                                   [](QVector<DiagnosticsSuite*>* held) {
                                                     DeleteSuites(*held);
                                                     delete held;
                                                   });
  // Without an executor the local plan is the only holder, so returning frees the suites at once.
  if (context->executor_ == nullptr) return;
  // The queued call does nothing but hold a copy of plan. Posted behind the work already in the
  // executor's queue, it is handled after it, and destroying the call then releases the suites.
  QMetaObject::invokeMethod(
      context->executor_, [plan]() {}, Qt::QueuedConnection);
}
