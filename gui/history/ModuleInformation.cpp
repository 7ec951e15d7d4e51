/*
 * Turns one finished scan of a module into a group of labels and answers for the label that is
 * selected. Start hooks up to the controller and may request the scan; FillDevicesList then fills
 * components_ and the group side by side, so that a label's id is also the index of its device,
 * and unhooks itself. The name and report methods go through SelectedComponent, which leads from
 * the selected id back to the device.
 */
#include "ModuleInformation.h"

#include <stdexcept>

#include "ClickableLabel.h"
#include "ClickableLabelGroup.h"
#include "core/DevicesScanController.h"
#include "core/KavriTranslator.h"
#include "logs/pages/HtmlGenerator.h"

ModuleInformation::ModuleInformation(mordu_service::ModuleInterfaceView* module,
                                     DevicesScanController* scan_controller, int module_index)
    : QObject(nullptr),
      module_(module),
      devices_group_(new ClickableLabelGroup(GROUP_EXCLUSIVE_STICKY)),
      module_index_(module_index),
      scan_controller_(scan_controller) {}

ModuleInformation::~ModuleInformation() { delete devices_group_; }

void ModuleInformation::Start() {
  // Connected before the request, so that a scan that ends quickly is not missed. If a scan of the
  // module already runs, its result is taken and no second one is asked for.
  connect(scan_controller_, &DevicesScanController::ScanFinished, this,
          &ModuleInformation::FillDevicesList);
  if (!scan_controller_->IsScanning(module_)) scan_controller_->RequestScan(module_);
}

void ModuleInformation::FillDevicesList(mordu_service::ModuleInterfaceView* module) {
  // The controller reports every module's scans to every listener.
  if (module != module_) return;
  // One result is enough: a later scan of the same module would otherwise clear the group while
  // its labels are laid out.
  disconnect(scan_controller_, &DevicesScanController::ScanFinished, this,
             &ModuleInformation::FillDevicesList);
  components_.clear();
  devices_group_->Reset();
  // Without a scan result the lists stay empty, yet both signals below still go out, so that a
  // listener does not wait for this module forever.
  if (module_->scan_result() != nullptr) {
    const std::string context = module_->name();
    for (mordu_service::SystemComponentView* device : *module_->system_components()) {
      components_.push_back(device);
      LinkLabel* label = new LinkLabel(nullptr);
      SetElidedText(label, KavriTranslate(context, device->information().name));
      devices_group_->AddLabel(label);
    }
  }
  emit AllDevicesRead(module_index_);
  emit AllDevicesRead(module_);
}

mordu_service::SystemComponentView* ModuleInformation::Component(int index) const {
  // The text callers know, not the standard library's own.
  if (index < 0 || static_cast<size_t>(index) >= components_.size()) {
    throw std::out_of_range("invalid vector<T> subscript");
  }
  return components_[static_cast<size_t>(index)];
}

QString ModuleInformation::DisplayName() const {
  // The module's own context first: another module may use the same key for something
  // else (a storage module's "MEMORY" resource is a memory range, not the memory module).
  const std::string name = module_->name();
  // A key without a translation comes back unchanged, which is how a miss is recognized here.
  const QString own = KavriTranslate(name, name);
  return own != QString::fromStdString(name) ? own : KavriTranslate(name);
}

mordu_service::SystemComponentView* ModuleInformation::SelectedComponent() const {
  const int id = devices_group_->SelectedId(false);
  if (id < 0 || static_cast<size_t>(id) >= components_.size()) return nullptr;
  return components_[static_cast<size_t>(id)];
}

QString ModuleInformation::SelectedDeviceName() const {
  mordu_service::SystemComponentView* device = SelectedComponent();
  if (device == nullptr) return QString();
  return KavriTranslate(module_->name(), device->information().name);
}

QString ModuleInformation::ComponentHtml(bool with_header) const {
  mordu_service::SystemComponentView* device = SelectedComponent();
  if (device == nullptr) return QStringLiteral("ERROR: Invalid Me");
  HtmlGenerator generator;
  generator.set_translation_context(QString::fromStdString(module_->name()));
  QString html;
  generator.ReadSystemComponentInformation(html, device, with_header);
  return html;
}
