/*
 * Checks the firmware and processor record, the program's lock file and the test for privileges.
 * The record and the lock are looked up below the system root, so the tests build a small tree and
 * point the root at it. get_bios fills its record during the call, which lets the tests reset the
 * root before their assertions; a fatal one then cannot leave the override behind. The lock tests
 * keep the root set until Acquire has answered.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/Files.h"
#include "support/TempFolder.h"
#include "vantor/AppMutex.h"
#include "vantor/BiosInformation.h"
#include "vantor/Settings.h"
#include "vantor/UserAccount.h"

using harvel_test::TempFolder;

TEST(VantorBiosInformation, RecordComesFromTheRootsDmiFolderAndFirstProcessor) {
  // The adjacent literals are joined at compile time, so HARVEL_FIXTURES_DIR must be a string
  // literal.
  vantor::SetSystemRootForTesting(HARVEL_FIXTURES_DIR "/vantor/bios_root");
  BiosInformation* bios = get_bios();
  vantor::SetSystemRootForTesting("");
  ASSERT_NE(bios, nullptr);
  EXPECT_EQ(bios->system_serial_number(), "HV-4711-SN");
  EXPECT_EQ(bios->system_manufacturer(), "Harvel Systems");
  EXPECT_EQ(bios->model(), "Harvel Station 9");
  EXPECT_EQ(bios->system_vendor(), "Harvel Boards");  // CR LF read as a line end
  EXPECT_EQ(bios->bios_version(), "HV9.01.07");
  EXPECT_EQ(bios->processor_manufacturer(), "GenuineExample");
  EXPECT_EQ(bios->processor_label(), "Example(R) Core(TM) i7 Test CPU @ 2.10GHz");
}

TEST(VantorBiosInformation, NoRecordWithoutTheDmiFolder) {
  TempFolder temp;
  harvel_test::MakeFolders(temp / "proc");
  // The processor file is there, so the null result can only come from the absent DMI folder.
  harvel_test::WriteFile(temp / "proc/cpuinfo", "vendor_id : X\n");
  vantor::SetSystemRootForTesting(temp.path());
  BiosInformation* bios = get_bios();
  vantor::SetSystemRootForTesting("");
  EXPECT_EQ(bios, nullptr);
}

TEST(VantorBiosInformation, MissingEntriesAreEmptyTexts) {
  TempFolder temp;
  harvel_test::MakeFolders(temp / "sys/class/dmi/id");
  // One DMI file is enough for a record. The other DMI files and the whole proc folder are
  // missing, and those values read as empty instead of failing the call.
  harvel_test::WriteFile(temp / "sys/class/dmi/id/product_name", "Only Model\n");
  vantor::SetSystemRootForTesting(temp.path());
  BiosInformation* bios = get_bios();
  vantor::SetSystemRootForTesting("");
  ASSERT_NE(bios, nullptr);
  EXPECT_EQ(bios->model(), "Only Model");
  EXPECT_EQ(bios->system_serial_number(), "");
  EXPECT_EQ(bios->processor_label(), "");
}

// Both processor values come from the first entry only, even when it lacks one of them.
TEST(VantorBiosInformation, TheProcessorIsReadFromTheFirstEntryOnly) {
  // In the first case the blank line ends the entry of processor 0 before any model name. The
  // label must stay empty; a reader that searched on would pair vendor "First" with "Second
  // Model".
  struct Case {
    const char* cpuinfo;
    const char* vendor;
    const char* label;
  } cases[] = {
      {"processor\t: 0\nvendor_id\t: First\n\nprocessor\t: 1\nvendor_id\t: Second\n"
       "model name\t: Second Model\n",
       "First", ""},
      {"processor\t: 0\nvendor_id\t: First\nmodel name\t: First Model\n\n"
       "processor\t: 1\nvendor_id\t: Second\nmodel name\t: Second Model\n",
       "First", "First Model"},
      // Blank lines before the first entry do not end it.
      {"\n\nvendor_id : V\nmodel name : M\n", "V", "M"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so no cpuinfo is left over from the case before.
    TempFolder temp;
    harvel_test::MakeFolders(temp / "sys/class/dmi/id");
    harvel_test::MakeFolders(temp / "proc");
    harvel_test::WriteFile(temp / "proc/cpuinfo", c.cpuinfo);
    vantor::SetSystemRootForTesting(temp.path());
    BiosInformation* bios = get_bios();
    vantor::SetSystemRootForTesting("");
    ASSERT_NE(bios, nullptr);
    EXPECT_EQ(bios->processor_manufacturer(), c.vendor) << c.cpuinfo;
    EXPECT_EQ(bios->processor_label(), c.label) << c.cpuinfo;
  }
}

TEST(VantorAppMutex, AcquireTwiceInOneProcessKeepsHoldingTheLock) {
  TempFolder temp;
  vantor::SetSystemRootForTesting(temp.path());
  AppMutex* mutex = get_app_mutex();
  EXPECT_EQ(mutex->Acquire(), 0);
  // The process already holds the lock, and asking again is a success, not a report of another
  // running instance.
  EXPECT_EQ(mutex->Acquire(), 0);
  // Nothing in the test makes run/lock, so Acquire has created the folders as well as the file.
  EXPECT_TRUE(harvel_test::Exists(temp / "run/lock/harvel-diagnostics.lock"));
  release_app_mutex(mutex);
  vantor::SetSystemRootForTesting("");
}

TEST(VantorAppMutex, ALinkInPlaceOfTheLockFileIsNotFollowed) {
  TempFolder temp;
  harvel_test::MakeFolders(temp / "run/lock");
  harvel_test::WriteFile(temp / "elsewhere", "");
  ASSERT_EQ(
      symlink((temp / "elsewhere").c_str(), (temp / "run/lock/harvel-diagnostics.lock").c_str()),
      0);
  vantor::SetSystemRootForTesting(temp.path());
  // Acquire answers 0 when the lock is held; '?' says that the lock file could not be used at all.
  // Following the link would have locked the file elsewhere and answered 0.
  EXPECT_EQ(get_app_mutex()->Acquire(), '?');
  vantor::SetSystemRootForTesting("");
}

TEST(VantorAppMutex, AnUnusableLockFolderAnswersQuestionMark) {
  TempFolder temp;
  // A file in the folder's place stops the superuser too, which missing permissions would not, so
  // the test holds for every user.
  harvel_test::WriteFile(temp / "run", "a file where the folder should be");
  vantor::SetSystemRootForTesting(temp.path());
  EXPECT_EQ(get_app_mutex()->Acquire(), '?');
  vantor::SetSystemRootForTesting("");
}

TEST(VantorUserAccount, PrivilegesFollowTheEffectiveUser) {
  UserAccount* account = CreatUserAccountInstance();
  ASSERT_NE(account, nullptr);
  // Compared with geteuid() instead of a fixed value, so the test passes both as root and as an
  // ordinary user.
  EXPECT_EQ(account->HasPrivileges(), geteuid() == 0);
  ReleaseUserAccountInstance(account);
}
