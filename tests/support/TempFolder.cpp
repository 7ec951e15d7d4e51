#include "support/TempFolder.h"

#include <errno.h>
#include <filesystem>
#include <stdlib.h>
#include <vector>

namespace harvel_test {

namespace {

// The system's temporary folder, or the one TMPDIR names: a caller that cannot remove what
// its program leaves behind (a fuzzing run ends without destructors) gives a folder of its
// own and removes that.
std::string TemporaryParent() {
  const char* chosen = getenv("TMPDIR");
  return chosen != nullptr && chosen[0] == '/' ? chosen : "/tmp";
}

}  // namespace

TempFolder::TempFolder() : TempFolder(TemporaryParent()) {}

TempFolder::TempFolder(const std::string& parent) {
  // The program's name tells whose folder is left behind after a crash.
  const std::string pattern = parent + "/" + program_invocation_short_name + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) != nullptr) path_ = name.data();
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

}  // namespace harvel_test
