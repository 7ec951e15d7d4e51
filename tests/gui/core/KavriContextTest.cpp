/*
 * Runs the context, its executor and the executor's calls into a fake service, mostly across two
 * threads. A context puts its executor on a worker thread, so tests post calls to it through Qt's
 * event queue and then wait for a gate, a recorded signal or a blocking call before they read
 * results. The fake service is handed out by a global function, so the pointer behind it must be
 * set before a context is built. Release counters show whether the context gives the service back
 * once, and only after running work has ended.
 */
#include <QMetaObject>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "core/KavriContext.h"
#include "core/MorduServiceExecutor.h"
#include "core/SerialDevicesScanController.h"
#include "support/FakeModules.h"
#include "support/FakeService.h"
#include "support/QueuedSignalRecorder.h"
#include "support/WaitUntil.h"

// This executable provides the service's two entry points itself, ahead of the library's,
// so the context runs on a service whose blocking calls the test holds.
namespace {
// Points at the current fixture's service and owns nothing. It is null between tests, and one test
// clears it to run without a service.
harvel_test::FakeMorduService* g_service = nullptr;
std::atomic<int> g_releases{0};
std::atomic<bool> g_released_while_executing{false};
}  // namespace

mordu_service::MorduService* GetMorduServiceInstance() { return g_service; }

void ReleaseMorduServiceInstance() {
  // Counted before the null check, so a release is also seen when there is no service.
  ++g_releases;
  // Once set, the flag stays set until the next SetUp, so the test can read it after the context
  // is gone.
  if (g_service != nullptr && g_service->executing_) g_released_while_executing = true;
}

namespace {

using harvel_test::FakeModule;
using harvel_test::FakeMorduService;
using harvel_test::WaitUntil;

class KavriContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_service = &service_;
    g_releases = 0;
    g_released_while_executing = false;
  }
  void TearDown() override { g_service = nullptr; }

  // Describes one run. The suites vector is copied but the suites it points to are shared, and
  // start comes back as the group of each service call.
  static ExecuteContext Plan(FakeModule* module, QVector<DiagnosticsSuite*> suites, qint64 start) {
    ExecuteContext context;
    context.module_ = module;
    context.suites_ = suites;
    context.start_time_ = start;
    return context;
  }

  FakeMorduService service_;
};

TEST_F(KavriContextTest, DestructorWaitsForARunningExecuteAndReleasesTheServiceOnceAfter) {
  FakeModule module;
  module.Setup("Storage", nullptr);
  auto context = std::make_unique<KavriContext>();
  DiagnosticsSuite* suite = new DiagnosticsSuite{nullptr, new mordu_service::DiagnosticList()};
  context->diagnostics_suites_.append(suite);

  // Closed before the call is posted, so Execute is sure to get stuck inside the service.
  service_.execute_gate_.Close();
  MorduServiceExecutor* executor = context->executor_;
  const ExecuteContext run = Plan(&module, {suite}, 1700000000);
  // The executor lives on another thread, so the call is queued and returns at once. The lambda
  // holds its own copy of the plan because it runs later.
  ASSERT_TRUE(QMetaObject::invokeMethod(executor, [executor, run] { executor->Execute(run); }));
  // Destruction may begin only when Execute is inside the service. Otherwise the context could go
  // away before the posted call had started, and nothing would be tested.
  ASSERT_TRUE(WaitUntil([this] { return service_.execute_gate_.waiting(); }));

  // The reset below blocks this thread until Execute returns, so another thread has to open the
  // gate. The 200 ms delay gives the destructor time to start while the gate is still closed.
  std::thread opener([this] {
    QThread::msleep(200);
    service_.execute_gate_.Open();
  });
  context.reset();
  opener.join();

  EXPECT_EQ(service_.executes_returned_.load(), 1);
  EXPECT_EQ(g_releases.load(), 1);
  EXPECT_FALSE(g_released_while_executing.load());
}

