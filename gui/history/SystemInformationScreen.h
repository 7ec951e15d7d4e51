#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <vector>

#include "core/KavriGuiExport.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "shell/KavriScreen.h"

class AccordionWidget;
class ClickableLabelGroup;
class ModuleInformation;
class QPushButton;

namespace Ui {
class SystemInformationsScreen;
}

// What the machine is: a general page with the BIOS and processor data, and one page per
// device that each available module finds. The left column lists a system section with the
// general entry and one section per module (filled as its scan reports); exactly one entry
// is selected, and the page shown is exported as HTML on request.
class KAVRI_GUI_EXPORT SystemInformationScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit SystemInformationScreen(KavriController* controller);
  ~SystemInformationScreen() override;

  QPushButton* back_button() const { return back_button_; }
  AccordionWidget* accordion() const { return accordion_; }
  ClickableLabelGroup* module_group() const { return module_group_; }
  const std::vector<ModuleInformation*>& readers() const { return readers_; }
  const QString& bios_html() const { return bios_html_; }

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 private slots:
  void AddComponentsToInterface(int module_index);
  void OnModuleReadFinish(mordu_service::ModuleInterfaceView* module);
  void ShowMainContent();
  void ExportComponentInformation();

 private:
  void LoadModulesInformation();
  QString BuildContent(bool for_export);
  // Deletes the selection groups and the readers.
  void DeleteReaders();
  // With pending_mutex_ held.
  void ModuleReported(mordu_service::ModuleInterfaceView* module);

  bool stopping_;
  QString bios_html_;
  QMutex interface_mutex_;
  QPushButton* back_button_;
  QList<mordu_service::ModuleInterfaceView*> pending_modules_;
  // Reader j feeds section j + 1.
  std::vector<ModuleInformation*> readers_;
  ClickableLabelGroup* module_group_;
  // The general entry's group, taken over by module_group_ and freed with it.
  ClickableLabelGroup* general_group_;
  AccordionWidget* accordion_;
  QMutex pending_mutex_;
  Ui::SystemInformationsScreen* ui_;
};
