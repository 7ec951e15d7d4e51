// The resources of the graphical program: kavri.rcc holds every picture the
// program names and the main translation; the compiled-in internal translations
// answer in all their locales.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QResource>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QTranslator>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "support/QtFiles.h"

namespace {

using harvel_test::ReadText;

const QString kSourceDir = QStringLiteral(HARVEL_SOURCE_DIR);
const QString kRccPath = QStringLiteral(HARVEL_BIN_DIR) + QStringLiteral("/kavri.rcc");
const QString kMainTranslations = QStringLiteral(":/kavri/Resources/Translations");
const QString kInternalTranslations =
    QStringLiteral(":/kavri_internal/Resources/Translations/InternalTranslations");

// kavri.rcc is registered once for the whole test program, as main does.
class ResourcesRcc : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registered_ = QResource::registerResource(kRccPath); }
  void SetUp() override { ASSERT_TRUE(registered_) << qPrintable(kRccPath); }
  static bool registered_;
};
bool ResourcesRcc::registered_ = false;

QStringList ListedPictures() {
  QStringList paths;
  const QStringList lines =
      ReadText(kSourceDir + QStringLiteral("/gui/Resources/images.txt")).split(QLatin1Char('\n'));
  for (QString line : lines) {
    line = line.trimmed();
    if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) paths << line;
  }
  return paths;
}

// Every source file of the program outside gui/Resources.
QStringList ProgramSources() {
  QStringList files;
  QDirIterator it(kSourceDir + QStringLiteral("/gui"),
                  {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.ui")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    if (!file.contains(QStringLiteral("/gui/Resources/"))) files << file;
  }
  return files;
}

// String literals of a C++ file, without those inside // comments.
QStringList StringLiterals(const QString& text) {
  QStringList literals;
  static const QRegularExpression comment(QStringLiteral("//[^\n]*"));
  QString code = text;
  code.remove(comment);
  static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\n]|\\\\.)*)\""));
  auto it = literal.globalMatch(code);
  int previous_end = -1;
  while (it.hasNext()) {
    const auto match = it.next();
    // Adjacent literals ("AB" "CD") are one string, as the compiler joins them.
    const bool joined =
        previous_end >= 0 &&
        code.mid(previous_end, match.capturedStart() - previous_end).trimmed().isEmpty();
    if (joined) {
      literals.last() += match.captured(1);
    } else {
      literals << match.captured(1);
    }
    previous_end = match.capturedEnd();
  }
  return literals;
}

TEST_F(ResourcesRcc, EveryListedPictureIsAReadableDrawing) {
  const QStringList paths = ListedPictures();
  ASSERT_GT(paths.size(), 90);
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    ASSERT_TRUE(QFile::exists(path));
    QImageReader reader(path);
    ASSERT_TRUE(reader.canRead()) << qPrintable(reader.errorString());
    if (path.endsWith(QStringLiteral(".gif"))) {
      EXPECT_GT(reader.imageCount(), 3) << "a loading animation needs several frames";
    }
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    // No blank placeholders: some pixel is visible and the picture has a drawing.
    QSet<QRgb> colours;
    bool visible = false;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        colours.insert(pixel);
        visible = visible || qAlpha(pixel) > 0;
      }
    }
    EXPECT_TRUE(visible);
    EXPECT_GE(colours.size(), 2);
  }
}

