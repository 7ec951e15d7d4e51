// The console program running diagnostics as a whole process: console and protocol output
// of runs against fixture modules with short tests, aborts through the protocol pipe and
// through SIGINT, exit codes, run-all words, the background relaunch and tool plug-ins.
#include <chrono>
#include <gtest/gtest.h>
#include <regex>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ProgramFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
using harvel_test::ChildProcess;
using harvel_test::Lines;
using harvel_test::ReadFile;

// Result codes carry a checksum of the run; the tests look at everything else.
std::string MaskResultCodes(std::string text) {
  text = std::regex_replace(text, std::regex("(EndDiagSuite:::\\d{3}\\|)[^|\n]*"), "$1CODE");
  return std::regex_replace(text, std::regex("(Result Code: )\\S+"), "$1CODE");
}

struct Result {
  int code = -1;
  std::string out;
};

std::vector<std::string> RunModules(const std::vector<std::string>& names) {
  std::vector<std::string> files;
  for (const std::string& name : names)
    files.push_back(std::string(HARVEL_SOURCE_DIR) + "/tests/cli/fixtures/run_modules/" + name);
  return files;
}

// A program folder with the built program, its libraries, the chosen fixture modules and
// tool plug-ins, and a private system root.
class ProgramFolder : public harvel_test::ProgramFolder {
 public:
  explicit ProgramFolder(const std::vector<std::string>& modules = {"disk.json", "results.json",
                                                                    "empty.json"})
      : harvel_test::ProgramFolder(
            {"xel_cli", "libvantor.so", "libmordu_service.so", "lumerant_cli.so"},
            RunModules(modules)) {}

  // The program followed by the arguments.
  std::vector<std::string> Command(const std::vector<std::string>& args) const {
    std::vector<std::string> command = {bin() + "/xel_cli"};
    command.insert(command.end(), args.begin(), args.end());
    return command;
  }

  void AddPlugin(const std::string& built, const std::string& as) {
    Add(std::string(CLI_PLUGIN_DIR) + "/" + built, as);
  }

  Result Run(const std::vector<std::string>& args) {
    ChildProcess child(Command(args));
    child.CloseInput();
    Result result;
    result.code = child.Finish();
    result.out = child.out();
    return result;
  }
};

TEST(XelCliRun, ConsoleRunShowsDevicesTestsAndResults) {
  ProgramFolder folder;
  const Result r = folder.Run({"-Mdisk", "-Q"});
  EXPECT_EQ(r.code, 0);
  std::string shown = MaskResultCodes(r.out);
  // Carriage returns of the progress line are made visible.
  shown = std::regex_replace(shown, std::regex("\r"), "<CR>");
  EXPECT_EQ(shown, ReadFile(std::string(HARVEL_SOURCE_DIR) +
                            "/tests/cli/fixtures/expected/disk_quick_run.txt"));
}

TEST(XelCliRun, ProtocolLinesOfOneTest) {
  ProgramFolder folder;
  const Result r = folder.Run({"--XEL", "-Mresults", "-Kp"});
  EXPECT_EQ(r.code, 0);
  const std::vector<std::string> expected = {
      "BeginDiagSuite:::RESULTS", "BeginDiag:::6.0.1",  "PrgDiag:::100",
      "EndDiag:::1|00000",        "PrgDiagSuite:::100", "EndDiagSuite:::001|CODE|00000",
      "PrgDiagSuite:::100"};
  EXPECT_EQ(Lines(MaskResultCodes(r.out)), expected);
}

TEST(XelCliRun, SuiteProgressSharesTheHundredAmongTheTests) {
  ProgramFolder folder;
  const Result r = folder.Run({"--XEL", "-Mresults", "-Kp,w,c"});
  EXPECT_EQ(r.code, 22);
  std::string shares;
  for (const std::string& line : Lines(r.out))
    if (line.rfind("PrgDiagSuite:::", 0) == 0) shares += line.substr(15) + " ";
  EXPECT_EQ(shares, "33 66 99 100 ");
}

TEST(XelCliRun, ProtocolLinesOfTwoDevices) {
  ProgramFolder folder;
  const Result r = folder.Run({"--XEL", "-Mdisk", "-Q"});
  EXPECT_EQ(r.code, 0);
  // Four tests in the module: each adds 25. The first test's message clears the line in
  // front of its progress line. READ does not apply to the optical drive, which the
  // service reports as not applicable ("2"), since protocol runs include every test.
  const std::string clear = std::string(79, ' ') + "\r";
  const std::vector<std::string> expected = {
      "BeginDiagSuite:::DISK", "BeginDiag:::4.1.1",
      clear + "PrgDiag:::100", "EndDiag:::1|00000",
      "PrgDiagSuite:::25",     "BeginDiag:::4.1.2",
      "PrgDiag:::100",         "EndDiag:::1|00000",
      "PrgDiagSuite:::50",     "EndDiagSuite:::001|CODE|00000",
      "PrgDiagSuite:::100",    "BeginDiagSuite:::DISK",
      "BeginDiag:::4.1.1",     "EndDiag:::2|00000",
      "PrgDiagSuite:::25",     "BeginDiag:::4.1.2",
      "PrgDiag:::100",         "EndDiag:::1|00000",
      "PrgDiagSuite:::50",     "EndDiagSuite:::001|CODE|00000",
      "PrgDiagSuite:::100"};
  EXPECT_EQ(Lines(MaskResultCodes(r.out)), expected);
}

