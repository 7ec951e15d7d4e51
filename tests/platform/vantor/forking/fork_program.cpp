// A program on the platform library that registers system-event handlers and forks while
// the library's threads work, run by the fork tests and the fork benchmark. Its last line
// is its report, "name value" pairs:
//   deliver CHILDREN TIMEOUT-MS      two threads deliver all along; each child delivers,
//                                    registers and delivers again: "forked hung failed"
//   bus ADDRESS CHILDREN WITHIN-MS   bus events flow; each child registers and waits for
//                                    one of its own: "parent_events parent_locks forked
//                                    got hung"
//   first-fork ADDRESS               the time of the first fork after registering:
//                                    "first_fork_us"
// A child that has not ended in time is killed and counted as hung.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "vantor/SystemEvents.h"

namespace {

typedef std::chrono::steady_clock Clock;

const unsigned kDelivered = 0x2B2;  // a key no system source sends

std::atomic<long> g_events{0};
std::atomic<long> g_locks{0};

int Counting(int64_t* answer) {
  g_events++;
  // Long enough that forks also land while a handler runs.
  const auto until = Clock::now() + std::chrono::microseconds(20);
  while (Clock::now() < until) {
  }
  if (answer != nullptr) *answer = 1;
  return 0;
}

int CountingLocks(int64_t* answer) {
  g_locks++;
  return Counting(answer);
}

// Right after fork(): the child goes with the program, even one that is killed.
void FollowParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(99);
}

struct Children {
  std::vector<pid_t> pids;
  int hung = 0;
  int failed = 0;
  int succeeded = 0;
};

// Waits for every child until `deadline`; kills the ones still running then.
void Reap(Children& children, Clock::time_point deadline) {
  std::vector<pid_t> running = children.pids;
  while (!running.empty()) {
    for (size_t i = 0; i < running.size();) {
      int status = 0;
      if (waitpid(running[i], &status, WNOHANG) == running[i]) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
          children.succeeded++;
        } else {
          children.failed++;
        }
        running.erase(running.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
    if (running.empty()) break;
    if (Clock::now() >= deadline) {
      for (pid_t pid : running) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        children.hung++;
      }
      break;
    }
    usleep(1000);
  }
}

int ForkWhileDelivering(int count, int timeout_ms) {
  SystemEvents* events = GetSystemEvents();
  events->Register(Counting, kDelivered, 0);
  std::atomic<bool> stop{false};
  std::vector<std::thread> deliverers;
  for (int i = 0; i < 2; ++i) {
    deliverers.emplace_back([&] {
      while (!stop) {
        int64_t answer = 0;
        events->Deliver(kDelivered, 0, &answer);
      }
    });
  }
  while (g_events < 100) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const pid_t parent = getpid();
  Children children;
  for (int i = 0; i < count; ++i) {
    pid_t child = fork();
    if (child < 0) break;
    if (child == 0) {
      FollowParent(parent);
      int64_t answer = 0;
      bool ok = events->Deliver(kDelivered, 0, &answer) && answer == 1;
      events->Register(Counting, kDelivered, 1);
      answer = 0;
      ok = ok && events->Deliver(kDelivered, 1, &answer) && answer == 1;
      _exit(ok ? 0 : 1);
    }
    children.pids.push_back(child);
    // Each fork meets the threads at another point.
    std::this_thread::sleep_for(std::chrono::microseconds(100 + 37 * (i % 11)));
  }
  Reap(children, Clock::now() + std::chrono::milliseconds(timeout_ms));
  stop = true;
  for (std::thread& deliverer : deliverers) deliverer.join();
  events->Clear();
  printf("forked %zu hung %d failed %d\n", children.pids.size(), children.hung, children.failed);
  return 0;
}

int ForkWhileBusEventsFlow(const char* address, int count, int within_ms) {
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address, 1);
  SystemEvents* events = GetSystemEvents();
  events->Register(Counting, SYSTEM_MESSAGE_POWER_BROADCAST, SYSTEM_PARAMETER_SUSPEND);
  events->Register(CountingLocks, SYSTEM_MESSAGE_SESSION_CHANGE, SYSTEM_PARAMETER_SESSION_LOCK);
  const auto flowing = Clock::now() + std::chrono::seconds(10);
  while ((g_events == 0 || g_locks == 0) && Clock::now() < flowing) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const pid_t parent = getpid();
  Children children;
  for (int i = 0; i < count && g_events > 0; ++i) {
    pid_t child = fork();
    if (child < 0) break;
    if (child == 0) {
      FollowParent(parent);
      g_events = 0;
      events->Register(Counting, SYSTEM_MESSAGE_POWER_BROADCAST, SYSTEM_PARAMETER_SUSPEND);
      events->Register(CountingLocks, SYSTEM_MESSAGE_SESSION_CHANGE, SYSTEM_PARAMETER_SESSION_LOCK);
      const auto until = Clock::now() + std::chrono::milliseconds(within_ms);
      while (g_events == 0 && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      _exit(g_events > 0 ? 0 : 1);
    }
    children.pids.push_back(child);
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + i % 7));
  }
  Reap(children, Clock::now() + std::chrono::milliseconds(within_ms + 3000));
  printf("parent_events %ld parent_locks %ld forked %zu got %d hung %d\n", g_events.load(),
         g_locks.load(), children.pids.size(), children.succeeded, children.hung);
  return 0;
}

int TimeTheFirstFork(const char* address) {
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address, 1);
  GetSystemEvents()->Register(Counting, kDelivered, 0);
  const auto start = Clock::now();
  pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) _exit(0);
  const auto took = Clock::now() - start;
  waitpid(child, nullptr, 0);
  printf("first_fork_us %ld\n",
         static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string scene = argc > 1 ? argv[1] : "";
  if (scene == "deliver" && argc == 4) return ForkWhileDelivering(atoi(argv[2]), atoi(argv[3]));
  if (scene == "bus" && argc == 5) {
    return ForkWhileBusEventsFlow(argv[2], atoi(argv[3]), atoi(argv[4]));
  }
  if (scene == "first-fork" && argc == 3) return TimeTheFirstFork(argv[2]);
  fprintf(stderr,
          "usage: %s deliver CHILDREN TIMEOUT-MS | bus ADDRESS CHILDREN WITHIN-MS |"
          " first-fork ADDRESS\n",
          argv[0]);
  return 2;
}
