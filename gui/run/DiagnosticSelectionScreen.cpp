/*
 * Offers a choice between two test flows and prepares the run for the one chosen. The constructor
 * builds the form and the follow-up screens, registers two flows, and uses the flow numbers as
 * radio button ids, so a click on an option installs its flow directly. Pressing next goes to the
 * device scan screen held by the execution context, and a successful scan moves the controller on
 * to the next screen. For the recommended flow the scan result is first turned into test suites in
 * that context, while the custom flow leaves the picking of devices and tests to its own screens.
 */
#include "DiagnosticSelectionScreen.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "DevicesLoadingScreen.h"
#include "DevicesScreen.h"
#include "ExecutionLogScreen.h"
#include "ExecutionScreen.h"
#include "TestsScreen.h"
#include "common/FindOrAdd.h"
#include "core/DiagnosticsSuite.h"
#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "shell/KavriController.h"
#include "shell/KavriLook.h"

using mordu_service::DiagnosticList;
using mordu_service::DiagnosticView;
using mordu_service::ModuleInterfaceView;
using mordu_service::SystemComponentView;
using mordu_service::TestList;
using mordu_service::TestView;

namespace {

// Looks a key up in this screen's own translation context. Qt returns the key itself when no
// translation is installed, so a missing entry shows up as text such as CUSTOM_TESTS.
QString Tr(const char* key) {
  return QCoreApplication::translate("DiagnosticSelectionScreen", key);
}

// The style rules shared by the two fork screens' forms, by accessible name.
const char* const kForkFormStyle =
    "*[accessibleName=\"screen_label\"]{ font-weight: bold; font-size: 18pt; }\n"
    "*[accessibleName=\"test_hint\"]{ color: rgb(140, 140, 140); font-style: italic; font-size: "
    "10pt; }\n"
    "*[accessibleName=\"test_label\"]{ font-weight: bold; font-size: 10pt; }\n"
    "*[accessibleName=\"test_description\"]{ font-size: 8pt; }";

}  // namespace

