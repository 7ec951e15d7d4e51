// The program's translator with the real resources: kavri.rcc from build/bin
// and the internal translations compiled into libkavri_gui.

#include <QCoreApplication>
#include <QResource>
#include <QString>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

#include "core/KavriTranslator.h"

namespace {

const QString kRccPath = QStringLiteral(HARVEL_BIN_DIR) + QStringLiteral("/kavri.rcc");

class ProgramResources : public ::testing::Test {
 protected:
  // QCoreApplication refers to argc and argv beyond this function, hence the statics. Qt allows
  // one application object per process, so an existing one is kept.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "kavri_program_resources_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) app_ = new QCoreApplication(argc, argv);
  }
  // Runs after both tests, including the one that registers nothing; unregistering then just
  // returns false. The translator leaves the application before the fixture frees it.
  void TearDown() override {
    KavriTranslator::ClearTranslators();
    KavriTranslator::SetUiLanguageForTesting(QString());
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
    QResource::unregisterResource(kRccPath);
  }
  static QCoreApplication* app_;
  // GoogleTest builds a new fixture object for each test, so neither test sees texts the other
  // loaded.
  std::unique_ptr<QTranslator> translator_ = std::make_unique<QTranslator>();
};
QCoreApplication* ProgramResources::app_ = nullptr;

TEST_F(ProgramResources, MainTranslationComesFromTheResourceFile) {
  ASSERT_TRUE(QResource::registerResource(kRccPath));
  // A language without a file of its own falls back to the English one.
  KavriTranslator::SetUiLanguageForTesting(QStringLiteral("de_DE"));
  // Comes after the language is set and before the translator is installed, the order both tests
  // follow.
  KavriTranslator::InitTranslator();
  ASSERT_TRUE(KavriTranslator::InstallKavriTranslator(translator_.get()));
  EXPECT_EQ(KavriTranslate("CANCEL"), QStringLiteral("Cancel"));
  EXPECT_EQ(KavriTranslate("RUN_TESTS"), QStringLiteral("Run Tests"));
  EXPECT_EQ(KavriTranslate("NOT_ENOUGH_PRIVILEGES_TEXT"),
            QStringLiteral("Harvel Diagnostics needs administrator rights. Start it again as an "
                           "administrator."));
  // Form texts answer in the form's context.
  EXPECT_EQ(KavriTranslate("KavriController", "HOME_TOOLTIP"), QStringLiteral("Home"));
  EXPECT_EQ(KavriTranslate("DevicesScreen", "SELECT_ALL_TOOLTIP"),
            QStringLiteral("Select or clear all devices"));
}

TEST_F(ProgramResources, WithoutTheResourceFileOnlyTheCompiledInTextsRemain) {
  KavriTranslator::SetUiLanguageForTesting(QStringLiteral("it_IT"));
  KavriTranslator::InitTranslator();
  // Fails because kavri.rcc is not registered here; the same translator object then takes the
  // internal texts.
  EXPECT_FALSE(KavriTranslator::InstallKavriTranslator(translator_.get()));
  ASSERT_TRUE(KavriTranslator::InstallKavriInternalTranslator(translator_.get()));
  // The Italian answer for it_IT comes from the compiled-in texts, which need no .rcc file.
  EXPECT_EQ(KavriTranslateInternal("ERROR"), QStringLiteral("Errore"));
  EXPECT_EQ(
      KavriTranslateInternal("RESOURCE_FILE_NOT_FOUND_TEXT"),
      QStringLiteral("File delle risorse non trovato. Provare a reinstallare l'applicazione."));
  // A key without a translation comes back unchanged, so the main text "Cancel" is shown to be
  // absent.
  EXPECT_EQ(KavriTranslate("CANCEL"), QStringLiteral("CANCEL"));
}

}  // namespace
