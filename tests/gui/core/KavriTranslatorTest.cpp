/*
 * Checks which translation a UI language leads to and how KavriTranslate looks up a key. The cases
 * set the language, then call InitTranslator, and install only after that. Installed contexts form
 * a list that is searched from the front: a module's context stands before "Translations", and a
 * key that none of them knows comes back as it is. Translators, contexts and the default locale
 * are shared by the whole process, so the fixture sets them up and clears them around each case.
 * One case repeats the lookups on other threads while a module's translator is loaded, installed
 * and removed.
 */
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QResource>
#include <QSignalSpy>
#include <QTranslator>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

#include "core/InternalTranslationKeys.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"

namespace {

// Registering and unregistering must name the same path, since Qt finds the registration by it.
const QString kRcc = QStringLiteral(SHELL_TRANSLATIONS_RCC);

// Every case starts from the system state: no main translation, no module translators,
// the test resource (main translations de_DE, fr, en_US; module "TestModule") registered.
class KavriTranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QResource::registerResource(kRcc)) << kRcc.toStdString();
    // Dutch is not among the main translations, so a default locale that is still nl_NL was not
    // touched. It is set again for each case because the default holds for the whole process and
    // the fallback to English changes it.
    QLocale::setDefault(QLocale(QStringLiteral("nl_NL")));
  }
  void TearDown() override {
    // The translators are removed first and the resource last, since a translator may still read
    // from the registered data. A main translator that was never installed does no harm here: Qt's
    // removeTranslator just returns false.
    KavriTranslator::ClearTranslators();
    if (main_) {
      QCoreApplication::removeTranslator(main_.get());
      main_.reset();
    }
    KavriTranslator::SetUiLanguageForTesting(QString());
    QResource::unregisterResource(kRcc);
  }
  // Returns false when no main translation could be installed; main_ is set even then. A caller
  // that installs several languages in one case has to remove and reset main_ in between.
  bool InstallMain(const QString& language) {
    KavriTranslator::SetUiLanguageForTesting(language);
    KavriTranslator::InitTranslator();
    main_ = std::make_unique<QTranslator>();
    return KavriTranslator::InstallKavriTranslator(main_.get());
  }
  std::unique_ptr<QTranslator> main_;
};

TEST_F(KavriTranslatorTest, UiLanguageUsesUnderscoreBetweenLanguageAndRegion) {
  KavriTranslator::SetUiLanguageForTesting(QStringLiteral("pt-BR"));
  KavriTranslator::InitTranslator();
  // The hyphen of "pt-BR" becomes the underscore of "pt_BR", the form QLocale uses for its names.
  // No translation has to be installed for this.
  EXPECT_EQ(KavriTranslator::locale(), QStringLiteral("pt_BR"));
}