// Builds the widgets inside the given screen, which becomes the Qt parent of the buttons and
// labels and so frees them. The accessible names set here are also the selectors of the form's
// style sheet, so renaming one drops its styling.
void DiagnosticSelectionScreenForm::Setup(QWidget* screen) {
  // A name the screen already has is kept.
  if (screen->objectName().isEmpty())
    screen->setObjectName(QStringLiteral("DiagnosticSelectionScreen"));
  screen->resize(795, 586);
  screen->setWindowTitle(QString());
  screen->setStyleSheet(QLatin1String(kForkFormStyle));

  verticalLayout_2 = new QVBoxLayout(screen);
  verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  verticalLayout_2->setContentsMargins(0, 0, 0, 0);
  verticalLayout = new QVBoxLayout();
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  // The margins are read back and only the top one is changed, so the other sides keep the style's
  // defaults.
  QMargins margins = verticalLayout->contentsMargins();
  margins.setTop(10);
  verticalLayout->setContentsMargins(margins);

  gridLayout_3 = new QGridLayout();
  gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
  gridLayout_3->setHorizontalSpacing(2);
  gridLayout_3->setVerticalSpacing(0);
  margins = gridLayout_3->contentsMargins();
  margins.setBottom(0);
  gridLayout_3->setContentsMargins(margins);
  radial_button_recommended = new QRadioButton(screen);
  radial_button_recommended->setObjectName(QStringLiteral("radial_button_recommended"));
  radial_button_recommended->setAccessibleName(QStringLiteral("test_label"));
  radial_button_recommended->setStyleSheet(
      QStringLiteral(".QRadioButton { font-weight: bold; font-size: 10pt; spacing: 5px;}"));
  radial_button_recommended->setText(Tr("RECOMMENDED_TESTS"));
  gridLayout_3->addWidget(radial_button_recommended, 0, 0);
  label_recomended_description = new QLabel(screen);
  label_recomended_description->setObjectName(QStringLiteral("label_recomended_description"));
  label_recomended_description->setAccessibleName(QStringLiteral("test_description"));
  label_recomended_description->setStyleSheet(QStringLiteral(".QLabel { font-size: 8pt;}"));
  label_recomended_description->setMargin(0);
  label_recomended_description->setIndent(20);
  label_recomended_description->setText(Tr("RECOMMENDED_BRIEF_DESCRIPTION"));
  // The description spans both columns, so its length does not widen the first column and push its
  // neighbour away.
  gridLayout_3->addWidget(label_recomended_description, 1, 0, 1, 2);
  // Spare width is shared at about 1 to 100, which keeps the first column close to the width of
  // its radio button. The second grid uses the same ratio, so there the hint stays right beside
  // its button.
  gridLayout_3->setColumnStretch(0, 1);
  gridLayout_3->setColumnStretch(1, 100);
  verticalLayout->addLayout(gridLayout_3);

  gridLayout_2 = new QGridLayout();
  gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
  gridLayout_2->setHorizontalSpacing(2);
  gridLayout_2->setVerticalSpacing(0);
  radial_button_custom = new QRadioButton(screen);
  radial_button_custom->setObjectName(QStringLiteral("radial_button_custom"));
  radial_button_custom->setAccessibleName(QStringLiteral("test_label"));
  radial_button_custom->setStyleSheet(
      QStringLiteral(".QRadioButton { font-weight: bold; font-size: 10pt; spacing: 5px;}"));
  radial_button_custom->setText(Tr("CUSTOM_TESTS"));
  gridLayout_2->addWidget(radial_button_custom, 0, 0);
  label_advanced_hint = new QLabel(screen);
  label_advanced_hint->setObjectName(QStringLiteral("label_advanced_hint"));
  label_advanced_hint->setAccessibleName(QStringLiteral("test_hint"));
  label_advanced_hint->setStyleSheet(
      QStringLiteral(".QLabel { font-weight: italic; font-size: 10pt;}"));
  label_advanced_hint->setText(Tr("ADVANCED_USERS_HINT"));
  gridLayout_2->addWidget(label_advanced_hint, 0, 1);
  label_custom_brief_description = new QLabel(screen);
  label_custom_brief_description->setObjectName(QStringLiteral("label_custom_brief_description"));
  label_custom_brief_description->setAccessibleName(QStringLiteral("test_description"));
  label_custom_brief_description->setStyleSheet(QStringLiteral(".QLabel { font-size: 8pt;}"));
  label_custom_brief_description->setIndent(20);
  label_custom_brief_description->setText(Tr("CUSTOM_BRIEF_DESCRIPTION"));
  gridLayout_2->addWidget(label_custom_brief_description, 1, 0, 1, 3);
  gridLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2,
                        0);
  gridLayout_2->setColumnStretch(0, 1);
  gridLayout_2->setColumnStretch(1, 100);
  verticalLayout->addLayout(gridLayout_2);
  // The expanding spacer takes up spare height, so the options stay at the top when the window
  // grows.
  verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  verticalLayout_2->addLayout(verticalLayout);
}

