#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <string>

#include "KavriGuiExport.h"

class QTranslator;

// Picks the user's interface language, installs the program's main and compiled-in
// translations and keeps one translator per module or tool plug-in, whose context is
// searched before the program's own. Lookups run on any thread, the rest on the GUI's.
class KAVRI_GUI_EXPORT KavriTranslator : public QObject {
  Q_OBJECT

 public:
  static KavriTranslator* get_instance();
  static void ReleaseInstance();

  static void InitTranslator();
  static bool InstallKavriTranslator(QTranslator* translator);
  static bool InstallKavriInternalTranslator(QTranslator* translator);
  static bool LoadTranslator(QString module);
  static bool InstallTranslator(QString module);
  static void UninstallTranslator(QString module);
  static void ClearTranslators();

  static QString locale() { return locale_; }
  static QList<QString> translation_contexts() { return translation_contexts_; }

  // Test seam: the interface language InitTranslator reads in place of the system's
  // (a null string goes back to the system's).
  static void SetUiLanguageForTesting(const QString& language);

 public slots:
  void InstallModuleTranslator(QString module);
  void UninstallModuleTranslator(QString module);

 signals:
  void InstallSucceeded();
  void InstallFailed();

 protected:
  KavriTranslator();

 private:
  static void PushContext(const QString& context);
  static void RemoveContext(const QString& context);

  static KavriTranslator* instance_;
  static QMap<QString, QTranslator*> translators_;
  static QList<QString> translation_contexts_;
  static QString locale_;
};

KAVRI_GUI_EXPORT QString KavriTranslate(std::string key);
KAVRI_GUI_EXPORT QString KavriTranslate(std::string context, std::string key);
KAVRI_GUI_EXPORT QString KavriTranslateInternal(std::string key);
