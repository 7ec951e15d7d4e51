#pragma once
// Shared set-up of the console program's in-process tests: a temporary system root and
// program folder, the fixture modules, and argument vectors that outlive a parse.
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mordu_service/Settings.h"
#include "vantor/Settings.h"

namespace cli_test {

inline std::string FixtureModules() { return std::string(HARVEL_SOURCE_DIR) + "/tests/cli/fixtures/modules"; }

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/cli_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made != nullptr ? made : "";
  }
  ~TempFolder() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Points the platform and the service at a private root, program folder and module folder.
class Environment {
 public:
  explicit Environment(const std::string& modules = FixtureModules()) {
    vantor::SetSystemRootForTesting(temp_.path());
    vantor::SetApplicationDirectoryForTesting(temp_.path());
    mordu_service::SetModuleFolderForTesting(modules);
    mordu_service::SetDelayScaleForTesting(0);
  }
  ~Environment() {
    mordu_service::ResetSettingsForTesting();
    vantor::SetSystemRootForTesting("");
    vantor::SetApplicationDirectoryForTesting("");
  }
  const std::string& folder() const { return temp_.path(); }

 private:
  TempFolder temp_;
};

// An argv of "xel_cli" followed by the given arguments.
class Arguments {
 public:
  explicit Arguments(const std::vector<std::string>& args) : texts_{"xel_cli"} {
    texts_.insert(texts_.end(), args.begin(), args.end());
    for (std::string& text : texts_) pointers_.push_back(&text[0]);
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(texts_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

}  // namespace cli_test
