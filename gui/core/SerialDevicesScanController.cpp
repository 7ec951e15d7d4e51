/*
 * Runs device scans and component checks one at a time on a DevicesScanner that lives on a worker
 * thread. A request starts at once through StartTask or waits in pending_. The scanner's end
 * signals lead to FinishTask, which settles the bookkeeping, starts the next waiting task and
 * tells whether the end may be passed on. mutex_ guards the flags, the queue and the generation
 * numbers.
 */
#include "SerialDevicesScanController.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

#include "DevicesScanner.h"

using mordu_service::ModuleInterfaceView;

SerialDevicesScanController::SerialDevicesScanController(QThread* worker_thread, QObject* parent)
    : DevicesScanController(parent),
      scanning_(false),
      checking_(false),
      generation_(0),
      running_generation_(0),
      worker_thread_(worker_thread),
      scanner_(new DevicesScanner()) {
  // Qt cannot move an object that has a parent to another thread, so the scanner is created
  // without one and the destructor deletes it.
  scanner_->moveToThread(worker_thread_);
  // The bookkeeping runs before an end is passed on, so a receiver of ScanFinished or
  // CheckFinished already finds the next task started. Ends of older generations are not
  // passed on.
  connect(scanner_, &DevicesScanner::ScanFinished, this,
          &SerialDevicesScanController::OnScanTaskFinish);
  connect(scanner_, &DevicesScanner::ScanStarted, this, &DevicesScanController::ScanStarted);
  connect(scanner_, &DevicesScanner::CheckFinished, this,
          &SerialDevicesScanController::OnCheckTaskFinish);
  connect(scanner_, &DevicesScanner::CheckStarted, this, &DevicesScanController::CheckStarted);
}

SerialDevicesScanController::~SerialDevicesScanController() { delete scanner_; }

void SerialDevicesScanController::RequestScan(ModuleInterfaceView* module) {
  Request(module, true);
}

void SerialDevicesScanController::RequestCheck(ModuleInterfaceView* module) {
  Request(module, false);
}

void SerialDevicesScanController::Request(ModuleInterfaceView* module, bool scan) {
  if (module == nullptr) return;
  QMutexLocker lock(&mutex_);
  auto entry = pending_.find(module);
  if (entry != pending_.end()) {
    // Only a second request of the same kind is dropped.
    (scan ? entry->scan : entry->check) = true;
    return;
  }
  // Only an idle controller starts a task directly. A request for the module being worked on waits
  // too, and FinishTask decides whether the coming end answers it.
  if (scanning_ || checking_ || !pending_.isEmpty()) {
    PendingTasks tasks;
    (scan ? tasks.scan : tasks.check) = true;
    pending_.insert(module, tasks);
    return;
  }
  StartTask(module, scan);
}

void SerialDevicesScanController::NewGeneration() {
  QMutexLocker lock(&mutex_);
  // The running task is not stopped. If it began in generation 3 and this makes 4, its end is not
  // emitted, yet it still starts whatever was queued since.
  ++generation_;
  pending_.clear();
}

quint64 SerialDevicesScanController::generation() {
  QMutexLocker lock(&mutex_);
  return generation_;
}

void SerialDevicesScanController::StartTask(ModuleInterfaceView* module, bool scan) {
  (scan ? scanning_ : checking_) = true;
  running_generation_ = generation_;
  scanner_->set_module(module);
  worker_thread_->start();
  // mutex_ is held here. From any thread but the scanner's own, the call is queued, so the task
  // does not run under the lock.
  QMetaObject::invokeMethod(scanner_,
                            scan ? &DevicesScanner::Scan : &DevicesScanner::CheckForComponents,
                            Qt::AutoConnection);
}

void SerialDevicesScanController::OnScanTaskFinish(ModuleInterfaceView* module) {
  // FinishTask has released mutex_ by now, so a directly connected receiver may make a new
  // request; the mutex is not recursive.
  if (FinishTask(module)) emit ScanFinished(module);
}

void SerialDevicesScanController::OnCheckTaskFinish(ModuleInterfaceView* module, bool available) {
  if (FinishTask(module)) emit CheckFinished(module, available);
}

void SerialDevicesScanController::OnTaskFinish(ModuleInterfaceView* module) { FinishTask(module); }

bool SerialDevicesScanController::FinishTask(ModuleInterfaceView* module) {
  QMutexLocker lock(&mutex_);
  // Taken before StartTask overwrites running_generation_, since the return value concerns the
  // task that has ended.
  const bool current = running_generation_ == generation_;
  // A request of the finished kind that came in while it ran is answered by this end; a
  // task of an older generation answers nothing (the entry may be a new module's).
  auto entry = current ? pending_.find(module) : pending_.end();
  if (entry != pending_.end()) {
    if (scanning_) entry->scan = false;
    if (checking_) entry->check = false;
    if (!entry->scan && !entry->check) pending_.erase(entry);
  }
  scanning_ = false;
  checking_ = false;
  scanner_->set_module(nullptr);
  if (pending_.isEmpty()) return current;

  auto next = pending_.begin();
  ModuleInterfaceView* next_module = next.key();
  // A module's component check runs before its scan.
  const bool scan = !next->check;
  if (scan) {
    next->scan = false;
  } else {
    next->check = false;
  }
  // An entry with both kinds pending has lost only its check here and stays queued for its scan.
  if (!next->scan && !next->check) pending_.erase(next);
  StartTask(next_module, scan);
  return current;
}

bool SerialDevicesScanController::IsBusy() {
  QMutexLocker lock(&mutex_);
  return scanning_ || checking_ || !pending_.isEmpty();
}

bool SerialDevicesScanController::IsScanning(ModuleInterfaceView* module) {
  QMutexLocker lock(&mutex_);
  return scanner_->module() == module && scanner_->scanning();
}

bool SerialDevicesScanController::IsChecking(ModuleInterfaceView* module) {
  QMutexLocker lock(&mutex_);
  return scanner_->module() == module && scanner_->checking();
}

void SerialDevicesScanController::Reserved() {}
