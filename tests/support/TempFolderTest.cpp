#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "support/Files.h"
#include "support/ProgramFolder.h"
#include "support/TempFolder.h"

using harvel_test::Exists;
using harvel_test::TempFolder;

namespace {

// Sets TMPDIR for one scope and puts back what was there.
class TemporaryFolderVariable {
 public:
  explicit TemporaryFolderVariable(const char* value) {
    const char* old = getenv("TMPDIR");
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) {
      setenv("TMPDIR", value, 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  ~TemporaryFolderVariable() {
    if (had_) {
      setenv("TMPDIR", old_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

bool Inside(const std::string& path, const std::string& folder) {
  return path.compare(0, folder.size() + 1, folder + "/") == 0;
}

}  // namespace

// A fuzzing run ends without destructors: its script gives a folder of its own in TMPDIR and
// removes it afterwards, so the run's folders must be made there.
TEST(SupportTempFolder, IsMadeWhereTmpdirSaysAndInTmpOtherwise) {
  TempFolder scratch;
  std::string made;
  {
    TemporaryFolderVariable variable(scratch.path().c_str());
    TempFolder folder;
    made = folder.path();
    EXPECT_TRUE(Inside(made, scratch.path())) << made;
    // A program folder is reached by cases run as another user: it stays in /tmp.
    harvel_test::ProgramFolder program;
    EXPECT_TRUE(Inside(program.path(), "/tmp")) << program.path();
    EXPECT_FALSE(Inside(program.path(), scratch.path())) << program.path();
  }
  EXPECT_FALSE(Exists(made));
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative"}) {
    TemporaryFolderVariable variable(value);
    TempFolder folder;
    EXPECT_TRUE(Inside(folder.path(), "/tmp")) << folder.path();
  }
}
