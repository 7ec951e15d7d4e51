#pragma once

#include <string>

// The compiled-in translations that report a missing resource or language file before
// any other translation is available.
namespace InternalTranslationKeys {

inline const std::string INTERNAL_TRANSLATIONS_CONTEXT = "InternalTranslations";
inline const std::string ERROR = "ERROR";
inline const std::string RESOURCE_FILE_NOT_FOUND_TEXT = "RESOURCE_FILE_NOT_FOUND_TEXT";
inline const std::string NO_LANGUAGE_FILE_LOADED = "NO_LANGUAGE_FILE_LOADED";

}  // namespace InternalTranslationKeys
