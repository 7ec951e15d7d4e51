#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/AppendFile.h"
#include "common/LogLocations.h"
#include "common/MigrateLegacyLogs.h"
#include "common/MigrationSteps.h"
#include "support/Files.h"
#include "support/TempFolder.h"
#include "vantor/Settings.h"

using harvel_test::Exists;
using harvel_test::MakeFolders;
using harvel_test::ReadFile;
using harvel_test::TempFolder;
using harvel_test::WriteFile;

namespace {

// A system root of its own, with paths to the legacy and current logs.
class CommonMigrateLegacyLogs : public ::testing::Test {
 protected:
  void SetUp() override { vantor::SetSystemRootForTesting(root_.path()); }
  void TearDown() override { vantor::SetSystemRootForTesting(""); }

  std::string Legacy(const std::string& name = "") const {
    return root_.path() + LogLocations::LEGACY_LOG_FOLDER + name;
  }
  std::string Current(const std::string& name = "") const {
    return root_.path() + LogLocations::LOG_FOLDER + name;
  }

  TempFolder root_;
  const std::string log_ = "mordu.log";
  const std::string errors_ = "mordu_errors.log";
  // Bytes that a text-mode copy would change.
  const std::string legacy_log_ =
      std::string("+++ 20240501T123456+0200 storage 1\r\nA\0B\n--- \n", 46);
  const std::string legacy_errors_ = "E1\r\nE2\n";
};

}  // namespace

TEST_F(CommonMigrateLegacyLogs, AppendsAfterExistingContentByteForByteAndOnlyOnce) {
  MakeFolders(Legacy());
  MakeFolders(Current());
  WriteFile(Legacy(log_), legacy_log_);
  WriteFile(Legacy(errors_), legacy_errors_);
  WriteFile(Legacy("other.txt"), "goes with the folder");
  WriteFile(Current(log_), "existing\n");
  WriteFile(Current(errors_), "old errors\n");

  MigrateLegacyLogs();
  EXPECT_EQ(ReadFile(Current(log_)), "existing\n" + legacy_log_);
  EXPECT_EQ(ReadFile(Current(errors_)), "old errors\n" + legacy_errors_);
  EXPECT_FALSE(Exists(Legacy()));

  MigrateLegacyLogs();
  EXPECT_EQ(ReadFile(Current(log_)), "existing\n" + legacy_log_);
  EXPECT_EQ(ReadFile(Current(errors_)), "old errors\n" + legacy_errors_);
}

// What else the legacy folder holds goes with it, a folder with all in it and a link as a link
// (what it points to stays); a log that a line-by-line writer makes again after the last look
// keeps the folder, with the log, for the next start.
TEST_F(CommonMigrateLegacyLogs, TheFolderGoesWithAllButALogMadeAgain) {
  const std::string outside = root_.path() + "/outside/";
  MakeFolders(outside);
  WriteFile(outside + "kept.txt", "not the legacy folder's");
  for (const bool made_again : {false, true}) {
    MakeFolders(Legacy("sub/deeper"));
    MakeFolders(Current());
    WriteFile(Legacy(log_), legacy_log_);
    WriteFile(Legacy("sub/deeper/file.txt"), "goes with the folder");
    ASSERT_EQ(symlink(outside.c_str(), Legacy("link").c_str()), 0);
    // The step after the last look at the names, just before the folder is removed.
    SetMigrationStepHookForTesting([&](const char* step) {
      if (made_again && std::string(step) == "removing the legacy folder") {
        WriteFile(Legacy(log_), "made again\n");
      }
    });
    MigrateLegacyLogs();
    SetMigrationStepHookForTesting(nullptr);
    EXPECT_EQ(Exists(Legacy()), made_again);
    EXPECT_EQ(Exists(Legacy(log_)), made_again);
    if (made_again) {
      EXPECT_EQ(ReadFile(Legacy(log_)), "made again\n");
      EXPECT_FALSE(Exists(Legacy("sub")));
    }
    EXPECT_EQ(ReadFile(outside + "kept.txt"), "not the legacy folder's");
    unlink(Legacy(log_).c_str());
    rmdir(Legacy().c_str());
    unlink(Current(log_).c_str());
  }
}