TEST_F(KavriContextTest, BridgeRunsOnTheWorkerThreadOneServiceCallPerSuite) {
  FakeModule module;
  module.Setup("Storage", nullptr);
  KavriContext context;
  ASSERT_NE(context.executor_->thread(), QThread::currentThread());
  EXPECT_EQ(context.executor_->thread(), context.worker_thread_);
  EXPECT_TRUE(context.worker_thread_->isRunning());

  // One entry holding one test with the parameter size = 16. The nesting is the same as in the
  // later lookup diagnostics[0].second[0].second.
  auto* first = new mordu_service::DiagnosticList{{nullptr, {{nullptr, {{"size", "16"}}}}}};
  auto* second = new mordu_service::DiagnosticList();
  // Made-up addresses that serve only as distinct values to compare. They point to no object and
  // must not be dereferenced.
  auto* device_a = reinterpret_cast<mordu_service::SystemComponentView*>(0x10);
  auto* device_b = reinterpret_cast<mordu_service::SystemComponentView*>(0x20);
  context.diagnostics_suites_ = {new DiagnosticsSuite{device_a, first},
                                 new DiagnosticsSuite{device_b, second}};

  // Both recorders are attached before the run is posted, so no signal can be missed.
  harvel_test::QueuedSignalRecorder started(context.executor_,
                                            &MorduServiceExecutor::ExecuteStarted);
  harvel_test::QueuedSignalRecorder finished(context.executor_,
                                             &MorduServiceExecutor::ExecuteFinished);
  MorduServiceExecutor* executor = context.executor_;
  const ExecuteContext run = Plan(&module, context.diagnostics_suites_, 1234);
  QMetaObject::invokeMethod(executor, [executor, run] { executor->Execute(run); });
  // Two suites give two service calls but a single finish signal, so a count of 1 marks the end of
  // the whole plan.
  ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
  ASSERT_EQ(started.count(), 1);
  EXPECT_EQ(started.at(0).at(0).toString(), QStringLiteral("Storage"));

  ASSERT_EQ(service_.calls_.size(), 2u);
  EXPECT_EQ(service_.calls_[0].device, device_a);
  EXPECT_EQ(service_.calls_[1].device, device_b);
  // Both calls carry the plan's start time, 1234, which ties the suites of one run together.
  EXPECT_EQ(service_.calls_[0].group, 1234);
  EXPECT_EQ(service_.calls_[1].group, 1234);
  EXPECT_EQ(service_.calls_[0].module, &module);
  ASSERT_EQ(service_.calls_[0].diagnostics.size(), 1u);
  EXPECT_EQ(service_.calls_[0].diagnostics[0].second[0].second.at("size"), "16");
  EXPECT_TRUE(service_.calls_[1].diagnostics.empty());

  // An empty plan reports start and end and calls the service not at all.
  const ExecuteContext empty = Plan(&module, {}, 99);
  QMetaObject::invokeMethod(executor, [executor, empty] { executor->Execute(empty); });
  ASSERT_TRUE(WaitUntil([&] { return finished.count() == 2; }));
  // The recorders keep counting across runs, so the second run brings the signals to 2 while the
  // calls stay at the 2 of the first.
  EXPECT_EQ(started.count(), 2);
  EXPECT_EQ(service_.calls_.size(), 2u);
}

TEST_F(KavriContextTest, ModulesLoadThroughBlockingCallsOnTheWorker) {
  FakeModule module;
  service_.modules_storage_ = {&module};
  KavriContext context;
  MorduServiceExecutor* executor = context.executor_;
  // A blocking queued call returns after the worker has run it, so the plain counters can be read
  // below without a wait. It would deadlock if the executor lived on the calling thread.
  ASSERT_TRUE(QMetaObject::invokeMethod(executor, &MorduServiceExecutor::UnloadModules,
                                        Qt::BlockingQueuedConnection));
  ASSERT_TRUE(QMetaObject::invokeMethod(
      executor, [executor] { executor->LoadModules(true); }, Qt::BlockingQueuedConnection));
  EXPECT_EQ(service_.unloads_, 1);
  EXPECT_EQ(service_.loads_, 1);
  ASSERT_EQ(context.executor_->loaded_modules()->size(), 1u);

  // A module list the service does not give counts as no modules.
  service_.modules_ = nullptr;
  // LoadModules is not called again here, so the result follows the service's current pointer.
  // Callers get an empty list and never null in this case.
  ASSERT_NE(context.executor_->loaded_modules(), nullptr);
  EXPECT_TRUE(context.executor_->loaded_modules()->empty());
}

TEST_F(KavriContextTest, SystemEventMaskCollectsEventsFromOtherThreads) {
  // Built without a context, so this executor lives on the test's thread and its methods are
  // called directly.
  MorduServiceExecutor executor(&service_);
  std::thread events([&] {
    executor.NotifySystemEvent(mordu_service::SYSTEM_EVENT_LOGOFF);
    executor.NotifySystemEvent(mordu_service::SYSTEM_EVENT_SESSION_LOCK);
  });
  events.join();
  // Both events are held at once, as the two set bits of 0x88, so the second does not overwrite
  // the first.
  EXPECT_EQ(executor.system_events(), 0x88u);
  EXPECT_TRUE(executor.SystemEventOccurred());
  EXPECT_EQ(service_.events_.load(), 0x88u);
  executor.ClearSystemEvent();
  EXPECT_FALSE(executor.SystemEventOccurred());
  EXPECT_EQ(service_.clears_.load(), 1);

  executor.Abort();
  EXPECT_EQ(service_.aborts_.load(), 1);
  executor.set_log_path("");
  EXPECT_EQ(service_.log_path_, "");
  executor.WriteMessageToLog("template run");
  EXPECT_EQ(service_.messages_, (std::vector<std::string>{"template run"}));
  ToolExecuteContext tool;
  tool.module_ = 1;
  tool.tool_ = 2;
  tool.values_ = {3, 4};
  // A plain spy is enough, because ExecuteTool is called on the executor's own thread and the
  // signal arrives before the call returns.
  QSignalSpy tool_finished(&executor, &MorduServiceExecutor::ExecuteToolFinished);
  executor.ExecuteTool(tool);
  // The fake stores the call flat: module 1, tool 2, then the values 3 and 4.
  EXPECT_EQ(service_.tool_call_, (std::vector<uint64_t>{1, 2, 3, 4}));
  EXPECT_EQ(tool_finished.count(), 1);
}