DiagnosticSelectionScreen::DiagnosticSelectionScreen(KavriController* controller)
    : ForkScreen(controller),
      form_(new DiagnosticSelectionScreenForm()),
      next_button_(KavriLook::ActionButton(
          TranslationKeys::RUN_TESTS, TranslationKeys::RUN_TESTS_TOOLTIP, KavriLook::ACTION_FONT)),
      back_button_(KavriLook::ActionButton(TranslationKeys::BACK, TranslationKeys::BACK_TOOLTIP,
                                           KavriLook::ACTION_FONT)),
      options_(new QButtonGroup(nullptr)),
      devices_screen_(new DevicesScreen(controller)),
      tests_screen_(new TestsScreen(controller)),
      execution_screen_(new ExecutionScreen(controller)),
      execution_log_screen_(new ExecutionLogScreen(controller)) {
  form_->Setup(this);
  set_step(KavriTranslate(TranslationKeys::DIAGNOSTIC_SELECTION_STEP));
  connect(next_button_, &QPushButton::clicked, this, &DiagnosticSelectionScreen::OnNextClicked);
  connect(back_button_, &QPushButton::clicked, controller_, &KavriController::GoToPreviousScreen);

  // The ids returned here must come out as 0 for recommended and 1 for custom, because
  // UpdateNextButton and OnNextClicked compare against those literals. Creating the flows in
  // another order would swap the captions and the actions.
  const int recommended = CreateNewFlow(KavriTranslate(TranslationKeys::RECOMMENDED_TESTS));
  AddNewScreenToFlow(recommended, execution_screen_);
  AddNewScreenToFlow(recommended, execution_log_screen_);
  const int custom = CreateNewFlow(KavriTranslate(TranslationKeys::CUSTOM_TESTS));
  AddNewScreenToFlow(custom, devices_screen_);
  AddNewScreenToFlow(custom, tests_screen_);
  // The same two execution screens end both flows, so a change to either screen's state is seen
  // whichever flow led to it.
  AddNewScreenToFlow(custom, execution_screen_);
  AddNewScreenToFlow(custom, execution_log_screen_);

  // Matches the caption that the next button was created with. Setting the check in code emits no
  // idClicked, so this does not install a flow.
  form_->radial_button_recommended->setChecked(true);
  options_->setExclusive(true);
  options_->addButton(form_->radial_button_recommended, recommended);
  options_->addButton(form_->radial_button_custom, custom);
  connect(options_, &QButtonGroup::idClicked, this, &DiagnosticSelectionScreen::InstallFlow);
  // The base class decides whether the current flow can be followed, and the next button is
  // enabled or disabled to match.
  connect(this, &ForkScreen::IsPossibleFlow, next_button_, &QPushButton::setEnabled);
  connect(this, &ForkScreen::UpdatedCurrentFlow, this,
          &DiagnosticSelectionScreen::UpdateNextButton);

  // Each screen is listed once here, although the two execution screens belong to both flows.
  screens_ << devices_screen_ << tests_screen_ << execution_screen_ << execution_log_screen_;
}

// The button group was created without a parent, so it has to be deleted here. Deleting the form
// frees only the struct of pointers, as its widgets are children of this screen and go with it.
DiagnosticSelectionScreen::~DiagnosticSelectionScreen() {
  DeleteFlowScreens();
  delete next_button_;
  delete back_button_;
  delete options_;
  delete form_;
}

void DiagnosticSelectionScreen::SetBackButtonVisible(bool visible) {
  back_button_->setVisible(visible);
}

void DiagnosticSelectionScreen::OnEnter() {
  if (controller_->HasPreviousFlowScreen(this)) controller_->AddAndShowActionWidget(back_button_);
  controller_->AddAndShowActionWidget(next_button_);
  controller_->ShowActionBar();
  controller_->ShowBreadcrumb();
}

void DiagnosticSelectionScreen::OnExit() {
  // Repeats the test made in OnEnter, so that the back button is taken out only where it was put
  // in. This relies on the answer staying the same while the screen is shown.
  if (controller_->HasPreviousFlowScreen(this))
    controller_->RemoveAndHideActionWidget(back_button_);
  controller_->RemoveAndHideActionWidget(next_button_);
  controller_->HideBreadcrumb();
}

// Leaves the message untouched, since the scan runs on the loading screen and this one has no work
// of its own.
bool DiagnosticSelectionScreen::isBusy(QString&) { return false; }

// With no work to wait for, the stop is reported at once.
void DiagnosticSelectionScreen::Stop() { emit Stopped(this); }

