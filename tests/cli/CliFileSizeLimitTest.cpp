// The console program under a file-size limit (ulimit -f), with SIGXFSZ as the shell leaves
// it: a write past the limit fails as on a full disk, and the program goes on.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ProgramFolder.h"

namespace {

using harvel_test::ChildProcess;
using harvel_test::ReadFile;

struct Outcome {
  int code = -1;  // -1: ended by a signal
  std::string out;
  std::string errors;
};

class ProgramFolder : public harvel_test::ProgramFolder {
 public:
  ProgramFolder()
      : harvel_test::ProgramFolder(
            {"xel_cli", "libvantor.so", "libmordu_service.so", "lumerant_cli.so"},
            {std::string(HARVEL_SOURCE_DIR) + "/tests/cli/fixtures/run_modules/disk.json"}) {}

  // The program with `args`, under "ulimit -f BLOCKS" (dash counts 512 bytes a block) unless
  // BLOCKS is empty.
  Outcome Start(const std::string& blocks, const std::vector<std::string>& args) {
    const std::string errors = path() + "/errors.txt";
    const std::string limit = blocks.empty() ? "" : "ulimit -f " + blocks + "; ";
    std::vector<std::string> command = {
        "/bin/sh", "-c", limit + "exec \"$0\" \"$@\" 2>'" + errors + "'", bin() + "/xel_cli"};
    command.insert(command.end(), args.begin(), args.end());
    ChildProcess child(command, ChildProcess::kInputNull);
    Outcome run;
    run.code = child.Finish();
    run.out = child.out();
    run.errors = ReadFile(errors);
    return run;
  }
};

TEST(XelCliFileSizeLimit, AnOutputFilePastTheLimitIsAFullDisk) {
  ProgramFolder folder;
  const std::string file = folder.path() + "/out.txt";
  // The help, which is longer than the limit.
  const Outcome run = folder.Start("1", {"--output=" + file});
  EXPECT_EQ(run.code, 6);
  EXPECT_EQ(run.errors, "Cannot write the output file " + file + ": File too large\n");
  EXPECT_EQ(ReadFile(file).size(), 512u);
}

// The result log of an earlier run is longer than the limit: the run's block cannot be added,
// which the service says as on a full disk, and the run ends as it would have.
TEST(XelCliFileSizeLimit, AResultLogPastTheLimitIsAFullDisk) {
  ProgramFolder folder;
  const std::string log = folder.root() + "/var/lib/harvel/mordu/mordu.log";
  const Outcome unlimited = folder.Start("", {"-Uq"});
  const std::string earlier = ReadFile(log);
  ASSERT_GT(earlier.size(), 512u);
  const Outcome limited = folder.Start("1", {"-Uq"});
  EXPECT_EQ(limited.code, unlimited.code);
  EXPECT_NE(limited.out.find("Executing all modules\n"), std::string::npos) << limited.out;
  // Once for each write the run makes into the log.
  const std::string refused = "mordu_service: cannot write the log " + log + "\n";
  std::string each = limited.errors;
  while (each.size() >= refused.size() && each.compare(0, refused.size(), refused) == 0) {
    each.erase(0, refused.size());
  }
  EXPECT_NE(limited.errors, "");
  EXPECT_EQ(each, "") << limited.errors;
  EXPECT_EQ(ReadFile(log), earlier);
}

}  // namespace
