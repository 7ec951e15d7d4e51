#pragma once
// Shared set-up of the console program's in-process tests: a temporary system root and
// program folder, the fixture modules, and argument vectors that outlive a parse.
#include <string>
#include <vector>

#include "mordu_service/Settings.h"
#include "support/TestSettings.h"

namespace cli_test {

inline std::string FixtureModules() {
  return std::string(HARVEL_SOURCE_DIR) + "/tests/cli/fixtures/modules";
}

// Points the platform and the service at a private folder as root and program folder, and
// at the given module folder.
class Environment {
 public:
  explicit Environment(const std::string& modules = FixtureModules()) : settings_(modules) {
    settings_.SetProgramFolder(settings_.root());
  }
  const std::string& folder() const { return settings_.root(); }

 private:
  harvel_test::TestSettings settings_;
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
