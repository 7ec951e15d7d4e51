/*
 * Saves POSIXLY_CORRECT in two file-level variables and unsets it; the restore writes back only a
 * value the save found, so the save must come first.
 */
#include "CliProcess.h"

#include <cstdlib>
#include <string>

namespace {
constexpr char kPosixlyCorrect[] = "POSIXLY_CORRECT";
bool g_was_set = false;
std::string g_value;
}  // namespace

namespace CliProcess {

void SaveAndClearPosixlyCorrect() {
  const char* value = std::getenv(kPosixlyCorrect);
  g_was_set = value != nullptr;
  if (g_was_set) g_value = value;
  unsetenv(kPosixlyCorrect);
}

void RestorePosixlyCorrect() {
  if (g_was_set) setenv(kPosixlyCorrect, g_value.c_str(), 1);
}

}  // namespace CliProcess