TEST(XelCliRun, ProtocolRunOfAModuleWithoutDevicesRunsOnceWithoutDevice) {
  ProgramFolder folder;
  const Result r = folder.Run({"--XEL", "-Mempty", "-Q"});
  // The passed test outranks the missing devices.
  EXPECT_EQ(r.code, 0);
  const std::vector<std::string> expected = {
      "BeginDiagSuite:::EMPTY", "BeginDiag:::8.0.1",  "PrgDiag:::100",
      "EndDiag:::1|00000",      "PrgDiagSuite:::100", "EndDiagSuite:::001|CODE|00000",
      "PrgDiagSuite:::100"};
  EXPECT_EQ(Lines(MaskResultCodes(r.out)), expected);
}

TEST(XelCliRun, AbortByteOnTheProtocolPipe) {
  for (const char* bytes : {"a", "xA"}) {
    ProgramFolder folder;
    const auto start = Clock::now();
    ChildProcess child(folder.Command({"--XEL", "-Mresults", "-Kz,p"}));
    ASSERT_TRUE(child.ReadUntil("BeginDiag:::6.0.9\n", 10000)) << child.out();
    EXPECT_TRUE(child.Write(bytes));
    EXPECT_EQ(child.Finish(), 25) << bytes;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    // The slow test and the one after it both end canceled.
    const std::vector<std::string> lines = Lines(MaskResultCodes(child.out()));
    ASSERT_EQ(lines.size(), 9u) << child.out();
    EXPECT_EQ(lines[2].substr(0, 12), "EndDiag:::4|");
    EXPECT_EQ(lines[4], "BeginDiag:::6.0.1");
    EXPECT_EQ(lines[5], "EndDiag:::4|00000");
  }
}

TEST(XelCliRun, OtherBytesOnTheProtocolPipeDoNotAbort) {
  ProgramFolder folder;
  ChildProcess child(folder.Command({"--XEL", "-Mresults", "-Kp"}));
  EXPECT_TRUE(child.Write("xyz\n"));
  EXPECT_EQ(child.Finish(), 0);
  EXPECT_NE(child.out().find("EndDiag:::1|"), std::string::npos);
}

TEST(XelCliRun, ConsoleBreakAbortsTheRun) {
  for (bool protocol : {true, false}) {
    ProgramFolder folder;
    std::vector<std::string> args = {"-Mresults", "-Kz"};
    if (protocol) args.insert(args.begin(), "--XEL");
    ChildProcess child(folder.Command(args));
    ASSERT_TRUE(child.ReadUntil(protocol ? "BeginDiag:::6.0.9" : "=> Slow", 10000)) << child.out();
    child.Signal(SIGINT);
    // A second break must not end the program early.
    child.Signal(SIGINT);
    EXPECT_EQ(child.Finish(), 25) << child.out();
    EXPECT_NE(child.out().find(protocol ? "EndDiag:::4|" : "Test Status: Canceled!"),
              std::string::npos);
  }
}

TEST(XelCliRun, ClosedProtocolPipeDoesNotKillTheProgram) {
  ProgramFolder folder;
  ChildProcess child(folder.Command({"--XEL", "-Mresults", "-Kz,p"}));
  ASSERT_TRUE(child.ReadUntil("BeginDiag:::6.0.9\n", 10000));
  child.CloseOutput();
  EXPECT_TRUE(child.Write("a"));
  EXPECT_EQ(child.WaitExit(), 25);
  EXPECT_FALSE(child.signaled());
}

