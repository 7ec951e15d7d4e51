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
//   signals KEYS SCRIPT EXPECTED CHILDREN WITHIN-MS [WHERE]
//                                    each child registers KEYS ("term", "hup", "both" or
//                                    "none") of the shutdown and log-off queries (WHERE:
//                                    "main", the default, from the forking thread; "thread",
//                                    from a thread it makes and joins; "after-thread", from
//                                    the forking thread once another thread runs), and the
//                                    parent follows SCRIPT with it: r waits until the child
//                                    has registered,
//                                    T or H sends SIGTERM or SIGHUP, t or h waits until that
//                                    handler has run in the child, * sends the last signal
//                                    again and again until the child ends (one that comes
//                                    while the handler of the first still runs is dropped),
//                                    "." lets the child end. A child's outcome is the letters
//                                    of the handlers that ran, sorted ("-" for none), "/" and
//                                    how it ended ("exit0", "sig15"): "forked expected hung
//                                    other", other the first outcome that is not EXPECTED
//   grandchildren WHERE GRANDCHILDREN DELAY-US WITHIN-MS
//                                    a child registers both queries (WHERE "main" or
//                                    "thread", as for "signals"; "thread-bare": so, and it
//                                    makes the grandchildren with _Fork, without fork
//                                    handlers), forks grandchildren that register nothing and
//                                    sends each a SIGTERM DELAY-US after its fork; one whose
//                                    signal is lost ends after WITHIN-MS: "forked by_term
//                                    lived other hung"
//   daemon WHERE CHILDREN WITHIN-MS FOLDER
//                                    each child registers both queries (WHERE as for
//                                    "signals"), closes every descriptor from 3 up as a daemon
//                                    does and opens four files in FOLDER; the program measures
//                                    its CPU time over 300 ms of waiting, then sends SIGTERM and
//                                    SIGHUP: "forked handled spinning written hung most_cpu_ms"
//                                    (handled: both handlers ran; spinning: more than 100 ms of
//                                    CPU; written: a byte landed in one of the files)
//   handler-fork SHAPE CHILDREN WITHIN-MS
//                                    another thread delivers, and the handler forks; the
//                                    child makes threads in the handler that fill their
//                                    stacks (SHAPE "thread"), or registers there first
//                                    ("register"), answers and returns; one thread then
//                                    delivers in the child: "forked hung
//                                    failed crashed wrong_answers" (crashed: ended by a signal)
//   break-fork CHILDREN WITHIN-MS    the break callback forks; the child registers a callback
//                                    and sends itself four breaks 10 ms apart, each call taking
//                                    50 ms: "forked hung overlapped many_threads
//                                    missing_calls failed", counted by how the children ended
//   bus-thread-fork WITHIN-MS        the bus library forks the bus program on the watcher's
//                                    thread; the time of that fork, of one at once on the
//                                    main thread and of one on another thread once the
//                                    watcher's is over, -1 for what did not end within the
//                                    time: "bus_fork_us first_fork_us later_fork_us"
//   term-while-registering CHILDREN BATCH MAX-DELAY-US SETTLE-MS [WHERE]
//                                    the program registers nothing; each child registers the
//                                    shutdown query (WHERE as for "signals") and gets a SIGTERM
//                                    a random 0 to MAX-DELAY-US after its fork, BATCH children
//                                    at a time: "forked handled by_term lost spinning other
//                                    most_cpu_ms seed" (lost: neither handled nor ended by the
//                                    signal SETTLE-MS after its batch's last one; spinning: a
//                                    lost one that used a tenth of a core)
// A child that has not ended in time is killed and counted as hung.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "vantor/SignalHandler.h"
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

void OnBreak() {}

// Right after fork(): the child goes with the program, even one that is killed.
void FollowParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(99);
}

// A thread that a child makes, joinable. Under ThreadSanitizer on a stack of its own: the
// sanitizer still counts the parent's threads as running in the child, and refuses a new
// thread that takes the stack, and so the id, of one of them.
pthread_t StartChildThread(std::function<void()> body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
#if defined(__SANITIZE_THREAD__)
  const size_t size = 1 << 20;
  void* stack =
      mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack != MAP_FAILED) pthread_attr_setstack(&attributes, stack, size);
