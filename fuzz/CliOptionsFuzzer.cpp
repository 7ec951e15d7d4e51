// The console program's option parser and its diagnostic-argument grammar: the input's lines
// are the arguments after the program name (each cut at a NUL byte, as a C string ends
// there), parsed by a fresh controller against the console tests' fixture modules. Every
// parse ends with its designed results, and a fatal one says why.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "CliController.h"
#include "ThreadManager.h"
#include "support/TestSettings.h"

namespace {

constexpr size_t kMaxArguments = 64;

harvel_test::TestSettings* g_settings = nullptr;

std::vector<std::string> Arguments(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments{"xel_cli"};
  std::string current;
  for (size_t i = 0; i <= size && arguments.size() <= kMaxArguments; ++i) {
    if (i == size || data[i] == '\n') {
      arguments.push_back(current.c_str());
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  return arguments;
}

[[noreturn]] void Fail(const char* what, int result, const std::string& error) {
  fprintf(stderr, "options: %s (result %d, error '%s')\n", what, result, error.c_str());
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_settings =
      new harvel_test::TestSettings(std::string(HARVEL_SOURCE_DIR) + "/tests/cli/fixtures/modules");
  g_settings->SetProgramFolder(g_settings->root());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> texts = Arguments(data, size);
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(&text[0]);
  argv.push_back(nullptr);

  std::ostringstream console;
  CliController controller(&console);
  controller.set_modules(ThreadManager::Instance()->modules());
  std::string error;
  const int parsed = controller.ParseOptions(static_cast<int>(texts.size()), argv.data(), error);
  if (parsed != CliController::PARSE_OK && parsed != CliController::PARSE_FATAL) {
    Fail("an option result of no design", parsed, error);
  }
  if (parsed == CliController::PARSE_FATAL && error.empty()) Fail("fatal, silently", parsed, error);
  if (parsed == CliController::PARSE_OK && !controller.options().Has(OPTION_TOOL)) {
    error.clear();
    const int grammar = controller.ParseDiagnosticArguments(error);
    if (grammar != CliController::PARSE_OK && grammar != CliController::PARSE_FATAL &&
        grammar != CliController::PARSE_TEST_NOT_FOUND) {
      Fail("a grammar result of no design", grammar, error);
    }
    if (grammar != CliController::PARSE_OK && error.empty())
      Fail("refused, silently", grammar, error);
  }
  controller.CollectWarnings();
  return 0;
}
