// config.ini as the graphical program reads it: the line syntax, section GLOBAL and the demo
// modules' checks of their own sections.
//
// Checking LOG_FILE_NAME creates the folder and log files it names, so every input is read in
// a private current folder that is emptied afterwards, with each "/" made a "\": the reader
// splits names at both, and a name without "/" cannot leave the folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/ReadConfigFile.h"
#include "mordu_service/MorduService.h"
#include "support/Files.h"
#include "support/TempFolder.h"
#include "support/TestSettings.h"

namespace {

struct Setting {
  harvel_test::TestSettings settings{std::string(HARVEL_SOURCE_DIR) + "/platform/mordu/modules"};
  harvel_test::TempFolder work;
  std::vector<mordu_service::ModuleInterfaceView*> modules;
};

Setting* g_setting = nullptr;

bool KnownCode(int code) {
  switch (code) {
    case CONFIG_REPEATED_SECTION:
    case CONFIG_REPEATED_KEY:
    case CONFIG_REPEATED_SECTION_BEGIN:
    case CONFIG_REPEATED_SECTION_END:
    case CONFIG_REPEATED_EQUAL:
    case CONFIG_TWO_TOKENS_ON_LINE:
    case CONFIG_MISSING_SECTION_END:
    case CONFIG_MISSING_SECTION_BEGIN:
    case CONFIG_EXCHANGED_SECTION_TOKENS:
    case CONFIG_NO_TOKEN:
    case CONFIG_EMPTY_SECTION_NAME:
    case CONFIG_EMPTY_KEY_NAME:
    case CONFIG_EMPTY_VALUE:
    case CONFIG_VALUE_NOT_NUMBER:
    case CONFIG_VALUE_OUT_OF_RANGE:
    case CONFIG_INVALID_LOG_FILE_NAME:
    case CONFIG_INVALID_PARAMETER:
      return true;
    default:
      return false;
  }
}

[[noreturn]] void Fail(const char* what, const IniParseResult& result) {
  fprintf(stderr, "config.ini: %s (code %d, line %d, key '%s', section '%s')\n", what, result.code_,
          result.line_, result.key_.c_str(), result.section_.c_str());
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_setting = new Setting();
  if (g_setting->work.path().empty() || chdir(g_setting->work.path().c_str()) != 0) abort();
  mordu_service::MorduService* service = GetMorduServiceInstance();
  if (service == nullptr) abort();
  std::vector<mordu_service::ModuleInterfaceView*>* modules = service->LoadModules(false);
  if (modules == nullptr || modules->empty()) abort();
  g_setting->modules = *modules;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  const std::string path = g_setting->work / "config.ini";
  if (!harvel_test::WriteFile(path, text)) abort();

  IniDocument document;
  ConfigIniGlobals globals;
  const IniParseResult result = ReadConfigFile(path, g_setting->modules, document, globals);
  if (!result.file_found_) Fail("an existing file reads as missing", result);
  if (result.code_ == 0) {
    if (result.line_ != -1) Fail("a line without an error", result);
  } else {
    if (!KnownCode(result.code_)) Fail("a code of no error the reader has", result);
    // The demo modules' keys are optional, so every error stands on a line of the file.
    if (result.line_ < 1) Fail("an error without its line", result);
  }

  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(g_setting->work.path(), error)) {
    std::filesystem::remove_all(entry.path(), error);
  }
  return 0;
}
