// Execution screen: plans of one device with the given numbers of tests (default 100, 1,000
// and 5,000), each of zero duration, run through the screen with the stand-in service on the
// worker thread. For each size it reports the time to build the page (before the first test
// can start), the time per test of the run (the round trips of its blocking listener events
// to the GUI thread and the row updates they make), and the program's peak memory once the
// page is built and once the run is over.
//
// Every size is measured twice. "hidden": the screen on its own, never shown, timed over
// OnEnter. "shown": the screen in the main window on screen, entered as the program enters
// it, timed until the page is polished, laid out and painted, with the run held back until
// then, which is what a user waits for before the first test starts.
//
//   execution_screen_bench [rows ...]
//   execution_screen_bench --one hidden|shown rows
//
// Every measurement runs in a process of its own, so that each peak is its own and none
// profits from what another left in the heap.
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QMetaObject>
#include <QResource>
#include <QSemaphore>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/DevicesScanController.h"
#include "core/KavriContext.h"
#include "core/MorduServiceExecutor.h"
#include "run/ExecutionScreen.h"
#include "shell/KavriController.h"
#include "shell/KavriWindow.h"
#include "support/BenchSupport.h"
#include "support/ChildProcess.h"
#include "support/ProcessStatus.h"
#include "support/TestSettings.h"
#include "support/WaitUntil.h"

using harvel_test::WaitUntil;

namespace {

int RunOne(int argc, char** argv, bool shown, int count) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const harvel_test::TestSettings settings(HARVEL_FIXTURES_DIR "/mordu/basic");
  if (settings.root().empty()) return 1;
  if (!harvel_test::UseProgramLook(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"))) return 1;
  int result = 0;
  {
    KavriWindow window(QStringLiteral("kavri"), nullptr);
    KavriController* controller = new KavriController(&window);
    window.AddScreenWidget(controller);
    KavriContext* context = controller->execution_context();
    MorduServiceExecutor* executor = context->executor_;
    QMetaObject::invokeMethod(
        executor, [executor] { executor->LoadModules(false); }, Qt::BlockingQueuedConnection);
    mordu_service::ModuleInterfaceView* alpha = nullptr;
    for (auto* module : *executor->loaded_modules()) {
      if (module->name() == "ALPHA") alpha = module;
    }
    if (alpha == nullptr) return 1;
    bool scanned = false;
    QObject::connect(context->scan_controller_, &DevicesScanController::ScanFinished, &app,
                     [&] { scanned = true; });
    context->scan_controller_->RequestScan(alpha);
    if (!WaitUntil([&] { return scanned; }, 20000)) return 1;
    mordu_service::DiagnosticView* quick = alpha->diagnostics()->at(0);
    mordu_service::TestView* first = quick->tests()->at(0);
    auto* list = new mordu_service::DiagnosticList();
    mordu_service::TestList tests;
    for (int i = 0; i < count; ++i) tests.push_back({first, {}});
    list->push_back({quick, tests});
    context->diagnostics_suites_.append(
        new DiagnosticsSuite{alpha->system_components()->at(0), list});
    context->selected_module_ = alpha;
    context->unattended_ = true;
    context->run_times_ = 1;

    ExecutionScreen screen(controller);
    QSemaphore gate;
    if (shown) {
      controller->AddFlowScreen(&screen, true);
      window.resize(1024, 768);
      window.show();
      if (!WaitUntil([&] { return screen.isVisible(); }, 5000)) return 1;
      // The run waits behind this until the page is on screen.
      QMetaObject::invokeMethod(
          executor, [&gate] { gate.acquire(); }, Qt::QueuedConnection);
    }
    const long before_kb = harvel_test::StatusKb("VmHWM");
    QElapsedTimer timer;
    timer.start();
    const double cpu_start = harvel_test::ThreadCpuMs();
    screen.OnEnter();  // builds the page, then starts the run
    const qint64 entered = timer.nsecsElapsed();
    if (shown) {
      // Polish and layout requests post more of their own.
      for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
      }
      screen.repaint();
    }
    const qint64 built = timer.nsecsElapsed();
    const double built_cpu = harvel_test::ThreadCpuMs() - cpu_start;
    const long built_kb = harvel_test::StatusKb("VmHWM");
    gate.release();
    QString message;
    if (!WaitUntil([&] { return !screen.isBusy(message); }, 600000)) {
      result = 1;
    } else {
      const double run_ms = (timer.nsecsElapsed() - built) / 1e6;
      const long run_kb = harvel_test::StatusKb("VmHWM");
      std::printf(
          "%6d rows, screen %-6s: page built in %8.1f ms (OnEnter %8.1f ms; %6.1f us a row;"
          " processor %8.1f ms); run %8.1f ms, %.3f ms per test; peak memory %5.1f MB after"
          " the page (%5.1f MB of it the page's), %5.1f MB after the run\n",
          count, shown ? "shown" : "hidden", built / 1e6, entered / 1e6, built / 1e3 / count,
          built_cpu, run_ms, run_ms / count, built_kb / 1024.0, (built_kb - before_kb) / 1024.0,
          run_kb / 1024.0);
    }
    if (shown) controller->RemoveFlowScreen(&screen);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--one") == 0) {
    return RunOne(argc, argv, std::strcmp(argv[2], "shown") == 0, std::atoi(argv[3]));
  }
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const int rows = std::atoi(argv[i]);
    if (rows <= 0) {
      std::fprintf(stderr, "usage: execution_screen_bench [rows ...]\n");
      return 2;
    }
    sizes.push_back(rows);
  }
  if (sizes.empty()) sizes = {100, 1000, 5000};
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return 1;
  self[length] = '\0';
  int result = 0;
  for (const char* mode : {"hidden", "shown"}) {
    for (int rows : sizes) {
      harvel_test::ChildProcess child({self, "--one", mode, std::to_string(rows)},
                                      harvel_test::ChildProcess::kInputNull);
      const int code = child.Finish(600000);
      std::fputs(child.out().c_str(), stdout);
      std::fflush(stdout);
      if (code != 0) {
        std::fprintf(stderr, "the %s page of %d rows ended with %d\n", mode, rows, code);
        result = 1;
      }
    }
  }
  return result;
}