// Brings the checked option and the button caption into line with a flow: 0 reads as running the
// tests, 1 as going on to the next step. Other numbers change nothing. Calling setChecked emits no
// idClicked, so a flow update that arrives here does not loop back into InstallFlow.
void DiagnosticSelectionScreen::UpdateNextButton(int flow) {
  if (flow == 0) {
    form_->radial_button_recommended->setChecked(true);
    next_button_->setText(KavriTranslate(TranslationKeys::RUN_TESTS));
    next_button_->setToolTip(KavriTranslate(TranslationKeys::RUN_TESTS_TOOLTIP));
  } else if (flow == 1) {
    form_->radial_button_custom->setChecked(true);
    next_button_->setText(KavriTranslate(TranslationKeys::NEXT));
    next_button_->setToolTip(KavriTranslate(TranslationKeys::NEXT_TOOLTIP));
  }
}

// Receives key releases that the focused radio button does not consume, and selects the option
// that holds the focus.
void DiagnosticSelectionScreen::keyReleaseEvent(QKeyEvent*) {
  if (form_->radial_button_recommended->hasFocus()) {
    UpdateNextButton(0);
  } else if (form_->radial_button_custom->hasFocus()) {
    UpdateNextButton(1);
  }
}

void DiagnosticSelectionScreen::OnNextClicked() {
  KavriContext* context = controller_->execution_context();
  DevicesLoadingScreen* loading = context->devices_loading_screen_;
  // Without a loading screen in the context there is no scan to start, so the press has no effect.
  if (loading == nullptr) return;
  const int choice = options_->checkedId();
  if (choice == 0) {
    // Qt calls slots in the order they were connected, and the suites have to be in the context
    // before the controller opens the next screen, so this connection is made first.
    // UniqueConnection keeps repeated presses from stacking up connections, which would run the
    // slot several times for one scan.
    connect(loading, &DevicesLoadingScreen::ScanSucceeded, this,
            &DiagnosticSelectionScreen::SetRecommendedTestsState, Qt::UniqueConnection);
    connect(loading, &DevicesLoadingScreen::ScanSucceeded, controller_,
            &KavriController::GoToNextScreen, Qt::UniqueConnection);
  } else if (choice == 1) {
    connect(loading, &DevicesLoadingScreen::ScanSucceeded, controller_,
            &KavriController::GoToNextScreen, Qt::UniqueConnection);
  }
  // Comes after the connections, so that even a scan finishing at once finds its receivers in
  // place.
  controller_->GoToScreen(loading);
}

// Builds one suite per device from the tests of diagnostic 0 that apply to it. With three devices
// and a test that applies only to the first and third, the context gets two suites, in device
// order.
void DiagnosticSelectionScreen::SetRecommendedTestsState() {
  KavriContext* context = controller_->execution_context();
  // The loop below only appends, so clearing has to come before it. It also comes before the null
  // check, so the selection is cleared even when no module is selected.
  context->ClearSelection();
  ModuleInterfaceView* module = context->selected_module_;
  if (module == nullptr) return;
  for (size_t i = 0; i < module->system_components()->size(); ++i) {
    // A module without a diagnostic 0 has no recommended tests: the plan stays empty.
    if (module->diagnostics()->empty()) return;
    DiagnosticView* first = module->diagnostics()->at(0);
    SystemComponentView* device = module->system_components()->at(i);
    TestList tests;
    // Each applicable test is entered with default-constructed parameters, as this flow has no
    // step for the user to set them.
    for (TestView* test : *first->tests()) {
      if (test->AppliesTo(device)) FindOrAdd(tests, test) = mordu_service::TestParameters();
    }
    // A device to which no test applies gets no suite at all, rather than an empty one.
    if (tests.empty()) continue;
    // The suite and its diagnostic list are heap objects that must outlive this call, since the
    // context keeps the pointer. The local test list is copied into the suite.
    DiagnosticsSuite* suite = new DiagnosticsSuite();
    suite->device_ = device;
    suite->diagnostics_ = new DiagnosticList();
    FindOrAdd(*suite->diagnostics_, first) = tests;
    context->diagnostics_suites_.append(suite);
  }
}
