#pragma once

#include <QString>
#include <string>
#include <vector>

#include "ConfigIniGlobals.h"
#include "IniDocument.h"
#include "IniParseResult.h"
#include "KavriGuiExport.h"
#include "mordu_service/ModuleInterfaceView.h"

// Error codes of a config.ini read. Any other non-zero code comes from a module's own check
// of its section.
enum ConfigErrorCode {
  CONFIG_NO_ERROR = 0,
  CONFIG_REPEATED_SECTION = 1,
  CONFIG_REPEATED_KEY = 2,
  CONFIG_REPEATED_SECTION_BEGIN = 1001,
  CONFIG_REPEATED_SECTION_END = 1002,
  CONFIG_REPEATED_EQUAL = 1003,
  CONFIG_TWO_TOKENS_ON_LINE = 1006,
  CONFIG_MISSING_SECTION_END = 1007,
  CONFIG_MISSING_SECTION_BEGIN = 1008,
  CONFIG_EXCHANGED_SECTION_TOKENS = 1009,
  CONFIG_NO_TOKEN = 1010,
  CONFIG_EMPTY_SECTION_NAME = 1011,
  CONFIG_EMPTY_KEY_NAME = 1012,
  CONFIG_EMPTY_VALUE = 1014,
  CONFIG_VALUE_NOT_NUMBER = 1115,
  CONFIG_VALUE_OUT_OF_RANGE = 1116,
  CONFIG_INVALID_LOG_FILE_NAME = 1117,
  CONFIG_INVALID_PARAMETER = 1118,
};

// Reads config.ini at `path` (relative paths from the current directory): the line syntax,
// then section GLOBAL into `globals`, then each loaded module's check of its own section.
// The first error ends the read. A missing file is no error (file_found_ false). Checking
// LOG_FILE_NAME creates its folder and empty log files.
KAVRI_GUI_EXPORT IniParseResult ReadConfigFile(
    const std::string& path, const std::vector<mordu_service::ModuleInterfaceView*>& modules,
    IniDocument& document, ConfigIniGlobals& globals);

// The error code of one non-empty, comment-free line, 0 when it passes.
KAVRI_GUI_EXPORT int DiagnoseConfigLine(const QString& line);
// The first section head of a line that passed: "[", then letters, digits, "_", blanks or
// "*", then "]". `name` gets what stands between the brackets, as written.
KAVRI_GUI_EXPORT bool FindConfigSectionHead(const QString& line, QString* name);
// The first "key = value" of a line that passed: a word, "=" between blanks, and the value
// up to the next blank.
KAVRI_GUI_EXPORT bool FindConfigKeyValue(const QString& line, QString* key, QString* value);
