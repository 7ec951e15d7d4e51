// The bytes of the text log the service writes.
#include <csignal>
#include <filesystem>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MorduTestSupport.h"

namespace mordu_test {
namespace {

class MorduTextLog : public MorduServiceFixture {
 protected:
  void SetUp() override {
    MorduServiceFixture::SetUp();
    SetDelayScaleForTesting(0);  // durations then read 0 seconds
    service_->LoadModules(false);
    alpha_ = Module("ALPHA");
    ASSERT_TRUE(alpha_->Scan());
  }
  // Time tokens differ from run to run.
  static std::string WithoutTimes(const std::string& text) {
    return std::regex_replace(text, std::regex("[0-9]{8}T[0-9]{6}[+-][0-9]{4}"), "TIME");
  }
  ModuleInterfaceView* alpha_ = nullptr;
};

TEST_F(MorduTextLog, RunsAndMessagesGiveTheExpectedBytes) {
  service_->Execute(alpha_, alpha_->system_components()->at(0),
                    List(alpha_, "QUICK", {"FIRST", "SECOND"}), 1765790000);
  service_->WriteMessageToLog("Template modules not loaded:\nGAMMA");
  service_->WriteMessageToLog("+++ not a group head");
  service_->Execute(alpha_, nullptr, DiagnosticList(), 1765790000);
  const std::string expected =
      ReadFile(std::string(HARVEL_FIXTURES_DIR) + "/mordu/expected/quick_run.log");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(WithoutTimes(LogText()), expected);
  // Every time token is one the platform's parser takes.
  const std::string log = LogText();
  EXPECT_TRUE(std::regex_search(
      log, std::regex("^\\+\\+\\+ [0-9]{8}T[0-9]{6}[+-][0-9]{4} ALPHA 1765790000\n")));
}

// A template's module names reach the log line as the file gave them: no control
// character of any range may pass into the log, where a terminal would obey it.
TEST_F(MorduTextLog, MessageLinesCarryNoControlCharacters) {
  struct Case {
    std::string message;
    std::string line;
  } cases[] = {
      {"not loaded: \x1b[2J\x07GAMMA", "not loaded:  [2J GAMMA"},
      {"tab\tcr\rdel\x7f", "tab cr del "},
      // C1 controls (NEL, CSI) in their UTF-8 form become one blank each.
      {"nel\xc2\x85"
       "csi\xc2\x9b"
       "m",
       "nel csi m"},
      // Other characters of that lead byte, and every other UTF-8 character, stay.
      {"\xc2\xa0\xc3\xa9\xe2\x82\xac", "\xc2\xa0\xc3\xa9\xe2\x82\xac"},
      {"cut\xc2", "cut\xc2"},
  };
  std::string expected;
  for (const Case& c : cases) {
    service_->WriteMessageToLog(c.message);
    expected += c.line + "\n";
  }
  EXPECT_EQ(LogText(), expected);
}

// What a module file spells (device, UDI, details, resources, messages) reaches both text
// logs without a C1 control: each becomes "_" in a token or name, a blank in a value.
TEST_F(MorduTextLog, ModuleTextsReachBothLogsWithoutC1Controls) {
  const std::string folder = root_ + "/modules";
  harvel_test::MakeFolders(folder);
  // \u0085 is NEL and \u009b CSI; JSON gives them in their UTF-8 form.
  WriteFile(folder + "/c1.json", R"({
    "name": "CONTROLS",
    "devices": [{"id": "0", "udi": "u\u009b0", "name": "DEV\u0085ICE", "classes": ["disk"],
      "details": [["MO\u009bDEL", "va\u0085lue"]],
      "resources": [{"type": "IO", "values": [["ST\u009bART", "0x\u00850"]]}]}],
    "tests": [{"name": "T", "status": 2, "messages": [
      {"kind": "ERROR", "text": "te\u0085xt", "parameters": ["p\u009b1"], "code": "1\u00857"}]}],
    "diagnostics": [{"name": "QUICK", "kind": 1, "tests": ["T"]}]
  })");
  SetModuleFolderForTesting(folder);
  service_->LoadModules(false);
  ModuleInterfaceView* module = Module("CONTROLS");
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(module->Scan());
  ASSERT_FALSE(module->system_components()->empty());
  service_->Execute(module, module->system_components()->at(0), List(module, "QUICK", {"T"}), 5);
  const std::string log = LogText();
  std::string errors_path = service_->log_path();
  errors_path.replace(errors_path.size() - 4, 4, "_errors.log");
  const std::string errors = ReadFile(errors_path);
  const auto has_c1 = [](const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      const unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (static_cast<unsigned char>(text[i]) == 0xc2 && next >= 0x80 && next <= 0x9f) return true;
    }
    return false;
  };
  EXPECT_FALSE(has_c1(log)) << log;
  EXPECT_FALSE(has_c1(errors)) << errors;
  for (const char* text : {"UDI: u 0\n", "DISPLAY_NAME: DEV ICE\n", "MO_DEL: va lue\n",
                           "ST_ART: 0x 0\n", " ERROR te_xt p_1 CODE 1_7\n"}) {
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  }
  EXPECT_NE(errors.find(" CONTROLS u_0 T ERROR te_xt p_1 CODE 1_7\n"), std::string::npos) << errors;
}

// Writes that would make a file larger than `bytes` fail (EFBIG) while it lives, as on a
// full disk; SIGXFSZ is ignored meanwhile, as the programs ignore it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    handler_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, handler_);
  }

 private:
  struct rlimit saved_;
  sighandler_t handler_;
};

