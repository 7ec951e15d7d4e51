/*
 * Gives each test one service instance, fetched in SetUp and released in TearDown, whose log lies
 * below the test's own root. A test loads modules through service_, finds modules, diagnostics and
 * tests by name, and bundles them with List for Execute. The lookups return raw pointers that
 * nothing here deletes. RecordingListener turns the service's callbacks into text lines and steers
 * a run through its return values and the answer it gives, and Only narrows the lines to those a
 * test wants to compare.
 */
#pragma once
// Shared set-up of the service tests: a private system root and program folder, the
// fixture modules, and a listener that records every call.
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mordu_service/InputFieldLabel.h"
#include "mordu_service/InputRequest.h"
#include "mordu_service/MorduService.h"
#include "mordu_service/Settings.h"
#include "support/Files.h"
#include "support/TestSettings.h"

namespace mordu_test {

using namespace mordu_service;
using harvel_test::ReadFile;
using harvel_test::WriteFile;

// "basic" gives the folder mordu/basic below HARVEL_FIXTURES_DIR; nothing checks here that it
// exists.
inline std::string FixtureSet(const std::string& set) {
  return std::string(HARVEL_FIXTURES_DIR) + "/mordu/" + set;
}

// The service of a program folder root_/bin, on the basic fixture modules at full speed.
class MorduServiceFixture : public ::testing::Test {
 protected:
  // A failed ASSERT leaves only this function. The test body is then skipped, but a derived SetUp
  // that called this one still goes on.
  void SetUp() override {
    root_ = settings_.root();
    ASSERT_FALSE(root_.empty());
    harvel_test::MakeFolders(root_ + "/bin");
    settings_.SetProgramFolder(root_ + "/bin");
    service_ = GetMorduServiceInstance();
    ASSERT_NE(service_, nullptr);
    // The path is given without an extension: the service writes run.log, and run_errors.log
    // beside it.
    service_->set_log_path(root_ + "/log/run");
  }
  // Runs even after a failed SetUp or test body, and before the members are destroyed, so
  // settings_ outlives the service.
  void TearDown() override { ReleaseMorduServiceInstance(); }
  // Only switches the folder, so call it before LoadModules.
  void UseFixtures(const std::string& set) { SetModuleFolderForTesting(FixtureSet(set)); }
  // The first module of that name, or null; callers check the result where the name may be
  // missing.
  ModuleInterfaceView* Module(const std::string& name) {
    for (ModuleInterfaceView* module : *service_->loaded_modules())
      if (module->name() == name) return module;
    return nullptr;
  }
  DiagnosticView* Diagnostic(ModuleInterfaceView* module, const std::string& name) {
    for (DiagnosticView* diagnostic : *module->diagnostics())
      if (diagnostic->name() == name) return diagnostic;
    return nullptr;
  }
  TestView* Test(DiagnosticView* diagnostic, const std::string& name) {
    for (TestView* test : *diagnostic->tests())
      if (test->name() == name) return test;
    return nullptr;
  }
  // The listed tests of one diagnostic, without parameters.
  DiagnosticList List(ModuleInterfaceView* module, const std::string& diagnostic,
                      const std::vector<std::string>& tests) {
    // Both names must exist. An unknown diagnostic leaves d null, and Test reads through it; an
    // unknown test would put a null pointer into the list.
    DiagnosticView* d = Diagnostic(module, diagnostic);
    TestList list;
    for (const std::string& name : tests) list.emplace_back(Test(d, name), TestParameters());
    return DiagnosticList{{d, list}};
  }
  std::string LogText() { return ReadFile(service_->log_path()); }