// A kill or an older writer can leave the current log inside a line: the legacy log's first
// block must still start a line of its own, or the readers would take it into that entry.
TEST_F(CommonMigrateLegacyLogs, ALogEndingInsideALineGetsItsLineEndFirst) {
  const std::string block = "+++ 20240401T101010+0200 MEMORY 7\n--- MEMORY\n";
  struct Case {
    std::string current;  // the current log before
    std::string legacy;
    std::string after;
  } cases[] = {
      {"--- MEMORY", block, "--- MEMORY\n" + block},
      {"--- MEMORY\n", block, "--- MEMORY\n" + block},
      {"", block, block},
      // Nothing to append: the log is left as it is.
      {"--- MEMORY", "", "--- MEMORY"},
  };
  for (const Case& c : cases) {
    MakeFolders(Legacy());
    MakeFolders(Current());
    WriteFile(Legacy(log_), c.legacy);
    WriteFile(Legacy(errors_), "E2\n");
    WriteFile(Current(log_), c.current);
    WriteFile(Current(errors_), "E1");
    MigrateLegacyLogs();
    EXPECT_EQ(ReadFile(Current(log_)), c.after) << c.current << "|" << c.legacy;
    EXPECT_EQ(ReadFile(Current(errors_)), "E1\nE2\n") << c.current << "|" << c.legacy;
    EXPECT_FALSE(Exists(Legacy())) << c.current << "|" << c.legacy;
  }
}

// The line end belongs to the append: when the log cannot take the rest (here the file-size
// limit, as a full disk would), it is taken back with it and the legacy log stays.
TEST_F(CommonMigrateLegacyLogs, AFailedAppendTakesTheLineEndBackToo) {
  MakeFolders(Legacy());
  MakeFolders(Current());
  WriteFile(Legacy(log_), legacy_log_);
  WriteFile(Current(log_), "--- MEMORY");
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // Room for the line end, not for the block after it.
  struct rlimit limit = before;
  limit.rlim_cur = std::string("--- MEMORY\n").size();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  MigrateLegacyLogs();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
  EXPECT_EQ(ReadFile(Current(log_)), "--- MEMORY");
  EXPECT_EQ(ReadFile(Legacy(log_)), legacy_log_);
}

TEST_F(CommonMigrateLegacyLogs, AMissingErrorLogIsSkipped) {
  MakeFolders(Legacy());
  WriteFile(Legacy(log_), legacy_log_);
  MigrateLegacyLogs();
  // The current folder did not exist: it is created rather than the log being lost.
  EXPECT_EQ(ReadFile(Current(log_)), legacy_log_);
  EXPECT_FALSE(Exists(Current(errors_)));
  EXPECT_FALSE(Exists(Legacy()));
}

TEST_F(CommonMigrateLegacyLogs, WithoutALegacyFolderNothingIsCreated) {
  MigrateLegacyLogs();
  EXPECT_FALSE(Exists(root_.path() + "/var"));

  // A legacy folder without either log is simply removed, and still nothing is created.
  MakeFolders(Legacy());
  WriteFile(Legacy("stray.txt"), "x");
  MigrateLegacyLogs();
  EXPECT_FALSE(Exists(Legacy()));
  EXPECT_FALSE(Exists(Current()));
}

TEST_F(CommonMigrateLegacyLogs, AnUnwritableDestinationKeepsTheLegacyFolder) {
  MakeFolders(Legacy());
  WriteFile(Legacy(log_), legacy_log_);
  WriteFile(Legacy(errors_), legacy_errors_);
  // A regular file where the current folder's parent should be: even root cannot write.
  MakeFolders(root_.path() + "/var/lib");
  WriteFile(root_.path() + "/var/lib/harvel", "not a folder");

  MigrateLegacyLogs();
  EXPECT_EQ(ReadFile(Legacy(log_)), legacy_log_);
  EXPECT_EQ(ReadFile(Legacy(errors_)), legacy_errors_);
  EXPECT_EQ(ReadFile(root_.path() + "/var/lib/harvel"), "not a folder");
}

