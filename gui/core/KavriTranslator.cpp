#include "KavriTranslator.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "InternalTranslationKeys.h"
#include "TranslationKeys.h"
#include "TranslationPaths.h"

namespace {

const QString kMainStem = QStringLiteral("kavri_");
const QString kInternalStem = QStringLiteral("kavri_internal_");
const QString kFallbackLocale = QStringLiteral("en_US");

bool g_ui_language_overridden = false;
QString g_ui_language;

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

// Qt looks texts up as C strings. One with a NUL byte is no key of any context: looked up, it
// would end at the NUL, and come back cut or as the translation of what stands before it.
bool HasNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// The exports translate on their work threads while the window's thread installs and removes
// module translators. Qt guards its own list of installed translators; this lock guards the
// contexts, and it is never held across a call into Qt that may take Qt's write lock.
// g_encoded_contexts mirrors translation_contexts_ in UTF-8, so that a lookup encodes nothing.
std::shared_mutex g_contexts_lock;
std::vector<QByteArray> g_encoded_contexts;

}  // namespace

KavriTranslator* KavriTranslator::instance_ = nullptr;
QMap<QString, QTranslator*> KavriTranslator::translators_;
QList<QString> KavriTranslator::translation_contexts_;
QString KavriTranslator::locale_;

KavriTranslator::KavriTranslator() : QObject(nullptr) {}

KavriTranslator* KavriTranslator::get_instance() {
  if (instance_ == nullptr) instance_ = new KavriTranslator();
  return instance_;
}

void KavriTranslator::ReleaseInstance() {
  delete instance_;
  instance_ = nullptr;
}

void KavriTranslator::SetUiLanguageForTesting(const QString& language) {
  g_ui_language_overridden = !language.isNull();
  g_ui_language = language;
}

void KavriTranslator::InitTranslator() {
  QString language;
  if (g_ui_language_overridden) {
    language = g_ui_language;
  } else {
    const QLocale system = QLocale::system();
    language = system.uiLanguages().value(0);
    if (language.isEmpty()) language = system.name();
  }
  // "en-US" becomes "en_US", the form of the translation file names. A "C" locale finds
  // no file and so falls back to en_US when the files are loaded. Qt 5 uses UTF-8 for
  // tr and C strings already, so there are no codecs to set.
  locale_ = language.replace(QLatin1Char('-'), QLatin1Char('_'));
}

bool KavriTranslator::InstallKavriTranslator(QTranslator* translator) {
  if (translator == nullptr) return false;
  const QString context = FromStd(TranslationKeys::TRANSLATIONS_CONTEXT);
  const QString folder = FromStd(TranslationPaths::MAIN_TRANSLATIONS_FOLDER);
  PushContext(context);
  if (translator->load(kMainStem + locale_, folder)) {
    QCoreApplication::installTranslator(translator);
    return true;
  }
  if (!translator->load(kMainStem + kFallbackLocale, folder)) {
    RemoveContext(context);
    return false;
  }
  QCoreApplication::installTranslator(translator);
  QLocale::setDefault(QLocale(kFallbackLocale));
  return true;
}

bool KavriTranslator::InstallKavriInternalTranslator(QTranslator* translator) {
  if (translator == nullptr) return false;
  const QString folder = FromStd(TranslationPaths::INTERNAL_TRANSLATIONS_FOLDER);
  if (translator->load(kInternalStem + locale_, folder)) {
    QCoreApplication::installTranslator(translator);
    return true;
  }
  if (!translator->load(kInternalStem + kFallbackLocale, folder)) return false;
  QCoreApplication::installTranslator(translator);
  QLocale::setDefault(QLocale(kFallbackLocale));
  return true;
}

bool KavriTranslator::LoadTranslator(QString module) {
  const QString lower = module.toLower();
  const QString folder =
      QStringLiteral(":") + lower + FromStd(TranslationPaths::MODULE_TRANSLATIONS_SUFFIX);
  QTranslator* translator = new QTranslator(nullptr);
  if (!translator->load(lower + QStringLiteral("_") + locale_, folder) &&
      !translator->load(lower + QStringLiteral("_") + kFallbackLocale, folder)) {
    delete translator;
    return false;
  }
  // A translator loaded earlier under the same name is replaced: take it out of the
  // application and free it rather than leave it installed with nobody owning it.
  QTranslator* previous = translators_.value(module, nullptr);
  if (previous != nullptr) {
    QCoreApplication::removeTranslator(previous);
    delete previous;
  }
  translators_[module] = translator;
  return true;
}

bool KavriTranslator::InstallTranslator(QString module) {
  QTranslator* translator = translators_.value(module, nullptr);
  if (translator == nullptr) return false;
  QCoreApplication::installTranslator(translator);
  PushContext(module);
  return true;
}

void KavriTranslator::UninstallTranslator(QString module) {
  QTranslator* translator = translators_.value(module, nullptr);
  if (translator == nullptr) return;
  QCoreApplication::removeTranslator(translator);
  RemoveContext(module);
}

void KavriTranslator::ClearTranslators() {
  while (!translators_.isEmpty()) {
    auto first = translators_.begin();
    RemoveContext(first.key());
    QCoreApplication::removeTranslator(first.value());
    delete first.value();
    translators_.erase(first);
  }
}

void KavriTranslator::PushContext(const QString& context) {
  QByteArray encoded = context.toUtf8();
  std::unique_lock<std::shared_mutex> lock(g_contexts_lock);
  translation_contexts_.prepend(context);
  g_encoded_contexts.insert(g_encoded_contexts.begin(), std::move(encoded));
}

void KavriTranslator::RemoveContext(const QString& context) {
  std::unique_lock<std::shared_mutex> lock(g_contexts_lock);
  const int at = translation_contexts_.indexOf(context);
  if (at < 0) return;
  translation_contexts_.removeAt(at);
  g_encoded_contexts.erase(g_encoded_contexts.begin() + at);
}

void KavriTranslator::InstallModuleTranslator(QString module) {
  if (InstallTranslator(module)) {
    emit InstallSucceeded();
  } else {
    emit InstallFailed();
  }
}

void KavriTranslator::UninstallModuleTranslator(QString module) { UninstallTranslator(module); }

QString KavriTranslate(std::string key) {
  const QString k = FromStd(key);
  if (HasNul(key)) return k;
  std::shared_lock<std::shared_mutex> lock(g_contexts_lock);
  for (const QByteArray& context : g_encoded_contexts) {
    QString t = QCoreApplication::translate(context.constData(), key.c_str());
    if (t != k) return t;
  }
  return k;
}

QString KavriTranslate(std::string context, std::string key) {
  if (HasNul(context) || HasNul(key)) return FromStd(key);
  return QCoreApplication::translate(context.c_str(), key.c_str());
}

QString KavriTranslateInternal(std::string key) {
  if (HasNul(key)) return FromStd(key);
  return QCoreApplication::translate(InternalTranslationKeys::INTERNAL_TRANSLATIONS_CONTEXT.c_str(),
                                     key.c_str());
}
