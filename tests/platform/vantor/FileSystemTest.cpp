/*
 * Exercises the calls behind get_filesystem() on real files, mostly in a temporary folder made for
 * each test. The success values differ: ListFiles answers true, while RemoveDirectory,
 * PrepareDirectory and CheckPath answer 0. ListFiles adds to the caller's vector, and
 * PrepareDirectory hands the folder back through its second argument. The tests that override the
 * program folder or the system root set the override back at their end, since it is not tied to
 * the life of the temporary folder.
 */
#include <climits>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/Files.h"
#include "support/TempFolder.h"
#include "vantor/FileSystem.h"
#include "vantor/Settings.h"

using harvel_test::Exists;
using harvel_test::MakeFolders;
using harvel_test::TempFolder;
using harvel_test::WriteFile;

// The vectors are compared in order, so matches must come sorted by name: beta_cli.so precedes
// beta_gui.so although it was written later. A pattern has to cover the whole name, which keeps
// gamma_gui.so.bak out of "*_gui.so". A pattern without a match is still a success with an empty
// list.
TEST(VantorFileSystem, ListFilesMatchesWildcardsInTheLastComponentWithAbsolutePaths) {
  TempFolder temp;
  WriteFile(temp / "alpha_gui.so", "");
  WriteFile(temp / "beta_gui.so", "");
  WriteFile(temp / "beta_cli.so", "");
  WriteFile(temp / "gamma_gui.so.bak", "");
  struct Case {
    std::string pattern;
    std::vector<std::string> expected;
  } cases[] = {
      {"*_gui.so", {"alpha_gui.so", "beta_gui.so"}},
      {"beta_???.so", {"beta_cli.so", "beta_gui.so"}},
      {"*.txt", {}},
      {"alpha_gui.so", {"alpha_gui.so"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> entries;
    ASSERT_TRUE(get_filesystem()->ListFiles(temp / c.pattern, &entries)) << c.pattern;
    std::vector<std::string> expected;
    for (const std::string& name : c.expected) expected.push_back(temp / name);
    EXPECT_EQ(entries, expected) << c.pattern;
  }
}

TEST(VantorFileSystem, ListFilesAppendsAndTakesBackslashesAsSeparators) {
  TempFolder temp;
  WriteFile(temp / "one.so", "");
  std::vector<std::string> entries = {"kept"};
  // The backslash is joined by hand, so that it is the only separator between folder and pattern.
  ASSERT_TRUE(get_filesystem()->ListFiles(temp.path() + "\\*.so", &entries));
  EXPECT_EQ(entries, (std::vector<std::string>{"kept", temp / "one.so"}));
}

TEST(VantorFileSystem, ListFilesOfAFolderThatCannotBeReadIsFalse) {
  TempFolder temp;
  std::vector<std::string> entries;
  // Unlike a pattern that matches nothing, a missing folder is a failure, so callers can tell the
  // two apart.
  EXPECT_FALSE(get_filesystem()->ListFiles(temp / "missing/*.so", &entries));
  EXPECT_TRUE(entries.empty());
}

TEST(VantorFileSystem, RemoveDirectoryRemovesEverythingButNeverFollowsALink) {
  TempFolder temp;
  MakeFolders(temp / "outside");
  WriteFile(temp / "outside/precious.txt", "keep me");
  MakeFolders(temp / "legacy/inner/deeper");
  WriteFile(temp / "legacy/a.log", "a");
  WriteFile(temp / "legacy/inner/deeper/b.log", "b");
  // One link to a folder at the top and one to a file further down cover both kinds. Following the
  // first while deleting would empty the outside folder.
  ASSERT_EQ(symlink((temp / "outside").c_str(), (temp / "legacy/link_to_folder").c_str()), 0);
  ASSERT_EQ(symlink((temp / "outside/precious.txt").c_str(), (temp / "legacy/inner/link").c_str()),
            0);

  // The trailing slash is part of the test: the folder itself must go too.
  EXPECT_EQ(get_filesystem()->RemoveDirectory(temp / "legacy/"), 0);
  EXPECT_FALSE(Exists(temp / "legacy"));
  EXPECT_EQ(harvel_test::ReadFile(temp / "outside/precious.txt"), "keep me");
}

TEST(VantorFileSystem, RemoveDirectoryOfALinkRemovesOnlyTheLink) {
  TempFolder temp;
  MakeFolders(temp / "target");
  WriteFile(temp / "target/file", "x");
  ASSERT_EQ(symlink((temp / "target").c_str(), (temp / "link").c_str()), 0);
  EXPECT_EQ(get_filesystem()->RemoveDirectory(temp / "link"), 0);
  EXPECT_FALSE(Exists(temp / "link"));
  EXPECT_TRUE(Exists(temp / "target/file"));
}

// A folder that is already gone counts as removed, so a clean-up can be repeated; a plain file is
// refused and kept.
TEST(VantorFileSystem, RemoveDirectoryOfAMissingFolderSucceedsAndOfAFileFails) {
  TempFolder temp;
  EXPECT_EQ(get_filesystem()->RemoveDirectory(temp / "never"), 0);
  WriteFile(temp / "plain", "x");
  EXPECT_NE(get_filesystem()->RemoveDirectory(temp / "plain"), 0);
  EXPECT_TRUE(Exists(temp / "plain"));
}

TEST(VantorFileSystem, PrepareDirectoryCreatesMissingFoldersAndRefusesAFileOnTheWay) {
  TempFolder temp;
  // The doubled and the trailing slash create plain a/b/c, yet the result is the text as it was
  // passed, not a tidied form.
  std::string folder = temp / "a//b/c/";
  std::string result;
  EXPECT_EQ(get_filesystem()->PrepareDirectory(folder, result), 0);
  struct stat info;
  ASSERT_EQ(stat((temp / "a/b/c").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(result, folder);

  // The same string as folder and result, as the file output passes it.
  WriteFile(temp / "file", "x");
  std::string blocked = temp / "file/sub";
  // Clearing the result before reading the folder would empty both here, and an empty folder
  // stands for the program folder, so the call would wrongly succeed.
  EXPECT_NE(get_filesystem()->PrepareDirectory(blocked, blocked), 0);
  EXPECT_FALSE(Exists(temp / "file/sub"));
}

TEST(VantorFileSystem, PrepareDirectoryOfAnEmptyFolderIsTheProgramFolder) {
  TempFolder temp;
  vantor::SetApplicationDirectoryForTesting(temp.path());
  std::string folder;
  EXPECT_EQ(get_filesystem()->PrepareDirectory(folder, folder), 0);
  EXPECT_EQ(folder, temp.path());
  EXPECT_EQ(get_filesystem()->GetApplicationDirectory(), temp.path());
  vantor::SetApplicationDirectoryForTesting("");
}

TEST(VantorFileSystem, ApplicationDirectoryIsTheFolderOfTheRunningProgram) {
  // readlink writes no terminating zero; the zeroed buffer and the size reduced by one supply it.
  char buffer[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", buffer, sizeof(buffer) - 1), 0);
  std::string exe = buffer;
  EXPECT_EQ(get_filesystem()->GetApplicationDirectory(), exe.substr(0, exe.rfind('/')));
}

TEST(VantorFileSystem, CheckPathIsASyntacticCheck) {
  TempFolder temp;
  // Folders on the way need not exist, but the temporary folder's own path is refused. The
  // explicit length 8 keeps the zero byte inside the name; without it the string would end at
  // "bad" and be usable. A single name may have 255 characters and not 256. PATH_MAX counts the
  // terminating zero, so a path of that many characters is already too long.
  struct Case {
    std::string path;
    bool usable;
  } cases[] = {
      {temp / "out.txt", true},
      {temp / "missing/folder/out.txt", true},
      {"relative.txt", true},
      {"", false},
      {std::string("bad\0name", 8), false},
      {temp.path(), false},
      {"/" + std::string(256, 'n'), false},
      {"/" + std::string(255, 'n'), true},
      {std::string(PATH_MAX, 'p'), false},
  };
  for (const Case& c : cases) {
    // Cut to 80 characters so that the overlong cases do not flood a failure message.
    EXPECT_EQ(get_filesystem()->CheckPath(c.path) == 0, c.usable) << c.path.substr(0, 80);
  }
}

TEST(VantorFileSystem, SystemRootComesFromTheTestSetterWithoutATrailingSlash) {
  // The slash is dropped so that paths starting with one can be appended to the root.
  vantor::SetSystemRootForTesting("/some/root/");
  EXPECT_EQ(get_filesystem()->GetSystemDrive(), "/some/root");
  vantor::SetSystemRootForTesting("");
  EXPECT_EQ(get_filesystem()->GetSystemDrive(), "");
}