TEST_F(CommonMigrateLegacyLogs, OneLogThatCannotBeAppendedIsKeptWithoutRepeatingTheOther) {
  MakeFolders(Legacy());
  WriteFile(Legacy(log_), legacy_log_);
  WriteFile(Legacy(errors_), legacy_errors_);
  // The error log's destination is a folder, so only the result log can be appended.
  MakeFolders(Current(errors_));

  MigrateLegacyLogs();
  EXPECT_EQ(ReadFile(Current(log_)), legacy_log_);
  EXPECT_FALSE(Exists(Legacy(log_)));
  EXPECT_EQ(ReadFile(Legacy(errors_)), legacy_errors_);

  // Once the destination is usable, the next start brings the rest, and nothing twice.
  ASSERT_EQ(rmdir(Current(errors_).c_str()), 0);
  MigrateLegacyLogs();
  EXPECT_EQ(ReadFile(Current(log_)), legacy_log_);
  EXPECT_EQ(ReadFile(Current(errors_)), legacy_errors_);
  EXPECT_FALSE(Exists(Legacy()));
}

// Things planted at the legacy places by someone who may write there: nothing is read
// through them, nothing elsewhere is removed, each is left where it is with one line in the
// error log, and the start never waits.
TEST(CommonMigrateLegacyLogsPlanted, LinksAndFifosAreLeftInPlaceWithOneLineEach) {
  // Each case plants into (legacy folder without its last "/", a folder of someone else's).
  struct Case {
    const char* what;
    std::function<bool(const std::string&, const std::string&)> plant;
    bool folder_left;  // the folder is what stays, else its log
  };
  const Case cases[] = {
      {"log is a link",
       [](const std::string& legacy, const std::string& elsewhere) {
         return MakeFolders(legacy) &&
                symlink((elsewhere + "/private").c_str(), (legacy + "/mordu.log").c_str()) == 0;
       },
       false},
      {"folder is a link",
       [](const std::string& legacy, const std::string& elsewhere) {
         return MakeFolders(legacy.substr(0, legacy.rfind('/'))) &&
                symlink(elsewhere.c_str(), legacy.c_str()) == 0;
       },
       true},
      // A second name for someone's private file.
      {"log is a hard link",
       [](const std::string& legacy, const std::string& elsewhere) {
         return MakeFolders(legacy) &&
                link((elsewhere + "/private").c_str(), (legacy + "/mordu.log").c_str()) == 0;
       },
       false},
      {"log is a fifo",
       [](const std::string& legacy, const std::string&) {
         return MakeFolders(legacy) && mkfifo((legacy + "/mordu.log").c_str(), 0600) == 0;
       },
       false},
  };
  for (const Case& c : cases) {
    TempFolder root;
    vantor::SetSystemRootForTesting(root.path());
    const std::string legacy = root.path() + "/var/lib/mordu";
    const std::string current = root.path() + LogLocations::LOG_FOLDER;
    const std::string elsewhere = root.path() + "/elsewhere";
    WriteFile(elsewhere + "/private", "secret");
    WriteFile(elsewhere + "/mordu.log", "someone else's log");
    ASSERT_TRUE(c.plant(legacy, elsewhere)) << c.what;

    const auto start = std::chrono::steady_clock::now();
    MigrateLegacyLogs();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
    EXPECT_EQ(ReadFile(current + "mordu.log"), "") << c.what;
    EXPECT_EQ(ReadFile(elsewhere + "/private"), "secret") << c.what;
    EXPECT_EQ(ReadFile(elsewhere + "/mordu.log"), "someone else's log") << c.what;
    const std::string left = c.folder_left ? legacy : legacy + "/mordu.log";
    EXPECT_TRUE(Exists(left)) << c.what;
    const std::string errors = ReadFile(current + "mordu_errors.log");
    EXPECT_NE(errors.find(" legacy log " + left + " left in place: "), std::string::npos)
        << c.what << ": " << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.what << ": " << errors;
  }
  vantor::SetSystemRootForTesting("");
}

