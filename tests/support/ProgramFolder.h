#pragma once
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace harvel_test {

// A program folder laid out as a user's, for the whole-program tests: bin() holds hard
// links (or copies) of the built files, bin()/modules the module files, and root() is an
// empty system root of its own. Both folders have mode 0755 inside a 0755 parent, so that
// an unprivileged user can run the programs too.
class ProgramFolder {
 public:
  ProgramFolder();
  // The named files of build/bin, the module files at the given paths, and a vantor.ini
  // that points the system root at root().
  ProgramFolder(const std::vector<std::string>& built, const std::vector<std::string>& modules);

  const std::string& path() const { return temp_.path(); }  // holds bin and root
  const std::string& bin() const { return bin_; }
  const std::string& root() const { return root_; }

  // Links or copies `file` into the program folder, under `name` or its own name.
  void Add(const std::string& file, const std::string& name = "");
  void AddBuilt(const std::string& name);
  void AddModule(const std::string& file);
  // A file of the program folder, such as a settings file, with the given content.
  void Write(const std::string& name, const std::string& content);
  void UsePrivateRoot();

 private:
  // In /tmp whatever TMPDIR says: cases run as another user must reach the program.
  TempFolder temp_{"/tmp"};
  std::string bin_;
  std::string root_;
};

}  // namespace harvel_test