TEST_F(KavriContextTest, WithoutAServiceEverythingIsSafeAndThereAreNoModules) {
  g_service = nullptr;
  {
    KavriContext context;
    MorduServiceExecutor* executor = context.executor_;
    EXPECT_EQ(executor->mordu_service(), nullptr);
    ASSERT_NE(executor->loaded_modules(), nullptr);
    EXPECT_TRUE(executor->loaded_modules()->empty());
    QMetaObject::invokeMethod(
        executor, [executor] { executor->LoadModules(false); }, Qt::BlockingQueuedConnection);
    EXPECT_TRUE(executor->loaded_modules()->empty());
    harvel_test::QueuedSignalRecorder finished(executor, &MorduServiceExecutor::ExecuteFinished);
    auto* list = new mordu_service::DiagnosticList();
    context.diagnostics_suites_.append(new DiagnosticsSuite{nullptr, list});
    const ExecuteContext run = Plan(nullptr, context.diagnostics_suites_, 5);
    QMetaObject::invokeMethod(executor, [executor, run] { executor->Execute(run); });
    // The finish signal comes even with no service and a null module, so whoever waits for the end
    // of a run is not left hanging.
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    executor->Abort();
    executor->NotifySystemEvent(mordu_service::SYSTEM_EVENT_SHUTDOWN);
    // The executor remembers the event itself, with no service to pass it on to.
    EXPECT_TRUE(executor->SystemEventOccurred());
    executor->set_suite_listener(nullptr);
    EXPECT_EQ(executor->suite_listener(), nullptr);
    EXPECT_EQ(executor->test_listener(), nullptr);
    EXPECT_EQ(executor->product_version(), nullptr);
    std::string error;
    EXPECT_EQ(executor->LoadModuleInterfaceByName("x", false, error), nullptr);
  }
  // Checked after the inner scope has destroyed the context. The release function is called once
  // even though the service was null.
  EXPECT_EQ(g_releases.load(), 1);
}

TEST_F(KavriContextTest, ClearResetsTheRunButKeepsModulesAndParameters) {
  KavriContext context;
  FakeModule module;
  // Each field gets a value other than its reset value, so a field that Clear skipped would show.
  // For run_times_ the reset value is 1, not 0.
  context.run_times_ = 0;
  context.current_iteration_ = 3;
  context.unattended_ = true;
  context.selection_changed_ = true;
  context.selected_module_ = &module;
  context.available_modules_ = {&module};
  context.module_name_ = QStringLiteral("Storage");
  context.parameters_["Storage"]["size"] = "16";
  context.iteration_start_times_ = {1, 2};
  context.selected_devices_ = {nullptr};
  // The second suite has no diagnostics list, so Clear has to cope with a null one.
  context.diagnostics_suites_ = {new DiagnosticsSuite{nullptr, new mordu_service::DiagnosticList()},
                                 new DiagnosticsSuite{nullptr, nullptr}};
  context.Clear();
  EXPECT_EQ(context.run_times_, 1);
  EXPECT_EQ(context.current_iteration_, 0);
  EXPECT_FALSE(context.unattended_);
  EXPECT_FALSE(context.selection_changed_);
  EXPECT_EQ(context.selected_module_, nullptr);
  EXPECT_TRUE(context.iteration_start_times_.isEmpty());
  EXPECT_TRUE(context.selected_devices_.isEmpty());
  EXPECT_TRUE(context.diagnostics_suites_.isEmpty());
  EXPECT_EQ(context.available_modules_.size(), 1);
  EXPECT_EQ(context.module_name_, QStringLiteral("Storage"));
  EXPECT_EQ(context.parameters_.size(), 1u);
  // The context holds its scan controller by a more general type, and the cast shows that the
  // serial one was created.
  EXPECT_NE(dynamic_cast<SerialDevicesScanController*>(context.scan_controller_), nullptr);
}

}  // namespace
