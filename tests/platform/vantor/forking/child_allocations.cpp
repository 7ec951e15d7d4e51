// What the platform library's fork handlers allocate and free in a forked child. One of the
// parent's threads may hold the allocator's lock at the fork (not every allocator takes its
// locks around a fork), and a child that then allocates or frees waits for good. This program
// replaces the global operator new and delete to count the calls a child makes between the
// fork and the return of fork(), that is in the fork handlers. Before each fork the parent has
// what the handlers have to let go of: a signal answered, a handler running, events queued
// behind it, the break thread started.
//   vantor_child_allocations FORKS
// Its last line is its report: "forks N failed F most M", M the most calls one child counted.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "vantor/SignalHandler.h"
#include "vantor/SystemEvents.h"

namespace {

// The parent's process id while a fork is under way, 0 otherwise: a call in another process
// is the child's.
std::atomic<pid_t> g_forking_parent{0};
std::atomic<int> g_child_calls{0};

void Count() {
  const pid_t parent = g_forking_parent.load(std::memory_order_relaxed);
  if (parent != 0 && getpid() != parent) g_child_calls.fetch_add(1, std::memory_order_relaxed);
}

void* Allocate(std::size_t size) {
  Count();
  return malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  Count();
  const std::size_t align = static_cast<std::size_t>(alignment);
  return aligned_alloc(align, (std::max<std::size_t>(size, 1) + align - 1) / align * align);
}

void Free(void* pointer) {
  Count();
  free(pointer);
}

}  // namespace

void* operator new(std::size_t size) {
  void* pointer = Allocate(size);
  if (pointer == nullptr) throw std::bad_alloc();
  return pointer;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  void* pointer = AllocateAligned(size, alignment);
  if (pointer == nullptr) throw std::bad_alloc();
  return pointer;
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return operator new(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { Free(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { Free(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
  Free(pointer);
}
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
  Free(pointer);
}

namespace {

const unsigned kHeld = 0x2B2;  // a key no system source sends

std::atomic<int> g_answered{0};
std::atomic<bool> g_holding{false};
std::atomic<bool> g_release{false};

int Answer(int64_t* answer) {
  if (answer != nullptr) *answer = 1;
  g_answered++;
  return 0;
}

// Keeps the dispatcher busy, so that what arrives meanwhile stays queued.
int Hold(int64_t*) {
  g_holding = true;
  while (!g_release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 0;
}

void OnBreak() {}

template <class Condition>
bool WaitFor(Condition condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const int forks = argc == 2 ? atoi(argv[1]) : 0;
  if (forks <= 0) {
    fprintf(stderr, "usage: %s FORKS\n", argv[0]);
    return 2;
  }
  // No bus: the watcher starts and ends at once.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vantor-test-bus", 1);
  SystemEvents* events = GetSystemEvents();
  events->Register(Answer, SYSTEM_MESSAGE_QUERY_END_SESSION, SYSTEM_PARAMETER_SHUTDOWN);
  events->Register(Answer, SYSTEM_MESSAGE_QUERY_END_SESSION, SYSTEM_PARAMETER_LOGOFF);
  events->Register(Hold, kHeld, 0);
  get_signal_handler()->Register(OnBreak);
  kill(getpid(), SIGINT);
  kill(getpid(), SIGTERM);
  if (!WaitFor([] { return g_answered >= 1; })) return 3;
  std::thread holder([events] { events->Deliver(kHeld, 0, nullptr); });
  if (!WaitFor([] { return g_holding.load(); })) return 3;
  kill(getpid(), SIGHUP);
  std::thread queued([events] {
    int64_t answer = 0;
    events->Deliver(SYSTEM_MESSAGE_QUERY_END_SESSION, SYSTEM_PARAMETER_SHUTDOWN, &answer);
  });
  // The signal thread queues the log-off query; nothing tells when.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  int failed = 0;
  int most = 0;
  for (int i = 0; i < forks; ++i) {
    g_forking_parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
      const int calls = g_child_calls;
      g_forking_parent = 0;
      _exit(std::min(calls, 100));
    }
    g_forking_parent = 0;
    if (child < 0) {
      failed++;
      continue;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
      failed++;
      continue;
    }
    most = std::max(most, WEXITSTATUS(status));
  }
  g_release = true;
  holder.join();
  queued.join();
  events->Clear();
  printf("forks %d failed %d most %d\n", forks, failed, most);
  return 0;
}
