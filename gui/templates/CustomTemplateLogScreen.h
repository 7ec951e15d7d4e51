#pragma once

#include <QString>

#include "ExecutionLogScreenAllTests.h"
#include "core/KavriGuiExport.h"

// The log of a template run: the run-all log without breadcrumb, with a bold note of the
// template's modules that were not loaded on every iteration page and in the export.
class KAVRI_GUI_EXPORT CustomTemplateLogScreen : public ExecutionLogScreenAllTests {
 public:
  explicit CustomTemplateLogScreen(KavriController* controller);
  ~CustomTemplateLogScreen() override;

  void set_not_loaded_modules(QString names);
  QString not_loaded_modules() const { return not_loaded_modules_; }

  static const QString EXPORT_FORMAT;

 protected:
  // Names spelled as in the base.
  void AddAditionalLogInformation(QWidget* container) override;
  void ExportAditionalLogInformation(QString* html) override;

 private:
  QString not_loaded_modules_;
};
