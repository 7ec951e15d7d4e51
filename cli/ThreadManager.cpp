/*
 * Runs one long-lived thread that obtains the service, then carries out scans and runs posted
 * through a single command word. Request methods store their arguments and the word under
 * command_lock_; Loop takes the word, copies the arguments and works with the lock released. There
 * is no queue, so a caller uses WaitUntilIdle before posting again, or the new command replaces
 * one not yet taken. The service is released on the thread that obtained it.
 */
#include "ThreadManager.h"

#include "ScanRecord.h"
#include "mordu_service/MorduService.h"

std::atomic<ThreadManager*> ThreadManager::instance_{nullptr};
std::atomic<mordu_service::MorduService*> ThreadManager::current_service_{nullptr};

namespace {
std::mutex g_instance_lock;
}

ThreadManager* ThreadManager::Instance() {
  std::lock_guard<std::mutex> lock(g_instance_lock);
  ThreadManager* manager = instance_.load();
  if (manager == nullptr) {
    manager = new ThreadManager();
    instance_ = manager;
  }
  return manager;
}

void ThreadManager::DeleteInstance() {
  // The lock stays held while Stop joins, so code on the service thread must not call Instance
  // during deletion; CurrentService takes no lock.
  std::lock_guard<std::mutex> lock(g_instance_lock);
  ThreadManager* manager = instance_.exchange(nullptr);
  if (manager == nullptr) return;
  manager->Stop();
  manager->ReleaseSemaphores();
  delete manager;
}

mordu_service::MorduService* ThreadManager::CurrentService() { return current_service_.load(); }

// The thread may run before this constructor returns. That works because the member initialisers,
// including the lock and the command word, have already taken effect.
ThreadManager::ThreadManager() : threads_(get_thread()) {
  if (threads_ != nullptr && threads_->Create(&handle_, 0, &ThreadManager::ServiceThreadProc, this,
                                              "ThreadManager") == 0) {
    started_ = threads_->Start(handle_, 0) == 0;
    if (!started_) {
      threads_->Join(handle_);
      joined_ = true;
    }
  }
  if (!started_) {
    // Without a thread there is no service; nobody may wait for one forever.
    std::lock_guard<std::mutex> lock(command_lock_);
    ready_ = true;
  }
}

ThreadManager::~ThreadManager() { Stop(); }

int ThreadManager::ServiceThreadProc(void* argument) {
  return static_cast<ThreadManager*>(argument)->Loop();
}

int ThreadManager::Loop() {
  mordu_service::MorduService* service = GetMorduServiceInstance();
  if (service == nullptr) {
    std::lock_guard<std::mutex> lock(command_lock_);
    // Ready with service_ still null lets WaitForService return null instead of waiting on.
    ready_ = true;
    ready_signal_.notify_all();
    return 2;
  }
  std::vector<mordu_service::ModuleInterfaceView*>* modules = service->LoadModules(false);
  {
    std::lock_guard<std::mutex> lock(command_lock_);
    service_ = service;
    modules_ = modules;
    current_service_ = service;
    ready_ = true;
  }
  ready_signal_.notify_all();

  std::unique_lock<std::mutex> lock(command_lock_);
  // Tested before the first wait, so a stop posted while the modules were loading ends the loop
  // without another notification.
  while (command_ != COMMAND_STOP) {
    command_changed_.wait(lock, [this] {
      return command_ == COMMAND_SCAN || command_ == COMMAND_RUN || command_ == COMMAND_STOP;
    });
    if (command_ == COMMAND_SCAN) {
      // Marks the command as taken. A request made during the work overwrites this word and is
      // picked up on the next pass: with Stop during a scan it goes 0, 2, 3, the scan finishes and
      // the loop ends.
      command_ = COMMAND_BUSY;
      executing_ = true;
      scan_arguments_.assign({static_cast<void*>(scan_record_)});
      lock.unlock();
      RunScan(scan_arguments_);
      lock.lock();
      executing_ = false;
      // WaitUntilIdle sleeps on the same condition as this loop, hence notify_all.
      command_changed_.notify_all();
    } else if (command_ == COMMAND_RUN) {
      command_ = COMMAND_BUSY;
      executing_ = true;
      // Copied under the lock, so a later RequestRun cannot change the pointers this run works
      // with.
      run_arguments_.assign({static_cast<void*>(module_), static_cast<void*>(device_),
                             static_cast<void*>(diagnostics_)});
      lock.unlock();
      RunSuite(run_arguments_);
      lock.lock();
      executing_ = false;
      command_changed_.notify_all();
    }
  }
  lock.unlock();
  // Cleared before the release, so a later CurrentService call gets null and not a released
  // object.
  current_service_ = nullptr;
  service_ = nullptr;
  ReleaseMorduServiceInstance();
  return 0;
}

