#pragma once

#include <QValidator>

#include "core/KavriGuiExport.h"

// Lets a template name field hold only 1 to 20 ASCII letters and digits: an empty field is
// on its way, anything else that breaks the rule is refused as it is typed.
class KAVRI_GUI_EXPORT CustomTemplateFileNameValidator : public QValidator {
  Q_OBJECT

 public:
  explicit CustomTemplateFileNameValidator(QObject* parent = nullptr);

  State validate(QString& input, int& position) const override;
};
