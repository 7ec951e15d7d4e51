/*
 * Shows one page of facts about the machine at a time, chosen in a column of sections. OnEnter
 * builds the column and one reader per module; a reader reports to AddComponentsToInterface, which
 * fills its section and takes the module off pending_modules_. A selection runs through
 * ShowMainContent to BuildContent, which the export uses too. While pending_modules_ holds a
 * module the readers are kept, even after the screen is left, because their scans still report to
 * them. Stop waits for the same list to run empty.
 */
#include "SystemInformationScreen.h"

#include <QMutexLocker>
#include <QPushButton>
#include <algorithm>
#include <ui_SystemInformationScreen.h>  // generated from SystemInformationScreen.ui

#include "AccordionWidget.h"
#include "ClickableLabel.h"
#include "ClickableLabelGroup.h"
#include "ModuleInformation.h"
#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "logs/pages/HtmlEscape.h"
#include "logs/pages/HtmlGenerator.h"
#include "shell/KavriController.h"
#include "shell/KavriLook.h"
#include "shell/ModulesGridLayout.h"

SystemInformationScreen::SystemInformationScreen(KavriController* controller)
    : KavriScreen(controller),
      stopping_(false),
      back_button_(KavriLook::ActionButton("BACK", "BACK_TOOLTIP", KavriLook::ACTION_MINIMUM_FONT)),
      module_group_(nullptr),
      general_group_(nullptr),
      accordion_(nullptr),
      ui_(new Ui::SystemInformationsScreen()) {
  back_button_->setObjectName(QStringLiteral("back_pushButton"));
  connect(back_button_, &QPushButton::clicked, controller_,
          &KavriController::GoToBackgroundFlowScreen);

  accordion_ = new AccordionWidget(nullptr, ACCORDION_ONE_OPEN);
  accordion_->setObjectName(QStringLiteral("system_information_accordion"));
  ui_->setupUi(this);
  // Export stands level with Back: the same size and font at every resolution.
  ui_->export_button->setStyleSheet(KavriLook::ActionStyleSheet(KavriLook::ACTION_MINIMUM_FONT));
  connect(ui_->export_button, &QPushButton::clicked, this,
          &SystemInformationScreen::ExportComponentInformation);
  ModulesGridLayout* column = new ModulesGridLayout(ui_->scrollAreaWidgetContents);
  column->addWidget(accordion_);
  accordion_->SetHeaderButtonsHidden(true);
  accordion_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  ui_->html_area_->setContentsMargins(0, 0, 0, 0);

  // Read this once: the BIOS does not change while the program runs.
  std::vector<std::string> keys = {
      "MODEL",        "SYSTEM_SERIAL_NUMBER", "SYSTEM_VENDOR",         "SYSTEM_MANUFACTURER",
      "BIOS_VERSION", "PROCESSOR_LABEL",      "PROCESSOR_MANUFACTURER"};
  HtmlGenerator generator;
  // Kept in bios_html_ for the life of the screen; BuildContent hands it out for the general
  // entry.
  generator.ReadBiosInformation(bios_html_, keys, true);
}

SystemInformationScreen::~SystemInformationScreen() {
  DeleteReaders();
  delete back_button_;
  delete ui_;
}

void SystemInformationScreen::DeleteReaders() {
  // module_group_ goes first, while the groups added to it still exist; the readers then delete
  // their own device groups. The pointers become null and the list empty, so that a second call,
  // such as the destructor's after OnExit, deletes nothing twice.
  delete module_group_;
  module_group_ = nullptr;
  delete general_group_;
  general_group_ = nullptr;
  for (ModuleInformation* reader : readers_) delete reader;
  readers_.clear();
}

void SystemInformationScreen::OnEnter() {
  controller_->AddActionWidget(back_button_);
  back_button_->setVisible(controller_->HasBackgroundFlowScreen());
  controller_->ShowHomeButton();
  controller_->ShowActionBar();
  controller_->HideBreadcrumb();
  controller_->HideModuleName();
  // While readers of a former entry still wait, the screen shows what it showed then.
  if (!pending_modules_.isEmpty()) return;
  DeleteReaders();
  module_group_ = new ClickableLabelGroup(GROUP_EXCLUSIVE_STICKY);
  LoadModulesInformation();
  // Connected before the first entry is chosen below, so that choosing it fills the page with the
  // general data.
  connect(module_group_, &ClickableLabelGroup::GroupStatusChanged, this,
          &SystemInformationScreen::ShowMainContent);
  module_group_->ProcessBehaviorAt(0);
  loaded_ = true;
}

void SystemInformationScreen::OnExit() {
  controller_->RemoveAndHideActionWidget(back_button_);
  // Readers whose scans are under way stay alive; a later OnEnter deletes them once the pending
  // list is empty.
  if (pending_modules_.isEmpty()) DeleteReaders();
}

bool SystemInformationScreen::isBusy(QString&) { return !pending_modules_.isEmpty(); }

void SystemInformationScreen::Stop() {
  // With nothing pending the answer goes out at once; otherwise the last report sends it from
  // ModuleReported.
  stopping_ = true;
  QMutexLocker lock(&pending_mutex_);
  if (pending_modules_.isEmpty()) emit Stopped(this);
}

void SystemInformationScreen::Unload() { loaded_ = false; }

