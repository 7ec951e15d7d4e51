/*
 * Runs threads behind an opaque handle: Create only fills in a heap record, Start launches a
 * pthread on it, and Join waits for that thread and deletes the record. A handle is dead after
 * Join, and one that was never started still needs Join to be freed.
 */
#include "PosixThreadHandler.h"

#include <cerrno>
#include <mutex>
#include <pthread.h>
#include <string>

namespace {

// Linux keeps 15 characters of a thread's name.
const size_t kMaxThreadName = 15;

struct ThreadRecord {
  ThreadRoutine routine = nullptr;
  void* argument = nullptr;
  std::string name;
  std::mutex mutex;
  bool started = false;
  pthread_t thread;
};

void* RunThread(void* data) {
  ThreadRecord* record = static_cast<ThreadRecord*>(data);
  if (!record->name.empty()) pthread_setname_np(pthread_self(), record->name.c_str());
  record->routine(record->argument);
  return nullptr;
}

}  // namespace

PosixThreadHandler* PosixThreadHandler::Instance() {
  static PosixThreadHandler* instance = new PosixThreadHandler;
  return instance;
}

int PosixThreadHandler::Create(ThreadHandle* handle, int /*flags*/, ThreadRoutine routine,
                               void* argument, const char* name) {
  if (handle == nullptr || routine == nullptr) return EINVAL;
  ThreadRecord* record = new ThreadRecord;
  record->routine = routine;
  record->argument = argument;
  // pthread_setname_np refuses longer names instead of shortening them, so a 20-character name is
  // cut to its first 15 here.
  if (name != nullptr) record->name = std::string(name).substr(0, kMaxThreadName);
  *handle = record;
  return 0;
}

int PosixThreadHandler::Start(ThreadHandle handle, int /*flags*/) {
  ThreadRecord* record = static_cast<ThreadRecord*>(handle);
  if (record == nullptr) return EINVAL;
  std::lock_guard<std::mutex> lock(record->mutex);
  if (record->started) return EBUSY;
  // Created under the lock, so two concurrent calls cannot launch two threads on one record. A
  // failure leaves started false, and Start may be tried again.
  int result = pthread_create(&record->thread, nullptr, RunThread, record);
  if (result != 0) return result;
  record->started = true;
  return 0;
}

int PosixThreadHandler::Join(ThreadHandle handle) {
  ThreadRecord* record = static_cast<ThreadRecord*>(handle);
  if (record == nullptr) return EINVAL;
  bool started;
  {
    std::lock_guard<std::mutex> lock(record->mutex);
    started = record->started;
  }
  // The thread field is only set by a successful Start, so a record that never ran is just freed,
  // with result 0.
  int result = started ? pthread_join(record->thread, nullptr) : 0;
  delete record;
  return result;
}

ThreadHandler* get_thread() { return PosixThreadHandler::Instance(); }
