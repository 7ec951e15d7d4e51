// The console program as a whole process: start-up exit codes, listings against expected
// output files, and output files. Each test lays out a program folder of its own.
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "CliTestSupport.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/InstanceLock.h"
#include "support/ProgramFolder.h"

namespace {

using harvel_test::Exists;
using harvel_test::ReadFile;

struct Result {
  int code = -1;
  std::string out;
};

std::vector<std::string> ProgramFiles(bool with_tool_library) {
  std::vector<std::string> files = {"xel_cli", "libvantor.so", "libmordu_service.so"};
  if (with_tool_library) files.push_back("lumerant_cli.so");
  return files;
}

// A program folder with the built program, its libraries, the fixture modules and a
// private system root.
class ProgramFolder : public harvel_test::ProgramFolder {
 public:
  explicit ProgramFolder(bool with_tool_library = true)
      : harvel_test::ProgramFolder(ProgramFiles(with_tool_library),
                                   {cli_test::FixtureModules() + "/storage.json",
                                    cli_test::FixtureModules() + "/video.json"}) {}

  void SetServiceFailure(const std::string& mode) {
    Write("mordu_service.ini", "failure=" + mode + "\n");
  }

  // Runs the program with the arguments; standard output is captured, standard input is
  // empty. `as_nobody` drops root first.
  Result Run(const std::vector<std::string>& args, bool as_nobody = false) {
    std::vector<std::string> command;
    if (as_nobody)
      command = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    command.push_back(bin() + "/xel_cli");
    command.insert(command.end(), args.begin(), args.end());
    harvel_test::ChildProcess child(command, harvel_test::ChildProcess::kInputNull);
    Result result;
    result.code = child.Finish();
    result.out = child.out();
    return result;
  }
};

std::string Expected(const std::string& name) {
  return ReadFile(std::string(HARVEL_SOURCE_DIR) + "/tests/cli/fixtures/expected/" + name);
}

struct ListingCase {
  std::vector<std::string> args;
  const char* expected_file;
};

TEST(XelCliProcess, ListingsMatchTheExpectedOutput) {
  const ListingCase cases[] = {
      {{"--help"}, "help.txt"},
      {{}, "help.txt"},
      {{"-A"}, "list_modules.txt"},
      {{"-v"}, "version.txt"},
      {{"-Mstorage", "-L"}, "storage_diagnostics.txt"},
      {{"-Mstorage", "-D", "-R"}, "storage_devices_resources.txt"},
      {{"-Mstorage", "-D"}, "storage_devices.txt"},
      {{"-Mstorage", "-S"}, "storage_tools.txt"},
      {{"-Mvideo", "-S"}, "video_tools.txt"},
      {{"-Mstorage", "-h"}, "storage_help.txt"},
      {{"--XEL", "-Mstorage", "-R"}, "protocol_storage_resources.txt"},
      {{"-Mstorage", "--XEL", "-L"}, "protocol_storage_diagnostics.txt"},
  };
  ProgramFolder folder;
  for (const ListingCase& c : cases) {
    const Result r = folder.Run(c.args);
    EXPECT_EQ(r.code, 0) << c.expected_file;
    EXPECT_EQ(r.out, Expected(c.expected_file)) << c.expected_file;
  }
}

TEST(XelCliProcess, ToolsAreListedOnlyWithTheToolLibrary) {
  ProgramFolder folder(false);
  const Result r = folder.Run({"-Mstorage", "-S"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, Expected("storage_tools_without_library.txt"));
}

TEST(XelCliProcess, FatalOptionErrorsShowTheErrorAndTheHelp) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* line;
  };
  const Case cases[] = {
      {{"-A", "-D"},
       0,
       "[Warning] Fatal parsing error: user asked for more than one kind of information at the "
       "same time\n"},
      {{"-x"}, 5, "[Warning] Fatal parsing error: unrecognized option found\n"},
      {{"-Mvideo", "-Q"}, 32, "[Warning] Fatal parsing error: invalid diagnostic option\n"},
      {{"-Mstorage", "-Tnope"},
       34,
       "[Warning] Fatal parsing error: the following tool is not available to the storage "
       "module: nope\n\n> Available tools to storage module: wipe\n"},
      {{"-Mnothere", "-Tx"},
       30,
       "[Warning] Fatal parsing error: Following module(s) are not available: nothere - hence "
       "the x tool can not be executed\n"},
      {{"0", "-Mstorage"},
       0,
       "[Warning] Fatal parsing error: garbage(0) found outside module scope\n"},
  };
  ProgramFolder folder;
  const std::string help = Expected("help.txt");
  const std::string help_body = help.substr(help.find("\n> General options"));
  for (const Case& c : cases) {
    const Result r = folder.Run(c.args);
    EXPECT_EQ(r.code, c.code) << c.line;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    // The help follows the error line.
    ASSERT_GE(r.out.size(), help_body.size());
    EXPECT_EQ(r.out.substr(r.out.size() - help_body.size()), help_body) << c.line;
  }
}

