/*
 * Builds the folder tree in the delegated constructor, then fills it by linking or copying files
 * and writing the settings file. Built files and modules keep their base names.
 */
#include "support/ProgramFolder.h"

#include <sys/stat.h>

#include "support/Files.h"

namespace harvel_test {

namespace {

// Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

ProgramFolder::ProgramFolder() : bin_(temp_ / "bin"), root_(temp_ / "root") {
  // TempFolder makes its folder with mode 0700, which would keep other users out of everything
  // below.
  chmod(temp_.path().c_str(), 0755);
  // The order matters: mkdir makes one level only, so bin_ must come before its modules folder.
  for (const std::string& folder : {bin_, root_, bin_ + "/modules"}) mkdir(folder.c_str(), 0755);
}

ProgramFolder::ProgramFolder(const std::vector<std::string>& built,
                             const std::vector<std::string>& modules)
    : ProgramFolder() {
  for (const std::string& name : built) AddBuilt(name);
  for (const std::string& file : modules) AddModule(file);
  UsePrivateRoot();
}

void ProgramFolder::Add(const std::string& file, const std::string& name) {
  LinkOrCopy(file, bin_ + "/" + (name.empty() ? BaseName(file) : name));
}

void ProgramFolder::AddBuilt(const std::string& name) { Add(HARVEL_BIN_DIR "/" + name); }

void ProgramFolder::AddModule(const std::string& file) {
  LinkOrCopy(file, bin_ + "/modules/" + BaseName(file));
}

void ProgramFolder::Write(const std::string& name, const std::string& content) {
  WriteFile(bin_ + "/" + name, content);
}

void ProgramFolder::UsePrivateRoot() { Write("vantor.ini", "system_root=" + root_ + "\n"); }

}  // namespace harvel_test