TEST_F(KavriTranslatorTest, MainTranslationOfTheLanguageOrEnglish) {
  // The last column separates a translation found from a fallback. For fr-CA, Qt shortens fr_CA to
  // fr and finds it, so the default locale stays. For de-AT neither de_AT nor de exists, and de_DE
  // is not tried; English is loaded and the default becomes en_US.
  const struct {
    const char* language;
    const char* ok_text;
    const char* default_locale;  // "nl_NL" = left as it was
  } cases[] = {
      {"de-DE", "OK (de)", "nl_NL"},
      {"fr-CA", "OK (fr)", "nl_NL"},  // Qt drops the region when there is no fr_CA file
      {"de-AT", "OK (en)", "en_US"},  // no German file for Austria: English
      {"pt-BR", "OK (en)", "en_US"},
      {"C", "OK (en)", "en_US"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // Set back for every row, or the en_US left by one fallback would show up in the next row.
    QLocale::setDefault(QLocale(QStringLiteral("nl_NL")));
    ASSERT_TRUE(InstallMain(QString::fromLatin1(c.language)));
    EXPECT_EQ(KavriTranslate(TranslationKeys::OK), QString::fromUtf8(c.ok_text));
    EXPECT_EQ(QLocale().name(), QString::fromLatin1(c.default_locale));
    EXPECT_EQ(KavriTranslator::translation_contexts().value(0), QStringLiteral("Translations"));
    // Without the old translator, a lookup in the next row cannot be answered with the text of the
    // language before.
    QCoreApplication::removeTranslator(main_.get());
    main_.reset();
  }
}

TEST_F(KavriTranslatorTest, MissingMainTranslationFailsAndLeavesNoContext) {
  // Takes back what SetUp registered, so that not even the English file can be found.
  QResource::unregisterResource(kRcc);
  // Compares the count before and after instead of asking for zero, so the check also holds if the
  // list already has such an entry.
  const int before = KavriTranslator::translation_contexts().count(QStringLiteral("Translations"));
  EXPECT_FALSE(InstallMain(QStringLiteral("de-DE")));
  EXPECT_EQ(KavriTranslator::translation_contexts().count(QStringLiteral("Translations")), before);
  EXPECT_EQ(KavriTranslate(TranslationKeys::OK), QStringLiteral("OK"));
  // Registered again so that the unregistering in TearDown has its counterpart.
  ASSERT_TRUE(QResource::registerResource(kRcc));
}

TEST_F(KavriTranslatorTest, ModuleContextIsSearchedBeforeTheProgramsOwn) {
  ASSERT_TRUE(InstallMain(QStringLiteral("en-US")));
  ASSERT_TRUE(KavriTranslator::LoadTranslator(QStringLiteral("TestModule")));
  // Loaded but not installed: nothing changes yet.
  EXPECT_EQ(KavriTranslate(TranslationKeys::OK), QStringLiteral("OK (en)"));
  // Loading only keeps the translator; installing is what makes it answer and puts its context at
  // the front of the list. Both steps are needed before a module's text can be seen.
  ASSERT_TRUE(KavriTranslator::InstallTranslator(QStringLiteral("TestModule")));

  EXPECT_EQ(KavriTranslate(TranslationKeys::OK), QStringLiteral("OK (module)"));
  // The module has no such key, so the search goes on to the main context. "OK" exists in both,
  // and there the module wins because it is asked first.
  EXPECT_EQ(KavriTranslate("MAIN_ONLY"), QStringLiteral("Main only (en)"));
  EXPECT_EQ(KavriTranslate("MODULE_ONLY"), QStringLiteral("Module only"));
  EXPECT_EQ(KavriTranslate("NOBODY_KNOWS_THIS"), QStringLiteral("NOBODY_KNOWS_THIS"));
  // A named context is the only one searched. The module's "OK" does not cover the main one, and a
  // key that is missing in the named context comes back as it is, even though another context has
  // it.
  EXPECT_EQ(KavriTranslate("Translations", "OK"), QStringLiteral("OK (en)"));
  EXPECT_EQ(KavriTranslate("TestModule", "MAIN_ONLY"), QStringLiteral("MAIN_ONLY"));
  // The twins of the key set look up the same text.
  EXPECT_EQ(KavriTranslate(TranslationKeys::WARNING),
            KavriTranslate(TranslationKeys::STATE_WARNING));

  // Uninstalling removes the context but not the loaded translator, which is why the install
  // further down succeeds without a new load.
  KavriTranslator::UninstallTranslator(QStringLiteral("TestModule"));
  EXPECT_EQ(KavriTranslate(TranslationKeys::OK), QStringLiteral("OK (en)"));
  EXPECT_FALSE(KavriTranslator::translation_contexts().contains(QStringLiteral("TestModule")));

  // The kept translator comes back in front.
  ASSERT_TRUE(KavriTranslator::InstallTranslator(QStringLiteral("TestModule")));
  EXPECT_EQ(KavriTranslator::translation_contexts().value(0), QStringLiteral("TestModule"));
  EXPECT_EQ(KavriTranslate(TranslationKeys::OK), QStringLiteral("OK (module)"));

  // Clearing drops the modules' translators only; the main translation goes on answering.
  KavriTranslator::ClearTranslators();
  EXPECT_FALSE(KavriTranslator::translation_contexts().contains(QStringLiteral("TestModule")));
  EXPECT_EQ(KavriTranslate(TranslationKeys::OK), QStringLiteral("OK (en)"));
}

// A text with a NUL byte is not a key of any context: it comes back whole, never cut at the
// NUL nor taken for the translation of what stands before it.
TEST_F(KavriTranslatorTest, TextWithANulComesBackWhole) {
  ASSERT_TRUE(InstallMain(QStringLiteral("en-US")));
  ASSERT_TRUE(KavriTranslator::LoadTranslator(QStringLiteral("TestModule")));
  ASSERT_TRUE(KavriTranslator::InstallTranslator(QStringLiteral("TestModule")));
  // The lengths are given because a string built from the bare literal would end at the NUL. "OK",
  // the NUL and "HIDDEN" make 2 + 1 + 6 = 9 characters, "Red" makes it 10, and the last text is a
  // lone NUL.
  for (const std::string& text :
       {std::string("OK\0HIDDEN", 9), std::string("Red\0HIDDEN", 10), std::string("\0", 1)}) {
    // Compared as std::string, which counts the characters behind the NUL. A comparison as C
    // strings would stop there and accept a text that was cut.
    EXPECT_EQ(KavriTranslate(text).toStdString(), text);
    EXPECT_EQ(KavriTranslate("Translations", text).toStdString(), text);
    EXPECT_EQ(KavriTranslate(std::string("Translations\0X", 14), text).toStdString(), text);
    EXPECT_EQ(KavriTranslateInternal(text).toStdString(), text);
  }
  // Nor is a context with one the context it begins with.
  EXPECT_EQ(KavriTranslate(std::string("Translations\0X", 14), "OK"), QStringLiteral("OK"));
}

TEST_F(KavriTranslatorTest, ModuleWithoutFilesHasNoTranslator) {
  KavriTranslator::SetUiLanguageForTesting(QStringLiteral("en-US"));
  KavriTranslator::InitTranslator();
  EXPECT_FALSE(KavriTranslator::LoadTranslator(QStringLiteral("NoSuchModule")));
  // Nothing was loaded under this name, so there is nothing to install either; both steps report
  // it by returning false.
  EXPECT_FALSE(KavriTranslator::InstallTranslator(QStringLiteral("NoSuchModule")));

  KavriTranslator* translator = KavriTranslator::get_instance();
  QSignalSpy failed(translator, &KavriTranslator::InstallFailed);
  QSignalSpy succeeded(translator, &KavriTranslator::InstallSucceeded);
  // Here the outcome is told by signal: one InstallFailed and no InstallSucceeded. The same spy
  // then has to go from 0 to 1 for the module that exists.
  translator->InstallModuleTranslator(QStringLiteral("NoSuchModule"));
  EXPECT_EQ(failed.count(), 1);
  EXPECT_EQ(succeeded.count(), 0);
  ASSERT_TRUE(KavriTranslator::LoadTranslator(QStringLiteral("TestModule")));
  translator->InstallModuleTranslator(QStringLiteral("TestModule"));
  EXPECT_EQ(succeeded.count(), 1);
  // Comes after the last use of the instance pointer, which must not be used once the instance is
  // released.
  KavriTranslator::ReleaseInstance();
}

TEST_F(KavriTranslatorTest, ReloadingAModuleReplacesTheInstalledTranslator) {
  ASSERT_TRUE(InstallMain(QStringLiteral("en-US")));
  ASSERT_TRUE(KavriTranslator::LoadTranslator(QStringLiteral("TestModule")));
  ASSERT_TRUE(KavriTranslator::InstallTranslator(QStringLiteral("TestModule")));
  KavriTranslator::UninstallTranslator(QStringLiteral("TestModule"));
  ASSERT_TRUE(KavriTranslator::InstallTranslator(QStringLiteral("TestModule")));
  // Loading again without uninstalling: the old translator leaves the application.
  ASSERT_TRUE(KavriTranslator::LoadTranslator(QStringLiteral("TestModule")));
  // The key comes back untranslated: the old translator is gone, and the new one is loaded but not
  // yet installed. A reload therefore has to be followed by an install.
  EXPECT_EQ(KavriTranslate("MODULE_ONLY"), QStringLiteral("MODULE_ONLY"));
  // Uninstalling at this point must not cost the freshly loaded translator: the install that
  // follows works without another load.
  KavriTranslator::UninstallTranslator(QStringLiteral("TestModule"));
  ASSERT_TRUE(KavriTranslator::InstallTranslator(QStringLiteral("TestModule")));
  EXPECT_EQ(KavriTranslate("MODULE_ONLY"), QStringLiteral("Module only"));
}

// The exports translate on their work threads while the window's thread loads, installs,
// uninstalls and frees a module's translations.
TEST_F(KavriTranslatorTest, LookupsFromOtherThreadsWhileTheModuleComesAndGoes) {
  ASSERT_TRUE(InstallMain(QStringLiteral("en-US")));
  std::atomic<bool> stop{false};
  // The readers only count their mismatches; the main thread checks the sum once they have been
  // joined.
  std::atomic<int> wrong{0};
  std::atomic<int> lookups{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const QString ok = KavriTranslate(TranslationKeys::OK);
        // Both texts are right, depending on whether the module is installed at that moment.
        // Anything else, such as the bare key, means that a lookup saw a half-made change.
        if (ok != QStringLiteral("OK (en)") && ok != QStringLiteral("OK (module)")) ++wrong;
        // Has just one right answer, since the module lacks the key and the main translation stays
        // installed throughout. The same goes for the lookup that names the "Translations"
        // context.
        if (KavriTranslate("MAIN_ONLY") != QStringLiteral("Main only (en)")) ++wrong;
        const QString module = KavriTranslate("MODULE_ONLY");
        if (module != QStringLiteral("Module only") && module != QStringLiteral("MODULE_ONLY"))
          ++wrong;
        if (KavriTranslate("Translations", "OK") != QStringLiteral("OK (en)")) ++wrong;
        // Counts whole passes over the four lookups. The main thread starts its changes after
        // three passes and goes on for at least 1000 rounds and until 3000 passes are done, so a
        // slow reader still gets its share.
        ++lookups;
      }
    });
  }
  while (lookups.load() < 3) std::this_thread::yield();
  // Enough rounds that the sides meet in each run, not once in a while.
  for (int round = 0; round < 1000 || lookups.load() < 3000; ++round) {
    // Every twentieth round also frees the translator and loads it anew, at least 50 times in 1000
    // rounds, so that freeing meets the lookups too. Round 0 does the first load, without which
    // the install below would fail.
    if (round % 20 == 0) {
      KavriTranslator::ClearTranslators();
      EXPECT_TRUE(KavriTranslator::LoadTranslator(QStringLiteral("TestModule")));
    }
    EXPECT_TRUE(KavriTranslator::InstallTranslator(QStringLiteral("TestModule")));
    (void)KavriTranslator::translation_contexts();
    KavriTranslator::UninstallTranslator(QStringLiteral("TestModule"));
  }
  // The readers use this function's locals by reference and the translators that TearDown removes,
  // so they must be stopped and joined before the case ends.
  stop = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_FALSE(KavriTranslator::translation_contexts().contains(QStringLiteral("TestModule")));
}

