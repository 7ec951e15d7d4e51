#pragma once

#include <QString>

#include "ExecutionAllTestsScreen.h"
#include "core/KavriGuiExport.h"

// A template run: the run-all execution titled with the template's file name, without
// breadcrumb. When some of the template's modules were not loaded, every iteration ends
// with a line in the service's log and, unless config.ini sets DO_NOT_SKIP_TEST, a warning.
class KAVRI_GUI_EXPORT CustomTemplateExecutionScreen : public ExecutionAllTestsScreen {
  Q_OBJECT

 public:
  CustomTemplateExecutionScreen(QString file_name, KavriController* controller);
  ~CustomTemplateExecutionScreen() override;

  void set_not_loaded_modules(QString names);
  QString not_loaded_modules() const { return not_loaded_modules_; }
  QString module_title() const { return module_label_; }

  // The English line the service's log receives; not translated.
  static const QString NOT_LOADED_LOG_LINE;
  static const QString TITLE_SUFFIX;

 protected:
  void FinishedExecutionAdditionalAction() override;

 private:
  QString file_name_;
  QString not_loaded_modules_;
};
