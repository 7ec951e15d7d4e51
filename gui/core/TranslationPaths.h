#pragma once

#include <string>

namespace TranslationPaths {

// Put after ":" and the lower-case module name: the folder of a module's translations,
// registered by the module's own resource file.
inline const std::string MODULE_TRANSLATIONS_SUFFIX = "/resources/translations";
// Folder of the main translations inside kavri.rcc.
inline const std::string MAIN_TRANSLATIONS_FOLDER = ":/kavri/Resources/Translations";
// Folder of the translations compiled into the program.
inline const std::string INTERNAL_TRANSLATIONS_FOLDER =
    ":/kavri_internal/Resources/Translations/InternalTranslations";

}  // namespace TranslationPaths
