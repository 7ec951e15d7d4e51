/*
 * Carries a start from the first checks to the exit code. RunKavri sets language and font, then
 * lets CheckStartup decide between a message box and the interface, and one event loop serves both
 * outcomes. CheckStartup reports through a StartupRefusal whose default value means success.
 * EndKavri belongs after the interface is down, because it may end the process without returning.
 */
#include "KavriStartup.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QPushButton>
#include <QResource>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "Kavri.h"
#include "SessionEventFilter.h"
#include "common/MigrateLegacyLogs.h"
#include "core/InternalTranslationKeys.h"
#include "core/KavriConstants.h"
#include "core/KavriFonts.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "logs/export/PdfExport.h"
#include "shell/KavriDialogSeam.h"
#include "vantor/AppMutex.h"
#include "vantor/FileSystem.h"
#include "vantor/UserAccount.h"

namespace {

const char kResourceFile[] = "kavri.rcc";
constexpr int kFontPointSize = 8;
constexpr int kExitRefused = 1;
constexpr int kLockHeldElsewhere = 'I';
constexpr int kLockError = '?';
// How long the program's end waits for a PDF printing that a close let go, in ms.
constexpr int kPrintingsWaitMs = 500;

// A missing account object counts as no rights, so the start is refused. The answer is read before
// the account is released, since the object must not be used afterwards.
bool HasAdministratorRights() {
  UserAccount* account = CreatUserAccountInstance();
  if (account == nullptr) return false;
  const bool privileged = account->HasPrivileges();
  ReleaseUserAccountInstance(account);
  return privileged;
}

StartupRefusal Refusal(const QString& title, const QString& message) {
  StartupRefusal refusal;
  refusal.failed = true;
  refusal.title = title;
  refusal.message = message;
  return refusal;
}

}  // namespace

void FatalMessageHandler(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type == QtFatalMsg) abort();
}

bool RegisterResourceFile() {
  FileSystem* file_system = get_filesystem();
  if (file_system == nullptr) return false;
  const QString path = QString::fromUtf8(file_system->GetApplicationDirectory().c_str()) +
                       PATH_SLASH + QLatin1String(kResourceFile);
  return QResource::registerResource(path, QString());
}

// A lock held elsewhere, a lock error and a missing mutex object all give false, so the user sees
// the same message for each. Every other result of Acquire counts as success.
bool IsFirstInstance() {
  AppMutex* mutex = get_app_mutex();
  if (mutex == nullptr) return false;
  const int result = mutex->Acquire();
  return result != kLockError && result != kLockHeldElsewhere;
}

// The first two refusals install the internal translator before building their texts, because the
// main translations are not loaded at that point. The lock comes last, so a start refused for
// another reason never takes it.
StartupRefusal CheckStartup(QTranslator* translator) {
  if (!RegisterResourceFile()) {
    KavriTranslator::InstallKavriInternalTranslator(translator);
    return Refusal(KavriTranslateInternal(InternalTranslationKeys::ERROR),
                   KavriTranslateInternal(InternalTranslationKeys::RESOURCE_FILE_NOT_FOUND_TEXT));
  }
  if (!KavriTranslator::InstallKavriTranslator(translator)) {
    KavriTranslator::InstallKavriInternalTranslator(translator);
    return Refusal(KavriTranslateInternal(InternalTranslationKeys::ERROR),
                   KavriTranslateInternal(InternalTranslationKeys::NO_LANGUAGE_FILE_LOADED));
  }
  if (!HasAdministratorRights()) {
    return Refusal(KavriTranslate(TranslationKeys::ERROR),
                   KavriTranslate(TranslationKeys::NOT_ENOUGH_PRIVILEGES_TEXT));
  }
  if (!IsFirstInstance()) {
    return Refusal(KavriTranslate(TranslationKeys::ERROR),
                   KavriTranslate(TranslationKeys::NOT_FIRST_APPLICATION_INSTANCE));
  }
  return StartupRefusal();
}

int RunKavri(Kavri* application) {
  // The translator, the box and the filter are locals of this function because they must outlive
  // the event loop below.
  QTranslator translator;
  KavriTranslator::InitTranslator();
  KavriFonts::InstallSubstitution();
  QFont font(KavriFonts::FAMILY, kFontPointSize, -1, false);
  font.setStyleHint(QFont::AnyStyle, QFont::PreferDefault);
  QApplication::setFont(font);

  const StartupRefusal refusal = CheckStartup(&translator);
  QMessageBox box;
  SessionNativeEventFilter session_filter;
  if (refusal.failed) {
    box.setText(refusal.message);
    box.setWindowTitle(refusal.title);
    box.setIcon(QMessageBox::Critical);
    box.addButton(QMessageBox::Ok);
    box.show();
    if (KavriDialogSeam::HasHook()) {
      // Answered from inside the event loop, as a user would close it.
      QTimer::singleShot(0, &box, [&box]() { KavriDialogSeam::Answer(&box); });
    }
  } else {
    MigrateLegacyLogs();
    application->installNativeEventFilter(&session_filter);
    application->BuildInterface();
  }
  // The box was only shown, not executed, so this loop is what makes it respond in a refused
  // start.
  const int result = QApplication::exec();
  application->removeNativeEventFilter(&session_filter);
  // A refused start is a failed start, however the box was closed.
  return refusal.failed ? kExitRefused : result;
}

int EndKavri(int result) {
  if (!pdf_export::WaitForPrintingsLetGo(kPrintingsWaitMs)) {
    // _Exit runs no destructors or exit handlers and need not flush C streams, so they are flushed
    // first.
    std::fflush(nullptr);
    std::_Exit(result);
  }
  return result;
}
