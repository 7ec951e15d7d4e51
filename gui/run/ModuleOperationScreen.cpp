/*
 * Offers the module's main operation and each tool that has a screen as radio buttons, and leads
 * the controller to the chosen one. OnEnter builds the options unless they are still loaded; a
 * click installs the flow whose index is the button's id, and the next button moves on. Button
 * ids, positions in flows_ and the keys of option_tools_ are the same numbers, with 0 for the main
 * operation, so they have to be dropped and rebuilt together.
 */
#include "ModuleOperationScreen.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "DiagnosticSelectionScreen.h"
#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "shell/KavriController.h"
#include "shell/KavriLook.h"

using mordu_service::ToolView;

void ModuleOperationScreenForm::Setup(QWidget* screen) {
  if (screen->objectName().isEmpty())
    screen->setObjectName(QStringLiteral("ModuleOperationScreen"));
  screen->resize(881, 646);
  screen->setWindowTitle(QString());
  screen->setStyleSheet(
      QStringLiteral("*[accessibleName=\"screen_label\"]{ font-weight: bold; font-size: 18pt; }\n"
                     "*[accessibleName=\"test_hint\"]{ color: rgb(140, 140, 140); font-style: "
                     "italic; font-size: 10pt; }\n"
                     "*[accessibleName=\"test_label\"]{ font-weight: bold; font-size: 10pt; }\n"
                     "*[accessibleName=\"test_description\"]{ font-size: 8pt; }"));
  verticalLayout = new QVBoxLayout(screen);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setContentsMargins(0, 10, 0, 0);
  grid_layout = new QGridLayout();
  grid_layout->setObjectName(QStringLiteral("grid_layout"));
  grid_layout->setSizeConstraint(QLayout::SetMaximumSize);
  grid_layout->setVerticalSpacing(6);
  gridLayout = new QGridLayout();
  gridLayout->setObjectName(QStringLiteral("gridLayout"));
  gridLayout->setVerticalSpacing(0);
  radial_button_main_operation = new QRadioButton(screen);
  radial_button_main_operation->setObjectName(QStringLiteral("radial_button_main_operation"));
  radial_button_main_operation->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  radial_button_main_operation->setMinimumSize(0, 0);
  radial_button_main_operation->setAccessibleName(QStringLiteral("test_label"));
  radial_button_main_operation->setStyleSheet(
      QStringLiteral(".QRadioButton { font-weight: bold; font-size: 10pt; spacing: 5px;}"));
  // The texts set in this form are translation keys; OnEnter replaces them with the translations.
  radial_button_main_operation->setText(QStringLiteral("MAIN_MODULE_OPERATION"));
  gridLayout->addWidget(radial_button_main_operation, 0, 0);
  label_main_module_description = new QLabel(screen);
  label_main_module_description->setObjectName(QStringLiteral("label_main_module_description"));
  label_main_module_description->setSizePolicy(QSizePolicy::MinimumExpanding,
                                               QSizePolicy::Preferred);
  label_main_module_description->setAccessibleName(QStringLiteral("test_description"));
  label_main_module_description->setStyleSheet(QStringLiteral(".QLabel { font-size: 8pt;}"));
  label_main_module_description->setText(QStringLiteral("DESCRIPTION_MAIN_MODULE_OPERATION"));
  label_main_module_description->setWordWrap(true);
  label_main_module_description->setIndent(20);
  gridLayout->addWidget(label_main_module_description, 1, 0);
  grid_layout->addLayout(gridLayout, 0, 0);
  verticalLayout->addLayout(grid_layout);
  verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

ModuleOperationScreen::ModuleOperationScreen(KavriController* controller)
    : ForkScreen(controller),
      options_(new QButtonGroup(nullptr)),
      form_(new ModuleOperationScreenForm()),
      next_button_(KavriLook::ActionButton(TranslationKeys::NEXT, TranslationKeys::NEXT_TOOLTIP,
                                           KavriLook::ACTION_MINIMUM)),
      selection_screen_(nullptr) {
  set_step(KavriTranslate(TranslationKeys::OPERATION_SELECTION));
  form_->Setup(this);
  form_->radial_button_main_operation->setChecked(true);
  options_->setExclusive(true);
  options_->addButton(form_->radial_button_main_operation, 0);
  connect(next_button_, &QPushButton::clicked, this, &ModuleOperationScreen::GoToNextScreen);
  // InstallFlow reports through this signal, so the button follows whether the flow chosen last
  // exists.
  connect(this, &ForkScreen::IsPossibleFlow, next_button_, &QPushButton::setEnabled);
  connect(options_, &QButtonGroup::idClicked, this, &ModuleOperationScreen::InstallFlow);
}

// The tools' screens are not put into screens_, so they are not deleted here; they belong to their
// plug-ins. The option group was made without a parent and has to be deleted by hand.
ModuleOperationScreen::~ModuleOperationScreen() {
  DeleteFlowScreens();
  delete next_button_;
  delete options_;
  delete form_;
}

// Takes the form back to its main option. The current flow must be uninstalled before this, since
// clearing flows_ loses the list of screens to remove from the controller.
void ModuleOperationScreen::DropOptions() {
  for (QAbstractButton* button : options_->buttons()) {
    if (button != form_->radial_button_main_operation) options_->removeButton(button);
  }
  // Deleting a layout does not delete the widgets in it, so buttons and labels are deleted on
  // their own, and each layout is taken out of the form's grid before it goes.
  qDeleteAll(option_widgets_);
  option_widgets_.clear();
  for (QGridLayout* layout : option_layouts_) {
    form_->grid_layout->removeItem(layout);
    delete layout;
  }
  option_layouts_.clear();
  option_tools_.clear();
  flows_.clear();
  current_flow_ = -1;
}

void ModuleOperationScreen::OnEnter() {
  // OnExit takes the button away, so this part runs on each entry, even when the options are still
  // loaded.
  controller_->AddAndShowActionWidget(next_button_);
  controller_->ShowActionBar();
  controller_->ShowBreadcrumb();
  controller_->ShowModuleName();
  if (loaded_) return;
  // A rebuild after an unload starts from no flow and no tool option at all.
  UninstallCurrentScreenFlow();
  DropOptions();
  if (selection_screen_ != nullptr) {
    // Deleted only after it has left the controller's flow and flows_. Clearing screens_ keeps the
    // destructor from deleting it a second time.
    delete selection_screen_;
    selection_screen_ = nullptr;
    screens_.clear();
  }
  selection_screen_ = new DiagnosticSelectionScreen(controller_);
  screens_.append(selection_screen_);
  // flows_ was just cleared, so main is 0, the value GoToNextScreen tests for.
  const int main = CreateNewFlow(KavriTranslate(TranslationKeys::MAIN_MODULE_OPERATION));
  AddNewScreenToFlow(main, selection_screen_);
  // The button group sends idClicked for user clicks only, so checking the button below would not
  // install the flow.
  InstallFlow(main);
  options_->setId(form_->radial_button_main_operation, main);
  form_->radial_button_main_operation->setChecked(true);
  form_->radial_button_main_operation->setText(
      KavriTranslate(TranslationKeys::MAIN_MODULE_OPERATION));
  form_->label_main_module_description->setText(
      KavriTranslate(TranslationKeys::DESCRIPTION_MAIN_MODULE_OPERATION));
  KavriContext* context = controller_->execution_context();
  if (!context->tool_screens_.isEmpty() && context->selected_module_ != nullptr) {
    for (ToolView* tool : *context->selected_module_->tools()) {
      KavriScreen* screen = context->tool_screens_.value(tool, nullptr);
      // Tools without a screen get no option, so the flow index is not the tool's position: if the
      // second of three tools has none, the other two get 1 and 2.
      if (screen == nullptr) continue;
      const int index = AddOperationOption(QString::fromStdString(tool->name()),
                                           QString::fromStdString(tool->description()));
      AddNewScreenToFlow(index, screen);
      option_tools_[index] = tool;
    }
  }
  loaded_ = true;
}

// Returns the index of the new flow, which is also the button's id. The flow is still empty; the
// caller adds the screen to it.
int ModuleOperationScreen::AddOperationOption(QString name, QString description) {
  QRadioButton* button = new QRadioButton(KavriTranslate(name.toStdString()), this);
  button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  button->setAccessibleName(QStringLiteral("test_label"));
  button->setStyleSheet(
      QStringLiteral(".QLabel {font-weight: bold; font-size: 10pt;} .QRadioButton{spacing: 5px;}"));
  QLabel* label = new QLabel(KavriTranslate(description.toStdString()), this);
  label->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  label->setWordWrap(true);
  label->setAccessibleName(QStringLiteral("test_description"));
  label->setIndent(20);
  QGridLayout* grid = new QGridLayout();
  grid->setVerticalSpacing(0);
  grid->addWidget(button, 0, 0);
  grid->addWidget(label, 1, 0);
  // The new button is not in the group yet, so the row comes from the options before it: the first
  // tool finds one button and takes row 2, the second takes row 4, and the main option sits in row
  // 0.
  form_->grid_layout->addLayout(grid, 2 * options_->buttons().size(), 0);
  option_widgets_ << button << label;
  option_layouts_ << grid;
  const int index = CreateNewFlow(KavriTranslate(name.toStdString()));
  options_->addButton(button, index);
  return index;
}

// loaded_ stays set, so coming back without an unload finds the same options and choice.
void ModuleOperationScreen::OnExit() { controller_->RemoveAndHideActionWidget(next_button_); }

bool ModuleOperationScreen::isBusy(QString&) { return false; }

// Nothing runs on this screen, so the stop is reported at once.
void ModuleOperationScreen::Stop() { emit Stopped(this); }

void ModuleOperationScreen::GoToNextScreen() {
  if (current_flow() != 0) {
    // Stored before the controller moves on, so the choice is already in the context by then. An
    // index without a tool gives null.
    controller_->execution_context()->selected_tool_ = option_tools_.value(current_flow(), nullptr);
  }
  controller_->GoToNextScreen();
}
