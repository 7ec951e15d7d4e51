#include "SystemBusWatcher.h"

#ifdef VANTOR_HAVE_SD_BUS

#include <cstdlib>
#include <pthread.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include "ForkChild.h"
#include "PosixSystemEvents.h"

namespace {

// A forked child has only the forking thread: a lock that the watcher held at the fork (the
// allocator's, the thread registry's) would stay locked in it for good. So a fork waits until
// the watcher runs no code of its own: it is waiting on the bus, it has stopped between two
// steps for the fork, or it has ended and is joined. None of its steps blocks: signing in and
// every request to the bus go on while it waits there, so a bus that never answers holds back
// no fork.
//
// The bus library forks on the watcher's thread itself to start a bus program (an address
// "unixexec:"), in the middle of a step. That fork does not wait: the watcher runs nothing
// else meanwhile. A fork on another thread may wait for that step all the same: it holds no
// lock of the library's while it waits (this is the library's first fork handler), so the
// watcher's fork goes through meanwhile.
enum Phase { kNotStarted, kBusy, kWaiting, kEnded, kJoined, kDetached };

pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_phase_changed = PTHREAD_COND_INITIALIZER;
Phase g_phase = kNotStarted;
int g_forks_waiting = 0;      // forks on other threads that wait for the watcher to be idle
bool g_fork_counted = false;  // the fork under way is one of g_forks_waiting
pthread_t g_thread;
// The watcher's connection whenever it is not busy, so that a child can let go of it.
sd_bus* g_bus = nullptr;
int g_bus_fd = -1;
// A child's copy of its parent's connection: never used, kept where a leak check finds it.
sd_bus* g_parents_bus = nullptr;

// Called with g_mutex held.
bool OnWatcherThread() {
  return (g_phase == kBusy || g_phase == kWaiting) && pthread_equal(g_thread, pthread_self());
}

// Called with g_mutex held.
void SetPhase(Phase phase) {
  // Once let go at exit, nobody waits for it or joins it any more.
  if (g_phase != kDetached) g_phase = phase;
  pthread_cond_broadcast(&g_phase_changed);
}

// Called with g_mutex held.
void SetIdle(sd_bus* bus) {
  g_bus = bus;
  const int fd = bus != nullptr ? sd_bus_get_fd(bus) : -1;
  g_bus_fd = fd >= 0 ? fd : -1;
  SetPhase(kWaiting);
}

// From the watcher between two steps: a fork that waits goes first, so that however busy the
// bus keeps the watcher, a fork waits for one step at most.
void LetAForkGoFirst(sd_bus* bus) {
  pthread_mutex_lock(&g_mutex);
  if (g_forks_waiting > 0) {
    SetIdle(bus);
    while (g_forks_waiting > 0) pthread_cond_wait(&g_phase_changed, &g_mutex);
    SetPhase(kBusy);
  }
  pthread_mutex_unlock(&g_mutex);
}

void EnterWaiting(sd_bus* bus) {
  pthread_mutex_lock(&g_mutex);
  SetIdle(bus);
  pthread_mutex_unlock(&g_mutex);
}

void EnterBusy() {
  pthread_mutex_lock(&g_mutex);
  SetPhase(kBusy);
  pthread_mutex_unlock(&g_mutex);
}

void EnterEnded() {
  pthread_mutex_lock(&g_mutex);
  g_bus = nullptr;
  g_bus_fd = -1;
  SetPhase(kEnded);
  pthread_mutex_unlock(&g_mutex);
}

// Called with g_mutex held. After the thread's last step it still tears itself down (its
// allocator cache, its registrations), which only joining waits for.
void JoinIfEnded() {
  if (g_phase != kEnded) return;
  pthread_join(g_thread, nullptr);
  g_phase = kJoined;
}

// The watcher is not left behind as a thread that nobody reaped: joined when the process exits
// if it has ended, let go otherwise (it may wait on the bus for good).
void JoinAtExit() {
  pthread_mutex_lock(&g_mutex);
  if (g_phase == kBusy || g_phase == kWaiting) {
    pthread_detach(g_thread);
    g_phase = kDetached;
  }
  JoinIfEnded();
  pthread_mutex_unlock(&g_mutex);
}

const char kLogin[] = "org.freedesktop.login1";
const char kLoginPath[] = "/org/freedesktop/login1";
const char kManager[] = "org.freedesktop.login1.Manager";
const char kSession[] = "org.freedesktop.login1.Session";

int OnPrepareForSleep(sd_bus_message* message, void*, sd_bus_error*) {
  int going_to_sleep = 0;
  if (sd_bus_message_read(message, "b", &going_to_sleep) < 0) return 0;
  if (going_to_sleep) {
    PosixSystemEvents::Instance()->Post(SYSTEM_MESSAGE_POWER_BROADCAST, SYSTEM_PARAMETER_SUSPEND);
  }
  return 0;
}

int OnSessionLock(sd_bus_message*, void*, sd_bus_error*) {
  PosixSystemEvents::Instance()->Post(SYSTEM_MESSAGE_SESSION_CHANGE, SYSTEM_PARAMETER_SESSION_LOCK);
  return 0;
}

// The answer to which session this process runs in: its lock is watched from then on. An
// error (no login service, no session) leaves only sleep watched.
int OnOwnSession(sd_bus_message* reply, void*, sd_bus_error*) {
  if (sd_bus_message_is_method_error(reply, nullptr)) return 0;
  const char* object = nullptr;
  if (sd_bus_message_read(reply, "o", &object) < 0 || object == nullptr) return 0;
  sd_bus_match_signal_async(sd_bus_message_get_bus(reply), nullptr, kLogin, object, kSession,
                            "Lock", OnSessionLock, nullptr, nullptr);
  return 0;
}

void* WatchBus(void*) {
  pthread_setname_np(pthread_self(), "vantor-bus");
  sd_bus* bus = nullptr;
  // Opening only starts the connection; the sign-in and the answers arrive in the loop.
  if (sd_bus_open_system(&bus) < 0) {
    EnterEnded();
    return nullptr;
  }
  // A match that the bus refuses closes the connection, which ends the loop.
  bool asked =
      sd_bus_match_signal_async(bus, nullptr, kLogin, kLoginPath, kManager, "PrepareForSleep",
                                OnPrepareForSleep, nullptr, nullptr) >= 0;
  if (asked) {
    sd_bus_call_method_async(bus, nullptr, kLogin, kLoginPath, kManager, "GetSessionByPID",
                             OnOwnSession, nullptr, "u", static_cast<uint32_t>(getpid()));
  }
  while (asked) {
    int result = sd_bus_process(bus, nullptr);
    if (result < 0) break;
    if (result > 0) {
      LetAForkGoFirst(bus);
      continue;
    }
    // Waiting on the bus only polls its socket and allocates nothing: a fork may go ahead.
    EnterWaiting(bus);
    result = sd_bus_wait(bus, UINT64_MAX);
    EnterBusy();
    if (result < 0) break;
  }
  // Not flushed: what is still unsent are requests nobody waits for, and flushing could block.
  sd_bus_close(bus);
  sd_bus_unref(bus);
  EnterEnded();
  return nullptr;
}

}  // namespace

