#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QResource>
#include <QTranslator>

#include "core/KavriTranslator.h"

// The log and report tests' translations (their resource file is RUN_TEST_TRANSLATIONS_RCC).
// Installs the test translations once per process: the program's context "Translations"
// through the translator, and the context "TestModule" in the application only, so that
// it answers when a generator asks for that context first.
inline void InstallTestTranslations() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QResource::registerResource(QStringLiteral(RUN_TEST_TRANSLATIONS_RCC));
  KavriTranslator::SetUiLanguageForTesting(QStringLiteral("en_US"));
  KavriTranslator::InitTranslator();
  KavriTranslator::InstallKavriTranslator(new QTranslator(QCoreApplication::instance()));
  QTranslator* module = new QTranslator(QCoreApplication::instance());
  module->load(QStringLiteral(":/testmodule/resources/translations/testmodule_en_US.qm"));
  QCoreApplication::installTranslator(module);
}

// The program's own translations (kavri.rcc of the built program folder), so that a test sees
// the texts a user reads; installed once per process. True when they are.
inline bool InstallProgramTranslations(const QString& program_rcc) {
  static bool installed = false;
  if (installed) return true;
  if (!QResource::registerResource(program_rcc)) return false;
  KavriTranslator::SetUiLanguageForTesting(QStringLiteral("en_US"));
  KavriTranslator::InitTranslator();
  installed =
      KavriTranslator::InstallKavriTranslator(new QTranslator(QCoreApplication::instance()));
  return installed;
}

// A default locale other than the system's, so that times show as "M/d/yyyy h:mm:ss AP".
inline void UseNonSystemLocale() {
  const bool system_is_us = QLocale::system().name() == QStringLiteral("en_US");
  QLocale::setDefault(QLocale(system_is_us ? QStringLiteral("en_GB") : QStringLiteral("en_US")));
}