TEST(XelCliProcess, UnprivilegedUserGetsExitCodeThree) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to drop to an unprivileged user";
  ProgramFolder folder;
  const Result r = folder.Run({"-A"}, true);
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.out, "Not Enough Privileges\n");
}

TEST(XelCliProcess, SecondInstanceGetsExitCodeFour) {
  ProgramFolder folder;
  harvel_test::InstanceLock lock(folder.root());
  ASSERT_TRUE(lock.held());
  const Result r = folder.Run({"-A"});
  EXPECT_EQ(r.code, 4);
  EXPECT_EQ(r.out, "A Harvel Diagnostics Tool is already running\n");
  lock.Release();
  EXPECT_EQ(folder.Run({"-A"}).code, 0);
}

TEST(XelCliProcess, MissingServiceOrModulesEndWithZero) {
  ProgramFolder folder;
  folder.SetServiceFailure("no_instance");
  Result r = folder.Run({"-A"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "Cannot load Mordu Service\n");
  folder.SetServiceFailure("null_module_list");
  r = folder.Run({"-A"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "Cannot load module(s)\n");
}

TEST(XelCliProcess, OutputFileReceivesTheListing) {
  ProgramFolder folder;
  const std::string file = folder.path() + "/out/listing.txt";
  const Result r = folder.Run({"-Mstorage", "-L", "-o", file});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(file), Expected("storage_diagnostics.txt"));
}

TEST(XelCliProcess, OutputFileCreatesMissingFolders) {
  ProgramFolder folder;
  const std::string file = folder.path() + "/a/b\\\\c//help.txt";
  const Result r = folder.Run({"--output=" + file});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  // "-o" alone writes the help into the file.
  EXPECT_EQ(ReadFile(folder.path() + "/a/b/c/help.txt"), Expected("help.txt"));
}

TEST(XelCliProcess, OutputFileWithoutFolderLandsInTheProgramFolder) {
  ProgramFolder folder;
  const Result r = folder.Run({"-A", "-olist.txt"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(ReadFile(folder.bin() + "/list.txt"), Expected("list_modules.txt"));
}

TEST(XelCliProcess, OutputFileWithTrailingSeparatorGivesSix) {
  ProgramFolder folder;
  const std::string target = folder.path() + "/results/";
  const Result r = folder.Run({"-A", "-o", target});
  EXPECT_EQ(r.code, 6);
  EXPECT_NE(r.out.find("[Warning] Output redirection error: error opening file\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n> General options"), std::string::npos);
  EXPECT_FALSE(Exists(target));
}

// A leading separator names the root folder: the file goes there, never into the program
// folder, and what stands at that name is checked as anywhere else.
TEST(XelCliProcess, OutputFileUnderTheRootFolderLandsThere) {
  if (geteuid() != 0) GTEST_SKIP() << "writing into / needs root";
  ProgramFolder folder;
  const std::string name = "harvel-cli-output-" + std::to_string(getpid()) + ".txt";
  const std::string file = "/" + name;
  struct Removed {
    std::string path;
    ~Removed() { unlink(path.c_str()); }
  } removed{file};

  Result r = folder.Run({"-A", "-o", file});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(ReadFile(file), Expected("list_modules.txt"));
  ASSERT_EQ(unlink(file.c_str()), 0);

  // The program runs as root: a link planted there is refused, so the run has no output
  // file (exit code 6) and the link's target is left alone.
  const std::string secret = folder.path() + "/private";
  ASSERT_TRUE(harvel_test::WriteFile(secret, "secret"));
  ASSERT_EQ(symlink(secret.c_str(), file.c_str()), 0);
  r = folder.Run({"-A", "-o", "//" + name});
  EXPECT_EQ(r.code, 6) << r.out;
  EXPECT_EQ(ReadFile(secret), "secret");
  EXPECT_FALSE(Exists(folder.bin() + "/" + name));
}

// A name behind a lone backslash keeps to the program folder, never the root folder.
TEST(XelCliProcess, OutputFileBehindALeadingBackslashIsInTheProgramFolder) {
  ProgramFolder folder;
  const std::string name = "harvel-cli-output-" + std::to_string(getpid()) + ".txt";
  const Result r = folder.Run({"-A", "-o", "\\" + name});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(ReadFile(folder.bin() + "/" + name), Expected("list_modules.txt"));
  EXPECT_FALSE(Exists("/" + name));
}

// Scripts discard the output with "-o /dev/null": the run goes on as with a file.
TEST(XelCliProcess, OutputIntoTheNullDeviceIsDiscarded) {
  ProgramFolder folder;
  const Result r = folder.Run({"-A", "-o", "/dev/null"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
}

// The file size limit, with SIGXFSZ ignored so that a write past it fails (EFBIG), stands
// in for a full disk: a real failure of the write, without a file system to fill.
TEST(XelCliProcess, OutputFileThatCannotTakeTheTextGivesSixAndSaysWhy) {
  ProgramFolder folder;
  const std::string file = folder.path() + "/help.txt";
  const std::string errors = folder.path() + "/errors.txt";
  // dash counts the limit in blocks of 512 bytes.
  harvel_test::ChildProcess child(
      {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\" 2>'" + errors + "'",
       folder.bin() + "/xel_cli", "--output=" + file},
      harvel_test::ChildProcess::kInputNull);
  EXPECT_EQ(child.Finish(), 6);
  EXPECT_EQ(child.out(), "");
  EXPECT_EQ(ReadFile(file), Expected("help.txt").substr(0, 512));
  EXPECT_EQ(ReadFile(errors), "Cannot write the output file " + file + ": File too large\n");
}

// Escape sequences in what a module reports are shown, not obeyed, on the terminal; the
// protocol gives the parent the bytes as they came.
TEST(XelCliProcess, DeviceTextsShowTheirControlCharactersOnlyInTheProtocol) {
  harvel_test::ProgramFolder folder(
      ProgramFiles(true),
      {std::string(HARVEL_SOURCE_DIR) + "/tests/cli/fixtures/hostile_modules/escapes.json"});
  auto run = [&folder](const std::vector<std::string>& args) {
    std::vector<std::string> command = {folder.bin() + "/xel_cli"};
    command.insert(command.end(), args.begin(), args.end());
    harvel_test::ChildProcess child(command, harvel_test::ChildProcess::kInputNull);
    EXPECT_EQ(child.Finish(), 0);
    return child.out();
  };
  const std::string shown = run({"-Mescapes", "-D"});
  EXPECT_EQ(shown.find_first_of("\x1b\x07"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Id                        0\\x1b[2J\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Model                     M\\x0d\\x1b[31mred\\x9b0m\n"), std::string::npos)
      << shown;
  const std::string protocol = run({"--XEL", "-Mescapes", "-D"});
  EXPECT_NE(protocol.find("ID:::0\x1b[2J\n"), std::string::npos) << protocol;
  EXPECT_NE(protocol.find("MODEL:::M\r\x1b[31mred\xc2\x9b"
                          "0m\n"),
            std::string::npos)
      << protocol;
}

TEST(XelCliProcess, ProtocolOutputWinsOverTheOutputFile) {
  ProgramFolder folder;
  const Result r = folder.Run({"--XEL", "-A", "-o", "never.txt"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "MODULE_NAME:::storage\nMODULE_NAME:::video\n");
  EXPECT_FALSE(Exists(folder.bin() + "/never.txt"));
}

TEST(XelCliProcess, BackgroundCopyWritesNothingOrIntoItsFile) {
  ProgramFolder folder;
  Result r = folder.Run({"--lbg-instance", "-A"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  const std::string file = folder.path() + "/child.txt";
  r = folder.Run({"-A", "--lbg-instance", "-o", file});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  // No test reported: the status line shows the unset status.
  EXPECT_EQ(ReadFile(file), Expected("list_modules.txt") + "\nCLI Execution status: -1");
}

}  // namespace