namespace vantor {
namespace internal {

void StartSystemBusWatcher() {
  pthread_mutex_lock(&g_mutex);
  if (g_phase == kNotStarted) {
    static const bool registered = atexit(JoinAtExit) == 0;
    static_cast<void>(registered);
    // Busy from before it exists, so that a fork right after this waits for its start too.
    g_phase = kBusy;
    if (pthread_create(&g_thread, nullptr, WatchBus, nullptr) != 0) g_phase = kNotStarted;
  }
  pthread_mutex_unlock(&g_mutex);
}

void SystemBusWatcherForkPrepare() {
  pthread_mutex_lock(&g_mutex);
  const bool counted = !OnWatcherThread();
  if (counted) {
    ++g_forks_waiting;
    while (g_phase == kBusy) pthread_cond_wait(&g_phase_changed, &g_mutex);
    JoinIfEnded();
  }
  // Set last: another fork, on the watcher's thread, may have come and gone meanwhile.
  g_fork_counted = counted;
  // Held until the fork is over, so that the watcher cannot become busy again meanwhile.
}

void SystemBusWatcherForkParent() {
  if (g_fork_counted) --g_forks_waiting;
  g_fork_counted = false;
  pthread_cond_broadcast(&g_phase_changed);
  pthread_mutex_unlock(&g_mutex);
}

void SystemBusWatcherForkChild() {
  // The child has no watcher; it signs in anew when it registers. Its copy of the parent's
  // connection is let go unused: the bus would otherwise see the parent's connection open
  // for as long as the child lives.
  if (g_bus != nullptr) g_parents_bus = g_bus;
  if (g_bus_fd >= 0) close(g_bus_fd);
  g_bus = nullptr;
  g_bus_fd = -1;
  g_forks_waiting = 0;
  g_fork_counted = false;
  g_phase = kNotStarted;
  RenewInChild(g_phase_changed);
  pthread_mutex_unlock(&g_mutex);
}

}  // namespace internal
}  // namespace vantor

#else

namespace vantor {
namespace internal {

void StartSystemBusWatcher() {}
void SystemBusWatcherForkPrepare() {}
void SystemBusWatcherForkParent() {}
void SystemBusWatcherForkChild() {}

}  // namespace internal
}  // namespace vantor

#endif