class MorduTextLogWrites : public MorduTextLog {
 protected:
  void SetUp() override {
    MorduTextLog::SetUp();
    // A run that writes both logs: its error message goes into the error log too.
    const std::string folder = root_ + "/modules";
    WriteFile(folder + "/failing.json", R"({
      "name": "FAILING",
      "devices": [{"id": "0", "udi": "f0", "name": "DISK", "classes": ["disk"]}],
      "tests": [{"name": "T", "status": 1, "messages": [
        {"kind": "ERROR", "text": "BAD_SECTOR", "parameters": ["7"], "code": "3"}]}],
      "diagnostics": [{"name": "QUICK", "kind": 1, "tests": ["T"]}]
    })");
    SetModuleFolderForTesting(folder);
    service_->LoadModules(false);
    failing_ = Module("FAILING");
    ASSERT_NE(failing_, nullptr);
    ASSERT_TRUE(failing_->Scan());
    errors_path_ = root_ + "/log/run_errors.log";
  }
  void Run() {
    service_->Execute(failing_, failing_->system_components()->at(0),
                      List(failing_, "QUICK", {"T"}), 7);
  }
  ModuleInterfaceView* failing_ = nullptr;
  std::string errors_path_;
};

// What the disk lets through of a block is taken back: the readers would take half a
// block, and the next run's head after it, for one damaged block.
TEST_F(MorduTextLogWrites, AWriteTheDiskCannotTakeWholeLeavesBothLogsAsTheyWere) {
  WriteFile(service_->log_path(), "earlier\n");
  WriteFile(errors_path_, "earlier\n");
  {
    // Room for part of every write below, never for all of one.
    FileSizeLimit limit(8 + 10);
    Run();
    service_->WriteMessageToLog("a line longer than the room left");
  }
  EXPECT_EQ(LogText(), "earlier\n");
  EXPECT_EQ(ReadFile(errors_path_), "earlier\n");

  Run();
  EXPECT_EQ(LogText().rfind("earlier\n+++ ", 0), 0u) << LogText();
  EXPECT_NE(LogText().find("\n--- FAILING\n"), std::string::npos) << LogText();
  EXPECT_EQ(ReadFile(errors_path_).rfind("earlier\n", 0), 0u);
  EXPECT_NE(ReadFile(errors_path_).find(" FAILING f0 T FAILED\n"), std::string::npos);
}

// A log that ends inside a line (a kill, an older writer) gets its line end first, so that
// every group head starts its line.
TEST_F(MorduTextLogWrites, ALogEndingInsideALineGetsItsLineEndFirst) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"", "hello\n"},
      {"whole\n", "whole\nhello\n"},
      {"INTERFACE: SATA ", "INTERFACE: SATA \nhello\n"},
      {"\n", "\nhello\n"},
  };
  for (const auto& c : cases) {
    WriteFile(service_->log_path(), c.before);
    service_->WriteMessageToLog("hello");
    EXPECT_EQ(LogText(), c.after) << c.before;
  }
  WriteFile(service_->log_path(), "INTERFACE: SATA ");
  WriteFile(errors_path_, "T FAI");
  Run();
  EXPECT_EQ(LogText().rfind("INTERFACE: SATA \n+++ ", 0), 0u) << LogText();
  EXPECT_EQ(ReadFile(errors_path_).rfind("T FAI\n", 0), 0u) << ReadFile(errors_path_);
}

TEST_F(MorduTextLog, DefaultLogAndErrorLogLieInTheSystemRoot) {
  service_->set_log_path("");
  EXPECT_EQ(service_->log_path(), root_ + "/var/lib/harvel/mordu/mordu.log");
  service_->Execute(alpha_, alpha_->system_components()->at(0), List(alpha_, "QUICK", {"FIRST"}),
                    3);
  EXPECT_NE(ReadFile(root_ + "/var/lib/harvel/mordu/mordu.log").find("+++ "), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(root_ + "/var/lib/harvel/mordu/mordu_errors.log"));
}

TEST_F(MorduTextLog, ConfiguredFolderWithBackslashesIsCreated) {
  service_->set_log_path(root_ + "\\custom\\runs");
  service_->WriteMessageToLog("hello");
  EXPECT_EQ(ReadFile(root_ + "/custom/runs.log"), "hello\n");
  EXPECT_TRUE(std::filesystem::exists(root_ + "/custom/runs_errors.log"));
}

TEST_F(MorduTextLog, APlantedFifoOrLinkIsNeitherWaitedOnNorFollowed) {
  const std::string folder = root_ + "/var/lib/harvel/mordu/";
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  // Nobody reads the FIFO: a blocking open would hold the run for ever.
  ASSERT_EQ(mkfifo((folder + "mordu.log").c_str(), 0600), 0);
  WriteFile(root_ + "/private", "secret");
  ASSERT_EQ(symlink((root_ + "/private").c_str(), (folder + "mordu_errors.log").c_str()), 0);
  service_->set_log_path("");
  service_->Execute(alpha_, alpha_->system_components()->at(0), List(alpha_, "QUICK", {"FIRST"}),
                    3);
  service_->WriteMessageToLog("hello");

  service_->set_log_path(root_ + "/links/runs");
  ASSERT_TRUE(std::filesystem::create_directories(root_ + "/links"));
  ASSERT_EQ(symlink((root_ + "/private").c_str(), (root_ + "/links/runs.log").c_str()), 0);
  service_->WriteMessageToLog("hello");
  EXPECT_EQ(ReadFile(root_ + "/private"), "secret");
  EXPECT_TRUE(std::filesystem::is_fifo(folder + "mordu.log"));
}

}  // namespace
}  // namespace mordu_test