void ThreadManager::RunScan(std::vector<void*>& arguments) {
  // SetModule or an earlier RequestRun must have supplied the module. The record is marked only
  // after Scan has returned.
  if (module_ == nullptr || arguments.size() != 1 || arguments[0] == nullptr) return;
  module_->Scan();
  static_cast<ScanRecord*>(arguments[0])->MarkDone();
}

void ThreadManager::RunSuite(std::vector<void*>& arguments) {
  if (arguments.size() != 3 || service_ == nullptr) return;
  auto* module = static_cast<mordu_service::ModuleInterfaceView*>(arguments[0]);
  auto* device = static_cast<mordu_service::SystemComponentView*>(arguments[1]);
  auto* diagnostics = static_cast<mordu_service::DiagnosticList*>(arguments[2]);
  // A null device is passed on to Execute; the module and the list are required.
  if (module == nullptr || diagnostics == nullptr) return;
  service_->Execute(module, device, *diagnostics, run_value_);
}

mordu_service::MorduService* ThreadManager::WaitForService() {
  std::unique_lock<std::mutex> lock(command_lock_);
  ready_signal_.wait(lock, [this] { return ready_; });
  return service_;
}

void ThreadManager::SetModule(mordu_service::ModuleInterfaceView* module) {
  std::lock_guard<std::mutex> lock(command_lock_);
  module_ = module;
}

void ThreadManager::SetRunValue(int64_t value) {
  std::lock_guard<std::mutex> lock(command_lock_);
  run_value_ = value;
}

void ThreadManager::RequestScan(ScanRecord* record) {
  {
    std::lock_guard<std::mutex> lock(command_lock_);
    scan_record_ = record;
    // Reset comes before the command is posted, otherwise it could erase the mark of a scan that
    // had already finished.
    if (record != nullptr) record->Reset();
    command_ = COMMAND_SCAN;
  }
  command_changed_.notify_all();
}

void ThreadManager::RequestRun(mordu_service::ModuleInterfaceView* module,
                               mordu_service::SystemComponentView* device,
                               mordu_service::DiagnosticList* diagnostics) {
  {
    std::lock_guard<std::mutex> lock(command_lock_);
    device_ = device;
    module_ = module;
    diagnostics_ = diagnostics;
    // Posted in the same locked step as its arguments, so the thread never sees a half-set run.
    // The list is used by reference and must live until the run ends.
    command_ = COMMAND_RUN;
  }
  command_changed_.notify_all();
}

// A scan or run not yet taken is replaced and never carried out. Repeated calls are harmless
// because joined_ prevents a second join, but the service thread itself must not call this.
void ThreadManager::Stop() {
  {
    std::lock_guard<std::mutex> lock(command_lock_);
    command_ = COMMAND_STOP;
  }
  command_changed_.notify_all();
  if (started_ && !joined_) {
    threads_->Join(handle_);
    joined_ = true;
  }
}

void ThreadManager::ReleaseSemaphores() {
  {
    std::lock_guard<std::mutex> lock(command_lock_);
    ready_ = true;
  }
  ready_signal_.notify_all();
}

int ThreadManager::command() const {
  std::lock_guard<std::mutex> lock(command_lock_);
  return command_;
}

// The word stays COMMAND_BUSY after the work ends, so executing_ tells a finished command from a
// running one. The word covers the gap between posting and taking.
void ThreadManager::WaitUntilIdle() {
  std::unique_lock<std::mutex> lock(command_lock_);
  // Without a running thread nothing would ever take the command.
  if (!started_ || joined_) return;
  command_changed_.wait(
      lock, [this] { return !executing_ && command_ != COMMAND_SCAN && command_ != COMMAND_RUN; });
}
