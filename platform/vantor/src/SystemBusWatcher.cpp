#include "SystemBusWatcher.h"

#ifdef VANTOR_HAVE_SD_BUS

#include <cstdlib>
#include <pthread.h>
#include <string>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include "ForkChild.h"
#include "PosixSystemEvents.h"

namespace {

// A forked child has only the forking thread: a lock that the watcher held at the fork (the
// allocator's, the thread registry's) would stay locked in it for good. So a fork waits until
// the watcher runs no code of its own: it is waiting on the bus, or it has ended and is joined.
enum Phase { kNotStarted, kBusy, kWaiting, kEnded, kJoined, kDetached };

pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_phase_changed = PTHREAD_COND_INITIALIZER;
Phase g_phase = kNotStarted;
pthread_t g_thread;

void EnterPhase(Phase phase) {
  pthread_mutex_lock(&g_mutex);
  // Once let go at exit, nobody waits for it or joins it any more.
  if (g_phase != kDetached) g_phase = phase;
  pthread_cond_broadcast(&g_phase_changed);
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

// The session object of this process, empty when it runs outside a login session.
std::string OwnSessionPath(sd_bus* bus) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  std::string path;
  if (sd_bus_call_method(bus, kLogin, kLoginPath, kManager, "GetSessionByPID", &error, &reply, "u",
                         static_cast<uint32_t>(getpid())) >= 0) {
    const char* object = nullptr;
    if (sd_bus_message_read(reply, "o", &object) >= 0 && object != nullptr) path = object;
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return path;
}

void* WatchBus(void*) {
  pthread_setname_np(pthread_self(), "vantor-bus");
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) {
    EnterPhase(kEnded);
    return nullptr;
  }
  bool watching = false;
  if (sd_bus_match_signal(bus, nullptr, kLogin, kLoginPath, kManager, "PrepareForSleep",
                          OnPrepareForSleep, nullptr) >= 0) {
    watching = true;
  }
  std::string session = OwnSessionPath(bus);
  if (!session.empty() && sd_bus_match_signal(bus, nullptr, kLogin, session.c_str(), kSession,
                                              "Lock", OnSessionLock, nullptr) >= 0) {
    watching = true;
  }
  while (watching) {
    int result = sd_bus_process(bus, nullptr);
    if (result < 0) break;
    if (result > 0) continue;
    // Waiting on the bus only polls its socket and allocates nothing: a fork may go ahead.
    EnterPhase(kWaiting);
    result = sd_bus_wait(bus, UINT64_MAX);
    EnterPhase(kBusy);
    if (result < 0) break;
  }
  sd_bus_flush_close_unref(bus);
  EnterPhase(kEnded);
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
  while (g_phase == kBusy) pthread_cond_wait(&g_phase_changed, &g_mutex);
  JoinIfEnded();
  // Held until the fork is over, so that the watcher cannot become busy again meanwhile.
}

void SystemBusWatcherForkParent() { pthread_mutex_unlock(&g_mutex); }

void SystemBusWatcherForkChild() {
  // The child has no watcher; the parent's waiters on the condition are not there either.
  pthread_mutex_unlock(&g_mutex);
  RenewInChild(g_phase_changed);
  g_phase = kNotStarted;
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
