#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <vector>

#include "core/KavriGuiExport.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "mordu_service/SystemComponentView.h"

class ClickableLabelGroup;
class DevicesScanController;

// One module's devices for the system information: asks the scan controller for one scan
// of the module, turns the devices it found into link labels (one selectable group, ids in
// device order) and answers for the selected device with its name and its report. The
// labels are not owned: whoever lays them out owns them.
class KAVRI_GUI_EXPORT ModuleInformation : public QObject {
  Q_OBJECT

 public:
  ModuleInformation(mordu_service::ModuleInterfaceView* module,
                    DevicesScanController* scan_controller, int module_index);
  ~ModuleInformation() override;

  // Listens for the module's next finished scan and asks for one unless it runs already.
  void Start();

  mordu_service::ModuleInterfaceView* module() const { return module_; }
  int module_index() const { return module_index_; }
  // The module's name in its own translations, else in the first that knows it.
  QString DisplayName() const;
  // Empty when no device is selected.
  QString SelectedDeviceName() const;
  // "ERROR: Invalid Me" when no device is selected.
  QString ComponentHtml(bool with_header) const;

 signals:
  // Once, after the labels of the first scan that finished are made.
  void AllDevicesRead(int module_index);
  void AllDevicesRead(mordu_service::ModuleInterfaceView* module);

 public slots:
  void FillDevicesList(mordu_service::ModuleInterfaceView* module);
  ClickableLabelGroup* DevicesRead() const { return devices_group_; }
  size_t HowManyComponents() const { return components_.size(); }
  // Throws std::out_of_range ("invalid vector<T> subscript") outside the devices.
  mordu_service::SystemComponentView* Component(int index) const;

 private:
  // The selected device, or null.
  mordu_service::SystemComponentView* SelectedComponent() const;

  mordu_service::ModuleInterfaceView* module_;
  std::vector<mordu_service::SystemComponentView*> components_;
  ClickableLabelGroup* devices_group_;
  int module_index_;
  DevicesScanController* scan_controller_;
};
