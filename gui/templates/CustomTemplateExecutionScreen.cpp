/*
 * Runs a template's tests through the inherited run-all screen and adds a report about modules
 * that could not be loaded. The constructor sets the title and clears the controller's execution
 * context; the names arrive separately through set_not_loaded_modules.
 * FinishedExecutionAdditionalAction, a hook of the base, reads that string when it is called and
 * reports nothing while it is empty.
 */
#include "CustomTemplateExecutionScreen.h"

#include <QLabel>
#include <QLayout>

#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/MorduServiceExecutor.h"
#include "core/TranslationKeys.h"
#include "mordu_service/InputRequest.h"
#include "shell/KavriController.h"
#include "shell/KavriDialog.h"

// One arg() call fills both %1 markers, since QString::arg replaces every occurrence of the
// lowest-numbered marker.
const QString CustomTemplateExecutionScreen::NOT_LOADED_LOG_LINE = QStringLiteral(
    "The %1 module(s) was(were) not loaded. Maybe you don't have the %1 device(s) or "
    "it(they) is(are) not correctly installed.");
const QString CustomTemplateExecutionScreen::TITLE_SUFFIX = QStringLiteral(": \"%1\"");

CustomTemplateExecutionScreen::CustomTemplateExecutionScreen(QString file_name,
                                                             KavriController* controller)
    : ExecutionAllTestsScreen(controller), file_name_(file_name) {
  if (layout() != nullptr) layout()->setContentsMargins(0, 9, 0, 0);
  hide_breadcrumb_ = true;
  module_label_ =
      KavriTranslate(TranslationKeys::CUSTOM_TEMPLATE_EXECUTE_TITLE) + TITLE_SUFFIX.arg(file_name_);
  controller_->ClearExecutionContext();
}

CustomTemplateExecutionScreen::~CustomTemplateExecutionScreen() = default;

void CustomTemplateExecutionScreen::set_not_loaded_modules(QString names) {
  not_loaded_modules_ = names;
}

void CustomTemplateExecutionScreen::FinishedExecutionAdditionalAction() {
  const ConfigIniGlobals globals = Globals();
  if (not_loaded_modules_.isEmpty()) return;
  // The worker thread has ended the iteration's executions: a direct call is safe here.
  MorduServiceExecutor* executor = controller_->execution_context()->executor_;
  if (executor != nullptr) {
    executor->WriteMessageToLog(NOT_LOADED_LOG_LINE.arg(not_loaded_modules_).toStdString());
  }
  // The log line is already written here, so a run with this setting keeps the record and only
  // goes without the dialog, which would wait for an answer.
  if (globals.HasDoNotSkipTest()) return;
  const QString text =
      KavriTranslate(TranslationKeys::CUSTOM_TEMPLATE_MODULE_NOT_LOADED).arg(not_loaded_modules_);
  // The dialog translates the title key itself.
  mordu_service::InputRequest request(TranslationKeys::CUSTOM_TEMPLATE_TITLE, text.toStdString(),
                                      mordu_service::REQUEST_WARNING, mordu_service::BUTTONS_OK);
  // The dialog gets a pointer to the request, which is declared first and so outlives it.
  KavriDialog dialog(&request, this);
  // The names come from the template file: shown as they are, never as markup.
  QLabel* message = dialog.findChild<QLabel*>(QStringLiteral("message_label"));
  if (message != nullptr) {
    message->setTextFormat(Qt::PlainText);
    message->setText(text);
  }
  dialog.exec();
}
