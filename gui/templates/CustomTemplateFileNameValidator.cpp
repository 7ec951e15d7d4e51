#include "CustomTemplateFileNameValidator.h"

#include <QRegularExpression>

namespace {

const QRegularExpression TEMPLATE_NAME_PATTERN(QStringLiteral("^[a-zA-Z0-9]{1,20}$"));

}  // namespace

CustomTemplateFileNameValidator::CustomTemplateFileNameValidator(QObject* parent)
    : QValidator(parent) {}

QValidator::State CustomTemplateFileNameValidator::validate(QString& input, int&) const {
  // "$" would also match before a final line feed, so the match must cover the whole input.
  const QRegularExpressionMatch match = TEMPLATE_NAME_PATTERN.match(input);
  if (match.hasMatch() && match.capturedLength() == input.size()) return Acceptable;
  if (input.isEmpty()) return Intermediate;
  return Invalid;
}
