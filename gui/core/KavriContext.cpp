/*
 * Builds the worker thread and the objects that work on it, and takes them down in the reverse
 * sense: the thread stops first, then the plan, the service and the objects go. The plan's suites
 * are owned here, while devices, modules and tools are only pointed to.
 */
#include "KavriContext.h"

#include <QThread>

#include "KavriMetaTypes.h"
#include "MorduServiceExecutor.h"
#include "SerialDevicesScanController.h"
#include "mordu_service/MorduService.h"

KavriContext::KavriContext()
    : run_times_(1),
      current_iteration_(0),
      selection_changed_(false),
      unattended_(false),
      worker_thread_(new QThread()),
      scan_controller_(new SerialDevicesScanController(worker_thread_, nullptr)),
      executor_(new MorduServiceExecutor(GetMorduServiceInstance())),
      devices_loading_screen_(nullptr),
      selected_module_(nullptr),
      selected_tool_(nullptr) {
  RegisterKavriMetaTypes();
  worker_thread_->setObjectName(QStringLiteral("KavriWorker"));
  worker_thread_->start(QThread::InheritPriority);
  // Works only because the executor has no parent and is moved from the thread that created it.
  executor_->moveToThread(worker_thread_);
}

KavriContext::~KavriContext() {
  // A run or scan in progress on the worker thread is waited for.
  worker_thread_->quit();
  worker_thread_->wait();
  // A run may still read the suites until the wait returns.
  Clear();
  // Only now that nothing runs on the worker thread any more.
  ReleaseMorduServiceInstance();
  delete scan_controller_;
  delete executor_;
  delete worker_thread_;
}

void KavriContext::Clear() {
  run_times_ = 1;
  current_iteration_ = 0;
  selection_changed_ = false;
  unattended_ = false;
  selected_module_ = nullptr;
  selected_tool_ = nullptr;
  iteration_start_times_.clear();
  // Drops the pointers only; the screens are not deleted here.
  tool_screens_.clear();
  ClearSelection();
}

void KavriContext::ClearSelection() {
  while (!diagnostics_suites_.isEmpty()) {
    DiagnosticsSuite* suite = diagnostics_suites_.takeFirst();
    if (suite != nullptr) {
      delete suite->diagnostics_;
      delete suite;
    }
  }
  selected_devices_.clear();
}
