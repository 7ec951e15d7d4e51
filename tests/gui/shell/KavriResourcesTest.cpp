/*
 * Checks the built resource file against the names the program uses: each picture listed here must
 * exist and hold data, and each text key must have an English translation. The fixture registers
 * the file before a test and drops it afterwards, so lookups happen only in between. The program's
 * keys are parsed from their source header at run time, which means the test needs the source tree
 * as well as the build folder; the log's words are then added by hand and checked the same way.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QResource>
#include <QTranslator>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "shell/AboutConstants.h"
#include "shell/KavriConstants.h"
#include "shell/LogVocabulary.h"
#include "shell/StatusIcons.h"
#include "shell/TranslationKeys.h"
#include "shell/TranslationPaths.h"

namespace {

// HARVEL_BIN_DIR must expand to a plain string literal, because it is joined to the file name at
// compile time.
const QString kResourceFile = QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc");

class KavriResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here returns from SetUp and keeps the test body from running, so a build without the
    // file reports skipped tests, not failed ones.
    if (!QFile::exists(kResourceFile)) GTEST_SKIP() << "kavri.rcc is not part of this build";
    ASSERT_TRUE(QResource::registerResource(kResourceFile));
  }
  // GoogleTest calls this even after a skip in SetUp; unregistering a file that was not registered
  // just returns false.
  void TearDown() override { QResource::unregisterResource(kResourceFile); }
};

// The values of the key set, read from its header so that a key added there is checked
// without anybody having to list it here too.
std::vector<std::string> TranslationKeyValues() {
  std::ifstream in(HARVEL_SOURCE_DIR "/gui/shell/TranslationKeys.h");
  std::stringstream text;
  text << in.rdbuf();
  const std::string header = text.str();
  std::vector<std::string> keys;
  const std::regex declaration(R"re(inline const std::string (\w+) =\s*((?:"[^"]*"\s*)+);)re");
  // The re delimiter is needed because the pattern itself contains a parenthesis followed by a
  // quote, which would end a plain raw string.
  const std::regex literal(R"re("([^"]*)")re");
  for (auto it = std::sregex_iterator(header.begin(), header.end(), declaration);
       it != std::sregex_iterator(); ++it) {
    if ((*it)[1] == "TRANSLATIONS_CONTEXT") continue;
    // Copied into a named string because the inner iterator keeps pointing into it.
    const std::string literals = (*it)[2];
    // Adjacent literals are joined as the compiler does it: "AB" "CD" gives ABCD.
    std::string value;
    for (auto part = std::sregex_iterator(literals.begin(), literals.end(), literal);
         part != std::sregex_iterator(); ++part) {
      value += (*part)[1];
    }
    keys.push_back(value);
  }
  return keys;
}

TEST_F(KavriResourcesTest, EveryPictureTheConstantsNameIsInTheResourceFile) {
  const QString pictures[] = {
      AboutConstants::SPLASH_IMAGE,         AboutConstants::SPLASH_MASK_IMAGE,
      StatusIcons::SMALL_LOADING_ANIMATION, StatusIcons::STATUS_ICON_OK,
      StatusIcons::STATUS_ICON_ERROR,       StatusIcons::STATUS_ICON_UNSUPPORTED,
      StatusIcons::STATUS_ICON_WARNING,     StatusIcons::STATUS_ICON_ABORTED,
      StatusIcons::STATUS_ICON_INVALID,     StatusIcons::STATUS_ICON_BROKEN,
      POPUP_MASK_IMAGE,                     QUESTION_ICON_IMAGE,
      LOADING_ANIMATION_IMAGE,
  };
  for (const QString& picture : pictures) {
    QFile file(picture);
    EXPECT_TRUE(file.exists()) << picture.toStdString();
    EXPECT_GT(file.size(), 0) << picture.toStdString();
  }
}

TEST_F(KavriResourcesTest, EveryProgramKeyHasAnEnglishText) {
  QTranslator english;
  ASSERT_TRUE(english.load(QStringLiteral("kavri_en_US"),
                           QString::fromStdString(TranslationPaths::MAIN_TRANSLATIONS_FOLDER)));
  std::vector<std::string> keys = TranslationKeyValues();
  // The count guards the parser: a declaration the pattern does not match would otherwise drop out
  // unnoticed. Adding a key means raising this number.
  ASSERT_EQ(keys.size(), 138u);  // every key but the context name
  // Record kinds and report texts of the log are shown through the program's context too.
  for (const std::string& key :
       {LogVocabulary::CRITICAL, LogVocabulary::ERROR, LogVocabulary::WARNING,
        LogVocabulary::MESSAGE, LogVocabulary::CODE, LogVocabulary::START, LogVocabulary::STOP,
        LogVocabulary::LOG_ENTRY_SUCCESS_MESSAGE, LogVocabulary::LOG_ENTRY_FAILED_MESSAGE,
        LogVocabulary::LOG_ENTRY_ABORTED_MESSAGE, LogVocabulary::LOG_ENTRY_WARNING_MESSAGE,
        LogVocabulary::LOG_ENTRY_NOT_APPLICABLE_MESSAGE, LogVocabulary::LOG_ENTRY_INVALID_MESSAGE,
        LogVocabulary::LOG_BROKEN_STATUS, LogVocabulary::LOG_BROKEN_DESCRIPTION,
        LogVocabulary::ENTRY}) {
    keys.push_back(key);
  }
  for (const std::string& key : keys) {
    const QString text = english.translate(TranslationKeys::TRANSLATIONS_CONTEXT.c_str(), key.c_str());
    // A missing entry comes back null ("OK" may well be its own English text).
    EXPECT_FALSE(text.isEmpty()) << key;
  }
}

}  // namespace
