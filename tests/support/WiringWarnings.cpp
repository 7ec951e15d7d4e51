/*
 * Puts a message handler in front of the current one, turning Qt's warnings about unknown signals,
 * slots and methods into test failures.
 */
#include "WiringWarnings.h"

#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace harvel_test {
namespace {

bool g_installed = false;
QtMessageHandler g_previous = nullptr;

bool IsWiringWarning(const QString& message) {
  static const char* const kTexts[] = {"No such signal", "No such slot",
                                       "QMetaObject::invokeMethod: No such method"};
  for (const char* text : kTexts) {
    if (message.contains(QLatin1String(text))) return true;
  }
  return false;
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if ((type == QtWarningMsg || type == QtCriticalMsg) && IsWiringWarning(message)) {
    ADD_FAILURE() << "Qt: " << message.toStdString();
  }
  // Every message is passed on, including those that failed the test.
  if (g_previous != nullptr) g_previous(type, context, message);
}

}  // namespace

void FailOnWiringWarnings() {
  // Installing twice would store Handle as its own predecessor, and the first message would then
  // recurse without end.
  if (g_installed) return;
  g_installed = true;
  g_previous = qInstallMessageHandler(Handle);
}

}  // namespace harvel_test
