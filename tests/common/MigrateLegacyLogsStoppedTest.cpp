// Starts that stop part way through the legacy-log migration (killed, or cut short by a writer
// that still holds a legacy log open), and the start after them: every legacy line ends up in
// the current log exactly once, in order, after what the log held before.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

const std::string kLog = "mordu.log";
const std::string kErrors = "mordu_errors.log";

// `count` numbered lines of ten bytes, from `first` on.
std::string NumberedLines(int count, int first = 0) {
  std::string text;
  text.reserve(static_cast<size_t>(count) * 10);
  char line[16];
  for (int n = first; n < first + count; ++n) {
    std::snprintf(line, sizeof(line), "%09d\n", n);
    text += line;
  }
  return text;
}

// How the numbered lines of `legacy` stand in `log`: lines missing, lines there more than once.
std::string LineCounts(const std::string& log, const std::string& legacy) {
  std::map<std::string, int> found;
  for (const std::string& line : harvel_test::Lines(log)) ++found[line];
  int lost = 0;
  int doubled = 0;
  for (const std::string& line : harvel_test::Lines(legacy)) {
    const int times = found[line];
    if (times == 0) ++lost;
    if (times > 1) ++doubled;
  }
  return std::to_string(lost) + " lines lost, " + std::to_string(doubled) + " doubled";
}

