// The demo modules that the programs start with.
#include "MorduTestSupport.h"

namespace mordu_test {
namespace {

// Judges the modules in the build's own folder instead of the fixture files. SetUp keeps the
// loaded list and the text that loading wrote to standard error, so a test can check both.
class MorduDemoModules : public MorduServiceFixture {
 protected:
  void SetUp() override {
    MorduServiceFixture::SetUp();
    // Has to come before LoadModules, which reads the folder that is set at the time of the call.
    SetModuleFolderForTesting(std::string(HARVEL_BIN_DIR) + "/modules");
    ::testing::internal::CaptureStderr();
    modules_ = service_->LoadModules(false);
    errors_ = ::testing::internal::GetCapturedStderr();
    // A fatal failure in SetUp keeps the test body from running, so the body may use modules_
    // without a null check.
    ASSERT_NE(modules_, nullptr);
  }
  std::vector<ModuleInterfaceView*>* modules_ = nullptr;
  std::string errors_;
};

TEST_F(MorduDemoModules, LoadWithoutErrorsAndLookLikeAMachine) {
  EXPECT_EQ(errors_, "");
  ASSERT_EQ(modules_->size(), 3u);
  int questions = 0;
  int warnings = 0;
  // Every test of every module runs on every device here, so the delays are scaled down to
  // nothing.
  SetDelayScaleForTesting(0);
  RecordingListener listener;
  // With nobody to answer, tests that need a user finish without asking. They are counted through
  // RequiresUser() instead.
  listener.interactive = false;
  service_->set_suite_listener(&listener);
  service_->set_test_listener(&listener);
  for (ModuleInterfaceView* module : *modules_) {
    SCOPED_TRACE(module->name());
    ASSERT_TRUE(module->Scan());
    EXPECT_FALSE(module->system_components()->empty());
    ASSERT_EQ(module->diagnostics()->size(), 2u);
    EXPECT_EQ(module->diagnostics()->at(0)->attributes().kind,
              static_cast<uint32_t>(RUN_KIND_QUICK));
    EXPECT_EQ(module->diagnostics()->at(1)->attributes().kind,
              static_cast<uint32_t>(RUN_KIND_EXTENDED));
    EXPECT_EQ(module->diagnostic_map()->size(), 2u);
    for (DiagnosticView* diagnostic : *module->diagnostics()) {
      for (TestView* test : *diagnostic->tests()) {
        EXPECT_EQ(module->attribute_names()->count(test->attributes()), 1u) << test->name();
        if (test->RequiresUser()) ++questions;
      }
    }
    for (SystemComponentView* device : *module->system_components()) {
      DiagnosticList list;
      for (DiagnosticView* diagnostic : *module->diagnostics()) {
        TestList tests;
        for (TestView* test : *diagnostic->tests()) tests.emplace_back(test, TestParameters());
        list.emplace_back(diagnostic, tests);
      }
      service_->Execute(module, device, list, 1);
    }
  }
  // The prefix "TestFinished " is 13 characters long, and the recorded call ends with the status,
  // as in "TestFinished SECOND 5".
  for (const std::string& call : listener.Calls())
    if (call.compare(0, 13, "TestFinished ") == 0 && call.back() == '5') ++warnings;
  EXPECT_GE(questions, 1);
  EXPECT_GE(warnings, 1);
  EXPECT_GE(Module("STORAGE")->system_components()->size(), 2u);
  EXPECT_GE(Module("STORAGE")->tools()->size(), 1u);
}

}  // namespace
}  // namespace mordu_test
