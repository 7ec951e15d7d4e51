// Execution screen: a plan of 1,000 tests of zero duration run through the screen with the
// stand-in service on the worker thread; reports the time per test, i.e. the round trips of
// its blocking listener events to the GUI thread and the row updates they make.
#include <QApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "run/ExecutionScreen.h"
#include "core/DevicesScanController.h"
#include "core/KavriContext.h"
#include "shell/KavriController.h"
#include "core/MorduServiceExecutor.h"
#include "support/TestSettings.h"
#include "support/WaitUntil.h"

using harvel_test::WaitUntil;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const harvel_test::TestSettings settings(HARVEL_FIXTURES_DIR "/mordu/basic");
  if (settings.root().empty()) return 1;
  int result = 0;
  {
    KavriController controller;
    KavriContext* context = controller.execution_context();
    MorduServiceExecutor* executor = context->executor_;
    QMetaObject::invokeMethod(executor, "LoadModules", Qt::BlockingQueuedConnection, Q_ARG(bool, false));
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
    const int count = 1000;
    for (int i = 0; i < count; ++i) tests.push_back({first, {}});
    list->push_back({quick, tests});
    context->diagnostics_suites_.append(new DiagnosticsSuite{alpha->system_components()->at(0), list});
    context->selected_module_ = alpha;
    context->unattended_ = true;
    context->run_times_ = 1;

    ExecutionScreen screen(&controller);
    QElapsedTimer timer;
    timer.start();
    screen.OnEnter();  // builds the page, then starts the run
    const qint64 built = timer.nsecsElapsed();
    QString message;
    if (!WaitUntil([&] { return !screen.isBusy(message); }, 600000)) {
      result = 1;
    } else {
      const double run_ms = (timer.nsecsElapsed() - built) / 1e6;
      std::printf("page of %d rows built in %.1f ms\n", count, built / 1e6);
      std::printf("run of %d tests: %.1f ms, %.3f ms per test\n", count, run_ms, run_ms / count);
    }
  }
  return result;
}