TEST_F(ResourcesRcc, PicturesHaveTheSizesTheirWidgetsUse) {
  const std::map<QString, QSize> sizes = {
      {"Statuses/icn_OK16x16.png", {16, 16}},
      {"Statuses/icn_Error16x16.png", {16, 16}},
      {"Statuses/icn_Unsupported16x16.png", {16, 16}},
      {"Statuses/icn_Warning16x16.png", {16, 16}},
      {"Statuses/icn_Aborted16x16.png", {16, 16}},
      {"Statuses/icn_Invalid_16x16.png", {16, 16}},
      {"Statuses/icn_Broken_16x16.png", {16, 16}},
      {"General/smallLoading.gif", {16, 16}},
      {"General/icnQuestion.png", {16, 16}},
      {"General/icnInfo.png", {16, 16}},
      {"General/icnWarning.png", {16, 16}},
      {"General/icnError.png", {16, 16}},
      {"General/icnGrip.png", {16, 16}},
      {"General/icnSelected.png", {16, 16}},
      {"General/icnCurrentStep.png", {16, 16}},
      {"General/icnNextStep.png", {16, 16}},
      {"General/KavriSplashAboutScreen.png", {320, 415}},
      {"General/KavriSplashAboutScreenMask.png", {320, 415}},
      {"General/pop_up_mask.png", {331, 33}},
      {"Buttons/btnMinNormal.png", {32, 20}},
      {"Buttons/btnMaxNormal.png", {32, 20}},
      {"Buttons/btnResNormal.png", {32, 20}},
      {"Buttons/btnCloseNormal.png", {50, 20}},
      {"Buttons/btnCloseNormalSmall.png", {30, 20}},
      {"Buttons/btnClose.png", {13, 15}},
      {"Buttons/btnHelpActive.png", {25, 25}},
      {"Buttons/btnCustomTemplate.png", {28, 27}},
      {"Buttons/btnLogHistory.png", {32, 32}},
      {"Buttons/btnSysInformation.png", {30, 30}},
      {"Buttons/btnHome.png", {25, 27}},
      {"Buttons/btnRefreshActive.png", {25, 25}},
      {"Buttons/btnInfo.png", {16, 16}},
      {"Buttons/btnTooltipClose_Normal.png", {12, 11}},
      {"Buttons/btnCustomTemplateCreate.png", {39, 39}},
      {"Buttons/btnCustomTemplateExecute.png", {39, 39}},
      {"icnXEL_32.png", {32, 32}},
      {"Icons/icnKavri_114.png", {114, 114}},
  };
  for (const auto& [name, size] : sizes) {
    const QString path = QStringLiteral(":/kavri/Resources/Images/") + name;
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(QImageReader(path).size(), size);
  }
  // The big state icons come in the size the pages show them at (50 x 50), never scaled up.
  for (const QString& path : ListedPictures()) {
    if (path.endsWith(QStringLiteral("_big.png"))) {
      SCOPED_TRACE(path.toStdString());
      EXPECT_EQ(QImageReader(path).size(), QSize(50, 50));
    }
  }
}