TEST_F(KavriTranslatorTest, InternalTranslationsOfEveryLocaleWithEnglishFallback) {
#ifndef KAVRI_HAS_INTERNAL_TRANSLATIONS
  GTEST_SKIP() << "the compiled-in translations are not part of this build";
#else
  // "Error" is both the English and the Spanish word, so the text alone cannot show which file was
  // used. The default locale can: en-US and es-ES keep nl_NL because they have a file of their
  // own, while ja-JP falls back to English and changes it to en_US.
  const struct {
    const char* language;
    const char* error_text;
    const char* default_locale;
  } cases[] = {
      {"fr-CA", "Erreur", "nl_NL"},  // no fr_CA file: Qt's own fallback finds "fr"
      {"fr", "Erreur", "nl_NL"},
      {"nl", "Fout", "nl_NL"},
      {"it", "Errore", "nl_NL"},
      {"de-DE", "Fehler", "nl_NL"},
      {"es-ES", "Error", "nl_NL"},
      {"pt-BR", "Erro", "nl_NL"},
      {"zh-CN", "\xe9\x94\x99\xe8\xaf\xaf", "nl_NL"},
      {"en-US", "Error", "nl_NL"},
      {"de-AT", "Error", "en_US"},  // only de_DE exists: English
      {"ja-JP", "Error", "en_US"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    QLocale::setDefault(QLocale(QStringLiteral("nl_NL")));
    KavriTranslator::SetUiLanguageForTesting(QString::fromLatin1(c.language));
    KavriTranslator::InitTranslator();
    // A new translator for each row, removed from the application at the end of the row, so no
    // language can answer for the next one.
    QTranslator internal;
    ASSERT_TRUE(KavriTranslator::InstallKavriInternalTranslator(&internal));
    EXPECT_EQ(KavriTranslateInternal(InternalTranslationKeys::ERROR),
              QString::fromUtf8(c.error_text));
    // These two only ask that the language has some text for the key, as a missing one would come
    // back as the key itself.
    EXPECT_NE(KavriTranslateInternal(InternalTranslationKeys::NO_LANGUAGE_FILE_LOADED),
              QStringLiteral("NO_LANGUAGE_FILE_LOADED"));
    EXPECT_NE(KavriTranslateInternal(InternalTranslationKeys::RESOURCE_FILE_NOT_FOUND_TEXT),
              QStringLiteral("RESOURCE_FILE_NOT_FOUND_TEXT"));
    EXPECT_EQ(QLocale().name(), QString::fromLatin1(c.default_locale));
    // The internal translations push no context.
    QCoreApplication::removeTranslator(&internal);
  }
  KavriTranslator::SetUiLanguageForTesting(QStringLiteral("de-DE"));
  KavriTranslator::InitTranslator();
  QTranslator internal;
  ASSERT_TRUE(KavriTranslator::InstallKavriInternalTranslator(&internal));
  // One long text is compared in full, for German only, to show that a whole sentence comes
  // through and not just a short word.
  EXPECT_EQ(KavriTranslateInternal(InternalTranslationKeys::RESOURCE_FILE_NOT_FOUND_TEXT),
            QString::fromUtf8("Ressourcendatei nicht gefunden. Versuchen Sie, die Anwendung erneut "
                              "zu installieren."));
  QCoreApplication::removeTranslator(&internal);
#endif
}

}  // namespace