void SystemInformationScreen::LoadModulesInformation() {
  // Held to the end of the method. AddComponentsToInterface takes the same mutex, which is not
  // recursive, so a reader's report must arrive after this method has returned and not from within
  // Start.
  QMutexLocker lock(&pending_mutex_);
  accordion_->Clear();
  accordion_->AddSection(KavriTranslate("SYSTEM_BUTTON"), false);

  general_group_ = new ClickableLabelGroup(GROUP_EXCLUSIVE_STICKY);
  LinkLabel* general = new LinkLabel(nullptr);
  SetElidedText(general, KavriTranslate("GENERAL_BUTTON"));
  general_group_->AddLabel(general);
  accordion_->AddWidget(general, 0);
  // The value -1 stands for the general entry. Module groups are added with their section number,
  // which is 1 or more, and ShowMainContent tells the two apart by that.
  module_group_->AddGroup(general_group_, -1);
  accordion_->ShowSection(0);

  KavriContext* context = controller_->execution_context();
  // A copy, so that sorting leaves the context's list as it is. The position after sorting becomes
  // the reader's index.
  QVector<mordu_service::ModuleInterfaceView*> modules = context->available_modules_;
  auto sort_text = [](mordu_service::ModuleInterfaceView* module) {
    const std::string name = module->name();
    return KavriTranslate(name, name);
  };
  std::sort(modules.begin(), modules.end(),
            [&](mordu_service::ModuleInterfaceView* a, mordu_service::ModuleInterfaceView* b) {
              return sort_text(a) < sort_text(b);
            });
  for (int j = 0; j < modules.size(); ++j) {
    ModuleInformation* reader = new ModuleInformation(modules[j], context->scan_controller_, j);
    const int section = accordion_->AddSection(reader->DisplayName(), false);
    accordion_->SetSectionHidden(section, false);
    accordion_->SetSectionLoading(section, true);
    readers_.push_back(reader);
    // Entered before the scan is asked for, so that the module counts as pending from the start.
    pending_modules_.append(modules[j]);
    connect(reader, qOverload<int>(&ModuleInformation::AllDevicesRead), this,
            &SystemInformationScreen::AddComponentsToInterface);
    reader->Start();
  }
}

void SystemInformationScreen::AddComponentsToInterface(int module_index) {
  // This mutex is taken before pending_mutex_; code that needs both must keep that order.
  QMutexLocker interface_lock(&interface_mutex_);
  // An index that names no reader is dropped: an exception must not cross the event loop.
  if (module_index < 0 || static_cast<size_t>(module_index) >= readers_.size()) return;
  ModuleInformation* reader = readers_[static_cast<size_t>(module_index)];
  ClickableLabelGroup* group = reader->DevicesRead();
  // Section 0 is the system section, so reader 2 fills section 3, and the value 3 given to its
  // group leads ShowMainContent back to readers_[2].
  const int section = module_index + 1;
  for (int i = 0; i < group->LabelCount(); ++i) accordion_->AddWidget(group->Label(i), section);
  // A module without devices leaves the column.
  if (group->LabelCount() == 0) accordion_->SetSectionHidden(section, true);
  if (module_group_ != nullptr) module_group_->AddGroup(group, section);
  accordion_->SetSectionLoading(section, false);
  QMutexLocker pending_lock(&pending_mutex_);
  ModuleReported(reader->module());
}

void SystemInformationScreen::OnModuleReadFinish(mordu_service::ModuleInterfaceView* module) {
  QMutexLocker lock(&pending_mutex_);
  ModuleReported(module);
}

void SystemInformationScreen::ModuleReported(mordu_service::ModuleInterfaceView* module) {
  pending_modules_.removeAll(module);
  // Emitted with pending_mutex_ held: a directly connected slot must not call a method that takes
  // it.
  if (stopping_ && pending_modules_.isEmpty()) emit Stopped(this);
}

void SystemInformationScreen::ShowMainContent() {
  if (module_group_ == nullptr || module_group_->SelectedId(false) == -1) return;
  const int value = module_group_->SelectedValue();
  if (value < 1) {
    ui_->module_header_->set_text(KavriTranslate("SYSTEM_BUTTON"));
    ui_->device_label_->set_text(KavriTranslate("GENERAL_BUTTON"));
  } else {
    if (static_cast<size_t>(value - 1) >= readers_.size()) return;
    ModuleInformation* reader = readers_[static_cast<size_t>(value - 1)];
    ui_->module_header_->set_text(reader->DisplayName());
    ui_->device_label_->set_text(reader->SelectedDeviceName());
  }
  ui_->html_area_->setHtml(BuildContent(false));
}

QString SystemInformationScreen::BuildContent(bool for_export) {
  if (module_group_ == nullptr || module_group_->SelectedId(false) == -1) return QString();
  const int value = module_group_->SelectedValue();
  if (value >= 1) {
    if (static_cast<size_t>(value - 1) >= readers_.size()) return QString();
    return readers_[static_cast<size_t>(value - 1)]->ComponentHtml(for_export);
  }
  // The screen names the entry in its own labels, so the view gets the bare page; an exported page
  // stands alone and needs the name as a header.
  if (!for_export) return bios_html_;
  HtmlGenerator generator;
  return generator.GenerateDeviceHeader(HtmlEscaped(KavriTranslate("GENERAL_BUTTON"))) + bios_html_;
}

void SystemInformationScreen::ExportComponentInformation() {
  HtmlGenerator generator;
  generator.ExportHtml(
      BuildContent(true), QStringLiteral("harvel_diagnostics_system_info.html"),
      QStringLiteral("EXPORT_NOTICE_CAPTION"), QStringLiteral("EXPORT_SUCCESS_INFO"),
      QStringLiteral("EXPORT_NOTICE_CAPTION"), QStringLiteral("EXPORT_FAILED_INFO"),
      QStringLiteral("SYSTEM_INFORMATION_HEADER"));
}
