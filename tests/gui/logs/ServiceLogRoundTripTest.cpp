// What the stand-in service writes for real runs of its demo modules reads back into
// complete, unbroken entries, also after a run that could not write all of its log.
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

#include "LogTestSupport.h"
#include "logs/pages/LogsReader.h"
#include "logs/reading/LogFileParser.h"
#include "mordu_service/MorduService.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ProgramFolder.h"
#include "support/TestSettings.h"

namespace {

using namespace mordu_service;

class ServiceLogRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(settings_.root().empty());
    harvel_test::MakeFolders(settings_.root() + "/bin");
    settings_.SetProgramFolder(settings_.root() + "/bin");
    service_ = GetMorduServiceInstance();
    ASSERT_NE(service_, nullptr);
    service_->set_log_path("");  // the default log, as the log history reads it
    modules_ = service_->LoadModules(false);
    ASSERT_NE(modules_, nullptr);
    ASSERT_FALSE(modules_->empty());
  }
  void TearDown() override { ReleaseMorduServiceInstance(); }

  // Every test of every diagnostic on every device of every module, as one run; returns
  // the number of tests started per module.
  std::map<std::string, size_t> RunAll(int64_t group) {
    std::map<std::string, size_t> started;
    for (ModuleInterfaceView* module : *modules_) {
      EXPECT_TRUE(module->Scan()) << module->name();
      for (SystemComponentView* device : *module->system_components()) {
        DiagnosticList list;
        for (DiagnosticView* diagnostic : *module->diagnostics()) {
          TestList tests;
          for (TestView* test : *diagnostic->tests()) tests.emplace_back(test, TestParameters());
          started[module->name()] += tests.size();
          list.emplace_back(diagnostic, tests);
        }
        service_->Execute(module, device, list, group);
      }
    }
    return started;
  }

  harvel_test::TestSettings settings_{HARVEL_BIN_DIR "/modules"};
  MorduService* service_ = nullptr;
  std::vector<ModuleInterfaceView*>* modules_ = nullptr;
};

TEST_F(ServiceLogRoundTrip, RealRunsReadBackCompleteWithTheirResults) {
  const int64_t first = 1714564800, second = 1714568400;
  const std::map<std::string, size_t> started = RunAll(first);
  RunAll(second);

  LogFileParser parser(true);
  ASSERT_EQ(parser.OpenDefaultLog(), LogFileParser::LINE_ACCEPTED);
  parser.ParseFile();
  EXPECT_EQ(parser.state(), LogFileParser::WAIT_GROUP);
  ASSERT_EQ(parser.groups().size(), 2u);
  for (const auto& group : parser.groups()) {
    ASSERT_EQ(group.second.modules_.size(), modules_->size());
    for (const auto& module : group.second.modules_) {
      SCOPED_TRACE(module.first);
      EXPECT_FALSE(module.second.broken_);
      EXPECT_NE(module.second.status_, 0);
      size_t tests = 0;
      for (const auto& device : module.second.devices_) {
        EXPECT_FALSE(device.second.broken_) << device.first;
        EXPECT_FALSE(device.second.display_name_.empty()) << device.first;
        EXPECT_FALSE(device.second.result_code_.empty()) << device.first;
        for (const LogTest& test : device.second.tests_) {
          EXPECT_FALSE(test.status_.empty()) << test.name_;
          EXPECT_GE(test.stop_time_, test.start_time_) << test.name_;
        }
        tests += device.second.tests_.size();
      }
      EXPECT_EQ(tests, started.at(module.first));
    }
  }

  // As the execution-log screen asks for it: the last run, by count.
  QVector<HtmlLogEntry> entries;
  LogsReader reader(static_cast<uint>(second), static_cast<uint>(second), &entries, 1, false,
                    false);
  reader.StartRead();
  ASSERT_EQ(entries.size(), static_cast<int>(modules_->size()));
  for (const HtmlLogEntry& entry : entries) {
    EXPECT_EQ(entry.id_, QString::number(second));
    EXPECT_FALSE(entry.broken_);
    EXPECT_NE(entry.status_, ENTRY_BROKEN);
    EXPECT_TRUE(entry.html_.contains(QStringLiteral("<table")));
  }
}

