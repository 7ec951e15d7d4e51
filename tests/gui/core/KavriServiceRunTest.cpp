// The core against the real stand-in service: modules load and scan on the worker thread,
// a run's events reach the GUI thread in the service's order, and texts come from kavri.rcc.
#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QResource>
#include <QSignalSpy>
#include <QThread>
#include <QTranslator>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/DevicesScanController.h"
#include "core/KavriContext.h"
#include "core/KavriSuiteListener.h"
#include "core/KavriTestListener.h"
#include "core/KavriTranslator.h"
#include "core/MorduServiceExecutor.h"
#include "support/QueuedSignalRecorder.h"
#include "support/TestSettings.h"
#include "support/WaitUntil.h"

namespace {

using harvel_test::WaitUntil;
using mordu_service::ModuleInterfaceView;
using Strings = std::vector<std::string>;

class KavriServiceRunTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no path is ever built on an
  // empty root.
  void SetUp() override { ASSERT_FALSE(settings_.root().empty()); }
  harvel_test::TestSettings settings_{HARVEL_FIXTURES_DIR "/mordu/basic"};
};

// Returns the first module of that name, or nullptr. The pointer comes from the executor's own
// list, so look it up again after modules are unloaded, and call this only while the worker thread
// is not changing the list.
ModuleInterfaceView* FindModule(MorduServiceExecutor* executor, const std::string& name) {
  for (ModuleInterfaceView* module : *executor->loaded_modules()) {
    if (module->name() == name) return module;
  }
  return nullptr;
}