// A program that goes on appending numbered lines to the legacy log, one open per line, while
// a start migrates it: every line it saw written is in the current log, or still in the legacy
// folder for the next start, and none twice.
TEST(CommonMigrateLegacyLogsWhileWritten, NoLineAppendedDuringTheMigrationIsLost) {
  const int runs = 20;
  int lost = 0;
  int twice = 0;
  for (int run = 0; run < runs; ++run) {
    TempFolder root;
    vantor::SetSystemRootForTesting(root.path());
    const std::string log = "mordu.log";
    const auto Legacy = [&](const std::string& name) {
      return root.path() + LogLocations::LEGACY_LOG_FOLDER + name;
    };
    const std::string current = root.path() + LogLocations::LOG_FOLDER + log;
    MakeFolders(Legacy(""));
    std::vector<char> seen(1 << 20, 0);
    std::atomic<int> written(0);
    // A few lines more once the migration is over, into whatever it left.
    std::atomic<int> stop_at(static_cast<int>(seen.size()));
    std::thread writer([&] {
      for (int line = 0; line < stop_at; ++line) {
        const int fd = open(Legacy(log).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) continue;
        const std::string text = "line " + std::to_string(line) + "\n";
        if (write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
          seen[line] = 1;
          written = line;
        }
        close(fd);
      }
    });
    while (written < 100 + run * 20) std::this_thread::yield();
    MigrateLegacyLogs();
    stop_at = written + 50;
    writer.join();

    std::vector<int> found(seen.size(), 0);
    for (const std::string& path : {current, Legacy(log), Legacy("." + log + ".moving")}) {
      const std::string text = ReadFile(path);
      size_t at = 0;
      while ((at = text.find("line ", at)) != std::string::npos) {
        at += 5;
        const size_t line = std::strtoul(text.c_str() + at, nullptr, 10);
        if (line < found.size()) ++found[line];
      }
    }
    for (size_t line = 0; line < seen.size(); ++line) {
      if (seen[line] && found[line] == 0) ++lost;
      if (found[line] > 1) ++twice;
    }
  }
  vantor::SetSystemRootForTesting("");
  EXPECT_EQ(lost, 0) << "lines lost in " << runs << " runs";
  EXPECT_EQ(twice, 0) << "lines found twice in " << runs << " runs";
}

TEST_F(CommonMigrateLegacyLogs, ANewLogGetsTheModeOfTheServiceLogs) {
  MakeFolders(Legacy());
  WriteFile(Legacy(log_), legacy_log_);
  const mode_t old_mask = umask(0);
  MigrateLegacyLogs();
  umask(old_mask);
  struct stat info;
  ASSERT_EQ(stat(Current(log_).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(CommonAppendFile, AMissingSourceLeavesTheDestinationAlone) {
  TempFolder temp;
  AppendFile(temp / "destination", temp / "missing");
  EXPECT_FALSE(Exists(temp / "destination"));
  EXPECT_EQ(AppendFileChecked(temp / "destination", temp / "missing"), APPEND_FILE_NO_SOURCE);

  WriteFile(temp / "source", "tail");
  WriteFile(temp / "destination", "head-");
  AppendFile(temp / "destination", temp / "source");
  EXPECT_EQ(ReadFile(temp / "destination"), "head-tail");
  EXPECT_EQ(ReadFile(temp / "source"), "tail");
}

TEST(CommonAppendFile, AFolderAsSourceOrDestinationFailsAndChangesNothing) {
  TempFolder temp;
  MakeFolders(temp / "folder");
  WriteFile(temp / "file", "content");
  EXPECT_EQ(AppendFileChecked(temp / "file", temp / "folder"), APPEND_FILE_FAILED);
  EXPECT_EQ(ReadFile(temp / "file"), "content");
  EXPECT_EQ(AppendFileChecked(temp / "folder", temp / "file"), APPEND_FILE_FAILED);
}

// A source that someone still holds open for writing once the wait is over: only its complete
// lines go, and it stands after the last of them, so that no line is split by what comes into
// the destination before the rest.
TEST(CommonAppendFile, ASourceStillHeldForWritingEndsAfterItsLastCompleteLine) {
  TempFolder temp;
  WriteFile(temp / "source", "one\ntwo\nthr");
  WriteFile(temp / "destination", "head\n");
  const int writer = open((temp / "source").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  const int in = open((temp / "source").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_GE(in, 0);
  AppendOptions options;
  options.quiet = std::chrono::milliseconds(50);
  EXPECT_EQ(AppendDescriptor(temp / "destination", in, options), APPEND_FILE_STILL_WRITTEN);
  EXPECT_EQ(ReadFile(temp / "destination"), "head\none\ntwo\n");
  EXPECT_EQ(lseek(in, 0, SEEK_CUR), 8);
  close(writer);
  close(in);
}

TEST(CommonLogLocations, DefaultPathsJoinRootFolderNameAndExtension) {
  EXPECT_EQ(LogLocations::DefaultLogPath(""), "/var/lib/harvel/mordu/mordu.log");
  EXPECT_EQ(LogLocations::DefaultErrorLogPath("/root"),
            "/root/var/lib/harvel/mordu/mordu_errors.log");
}
