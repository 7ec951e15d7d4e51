// Both builds on the capture of a real machine list the functions that
// `lspci -n` showed for it; the harness prints them in the same form.
#include <cstdio>
#include <dirent.h>

#include "MorduioClient.h"
#include "kmdf/MachineCapture.h"
#include "support/Files.h"

namespace {

using morduio_test::Session;

const std::string kCapture = std::string(HARVEL_FIXTURES_DIR) + "/machine";

// Runs the harness through the shell, so the arguments are split at spaces. Its error output is
// merged into the returned text, which lets tests search for messages there. The exit code is -1
// when the pipe cannot be opened or the harness ends by a signal.
std::string RunHarness(const std::string& arguments, int* exit_code) {
  std::string command = std::string(HARVEL_BIN_DIR) + "/morduio_harness " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char chunk[4096];
  size_t n;
  while (pipe != nullptr && (n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  int status = pipe != nullptr ? pclose(pipe) : -1;
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

size_t CapturedFunctions() {
  size_t count = 0;
  DIR* folder = opendir((kCapture + "/sys/bus/pci/devices").c_str());
  while (folder != nullptr && readdir(folder) != nullptr) ++count;
  if (folder != nullptr) closedir(folder);
  // A folder that cannot be opened leaves count at 0, and 0 - 2 wraps to a huge size_t, so the
  // comparison with the session's count fails instead of passing on nothing.
  return count - 2;  // "." and ".."
}

class MorduioCapture : public ::testing::TestWithParam<std::string> {};

TEST_P(MorduioCapture, HarnessListsWhatLspciShowed) {
  int exit_code = -1;
  std::string listing = RunHarness(GetParam() + " --machine " + kCapture + "/sys list", &exit_code);
  EXPECT_EQ(exit_code, 0) << listing;
  // The whole output must match, so a stray warning on the error stream fails this too.
  EXPECT_EQ(listing, harvel_test::ReadFile(kCapture + "/lspci-n.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MorduioCapture,
    ::testing::Values("--build uefi", "--build legacy", "--build uefi --os 5.1"),
    [](const ::testing::TestParamInfo<std::string>& info) {
      // Test names may not hold the spaces and dashes of the options, so they are chosen by
      // position: reordering the values above means reordering these.
      return std::string(info.index == 0 ? "Uefi" : info.index == 1 ? "Legacy" : "UefiPorts");
    });

TEST(MorduioCaptureInProcess, BothBuildsCountEveryCapturedFunctionThroughEcam) {
  for (const char* build : {"uefi", "legacy"}) {
    SCOPED_TRACE(build);
    // A new machine for each build, declared before the session that takes its address so that it
    // outlives it.
    kmdf::SimMachine machine;
    std::string error;
    ASSERT_TRUE(kmdf::LoadMachineCapture(kCapture + "/sys", &machine, &error)) << error;
    Session session(&machine);
    session.Start(build);
    EXPECT_EQ(session.AccessMethod(), std::string(build) == "uefi" ? 3 : 2);
    EXPECT_EQ(session.Count(), CapturedFunctions());
    EXPECT_TRUE(session.Unload().clean());
  }
}

// The exit code tells failures apart: 1 for an unknown command, 2 for a capture that does not
// load, 3 for this request ending in an error status.
TEST(MorduioHarness, RefusesAnUnknownCommandAndReportsALoadFailure) {
  int exit_code = -1;
  RunHarness("frobnicate", &exit_code);
  EXPECT_EQ(exit_code, 1);
  std::string out = RunHarness("--machine /nonexistent list", &exit_code);
  EXPECT_EQ(exit_code, 2);
  EXPECT_NE(out.find("no PCI devices folder"), std::string::npos);
  out = RunHarness("ioctl 0xB0003424 00 4", &exit_code);
  EXPECT_EQ(exit_code, 3);
  EXPECT_NE(out.find("status 0xC0000002 bytes 0"), std::string::npos) << out;
}

}  // namespace
