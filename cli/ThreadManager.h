#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "mordu_service/DiagnosticList.h"
#include "vantor/ThreadHandler.h"

class ScanRecord;
namespace mordu_service {
class MorduService;
class ModuleInterfaceView;
class SystemComponentView;
}  // namespace mordu_service

// Command words of the service thread.
enum ThreadManagerCommand {
  COMMAND_SCAN = 0,
  COMMAND_RUN = 1,
  COMMAND_BUSY = 2,
  COMMAND_STOP = 3,
  COMMAND_IDLE = 4,
};

// The service thread "ThreadManager": it owns the service instance and makes every service
// call that can block (loading the modules, scanning, executing a suite). The main thread
// posts one command at a time; the thread sleeps on a condition between commands.
class ThreadManager {
 public:
  // The single object; the first call creates it and starts the thread.
  static ThreadManager* Instance();
  // Stops the thread (after its current command), releases the service and deletes the
  // object. Nothing when there is none.
  static void DeleteInstance();
  // The service while the thread holds it, else null; never creates the object, so it is
  // safe from signal and system-event callbacks.
  static mordu_service::MorduService* CurrentService();

  // Blocks until the thread has loaded the service and the modules; null when the service
  // library gave no instance.
  mordu_service::MorduService* WaitForService();
  std::vector<mordu_service::ModuleInterfaceView*>* modules() const { return modules_; }

  void SetModule(mordu_service::ModuleInterfaceView* module);
  void SetRunValue(int64_t value);
  void RequestScan(ScanRecord* record);
  void RequestRun(mordu_service::ModuleInterfaceView* module,
                  mordu_service::SystemComponentView* device,
                  mordu_service::DiagnosticList* diagnostics);
  // Asks the thread to leave its loop and waits for its end.
  void Stop();
  // Wakes anyone still waiting for the service; kept for the shutdown order.
  void ReleaseSemaphores();

  int command() const;
  // Returns once no command is waiting or being carried out (the thread sits in its loop).
  void WaitUntilIdle();

 private:
  ThreadManager();
  ~ThreadManager();
  ThreadManager(const ThreadManager&) = delete;
  ThreadManager& operator=(const ThreadManager&) = delete;

  static int ServiceThreadProc(void* argument);
  int Loop();
  void RunScan(std::vector<void*>& arguments);
  void RunSuite(std::vector<void*>& arguments);

  ThreadHandler* threads_ = nullptr;
  ThreadHandle handle_ = nullptr;
  bool started_ = false;
  bool joined_ = false;

  mutable std::mutex command_lock_;
  std::condition_variable command_changed_;
  int command_ = COMMAND_IDLE;
  bool executing_ = false;
  bool ready_ = false;
  std::condition_variable ready_signal_;

  mordu_service::MorduService* service_ = nullptr;
  std::vector<mordu_service::ModuleInterfaceView*>* modules_ = nullptr;
  ScanRecord* scan_record_ = nullptr;
  mordu_service::ModuleInterfaceView* module_ = nullptr;
  mordu_service::SystemComponentView* device_ = nullptr;
  mordu_service::DiagnosticList* diagnostics_ = nullptr;
  int64_t run_value_ = 0;
  std::vector<void*> scan_arguments_;
  std::vector<void*> run_arguments_;

  static std::atomic<ThreadManager*> instance_;
  static std::atomic<mordu_service::MorduService*> current_service_;
};