// The wait status of `child`; a child still running after 30 s is killed (a hung migration).
int Reap(pid_t child) {
  int status = 0;
  for (int waited_ms = 0; waited_ms < 30000; ++waited_ms) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return status;
    if (ended < 0 && errno != EINTR) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

// A start in a process of its own, killed at its `kill_at`-th migration step (0: never); its
// wait status.
int StartKilledAtStep(int kill_at) {
  const pid_t child = fork();
  if (child == 0) {
    int steps = 0;
    SetMigrationStepHookForTesting([&](const char*) {
      if (++steps == kill_at) raise(SIGKILL);
    });
    MigrateLegacyLogs();
    _exit(0);
  }
  return child < 0 ? -1 : Reap(child);
}

bool KilledBySigkill(int status) {
  return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class CommonMigrateLegacyLogsStopped : public ::testing::Test {
 protected:
  void SetUp() override { UseNewRoot(); }
  void TearDown() override {
    SetMigrationStepHookForTesting(nullptr);
    vantor::SetSystemRootForTesting("");
  }

  void UseNewRoot() {
    root_ = std::make_unique<TempFolder>();
    vantor::SetSystemRootForTesting(root_->path());
  }
  std::string Legacy(const std::string& name = "") const {
    return root_->path() + LogLocations::LEGACY_LOG_FOLDER + name;
  }
  std::string Current(const std::string& name = "") const {
    return root_->path() + LogLocations::LOG_FOLDER + name;
  }

  // The migration is over: both legacy logs are in their current logs once, and nothing of it
  // is left (no legacy folder, no note, no line in the error log but the migrated ones).
  void ExpectMigratedOnce(const std::string& log_before, const std::string& legacy_log,
                          const std::string& errors_before, const std::string& legacy_errors,
                          const std::string& context) {
    const std::string log = ReadFile(Current(kLog));
    EXPECT_TRUE(log == log_before + legacy_log)
        << context << ": " << log.size() << " bytes for " << (log_before + legacy_log).size()
        << ", " << LineCounts(log, legacy_log);
    EXPECT_EQ(ReadFile(Current(kErrors)), errors_before + legacy_errors) << context;
    EXPECT_FALSE(Exists(Legacy())) << context;
    EXPECT_FALSE(Exists(Current("." + kLog + ".migrating"))) << context;
    EXPECT_FALSE(Exists(Current("." + kErrors + ".migrating"))) << context;
  }

  std::unique_ptr<TempFolder> root_;
};

}  // namespace

// A fixture of two legacy logs: two blocks of the copy for the log, one for the error log.
struct StepFixture {
  const char* what;
  const char* log_before;  // the current logs before; nullptr: no current folder
  const char* errors_before;
};

const StepFixture kEndingInsideALine = {"current logs ending inside a line", "--- MEMORY", "E0"};
const StepFixture kNoCurrentFolder = {"no current folder", nullptr, nullptr};

class CommonMigrateLegacyLogsKilled : public CommonMigrateLegacyLogsStopped {
 protected:
  void Plant(const StepFixture& fixture) {
    UseNewRoot();
    MakeFolders(Legacy());
    WriteFile(Legacy(kLog), legacy_log_);
    WriteFile(Legacy(kErrors), legacy_errors_);
    if (fixture.log_before != nullptr) {
      WriteFile(Current(kLog), fixture.log_before);
      WriteFile(Current(kErrors), fixture.errors_before);
    }
  }

  void ExpectMigratedOnce(const StepFixture& fixture, const std::string& context) {
    // The current logs ended inside a line: each gets its line end first.
    const auto with_line_end = [](const char* text) {
      return text == nullptr ? std::string() : text + std::string("\n");
    };
    CommonMigrateLegacyLogsStopped::ExpectMigratedOnce(
        with_line_end(fixture.log_before), legacy_log_, with_line_end(fixture.errors_before),
        legacy_errors_, context);
  }

  // The names of the steps of a whole migration of the fixture, in order.
  std::vector<std::string> Steps(const StepFixture& fixture) {
    Plant(fixture);
    std::vector<std::string> steps;
    SetMigrationStepHookForTesting([&](const char* step) { steps.push_back(step); });
    MigrateLegacyLogs();
    SetMigrationStepHookForTesting(nullptr);
    ExpectMigratedOnce(fixture, fixture.what);
    return steps;
  }

  // A start killed at step `first`, the next at step `second` (0: not killed), then one more
  // start when that one was killed: afterwards all is migrated once. False when the second
  // start was not killed (it ran to its end).
  bool KilledThenFinished(const StepFixture& fixture, int first, int second) {
    Plant(fixture);
    const std::string context = std::string(fixture.what) + ", killed at step " +
                                std::to_string(first) + ", then at " + std::to_string(second);
    EXPECT_TRUE(KilledBySigkill(StartKilledAtStep(first))) << context;
    const int status = StartKilledAtStep(second);
    const bool killed = KilledBySigkill(status);
    if (killed) {
      MigrateLegacyLogs();
    } else {
      EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << context;
    }
    ExpectMigratedOnce(fixture, context);
    return killed;
  }

  const std::string legacy_log_ = NumberedLines(13000);
  const std::string legacy_errors_ = "E1\nE2\n";
};

// Every step after which a start can be killed: the next start leaves each legacy line once.
// With current logs that end inside a line (their line end is part of the append) and with
// no current folder at all.
TEST_F(CommonMigrateLegacyLogsKilled, AStartKilledAtAnyStepIsFinishedByTheNextOnce) {
  for (const StepFixture& fixture : {kEndingInsideALine, kNoCurrentFolder}) {
    const std::vector<std::string> steps = Steps(fixture);
    ASSERT_GT(steps.size(), 10u) << fixture.what;
    for (int first = 1; first <= static_cast<int>(steps.size()) && !HasFailure(); ++first) {
      KilledThenFinished(fixture, first, 0);
    }
  }
}

// A start killed inside a copy, and the next start killed too, at each of its steps (the cut
// of what the first left among them), until one runs to its end.
TEST_F(CommonMigrateLegacyLogsKilled, TheStartAfterAKillInsideACopyIsKilledTooAndFinishedOnce) {
  const std::vector<std::string> steps = Steps(kEndingInsideALine);
  int inside_a_copy = 0;
  for (int first = 1; first <= static_cast<int>(steps.size()) && !HasFailure(); ++first) {
    if (steps[static_cast<size_t>(first - 1)] != "block appended") continue;
    ++inside_a_copy;
    for (int second = 1; KilledThenFinished(kEndingInsideALine, first, second) && !HasFailure();
         ++second) {
    }
  }
  EXPECT_EQ(inside_a_copy, 3);
}

// A start killed at moments of the clock while it moves a log of 500,000 lines (5 MB), and
// the next start.
TEST_F(CommonMigrateLegacyLogsStopped, AStartKilledWhileItMovesALargeLogIsFinishedOnce) {
  const std::string legacy_log = NumberedLines(500000);
  const std::string legacy_errors = "E1\n";
  for (int kill_after_ms = 5; kill_after_ms <= 125; kill_after_ms += 10) {
    UseNewRoot();
    WriteFile(Legacy(kLog), legacy_log);
    WriteFile(Legacy(kErrors), legacy_errors);
    WriteFile(Current(kLog), "before\n");
    WriteFile(Current(kErrors), "");
    const pid_t child = fork();
    if (child == 0) {
      MigrateLegacyLogs();
      _exit(0);
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(kill_after_ms));
    // A child that has ended already waits as a zombie for Reap: the signal reaches no other.
    kill(child, SIGKILL);
    ASSERT_NE(Reap(child), -1);
    MigrateLegacyLogs();
    ExpectMigratedOnce("before\n", legacy_log, "", legacy_errors,
                       "killed after " + std::to_string(kill_after_ms) + " ms");
  }
}

// A program that holds the legacy log open and appends a line a millisecond all through a
// start: what it wrote up to the start's end is in the current log, the rest waits aside, the
// error log says so, and the next start, once the program has stopped, takes the rest.
TEST_F(CommonMigrateLegacyLogsStopped, ALogStillWrittenThroughAnOpenFileWaitsAsideForTheNextStart) {
  MakeFolders(Legacy());
  WriteFile(Current(kLog), "before\n");
  int stop[2];
  int report[2];
  ASSERT_EQ(pipe(stop), 0);
  ASSERT_EQ(pipe(report), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    close(stop[1]);
    close(report[0]);
    const int fd = open(Legacy(kLog).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    int lines = 0;
    struct pollfd told = {stop[0], POLLIN, 0};
    // Until the test closes its end of the pipe.
    while (fd >= 0 && poll(&told, 1, 1) == 0) {
      const std::string line = NumberedLines(1, lines);
      if (write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) ++lines;
      // A mark every 100 lines.
      if (lines % 100 == 0 && write(report[1], "r", 1) != 1) break;
    }
    const std::string count = std::to_string(lines);
    if (write(report[1], count.data(), count.size()) < 0) _exit(1);
    _exit(0);
  }
  ASSERT_GT(writer, 0);
  close(stop[0]);
  close(report[1]);
  struct pollfd ready = {report[0], POLLIN, 0};
  char marks[256];
  const auto next_mark = [&]() {
    return poll(&ready, 1, 10000) == 1 && read(report[0], marks, 1) == 1 && marks[0] == 'r';
  };
  ASSERT_TRUE(next_mark() && next_mark());

  MigrateLegacyLogs();
  EXPECT_TRUE(Exists(Legacy("." + kLog + ".moving")));
  const std::string errors = ReadFile(Current(kErrors));
  EXPECT_NE(errors.find("legacy log " + Legacy(kLog) + " left in place: it is still being written"),
            std::string::npos)
      << errors;

  // Lines written after the start's end belong to the next start.
  for (struct pollfd waiting = ready; poll(&waiting, 1, 0) == 1;) {
    if (read(report[0], marks, sizeof(marks)) <= 0) break;
  }
  ASSERT_TRUE(next_mark());
  close(stop[1]);
  std::string count;
  ssize_t got;
  while (poll(&ready, 1, 10000) == 1 && (got = read(report[0], marks, sizeof(marks))) > 0) {
    count.append(marks, static_cast<size_t>(got));
  }
  count.erase(0, count.find_first_not_of('r'));
  ASSERT_FALSE(count.empty());
  close(report[0]);
  const int status = Reap(writer);
  ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string written = NumberedLines(std::stoi(count));

  MigrateLegacyLogs();
  const std::string log = ReadFile(Current(kLog));
  EXPECT_TRUE(log == "before\n" + written) << LineCounts(log, written);
  EXPECT_FALSE(Exists(Legacy()));
  EXPECT_EQ(ReadFile(Current(kErrors)), errors);
}

// The lines a writer adds right after the last look, which only the start's open file still
// reaches, stay aside for the next start when the current log cannot take them.
TEST_F(CommonMigrateLegacyLogsStopped, WhatIsAppendedAfterTheLastLookWaitsWhenTheLogCannotTakeIt) {
  const std::string legacy_log = NumberedLines(100);
  const std::string late = NumberedLines(3, 100);
  WriteFile(Legacy(kLog), legacy_log);
  WriteFile(Current(kLog), "before\n");
  // Opened before the start, for reading, so that it holds the file without writing it.
  const int held = open(Legacy(kLog).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  struct rlimit limit_before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit_before), 0);
  const sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
  SetMigrationStepHookForTesting([&](const char* step) {
    if (std::string(step) == "legacy log removed") {
      // Late lines through the open file, and a log that takes nothing more.
      const std::string reopened = "/proc/self/fd/" + std::to_string(held);
      const int fd = open(reopened.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (fd >= 0) {
        if (write(fd, late.data(), late.size()) < 0) ADD_FAILURE() << "late lines not written";
        close(fd);
      }
      struct rlimit full = limit_before;
      full.rlim_cur = static_cast<rlim_t>(ReadFile(Current(kLog)).size());
      setrlimit(RLIMIT_FSIZE, &full);
    } else if (std::string(step) == "caught up") {
      setrlimit(RLIMIT_FSIZE, &limit_before);
    }
  });
  MigrateLegacyLogs();
  SetMigrationStepHookForTesting(nullptr);
  setrlimit(RLIMIT_FSIZE, &limit_before);
  signal(SIGXFSZ, handler);
  close(held);

  EXPECT_EQ(ReadFile(Current(kLog)), "before\n" + legacy_log);
  EXPECT_EQ(ReadFile(Legacy("." + kLog + ".moving")), late);
  const std::string errors = ReadFile(Current(kErrors));
  EXPECT_NE(errors.find("30 bytes appended to " + Legacy(kLog)), std::string::npos) << errors;

  MigrateLegacyLogs();
  EXPECT_EQ(ReadFile(Current(kLog)), "before\n" + legacy_log + late);
  EXPECT_FALSE(Exists(Legacy()));
}

// Whoever may write the legacy folder may open the log aside for writing while the start
// looks whether anyone still writes it: the start goes on, and takes the log.
TEST_F(CommonMigrateLegacyLogsStopped, AnOpenForWritingWhileTheStartLooksDoesNotEndIt) {
  const std::string legacy_log = NumberedLines(10);
  WriteFile(Legacy(kLog), legacy_log);
  int opens_refused = 0;
  SetMigrationStepHookForTesting([&](const char* step) {
    if (std::string(step) != "lease held") return;
    const pid_t opener = fork();
    if (opener == 0) {
      // Refused at once rather than waited for: the start's look is what it broke.
      const int fd = open(Legacy("." + kLog + ".moving").c_str(), O_WRONLY | O_NONBLOCK);
      _exit(fd < 0 && errno == EWOULDBLOCK ? 0 : 1);
    }
    const int status = Reap(opener);
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) ++opens_refused;
  });
  MigrateLegacyLogs();
  SetMigrationStepHookForTesting(nullptr);
  EXPECT_EQ(opens_refused, 1);
  EXPECT_EQ(ReadFile(Current(kLog)), legacy_log);
  EXPECT_FALSE(Exists(Legacy()));
}

// Notes a start finds beside the current log that do not fit what is in the legacy folder.
TEST_F(CommonMigrateLegacyLogsStopped, NotesThatDoNotFitLoseNothing) {
  const std::string legacy_log = NumberedLines(10);
  struct Case {
    const char* what;
    // The note's text, given the aside file's device, inode and the current log's status.
    std::function<std::string(const struct stat& aside, const struct stat& log)> note;
    std::string log_after;    // the current log afterwards, which held "before\n"
    bool kept;                // the legacy log stays aside, with a line in the error log
    const char* error_words;  // in that line
  } cases[] = {
      {"unreadable", [](const struct stat&, const struct stat&) { return std::string("x y\n"); },
       "before\n", true, "cannot be read"},
      {"about another file",
       [](const struct stat& aside, const struct stat& log) {
         return "copying " + std::to_string(aside.st_dev) + " " + std::to_string(aside.st_ino + 1) +
                " 50 " + std::to_string(log.st_dev) + " " + std::to_string(log.st_ino) + " 2 x\n";
       },
       "before\n" + legacy_log, false, nullptr},
      {"more copied than there is",
       [](const struct stat& aside, const struct stat& log) {
         return "copied " + std::to_string(aside.st_dev) + " " + std::to_string(aside.st_ino) +
                " 101 " + std::to_string(log.st_dev) + " " + std::to_string(log.st_ino) + " 7 x\n";
       },
       "before\n", true, "is shorter than its note"},
      // The log's end after the noted length is not the legacy log's: it is kept, and the
      // legacy log follows it whole rather than anything being cut.
      {"a log changed after its append stopped",
       [](const struct stat& aside, const struct stat& log) {
         return "copying " + std::to_string(aside.st_dev) + " " + std::to_string(aside.st_ino) +
                " 0 " + std::to_string(log.st_dev) + " " + std::to_string(log.st_ino) + " 3 x\n";
       },
       "before\n" + legacy_log, false, "changed after a start stopped appending it"},
  };
  for (const Case& c : cases) {
    UseNewRoot();
    WriteFile(Legacy("." + kLog + ".moving"), legacy_log);
    WriteFile(Current(kLog), "before\n");
    struct stat aside;
    struct stat log;
    ASSERT_EQ(stat(Legacy("." + kLog + ".moving").c_str(), &aside), 0);
    ASSERT_EQ(stat(Current(kLog).c_str(), &log), 0);
    WriteFile(Current("." + kLog + ".migrating"), c.note(aside, log));

    MigrateLegacyLogs();
    EXPECT_EQ(ReadFile(Current(kLog)), c.log_after) << c.what;
    EXPECT_EQ(Exists(Legacy("." + kLog + ".moving")), c.kept) << c.what;
    EXPECT_EQ(Exists(Current("." + kLog + ".migrating")), c.kept) << c.what;
    EXPECT_EQ(Exists(Legacy()), c.kept) << c.what;
    const std::string errors = ReadFile(Current(kErrors));
    if (c.error_words == nullptr) {
      EXPECT_EQ(errors, "") << c.what;
    } else {
      EXPECT_NE(errors.find(c.error_words), std::string::npos) << c.what << ": " << errors;
    }
  }
}