// The console program's run-all on the demo modules, on the system root of the test, so
// that the log it writes is the one the readers of this process read.
class XelCliRuns {
 public:
  explicit XelCliRuns(const std::string& root)
      : folder_({"xel_cli", "libvantor.so", "libmordu_service.so"},
                {HARVEL_BIN_DIR "/modules/memory.json", HARVEL_BIN_DIR "/modules/processor.json",
                 HARVEL_BIN_DIR "/modules/storage.json"}) {
    folder_.Write("vantor.ini", "system_root=" + root + "\n");
    folder_.Write("mordu_service.ini", "delay_scale=0\n");
  }
  // `limit`: the file-size limit in blocks of 512 bytes, 0 for none. The program ignores
  // SIGXFSZ, so a write past the limit fails as on a full disk.
  int RunAll(int limit) {
    const std::string ulimit = limit > 0 ? "ulimit -f " + std::to_string(limit) + "; " : "";
    harvel_test::ChildProcess child(
        {"/bin/sh", "-c", ulimit + "exec \"$0\" -Uq 2>/dev/null", folder_.bin() + "/xel_cli"},
        harvel_test::ChildProcess::kInputNull);
    return child.Finish();
  }

 private:
  harvel_test::ProgramFolder folder_;
};

// A device as the log tells it: its name key and properties.
std::string Described(const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& details) {
  std::string text = name;
  for (const auto& detail : details) text += "|" + detail.first + "=" + detail.second;
  return text;
}

// The devices of each module of the log's last run, as the log tells them; none broken.
std::map<std::string, std::vector<std::string>> LastRunDevices() {
  std::map<std::string, std::vector<std::string>> modules;
  LogFileParser parser(false);
  EXPECT_EQ(parser.OpenDefaultLog(), LogFileParser::LINE_ACCEPTED);
  parser.ParseFile();
  if (parser.groups().empty()) return modules;
  for (const auto& module : parser.groups().rbegin()->second.modules_) {
    EXPECT_FALSE(module.second.broken_) << module.first;
    std::vector<std::string>& devices = modules[module.first];
    for (const auto& device : module.second.devices_) {
      EXPECT_FALSE(device.second.broken_) << module.first << " " << device.first;
      devices.push_back(Described(device.second.display_name_, device.second.properties_));
    }
    std::sort(devices.begin(), devices.end());
  }
  return modules;
}

// A log left ending inside a line, by a run the disk could not take or by a kill, must not
// cost the next run a device: its first head starts a line of its own.
TEST_F(ServiceLogRoundTrip, RunAfterATornLogKeepsEveryDevice) {
  const std::string log = settings_.root() + "/var/lib/harvel/mordu/mordu.log";
  std::map<std::string, std::vector<std::string>> expected;
  {
    ASSERT_TRUE(harvel_test::WriteFile(log, ""));
    XelCliRuns(settings_.root()).RunAll(0);
    expected = LastRunDevices();
    ASSERT_EQ(expected.size(), modules_->size());
  }
  const struct {
    const char* what;
    int limit;
  } cases[] = {{"a run under a 2 KiB file-size limit", 4}, {"a log cut inside a line", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(harvel_test::WriteFile(log, ""));
    XelCliRuns runs(settings_.root());
    if (c.limit > 0) {
      runs.RunAll(c.limit);
      // What the limited run kept is made of whole blocks only.
      const std::string kept = harvel_test::ReadFile(log);
      ASSERT_LE(kept.size(), 512u * c.limit);
      EXPECT_TRUE(kept.empty() || kept.back() == '\n') << kept;
      LastRunDevices();
    } else {
      runs.RunAll(0);
      const std::string whole = harvel_test::ReadFile(log);
      const size_t cut = whole.rfind("\nINTERFACE: ");
      ASSERT_NE(cut, std::string::npos) << whole;
      ASSERT_TRUE(harvel_test::WriteFile(log, whole.substr(0, cut + 16)));
    }
    // A run's blocks carry its start second: the next run must not share it.
    sleep(1);
    runs.RunAll(0);
    EXPECT_EQ(LastRunDevices(), expected);

    // As the execution-log screen shows the run.
    QVector<HtmlLogEntry> entries;
    const uint now = static_cast<uint>(time(nullptr));
    LogsReader reader(now, now, &entries, 1, false, false);
    reader.StartRead();
    ASSERT_EQ(entries.size(), static_cast<int>(expected.size()));
    for (const HtmlLogEntry& entry : entries)
      EXPECT_FALSE(entry.broken_) << entry.title_.toStdString();
  }
}

}  // namespace