TEST_F(ResourcesRcc, MasksKeepTheInsideAndCutTheCorners) {
  // The splash mask works through its transparency.
  const QImage splash(
      QStringLiteral(":/kavri/Resources/Images/General/KavriSplashAboutScreenMask.png"));
  ASSERT_TRUE(splash.hasAlphaChannel());
  EXPECT_EQ(qAlpha(splash.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(splash.pixel(319, 414)), 0);
  EXPECT_EQ(qAlpha(splash.pixel(160, 207)), 255);
  EXPECT_EQ(qAlpha(splash.pixel(160, 0)), 255);
  // The dialog mask is read as a one-bit picture: dark pixels stay, light ones
  // are cut; its last row must join the body below without a gap.
  const QImage popup = QImage(QStringLiteral(":/kavri/Resources/Images/General/pop_up_mask.png"))
                           .convertToFormat(QImage::Format_Mono);
  ASSERT_FALSE(popup.isNull());
  auto kept = [&](int x, int y) { return qGray(popup.pixel(x, y)) < 128; };
  EXPECT_FALSE(kept(0, 0));
  EXPECT_FALSE(kept(330, 0));
  EXPECT_TRUE(kept(165, 0));
  EXPECT_TRUE(kept(165, 16));
  for (int x = 0; x < popup.width(); ++x) ASSERT_TRUE(kept(x, popup.height() - 1)) << x;
}

TEST_F(ResourcesRcc, PicturesNamedInTheProgramArePresent) {
  QSet<QString> file_names;
  for (const QString& path : ListedPictures()) file_names << QFileInfo(path).fileName();
  static const QRegularExpression resource_path(
      QStringLiteral(":/kavri/Resources/Images/[A-Za-z0-9_./-]*"));
  static const QRegularExpression bare_name(QStringLiteral("^[A-Za-z0-9_-]+\\.(png|gif)$"));
  for (const QString& file : ProgramSources()) {
    const QString text = ReadText(file);
    auto it = resource_path.globalMatch(text);
    while (it.hasNext()) {
      const QString path = it.next().captured(0);
      SCOPED_TRACE((file + QStringLiteral(": ") + path).toStdString());
      if (path.endsWith(QLatin1Char('/'))) {
        EXPECT_TRUE(QFileInfo(path).isDir());
      } else {
        EXPECT_TRUE(QFile::exists(path));
      }
    }
    // Style sheets may name a picture by its file name below a folder constant.
    for (const QString& literal : StringLiterals(text)) {
      if (bare_name.match(literal).hasMatch() && literal != QStringLiteral("icon.png")) {
        SCOPED_TRACE((file + QStringLiteral(": ") + literal).toStdString());
        EXPECT_TRUE(file_names.contains(literal));
      }
    }
  }
}

// Keys the program looks up in the context "Translations": every constant of
// the translation key set and the report and record words of the log vocabulary.
QStringList ShellTranslationKeys() {
  QStringList keys;
  static const QRegularExpression key(QStringLiteral("^[A-Z][A-Z0-9_.()|]*$"));
  for (const char* header : {"TranslationKeys.h", "LogVocabulary.h"}) {
    const QString text =
        ReadText(kSourceDir + QStringLiteral("/gui/core/") + QString::fromLatin1(header));
    for (const QString& literal : StringLiterals(text)) {
      if (key.match(literal).hasMatch()) keys << literal;
    }
  }
  return keys;
}

TEST_F(ResourcesRcc, MainTranslationTranslatesEveryKeyOfTheProgram) {
  QTranslator translator;
  ASSERT_TRUE(translator.load(QStringLiteral("kavri_en_US"), kMainTranslations));
  auto check = [&](const QString& context, const QString& key, const QString& where) {
    SCOPED_TRACE(
        (where + QStringLiteral(": ") + context + QStringLiteral("/") + key).toStdString());
    EXPECT_FALSE(translator.translate(context.toUtf8().constData(), key.toUtf8().constData())
                     .trimmed()
                     .isEmpty());
  };

  const QStringList keys = ShellTranslationKeys();
  EXPECT_GT(keys.size(), 130);
  for (const QString& key : keys) check(QStringLiteral("Translations"), key, "key sets");

  // Literal keys in the code: KavriTranslate("KEY") and translate("Form", "KEY").
  static const QRegularExpression program_call(
      QStringLiteral("KavriTranslate\\(\\s*\"([A-Z][A-Z0-9_.()|]*)\"\\s*\\)"));
  static const QRegularExpression form_call(QStringLiteral(
      "translate\\(\\s*\"([A-Za-z_]+)\"\\s*,\\s*\"([A-Z][A-Z0-9_.()|]*)\"\\s*(,[^)]*)?\\)"));
  for (const QString& file : ProgramSources()) {
    const QString text = ReadText(file);
    auto calls = program_call.globalMatch(text);
    while (calls.hasNext()) check(QStringLiteral("Translations"), calls.next().captured(1), file);
    auto forms = form_call.globalMatch(text);
    while (forms.hasNext()) {
      const auto match = forms.next();
      if (match.captured(1) != QStringLiteral("InternalTranslations")) {
        check(match.captured(1), match.captured(2), file);
      }
    }
  }
}

TEST_F(ResourcesRcc, MainTranslationKeepsThePlaceMarkersItsCallersFill) {
  QTranslator translator;
  ASSERT_TRUE(translator.load(QStringLiteral("kavri_en_US"), kMainTranslations));
  auto text = [&](const char* key) { return translator.translate("Translations", key); };
  // Filled with arg(): the markers must be there.
  EXPECT_TRUE(text("REPEATED_SECTION_NAME_ERROR_MESSAGE").contains(QStringLiteral("%1")));
  EXPECT_TRUE(text("REPEATED_KEY_NAME_ERROR_MESSAGE").contains(QStringLiteral("%1")));
  EXPECT_TRUE(text("REPEATED_KEY_NAME_ERROR_MESSAGE").contains(QStringLiteral("%2")));
  EXPECT_TRUE(text("OVERWRITE_DIALOG_MESSAGE_1").contains(QStringLiteral("%1")));
  EXPECT_TRUE(text("CUSTOM_TEMPLATE_MODULE_NOT_LOADED").contains(QStringLiteral("%1")));
  // Put in front of "%1 - %2(%3%4)" before arg() runs: a marker of its own would
  // take the line number, so there must be none, and a blank must end it.
  const QString generic = text(
      "THEREIS_ERROR_IN_CONFIGURATION_FILE._PLEASE_CORRECT_CONFIGURATION_FILE_SYNTAX_AND_TRY_AGAIN."
      "_ERROR_ON_LINE");
  EXPECT_FALSE(generic.contains(QLatin1Char('%')));
  EXPECT_TRUE(generic.endsWith(QLatin1Char(' ')));
  // The save dialog joins a filter name and its pattern without a blank.
  EXPECT_TRUE(text("HTML_FILES").endsWith(QLatin1Char(' ')));
  EXPECT_TRUE(text("PDF_FILES").endsWith(QLatin1Char(' ')));
}

struct InternalCase {
  const char* locale;
  const char* error;
  const char* no_language;
  const char* no_resource;
};

const InternalCase kInternal[] = {
    {"en_US", "Error", "Language file not loaded",
     "Resource file not found. Try to reinstall the application."},
    {"fr", "Erreur", "Fichier de langue non chargé",
     "Fichier de ressources introuvable. Essayez de réinstaller l'application."},
    {"nl", "Fout", "Taalbestand is niet geladen",
     "Bronbestand niet gevonden. Probeer de applicatie opnieuw te installeren."},
    {"it", "Errore", "File di lingua non caricato",
     "File delle risorse non trovato. Provare a reinstallare l'applicazione."},
    {"de_DE", "Fehler", "Sprachdatei nicht geladen",
     "Ressourcendatei nicht gefunden. Versuchen Sie, die Anwendung erneut zu installieren."},
    {"es_ES", "Error", "No se cargó el archivo de idioma",
     "No se encontró archivo de recursos. Intente volver a instalar la aplicación."},
    {"pt_BR", "Erro", "Arquivo de idioma não carregado",
     "Arquivo de recurso não encontrado. Tente reinstalar o aplicativo."},
    {"zh_CN", "错误", "未加载语言文件", "未找到资源文件。请尝试重新安装应用程序。"},
};

TEST(ResourcesInternalTranslations, CompiledInWithoutTheResourceFile) {
  // Nothing registers kavri.rcc in this test: only the compiled-in resource.
  for (const InternalCase& c : kInternal) {
    SCOPED_TRACE(c.locale);
    const QString name = QStringLiteral("kavri_internal_") + QString::fromLatin1(c.locale);
    EXPECT_TRUE(
        QFile::exists(kInternalTranslations + QLatin1Char('/') + name + QStringLiteral(".qm")));
    QTranslator translator;
    ASSERT_TRUE(translator.load(name, kInternalTranslations));
    EXPECT_EQ(translator.translate("InternalTranslations", "ERROR"), QString::fromUtf8(c.error));
    EXPECT_EQ(translator.translate("InternalTranslations", "NO_LANGUAGE_FILE_LOADED"),
              QString::fromUtf8(c.no_language));
    EXPECT_EQ(translator.translate("InternalTranslations", "RESOURCE_FILE_NOT_FOUND_TEXT"),
              QString::fromUtf8(c.no_resource));
  }
}

TEST(ResourcesInternalTranslations, RegionsFindTheirLanguageOnlyWhereTheFileIsNamedByLanguage) {
  // Qt's loader drops the region when no file has it: "fr_CA" finds the French
  // file, "de_AT" finds none (the German one is "de_DE"), so the caller falls
  // back to en_US.
  QTranslator french;
  ASSERT_TRUE(french.load(QStringLiteral("kavri_internal_fr_CA"), kInternalTranslations));
  EXPECT_EQ(french.translate("InternalTranslations", "ERROR"), QStringLiteral("Erreur"));
  QTranslator austrian;
  EXPECT_FALSE(austrian.load(QStringLiteral("kavri_internal_de_AT"), kInternalTranslations));
}

}  // namespace