#endif
  pthread_t thread;
  auto* owned = new std::function<void()>(std::move(body));
  if (pthread_create(
          &thread, &attributes,
          [](void* data) -> void* {
            std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(data));
            (*run)();
            return nullptr;
          },
          owned) != 0) {
    _exit(4);
  }
  pthread_attr_destroy(&attributes);
  return thread;
}

void DetachChildThread(std::function<void()> body) {
  pthread_detach(StartChildThread(std::move(body)));
}

struct Children {
  std::vector<pid_t> pids;
  int hung = 0;
  int failed = 0;
  int succeeded = 0;
  std::vector<int> statuses;  // of those that ended, in that order
};

// Waits for every child until `deadline`; kills the ones still running then.
void Reap(Children& children, Clock::time_point deadline) {
  std::vector<pid_t> running = children.pids;
  while (!running.empty()) {
    for (size_t i = 0; i < running.size();) {
      int status = 0;
      if (waitpid(running[i], &status, WNOHANG) == running[i]) {
        children.statuses.push_back(status);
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

// The child's end of the pipe its signal handlers report on.
int g_handler_report = -1;

int ReportShutdown(int64_t* answer) {
  if (answer != nullptr) *answer = 0;
  if (write(g_handler_report, "T", 1) != 1) _exit(3);
  return 0;
}

int ReportLogoff(int64_t* answer) {
  if (answer != nullptr) *answer = 0;
  if (write(g_handler_report, "H", 1) != 1) _exit(3);
  return 0;
}

// Reads what the child's handlers report, until `letter` has come (0: until none is there) or
// `until`.
void ReadReports(int fd, char letter, Clock::time_point until, std::string& reports) {
  while (letter == 0 || reports.find(letter) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) return;
    char got = 0;
    if (read(fd, &got, 1) != 1) return;
    reports += got;
  }
}

void RegisterSignalKeys(const std::string& keys) {
  SystemEvents* events = GetSystemEvents();
  if (keys == "term" || keys == "both") {
    events->Register(ReportShutdown, SYSTEM_MESSAGE_QUERY_END_SESSION, SYSTEM_PARAMETER_SHUTDOWN);
  }
  if (keys == "hup" || keys == "both") {
    events->Register(ReportLogoff, SYSTEM_MESSAGE_QUERY_END_SESSION, SYSTEM_PARAMETER_LOGOFF);
  }
}

std::string SignalChild(const std::string& keys, const std::string& script,
                        const std::string& where, int within_ms) {
  int control[2];
  int reports[2];
  if (pipe2(control, O_CLOEXEC) != 0) return "no pipe";
  if (pipe2(reports, O_CLOEXEC) != 0) return "no pipe";
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    FollowParent(parent);
    close(control[1]);
    close(reports[0]);
    g_handler_report = reports[1];
    // A thread made before registering keeps the mask the child started with.
    const bool before = where == "after-thread";
    pthread_t waiting = pthread_t();
    if (before) {
      // Until the parent lets the child end.
      waiting = StartChildThread([&] {
        pollfd ended = {control[0], POLLIN, 0};
        while (poll(&ended, 1, -1) != 1) {
        }
      });
    }
    if (where == "thread") {
      pthread_join(StartChildThread([&] { RegisterSignalKeys(keys); }), nullptr);
    } else {
      RegisterSignalKeys(keys);
    }
    if (write(g_handler_report, "R", 1) != 1) _exit(3);
    char byte = 0;
    while (read(control[0], &byte, 1) > 0) {
    }
    if (before) pthread_join(waiting, nullptr);
    _exit(0);
  }
  close(control[0]);
  close(reports[1]);
  const auto until = Clock::now() + std::chrono::milliseconds(within_ms);
  std::string reported;
  int last = 0;
  for (char step : script) {
    if (step == 'r') ReadReports(reports[0], 'R', until, reported);
    if (step == 'T' || step == 'H') {
      last = step == 'T' ? SIGTERM : SIGHUP;
      kill(child, last);
    }
    if (step == '*') {
      siginfo_t ended = {};
      while (Clock::now() < until) {
        ended.si_pid = 0;
        // Left to be reaped below.
        if (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            ended.si_pid == child) {
          break;
        }
        kill(child, last);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    if (step == 't') ReadReports(reports[0], 'T', until, reported);
    if (step == 'h') ReadReports(reports[0], 'H', until, reported);
    if (step == '.') close(control[1]);
  }
  Children children;
  children.pids.push_back(child);
  Reap(children, until);
  // What the handlers reported up to the end.
  ReadReports(reports[0], 0, Clock::now(), reported);
  if (script.find('.') == std::string::npos) close(control[1]);
  close(reports[0]);
  if (children.hung > 0) return "hung";
  reported.erase(std::remove(reported.begin(), reported.end(), 'R'), reported.end());
  std::sort(reported.begin(), reported.end());
  const int status = children.statuses.front();
  return (reported.empty() ? "-" : reported) + "/" +
         (WIFEXITED(status) ? "exit" + std::to_string(WEXITSTATUS(status))
                            : "sig" + std::to_string(WTERMSIG(status)));
}

int SignalChildren(const std::string& keys, const std::string& script, const std::string& expected,
                   int count, int within_ms, const std::string& where) {
  // No bus: the watchers start and end at once.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vantor-test-bus", 1);
  // The parent's own threads run, with none of the signals' keys registered.
  GetSystemEvents()->Register(Counting, kDelivered, 0);
  int as_expected = 0;
  int hung = 0;
  std::string other = "-";
  for (int i = 0; i < count; ++i) {
    const std::string outcome = SignalChild(keys, script, where, within_ms);
    if (outcome == expected) {
      as_expected++;
    } else {
      if (outcome == "hung") hung++;
      if (other == "-") other = outcome;
    }
  }
  printf("forked %d expected %d hung %d other %s\n", count, as_expected, hung, other.c_str());
  return 0;
}

// A child registers both queries (WHERE "main": on the thread that then forks; "thread": from a
// thread it makes and joins; "thread-bare": so, and the grandchildren are made with _Fork, which
// runs no fork handlers), then forks grandchildren that register nothing and sends each a
// SIGTERM `delay_us` after its fork. A grandchild whose signal is lost lives on for
// `within_ms`, then ends with code 0.
std::string KillGrandchildren(const std::string& where, int count, int delay_us, int within_ms) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return "no pipe";
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    FollowParent(parent);
    close(report[0]);
    if (where == "main") {
      RegisterSignalKeys("both");
    } else {
      pthread_join(StartChildThread([] { RegisterSignalKeys("both"); }), nullptr);
    }
    const bool bare = where == "thread-bare";
    const pid_t registered = getpid();
    Children grandchildren;
    for (int i = 0; i < count; ++i) {
      const pid_t grandchild = bare ? _Fork() : fork();
      if (grandchild < 0) break;
      if (grandchild == 0) {
        FollowParent(registered);
        // Sleeps, so that a handler runs on this thread under ThreadSanitizer too.
        const auto until = Clock::now() + std::chrono::milliseconds(within_ms);
        while (Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        _exit(0);
      }
      if (delay_us > 0) std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
      kill(grandchild, SIGTERM);
      grandchildren.pids.push_back(grandchild);
    }
    Reap(grandchildren, Clock::now() + std::chrono::milliseconds(within_ms + 10000));
    int by_term = 0;
    int lived = 0;
    for (int status : grandchildren.statuses) {
      by_term += WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM ? 1 : 0;
      lived += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
    }
    const int other = static_cast<int>(grandchildren.statuses.size()) - by_term - lived;
    const std::string line = "forked " + std::to_string(grandchildren.pids.size()) + " by_term " +
                             std::to_string(by_term) + " lived " + std::to_string(lived) +
                             " other " + std::to_string(other) + " hung " +
                             std::to_string(grandchildren.hung);
    _exit(write(report[1], line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 3);
  }
  close(report[1]);
  Children children;
  children.pids.push_back(child);
  Reap(children, Clock::now() + std::chrono::milliseconds(2 * within_ms + 60000));
  std::string line;
  char block[256];
  ssize_t got = 0;
  while ((got = read(report[0], block, sizeof(block))) > 0) line.append(block, got);
  close(report[0]);
  return children.succeeded == 1 && !line.empty() ? line : "failed";
}

// The process's threads named `name`, or all of them when it is null.
int ThreadsNamed(const char* name) {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int threads = 0;
  while (dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    if (name == nullptr) {
      threads++;
      continue;
    }
    const std::string file = std::string("/proc/self/task/") + task->d_name + "/comm";
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char comm[32] = "";
    const ssize_t got = read(fd, comm, sizeof(comm) - 1);
    close(fd);
    if (got > 0 && std::string(comm, static_cast<size_t>(got)) == std::string(name) + "\n") {
      threads++;
    }
  }
  closedir(tasks);
  return threads;
}

// What a child that closes its descriptors shares with the program: a mapping, since it keeps
// no descriptor to report on.
struct DaemonShared {
  std::atomic<int> ready;  // registered, descriptors closed and the files open
  std::atomic<int> shutdowns;
  std::atomic<int> logoffs;
  std::atomic<int> quit;  // the program lets the child end
};
DaemonShared* g_daemon = nullptr;

int CountShutdown(int64_t* answer) {
  if (answer != nullptr) *answer = 0;
  g_daemon->shutdowns++;
  return 0;
}

int CountLogoff(int64_t* answer) {
  if (answer != nullptr) *answer = 0;
  g_daemon->logoffs++;
  return 0;
}

// Sleeps, rather than waits in a call that takes no time out, so that a signal's handler runs
// on this thread under ThreadSanitizer too.
void WaitForQuit() {
  while (g_daemon->quit == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void CloseFrom(int first) {
  if (close_range(static_cast<unsigned>(first), ~0U, 0) == 0) return;
  const long most = sysconf(_SC_OPEN_MAX);
  for (long fd = first; fd < (most > 0 ? most : 1024); ++fd) close(static_cast<int>(fd));
}

bool WaitFor(const std::atomic<int>& value, Clock::time_point until) {
  while (value == 0 && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return value != 0;
}

// The child's CPU time in milliseconds, -1 when it cannot be read.
long CpuMs(clockid_t clock) {
  timespec used = {};
  if (clock_gettime(clock, &used) != 0) return -1;
  return used.tv_sec * 1000L + used.tv_nsec / 1000000L;
}

struct DaemonOutcome {
  bool handled = false;  // both handlers ran, and the child ended as it should
  bool hung = false;
  long idle_cpu_ms = -1;   // CPU time while it waited for nothing
  long bytes_written = 0;  // into the files it opened
};

DaemonOutcome DaemonChild(const std::string& where, const std::string& folder, int index,
                          int within_ms) {
  DaemonOutcome outcome;
  for (std::atomic<int>* value :
       {&g_daemon->ready, &g_daemon->shutdowns, &g_daemon->logoffs, &g_daemon->quit}) {
    *value = 0;
  }
  std::vector<std::string> files;
  for (int n = 0; n < 4; ++n) {
    files.push_back(folder + "/child" + std::to_string(index) + "-" + std::to_string(n));
  }
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) return outcome;
  if (child == 0) {
    FollowParent(parent);
    const bool before = where == "after-thread";
    pthread_t waiting = pthread_t();
    if (before) waiting = StartChildThread(WaitForQuit);
    auto register_keys = [] {
      SystemEvents* events = GetSystemEvents();
      events->Register(CountShutdown, SYSTEM_MESSAGE_QUERY_END_SESSION, SYSTEM_PARAMETER_SHUTDOWN);
      events->Register(CountLogoff, SYSTEM_MESSAGE_QUERY_END_SESSION, SYSTEM_PARAMETER_LOGOFF);
    };
    // The library adds its signal and event threads, and a bus watcher for a while.
    const int threads = ThreadsNamed(nullptr) + 2;
    if (where == "thread") {
      pthread_join(StartChildThread(register_keys), nullptr);
    } else {
      register_keys();
    }
    // The watcher's connection is the bus library's to close: it gives up on the missing bus
    // at once, and is let end first.
    const auto ended = Clock::now() + std::chrono::seconds(2);
    while (ThreadsNamed(nullptr) != threads && Clock::now() < ended) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // As a daemon does, and then files that take the lowest numbers.
    CloseFrom(3);
    for (const std::string& file : files) {
      if (open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) < 0) _exit(5);
    }
    g_daemon->ready = 1;
    WaitForQuit();
    if (before) pthread_join(waiting, nullptr);
    _exit(0);
  }
  const auto until = Clock::now() + std::chrono::milliseconds(within_ms);
  clockid_t clock;
  if (WaitFor(g_daemon->ready, until) && clock_getcpuclockid(child, &clock) == 0) {
    const long start = CpuMs(clock);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long end = CpuMs(clock);
    if (start >= 0 && end >= 0) outcome.idle_cpu_ms = end - start;
    kill(child, SIGTERM);
    const bool shutdown = WaitFor(g_daemon->shutdowns, until);
    kill(child, SIGHUP);
    const bool logoff = WaitFor(g_daemon->logoffs, until);
    outcome.handled = shutdown && logoff;
  }
  g_daemon->quit = 1;
  Children children;
  children.pids.push_back(child);
  Reap(children, until + std::chrono::milliseconds(1000));
  outcome.hung = children.hung > 0;
  outcome.handled = outcome.handled && children.succeeded == 1;
  for (const std::string& file : files) {
    struct stat written = {};
    if (stat(file.c_str(), &written) == 0) outcome.bytes_written += written.st_size;
    unlink(file.c_str());
  }
  return outcome;
}

int DaemonChildren(const std::string& where, int count, int within_ms, const std::string& folder) {
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vantor-test-bus", 1);
  GetSystemEvents()->Register(Counting, kDelivered, 0);
  void* shared = mmap(nullptr, sizeof(DaemonShared), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return 1;
  g_daemon = new (shared) DaemonShared();
  int handled = 0;
  int spinning = 0;
  int written = 0;
  int hung = 0;
  long most_cpu_ms = 0;
  for (int i = 0; i < count; ++i) {
    const DaemonOutcome outcome = DaemonChild(where, folder, i, within_ms);
    handled += outcome.handled ? 1 : 0;
    // A core that spins uses the whole 300 ms.
    spinning += outcome.idle_cpu_ms < 0 || outcome.idle_cpu_ms > 100 ? 1 : 0;
    written += outcome.bytes_written > 0 ? 1 : 0;
    hung += outcome.hung ? 1 : 0;
    most_cpu_ms = std::max(most_cpu_ms, outcome.idle_cpu_ms);
  }
  printf("forked %d handled %d spinning %d written %d hung %d most_cpu_ms %ld\n", count, handled,
         spinning, written, hung, most_cpu_ms);
  return 0;
}

// The handler forks for the thread that delivers; children end from their own thread.
std::string g_fork_shape;
std::mutex g_forked_mutex;
std::vector<pid_t> g_forked;
pid_t g_parent = 0;

std::atomic<int> g_scribbled{0};

// A child's thread that fills its stack: should it be the stack of a thread the parent had, what
// lived there is overwritten, as it would be by the thread's work.
void Scribble() {
  char filling[64 * 1024];
  std::memset(filling, 0xA5, sizeof(filling));
  asm volatile("" : : "r"(filling) : "memory");
  g_scribbled++;
}

int ForkingHandler(int64_t* answer) {
  const pid_t child = fork();
  if (child == 0) {
    FollowParent(g_parent);
    // The library's threads, made here, may take the stacks of the parent's threads, the
    // deliverer's among them.
    if (g_fork_shape == "register") GetSystemEvents()->Register(Counting, kDelivered, 1);
    // More threads than the parent had, so that one of them takes the deliverer's stack.
    const int threads = 4;
    for (int i = 1; i < threads; ++i) {
      DetachChildThread([] {
        Scribble();
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
      });
    }
    DetachChildThread([] {
      Scribble();
      // Long enough for the handler to have returned into the library.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      SystemEvents* events = GetSystemEvents();
      events->Register(Counting, kDelivered, 1);
      int64_t answer = 0;
      const bool ok = events->Deliver(kDelivered, 1, &answer) && answer == 1;
      _exit(ok ? 0 : 1);
    });
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (g_scribbled < threads && Clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    *answer = 7;
    return 0;
  }
  if (child > 0) {
    std::lock_guard<std::mutex> lock(g_forked_mutex);
    g_forked.push_back(child);
  }
  *answer = 7;
  return 0;
}

int ForkInHandlers(const std::string& shape, int count, int within_ms) {
  g_fork_shape = shape;
  g_parent = getpid();
  SystemEvents* events = GetSystemEvents();
  events->Register(ForkingHandler, kDelivered, 0);
  int wrong_answers = 0;
  std::thread deliverer([&] {
    for (int i = 0; i < count; ++i) {
      int64_t answer = 0;
      if (!events->Deliver(kDelivered, 0, &answer) || answer != 7) wrong_answers++;
    }
  });
  deliverer.join();
  Children children;
  {
    std::lock_guard<std::mutex> lock(g_forked_mutex);
    children.pids = g_forked;
  }
  Reap(children, Clock::now() + std::chrono::milliseconds(within_ms));
  int crashed = 0;
  for (int status : children.statuses) crashed += WIFSIGNALED(status) ? 1 : 0;
  printf("forked %zu hung %d failed %d crashed %d wrong_answers %d\n", children.pids.size(),
         children.hung, children.failed, crashed, wrong_answers);
  return 0;
}

// The break callback: forks once for each break the parent sends itself.
std::atomic<int> g_breaks{0};
std::atomic<int> g_child_calls{0};
std::atomic<int> g_child_running{0};
std::atomic<bool> g_child_overlapped{false};

void ChildBreak() {
  if (g_child_running.fetch_add(1) > 0) g_child_overlapped = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  g_child_running--;
  g_child_calls++;
}

void ForkingBreak() {
  const pid_t child = fork();
  if (child == 0) {
    FollowParent(g_parent);
    get_signal_handler()->Register(ChildBreak);
    DetachChildThread([] {
      // Not under the name it would take from the thread that made it.
      pthread_setname_np(pthread_self(), "child-breaks");
      for (int i = 0; i < 4; ++i) {
        kill(getpid(), SIGINT);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      const auto until = Clock::now() + std::chrono::seconds(2);
      while (g_child_calls < 4 && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      // Counted once every call has ended: a second break thread would still be there.
      const int threads = ThreadsNamed("vantor-break");
      if (g_child_overlapped) _exit(10);
      if (threads != 1) _exit(11);
      // Breaks that come while one is still pending are one signal.
      if (g_child_calls < 2) _exit(12);
      _exit(0);
    });
    return;
  }
  if (child > 0) {
    std::lock_guard<std::mutex> lock(g_forked_mutex);
    g_forked.push_back(child);
  }
  g_breaks++;
}

int ForkInBreaks(int count, int within_ms) {
  g_parent = getpid();
  get_signal_handler()->Register(ForkingBreak);
  for (int i = 0; i < count; ++i) {
    kill(getpid(), SIGINT);
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (g_breaks <= i && Clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  get_signal_handler()->Unregister();
  Children children;
  {
    std::lock_guard<std::mutex> lock(g_forked_mutex);
    children.pids = g_forked;
  }
  Reap(children, Clock::now() + std::chrono::milliseconds(within_ms));
  int by_code[13] = {};
  for (int status : children.statuses) {
    if (WIFEXITED(status) && WEXITSTATUS(status) >= 10 && WEXITSTATUS(status) <= 12) {
      by_code[WEXITSTATUS(status)]++;
    }
  }
  printf("forked %zu hung %d overlapped %d many_threads %d missing_calls %d failed %d\n",
         children.pids.size(), children.hung, by_code[10], by_code[11], by_code[12],
         children.failed);
  return 0;
}

long NowUs() {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
          .count());
}

// A child that registers the shutdown query ends with this code once its handler has run.
constexpr int kShutdownAnswered = 42;

int EndOnShutdown(int64_t* answer) {
  if (answer != nullptr) *answer = 0;
  _exit(kShutdownAnswered);
}

// Forks `count` children, `batch` at a time, from a program that registers nothing. Each child
// registers the shutdown query (WHERE as for "signals") and then waits for good; the program
// sends it a SIGTERM a random 0 to `max_delay_us` after fork() returns, so that the signal lands
// anywhere in the registration. A child whose handler ran or that the signal ended is done; one
// still there `settle_ms` after its batch's last signal lost it, and spins when it used more
// than a tenth of a core while it was watched for 100 ms (a waiting one uses next to none).
int SignalWhileRegistering(int count, int batch, int max_delay_us, int settle_ms,
                           const std::string& where) {
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vantor-test-bus", 1);
  const unsigned seed = static_cast<unsigned>(NowUs());
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delays(0, std::max(max_delay_us, 0));
  const pid_t parent = getpid();
  int forked = 0;
  int handled = 0;
  int by_term = 0;
  int lost = 0;
  int spinning = 0;
  int other = 0;
  long most_cpu_ms = 0;
  for (int first = 0; first < count; first += batch) {
    std::vector<pid_t> running;
    for (int i = first; i < std::min(count, first + batch); ++i) {
      const auto delay = std::chrono::microseconds(delays(random));
      const pid_t child = fork();
      if (child < 0) break;
      const auto returned = Clock::now();
      if (child == 0) {
        FollowParent(parent);
        auto register_shutdown = [] {
          GetSystemEvents()->Register(EndOnShutdown, SYSTEM_MESSAGE_QUERY_END_SESSION,
                                      SYSTEM_PARAMETER_SHUTDOWN);
        };
        if (where == "thread") {
          pthread_join(StartChildThread(register_shutdown), nullptr);
        } else {
          register_shutdown();
        }
        // Sleeps, so that a handler runs on this thread under ThreadSanitizer too.
        for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      // Spun rather than slept: a sleep overshoots by as much as the whole range.
      while (Clock::now() - returned < delay) {
      }
      kill(child, SIGTERM);
      running.push_back(child);
      forked++;
    }
    const auto settled = Clock::now() + std::chrono::milliseconds(settle_ms);
    while (!running.empty()) {
      for (size_t i = 0; i < running.size();) {
        int status = 0;
        if (waitpid(running[i], &status, WNOHANG) != running[i]) {
          ++i;
          continue;
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == kShutdownAnswered) {
          handled++;
        } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) {
          by_term++;
        } else {
          other++;
        }
        running.erase(running.begin() + static_cast<long>(i));
      }
      if (running.empty() || Clock::now() >= settled) break;
      usleep(1000);
    }
    // What is left lost its signal: watched together, then killed.
    std::vector<clockid_t> clocks(running.size());
    std::vector<long> started(running.size(), -1);
    for (size_t i = 0; i < running.size(); ++i) {
      if (clock_getcpuclockid(running[i], &clocks[i]) == 0) started[i] = CpuMs(clocks[i]);
    }
    if (!running.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (size_t i = 0; i < running.size(); ++i) {
      const long ended = started[i] >= 0 ? CpuMs(clocks[i]) : -1;
      const long used = started[i] >= 0 && ended >= 0 ? ended - started[i] : -1;
      kill(running[i], SIGKILL);
      waitpid(running[i], nullptr, 0);
      lost++;
      spinning += used > 10 ? 1 : 0;
      most_cpu_ms = std::max(most_cpu_ms, used);
    }
  }
  printf("forked %d handled %d by_term %d lost %d spinning %d other %d most_cpu_ms %ld seed %u\n",
         forked, handled, by_term, lost, spinning, other, most_cpu_ms, seed);
  return 0;
}

// How long a fork takes, in microseconds, -1 when it failed; the child ends at once.
long TimeAFork() {
  const long start = NowUs();
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(0);
  const long took = NowUs() - start;
  waitpid(child, nullptr, 0);
  return took;
}

int TimeTheFirstFork(const char* address) {
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address, 1);
  GetSystemEvents()->Register(Counting, kDelivered, 0);
  printf("first_fork_us %ld\n", TimeAFork());
  return 0;
}

// The first fork on the watcher's thread, timed by fork handlers around the library's.
std::atomic<long> g_bus_fork_start_us{0};
std::atomic<long> g_bus_fork_us{-1};

bool OnTheBusThread() {
  char name[16] = "";
  pthread_getname_np(pthread_self(), name, sizeof(name));
  return std::string(name) == "vantor-bus";
}
void NoteForkStart() {
  if (OnTheBusThread()) g_bus_fork_start_us = NowUs();
}
void NoteForkEnd() {
  if (OnTheBusThread() && g_bus_fork_us < 0) g_bus_fork_us = NowUs() - g_bus_fork_start_us;
}

int ForkOnTheBusThread(int within_ms) {
  // The library's fork handlers first, so that these run before and after them.
  GetSystemEvents();
  // A console break callback too, as the console program has: a fork that waits for the
  // watcher must hold none of the break handler's locks meanwhile.
  get_signal_handler()->Register(OnBreak);
  pthread_atfork(NoteForkStart, NoteForkEnd, nullptr);
  // A bus program on the connection's two ends: the bus library forks to start it. (It
  // complains on standard error of its input, which the connection makes non-blocking.)
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unixexec:path=/bin/cat", 1);
  std::atomic<long> first_fork_us{-1};
  std::atomic<long> later_fork_us{-1};
  std::atomic<bool> done{false};
  auto report = [&] {
    printf("bus_fork_us %ld first_fork_us %ld later_fork_us %ld\n", g_bus_fork_us.load(),
           first_fork_us.load(), later_fork_us.load());
  };
  // A fork that hangs does so for good: the report comes all the same.
  std::thread watchdog([&] {
    const auto until = Clock::now() + std::chrono::milliseconds(within_ms);
    while (!done && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (done) return;
    report();
    _exit(0);
  });
  GetSystemEvents()->Register(Counting, kDelivered, 0);
  // While the watcher starts the bus, and so forks itself.
  first_fork_us = TimeAFork();
  while (g_bus_fork_us < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::thread([&] { later_fork_us = TimeAFork(); }).join();
  done = true;
  watchdog.join();
  report();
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
  if (scene == "signals" && (argc == 7 || argc == 8)) {
    return SignalChildren(argv[2], argv[3], argv[4], atoi(argv[5]), atoi(argv[6]),
                          argc == 8 ? argv[7] : "main");
  }
  if (scene == "grandchildren" && argc == 6) {
    printf("%s\n", KillGrandchildren(argv[2], atoi(argv[3]), atoi(argv[4]), atoi(argv[5])).c_str());
    return 0;
  }
  if (scene == "daemon" && argc == 6) {
    return DaemonChildren(argv[2], atoi(argv[3]), atoi(argv[4]), argv[5]);
  }
  if (scene == "handler-fork" && argc == 5) {
    return ForkInHandlers(argv[2], atoi(argv[3]), atoi(argv[4]));
  }
  if (scene == "break-fork" && argc == 4) return ForkInBreaks(atoi(argv[2]), atoi(argv[3]));
  if (scene == "bus-thread-fork" && argc == 3) return ForkOnTheBusThread(atoi(argv[2]));
  if (scene == "term-while-registering" && (argc == 6 || argc == 7)) {
    return SignalWhileRegistering(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]),
                                  argc == 7 ? argv[6] : "main");
  }
  fprintf(stderr,
          "usage: %s deliver CHILDREN TIMEOUT-MS | bus ADDRESS CHILDREN WITHIN-MS |"
          " first-fork ADDRESS | signals KEYS SCRIPT EXPECTED CHILDREN WITHIN-MS [WHERE] |"
          " grandchildren WHERE GRANDCHILDREN DELAY-US WITHIN-MS |"
          " daemon WHERE CHILDREN WITHIN-MS FOLDER | handler-fork SHAPE CHILDREN WITHIN-MS |"
          " break-fork CHILDREN WITHIN-MS | bus-thread-fork WITHIN-MS |"
          " term-while-registering CHILDREN BATCH MAX-DELAY-US SETTLE-MS [WHERE]\n",
          argv[0]);
  return 2;
}
