/*
 * Adds the modules that were not loaded to the inherited run-all log, once as a widget and once as
 * HTML. Both overrides read the stored names at the moment they are called, so
 * set_not_loaded_modules has to come before the pages or the export are built. With no names both
 * add nothing.
 */
#include "CustomTemplateLogScreen.h"

#include <QLabel>
#include <QLayout>

#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "logs/pages/HtmlEscape.h"

const QString CustomTemplateLogScreen::EXPORT_FORMAT =
    QStringLiteral("<span style=\"font-weight: bold;\">%1</span>");

CustomTemplateLogScreen::CustomTemplateLogScreen(KavriController* controller)
    : ExecutionLogScreenAllTests(controller) {
  if (layout() != nullptr) layout()->setContentsMargins(0, 9, 0, 0);
  hide_breadcrumb_ = true;
}

CustomTemplateLogScreen::~CustomTemplateLogScreen() = default;

void CustomTemplateLogScreen::set_not_loaded_modules(QString names) { not_loaded_modules_ = names; }

void CustomTemplateLogScreen::AddAditionalLogInformation(QWidget* container) {
  if (not_loaded_modules_.isEmpty() || container == nullptr || container->layout() == nullptr) {
    return;
  }
  // Made without a parent: addWidget below gives it to the container, which then deletes it.
  QLabel* note = new QLabel();
  note->setObjectName(QStringLiteral("not_loaded_modules_label"));
  note->setStyleSheet(QStringLiteral(".QLabel { font-weight: bold; }"));
  note->setWordWrap(true);
  note->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  // The names come from the template file: shown as they are, never as markup.
  note->setTextFormat(Qt::PlainText);
  note->setText(
      KavriTranslate(TranslationKeys::CUSTOM_TEMPLATE_MODULE_NOT_LOADED).arg(not_loaded_modules_));
  container->layout()->addWidget(note);
}

void CustomTemplateLogScreen::ExportAditionalLogInformation(QString* html) {
  if (not_loaded_modules_.isEmpty() || html == nullptr) return;
  // Sentence and names are escaped separately, and the names go in only as an argument, so a "%1"
  // inside a name is not filled in by either arg() call.
  const QString text =
      HtmlEscaped(KavriTranslate(TranslationKeys::CUSTOM_TEMPLATE_MODULE_NOT_LOADED))
          .arg(HtmlEscaped(not_loaded_modules_));
  html->append(EXPORT_FORMAT.arg(text));
}