  harvel_test::TestSettings settings_{FixtureSet("basic"), 1.0};
  std::string root_;
  MorduService* service_ = nullptr;
};

// Records every call as one line; the thread of each call too.
class RecordingListener : public SuiteListenerView, public TestListenerView {
 public:
  std::vector<std::string> calls;
  // Entry i is the thread that made calls[i]; both grow under one lock, so the indexes stay in
  // step.
  std::vector<std::thread::id> threads;
  bool interactive = true;
  int answer = ANSWER_NONE;
  // Refuses every diagnostic, while refuse_test refuses just the test of that name.
  bool refuse_diagnostics = false;
  std::string refuse_test;
  // The fields of the latest question only, each as its text followed by " label" or " plain".
  std::vector<std::string> question_fields;
  // Runs on the thread of the callback, after the call is recorded.
  std::function<void(const std::string&)> on_call;

  void Note(const std::string& call) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls.push_back(call);
      threads.push_back(std::this_thread::get_id());
    }
    // Called with the lock released: the mutex is not recursive, so a hook that uses Calls() would
    // otherwise deadlock.
    if (on_call) on_call(call);
  }
  // A copy taken under the lock, for reading while another thread may still be recording; reading
  // the member directly suits a finished run.
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls;
  }

  bool OnSuiteStarted(ModuleInterfaceView* module, SystemComponentView*, int64_t group) override {
    Note("SuiteStarted " + (module ? module->name() : std::string("null")) + " " +
         std::to_string(group));
    return true;
  }
  void OnSuiteFinished() override { Note("SuiteFinished"); }
  bool OnDiagStarted(DiagnosticView* diagnostic, SystemComponentView*, int) override {
    Note("DiagStarted " + diagnostic->name());
    return !refuse_diagnostics;
  }
  void OnDiagFinished() override { Note("DiagFinished"); }
  bool OnTestStarted(DiagnosticView*, SystemComponentView*, TestView* test) override {
    // Noted before the answer is given, so a refused test still shows its TestStarted line.
    Note("TestStarted " + test->name());
    return test->name() != refuse_test;
  }
  void OnTestFinished(DiagnosticView*, SystemComponentView*, TestView* test,
                      TestStatus status) override {
    Note("TestFinished " + test->name() + " " + std::to_string(static_cast<int>(status)));
  }
  bool OnSystemComponentStarted() override {
    Note("SystemComponentStarted");
    return true;
  }
  bool OnDiagSuiteStarted(SystemComponentView* device) override {
    Note(std::string("DiagSuiteStarted ") + (device ? device->id() : "null"));
    return true;
  }
  void OnSystemComponentFinished(SystemComponentView*, std::string result_code) override {
    Note("SystemComponentFinished " + result_code);
  }
  void OnDiagSuiteFinished(ModuleInterfaceView*, SystemComponentView*,
                           std::string result) override {
    Note("DiagSuiteFinished " + result);
  }
  void OnSuiteMessage(std::string message) override { Note("SuiteMessage " + message); }

  void OnProgress(DiagnosticView*, TestView* test, SystemComponentView*, int progress,
                  std::string message) override {
    Note("Progress " + test->name() + " " + std::to_string(progress) + " " + message);
  }
  void OnInteraction(InputRequest* request) override {
    // The hook runs in here, before answer is read below, so it can still choose the answer to
    // this very question.
    Note("Interaction " + request->text());
    question_fields.clear();
    for (InputField* field : request->fields()) {
      question_fields.push_back(field->text() +
                                (dynamic_cast<InputFieldLabel*>(field) ? " label" : " plain"));
    }
    request->answer_ = answer;
  }
  bool IsInteractive() override { return interactive; }

 private:
  std::mutex mutex_;
};

// Only the calls that start with one of the prefixes, in order.
inline std::vector<std::string> Only(const std::vector<std::string>& calls,
                                     const std::vector<std::string>& prefixes) {
  std::vector<std::string> kept;
  for (const std::string& call : calls) {
    for (const std::string& prefix : prefixes) {
      // "Test" keeps both "TestStarted FIRST" and "TestFinished FIRST 2". A call shorter than the
      // prefix does not match, and an empty prefix keeps everything.
      if (call.compare(0, prefix.size(), prefix) == 0) {
        kept.push_back(call);
        // Without this, a call that fits two prefixes would be kept twice.
        break;
      }
    }
  }
  return kept;
}

}  // namespace mordu_test