TEST(XelCliRun, ExitCodesFollowTheWorstResult) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {{"-Mresults", "-Kp"}, 0},
      {{"-Mresults", "-Kw,f,p"}, 21},
      {{"-Mresults", "-Kp,w"}, 22},
      {{"-Mresults", "-Kn"}, 23},
      {{"-Mresults", "-Ke"}, 23},
      {{"-Mresults", "-Ki"}, 24},
      {{"-Mresults", "-Kc,p"}, 25},
      {{"-Mresults", "-Kn,i,p"}, 0},
      // A status outside the known results changes nothing.
      {{"-Mresults", "-Ko"}, 0},
      // Every test of the diagnostic is inapplicable: nothing is left to run.
      {{"-Mresults", "-N"}, 23},
      {{"-Mnothere", "-Q"}, 30},
      {{"-Mempty", "-Q"}, 31},
      {{"-Mdisk", "-Q", "7"}, 31},
      {{"-Mdisk", "-Q", "0", "7"}, 0},
      // A later module with nothing to run never hides an earlier failure or warning.
      {{"-Mresults", "-Kf", "-Mdisk", "-K", "0"}, 21},
      {{"-Mresults", "-Kw", "-Mdisk", "-K", "0"}, 22},
      {{"-Mresults", "-Kc", "-Mdisk", "-K", "0"}, 25},
      {{"-Mresults", "-Kp", "-Mdisk", "-K", "0"}, 23},
  };
  ProgramFolder folder;
  for (const Case& c : cases) {
    const Result r = folder.Run(c.args);
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    EXPECT_EQ(r.code, c.code) << joined << "\n" << r.out;
  }
}

TEST(XelCliRun, NoDeviceIdMatchedNamesTheMissingOnes) {
  ProgramFolder folder;
  const Result r = folder.Run({"-Mdisk", "-Q", "7", "8"});
  EXPECT_EQ(r.code, 31);
  EXPECT_NE(r.out.find("[Warning] Following device(s) are not available: 7, 8\n"),
            std::string::npos)
      << r.out;
  const Result some = folder.Run({"-Mdisk", "-Q", "8", "0"});
  EXPECT_NE(some.out.find("[Warning] Devices not found: 8\n"), std::string::npos) << some.out;
}

TEST(XelCliRun, RunAllWordsChooseDiagnosticsAndTests) {
  struct Case {
    const char* option;
    const char* tests;  // per device block: "|" then the identifiers run
  };
  const Case cases[] = {
      {"-U", "| 4.1.1 4.1.2 | 4.1.1 4.1.2"},
      {"-Uq", "| 4.1.1 4.1.2 | 4.1.2 4.0.5"},
      {"-Ue", "| 4.2.3 4.2.4 | 4.2.4 4.0.5"},
      {"-Uq,e", "| 4.1.1 4.1.2 4.2.3 4.2.4 | 4.1.2 4.2.4 4.0.5"},
      {"-Uo", "| 4.1.1 4.1.2 | 4.1.2 4.0.5"},
      {"-Ue,o", "| 4.2.3 | 4.0.5"},
      {"--run-all=quick,extended,only-unattended", "| 4.1.1 4.1.2 4.2.3 | 4.1.2 4.0.5"},
  };
  ProgramFolder folder({"disk.json"});
  for (const Case& c : cases) {
    const Result r = folder.Run({"--XEL", c.option});
    std::string run;
    for (const std::string& line : Lines(r.out)) {
      if (line.rfind("BeginDiagSuite:::", 0) == 0) run += run.empty() ? "|" : " |";
      if (line.rfind("BeginDiag:::", 0) == 0) run += " " + line.substr(12);
    }
    EXPECT_EQ(run, c.tests) << c.option;
    EXPECT_EQ(r.code, 0) << c.option;
  }
}

TEST(XelCliRun, RunAllWithNothingToRunGivesThirtyTwo) {
  ProgramFolder folder({"tools.json"});
  const Result r = folder.Run({"-Uq"});
  EXPECT_EQ(r.code, 32);
  EXPECT_NE(r.out.find("Executing all modules\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[Warning] No available tests for the current selection of Run All\n"),
            std::string::npos)
      << r.out;
}

