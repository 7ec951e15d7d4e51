// What the stand-in service writes for real runs of its demo modules reads back into
// complete, unbroken entries.
#include <cstdlib>
#include <gtest/gtest.h>

#include "LogTestSupport.h"
#include "logs/pages/LogsReader.h"
#include "logs/reading/LogFileParser.h"
#include "mordu_service/MorduService.h"
#include "support/Files.h"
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

}  // namespace