TEST_F(KavriServiceRunTest, RunOnTheWorkerThreadDeliversEventsInOrderToTheGuiThread) {
  KavriContext context;
  MorduServiceExecutor* executor = context.executor_;
  ASSERT_NE(executor->mordu_service(), nullptr);
  // Unloading and loading run on the executor's thread, and both calls block, so the list is
  // complete and at rest when FindModule reads it here. Blocking works only because the executor
  // lives on another thread.
  ASSERT_TRUE(QMetaObject::invokeMethod(executor, &MorduServiceExecutor::UnloadModules,
                                        Qt::BlockingQueuedConnection));
  ASSERT_TRUE(QMetaObject::invokeMethod(
      executor, [executor] { executor->LoadModules(false); }, Qt::BlockingQueuedConnection));
  ModuleInterfaceView* alpha = FindModule(executor, "ALPHA");
  ASSERT_NE(alpha, nullptr);

  // Component check and scan through the scan controller.
  QSignalSpy checked(context.scan_controller_, &DevicesScanController::CheckFinished);
  QSignalSpy scanned(context.scan_controller_, &DevicesScanController::ScanFinished);
  // Both requests are made without waiting in between. The wait below is for the scan alone, so
  // the count of 1 for the check also shows that the check was over by the time the scan ended.
  context.scan_controller_->RequestCheck(alpha);
  context.scan_controller_->RequestScan(alpha);
  ASSERT_TRUE(WaitUntil([&] { return scanned.count() == 1; }));
  ASSERT_EQ(checked.count(), 1);
  EXPECT_TRUE(checked.at(0).at(1).toBool());
  ASSERT_NE(alpha->scan_result(), nullptr);
  ASSERT_FALSE(alpha->system_components()->empty());

  // The plan: the quick diagnostic on the first device.
  mordu_service::DiagnosticView* quick = alpha->diagnostics()->at(0);
  auto* list = new mordu_service::DiagnosticList();
  mordu_service::TestList tests;
  // The plan holds pointers to the module's own diagnostic and tests, so the module must stay
  // loaded until the run has finished. Each test is paired with an empty second part.
  for (mordu_service::TestView* test : *quick->tests()) tests.push_back({test, {}});
  list->push_back({quick, tests});
  context.diagnostics_suites_.append(new DiagnosticsSuite{alpha->system_components()->at(0), list});

  KavriSuiteListener suite;
  KavriTestListener test;
  Strings events;
  bool on_gui_thread = true;
  QObject receiver;
  auto record = [&](const std::string& event) {
    // The old value is part of the condition, so a single delivery on a wrong thread leaves the
    // flag false to the end, whatever follows.
    on_gui_thread =
        on_gui_thread && QThread::currentThread() == QCoreApplication::instance()->thread();
    events.push_back(event);
  };
  // With blocking delivery the worker cannot run ahead of the slots, and the objects behind the
  // status and code pointers are still there while a slot reads them.
  const auto blocking = Qt::BlockingQueuedConnection;
  QObject::connect(
      &suite, &KavriSuiteListener::SuiteStarted, &receiver, [&] { record("suite"); }, blocking);
  QObject::connect(
      &suite, &KavriSuiteListener::SystemComponentStarted, &receiver, [&] { record("device"); },
      blocking);
  QObject::connect(
      &suite, &KavriSuiteListener::DiagStarted, &receiver, [&] { record("diag"); }, blocking);
  QObject::connect(
      &suite, &KavriSuiteListener::TestStarted, &receiver, [&] { record("test"); }, blocking);
  QObject::connect(
      &test, &KavriTestListener::ProgressUpdated, &receiver,
      [&](int progress, QString message) {
        record(std::to_string(progress) + " " + message.toStdString());
      },
      blocking);
  QObject::connect(
      &suite, &KavriSuiteListener::TestFinished, &receiver,
      [&](mordu_service::TestStatus* status) { record("status " + std::to_string(*status)); },
      blocking);
  QObject::connect(
      &suite, &KavriSuiteListener::DiagFinished, &receiver, [&] { record("/diag"); }, blocking);
  // Only whether a code was given is recorded, not the code itself, so the expected list does not
  // depend on its text: "/device code" for any code, "/device " for an empty one.
  QObject::connect(
      &suite, &KavriSuiteListener::SystemComponentFinished, &receiver,
      [&](std::string* code) { record("/device " + std::string(code->empty() ? "" : "code")); },
      blocking);
  QObject::connect(
      &suite, &KavriSuiteListener::SuiteFinished, &receiver, [&] { record("/suite"); }, blocking);

  executor->set_suite_listener(&suite);
  executor->set_test_listener(&test);
  // Created before the run is queued, so that the end of even a very short run is not missed.
  harvel_test::QueuedSignalRecorder finished(executor, &MorduServiceExecutor::ExecuteFinished);
  ExecuteContext run;
  run.module_ = alpha;
  run.suites_ = context.diagnostics_suites_;
  run.start_time_ = 1700000000;
  // This call must not block. The worker waits in each signal for a slot on this thread, so a
  // blocking call would leave both waiting for each other. The lambda takes its own copy of the
  // run, as it starts after this statement has returned.
  ASSERT_TRUE(QMetaObject::invokeMethod(executor, [executor, run] { executor->Execute(run); }));
  ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }, 20000));
  // The listeners are locals of this test, so the executor has to let go of them before they are
  // destroyed, but only once the run has ended and no longer calls them.
  executor->set_suite_listener(nullptr);
  executor->set_test_listener(nullptr);

  // Two tests run inside one diagnostic. The first reports 50 and 100 and ends with status 0; the
  // second reports only 100 and ends with 5, the number of TEST_WARNING. The closing events come
  // in the reverse order of the opening ones.
  EXPECT_EQ(events,
            (Strings{"suite", "device", "diag", "test", "50 HALF_WAY", "100 DONE", "status 0",
                     "test", "100 DONE", "status 5", "/diag", "/device code", "/suite"}));
  EXPECT_TRUE(on_gui_thread);
  QFile log(QString::fromStdString(settings_.root() + "/var/lib/harvel/mordu/mordu.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains("+++ "));
}

TEST_F(KavriServiceRunTest, TextsComeFromTheResourceFile) {
  const QString resource_file = QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc");
  // The skip leaves the test at this point, before anything is registered or installed that would
  // need undoing.
  if (!QFile::exists(resource_file)) GTEST_SKIP() << "kavri.rcc is not part of this build";
  ASSERT_TRUE(QResource::registerResource(resource_file));
  KavriTranslator::SetUiLanguageForTesting(QStringLiteral("en-US"));
  KavriTranslator::InitTranslator();
  QTranslator main;
  ASSERT_TRUE(KavriTranslator::InstallKavriTranslator(&main));
  const QString text = KavriTranslate("DEVICES_LOADING_FAILED");
  EXPECT_FALSE(text.isEmpty());
  // A key without a translation comes back as itself, so a text that differs from the key is the
  // proof that the resource was read. The wording is left open.
  EXPECT_NE(text, QStringLiteral("DEVICES_LOADING_FAILED"));
  // The translator goes before the resource does, as it may still read its texts from the
  // registered data.
  QCoreApplication::removeTranslator(&main);
  QResource::unregisterResource(resource_file);
}

}  // namespace