TEST(XelCliRun, BackgroundParentEndsAtOnceAndTheChildWritesItsFile) {
  ProgramFolder folder;
  // Blanks and quotes must reach the copy unchanged, or it writes elsewhere.
  const std::string file = folder.path() + "/out dir/it's \"the\" log.txt";
  const Result r = folder.Run({"-b", "-Mresults", "-Kf", "-o", file});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  const std::string status_line = "\nCLI Execution status: 21";
  // The parent did not wait: its copy waits a second before it starts its run.
  std::string text = ReadFile(file);
  EXPECT_EQ(text.find(status_line), std::string::npos) << text;
  for (int i = 0; i < 100; ++i) {
    text = ReadFile(file);
    if (text.size() >= status_line.size() &&
        text.compare(text.size() - status_line.size(), status_line.size(), status_line) == 0)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_GE(text.size(), status_line.size()) << text;
  EXPECT_EQ(text.substr(text.size() - status_line.size()), status_line);
  EXPECT_NE(text.find("Test Status: Fail!"), std::string::npos) << text;
  // The copy has let go of the lock again: a new run starts.
  for (int i = 0; i < 50 && folder.Run({"-A"}).code == 4; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(folder.Run({"-A"}).code, 0);
}

TEST(XelCliRun, BackgroundTwiceRelaunchesOnceAndTheChildWarns) {
  ProgramFolder folder;
  const std::string file = folder.path() + "/twice.txt";
  const Result r = folder.Run({"-b", "-b", "-Mresults", "-Kp", "-o", file});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  const std::string status_line = "\nCLI Execution status: 0";
  std::string text;
  for (int i = 0; i < 100 && text.find(status_line) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    text = ReadFile(file);
  }
  EXPECT_NE(text.find("[Warning] Duplicated option entry, only one entry considered\n"),
            std::string::npos)
      << text;
  // One copy only: one run of the test.
  size_t runs = 0;
  for (size_t at = text.find("=> Pass"); at != std::string::npos; at = text.find("=> Pass", at + 1))
    ++runs;
  EXPECT_EQ(runs, 1u) << text;
}

TEST(XelCliRun, ToolPluginsGetTheCommandLineAndTheBootableProperty) {
  ProgramFolder folder({"tools.json"});
  folder.AddPlugin("echo_tool_cli.so", "echo_tool_cli.so");
  folder.AddPlugin("null_tool_cli.so", "null_tool_cli.so");
  folder.AddPlugin("keep_tool_cli.so", "keep_tool_cli.so");
  // A tool name that climbs out of the program folder loads nothing, even when a file of
  // that name is there.
  folder.AddPlugin("echo_tool_cli.so", "up..tool_cli.so");
  struct Case {
    std::vector<std::string> args;
    const char* out;
  };
  const Case cases[] = {
      {{"-Mtoolbox", "-Techo", "a b", "q\"x", "--unknown"},
       "TOOL ECHO_TOOL\nARG 1 [-Mtoolbox]\nARG 2 [-Techo]\nARG 3 [a b]\nARG 4 [q\"x]\n"
       "ARG 5 [--unknown]\nPROPERTY BOOTABLE=FALSE\nRELEASED\n"},
      {{"-Mtoolbox", "-Tnull"}, "FACTORY\n"},
      {{"-Mtoolbox", "-Tkeep"}, "KEEP RUN FALSE\n"},
      {{"-Mtoolbox", "-Tup"}, ""},
      {{"-Mtoolbox", "-Tabsent"}, ""},
  };
  for (const Case& c : cases) {
    const Result r = folder.Run(c.args);
    EXPECT_EQ(r.code, 0) << c.args[1];
    EXPECT_EQ(r.out, c.out) << c.args[1];
  }
}

// The console front end of the storage demo module's SMART viewer shows what the service
// read, as the graphical one does: the hard disk's 9 attributes and the solid-state drive's 7,
// one table per drive.
TEST(XelCliRun, SmartViewerShowsTheReadingsOfEveryDrive) {
  ProgramFolder folder(std::vector<std::string>{});
  folder.AddModule(std::string(HARVEL_SOURCE_DIR) + "/platform/mordu/modules/storage.json");
  folder.AddBuilt("smart_viewer_cli.so");
  folder.Write("mordu_service.ini", "delay_scale=0\n");
  const Result r = folder.Run({"-Mstorage", "-Tsmart"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, ReadFile(std::string(HARVEL_SOURCE_DIR) +
                            "/tests/cli/fixtures/expected/storage_smart.txt"));
}

// What a module reports is outside text: control characters show as escapes, a long name is
// cut to its column, and a drive without attributes still gets its table.
TEST(XelCliRun, SmartViewerShowsOutsideTextVisibleAndInItsColumns) {
  ProgramFolder folder({"smart.json"});
  folder.AddBuilt("smart_viewer_cli.so");
  const Result r = folder.Run({"-Mgauges", "-Tsmart", "-o", "out.txt"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "SMART viewer (installed system)\n"
            "  option: -o\n"
            "  option: out.txt\n"
            "Reading the SMART attributes of every disk...\n"
            "Done\n"
            "\n"
            " => Bad\\x1b[2jdrive\n"
            "ID    Name                      Value   Worst   Threshold   Raw\n"
            "255   A Name Longer Than Th...  0       255     255         12\\x0a\\x1b[31mRED\n"
            "0     NAND Writes               7       7       0\n"
            "--------------------------------------------------------------\n"
            "\n"
            " => Empty Drive\n"
            "ID    Name                      Value   Worst   Threshold   Raw\n"
            "--------------------------------------------------------------\n");
  // Arguments after the tool's option are the tool's: the program writes no file.
  EXPECT_FALSE(harvel_test::Exists(folder.bin() + "/out.txt"));
}

}  // namespace
