#include "SignalThread.h"

#include <atomic>
#include <cerrno>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ForkChild.h"
#include "PosixConsole.h"
#include "PosixSignalHandler.h"
#include "PosixSystemEvents.h"

namespace {

sigset_t g_original_mask;
sigset_t g_handled_signals;

// Until the thread waits for its first signal it is still starting, and its start-up may hold
// locks (the thread registry's, the allocator's) that nothing would release in a child forked
// meanwhile: a fork waits for it.
pthread_mutex_t g_start_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_start_changed = PTHREAD_COND_INITIALIZER;
bool g_starting = false;
// Whether this process has its signal thread: a forked child starts without one.
std::atomic<bool> g_running{false};
// None could be made as the library loaded, and the signals were let through.
bool g_given_up = false;

// A forked child cannot block the signals in threads it made before it registered, and the
// kernel may give a signal to any of them. So there a handler of the library's catches them
// on such a thread and sends them on to the signal thread itself, where they wait, blocked,
// for its sigwait as the signals that every thread blocks do. Nothing of it is a descriptor,
// which a child may close (a daemon closes them all) and then reuse for a file.
const int kHandled[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr size_t kHandledCount = sizeof(kHandled) / sizeof(kHandled[0]);
// The signal thread's kernel thread id, once it has started.
std::atomic<pid_t> g_signal_thread_id{0};
// The process whose signal thread the handlers pass the signals to. A process forked from it
// has the handlers until its fork handler puts the earlier actions back, and for good when it
// was made without the fork handlers (_Fork, a bare clone).
std::atomic<pid_t> g_forwarding_process{0};
// Whether this process's handlers pass the signals on; only changed with g_start_mutex held.
bool g_forwarding = false;
// The actions the signals had before the handlers came.
struct sigaction g_actions_before[kHandledCount];
// The forking thread's mask, while a fork of a process with the handlers goes on; g_start_mutex
// is held meanwhile.
sigset_t g_mask_before_fork;
bool g_blocked_for_fork = false;

// The signal acts as it would without the library: the action it had before is put back and
// the signal sent again to this thread, where it is blocked until the handler returns.
void ActAsBefore(int signal_number, pid_t process) {
  for (size_t i = 0; i < kHandledCount; ++i) {
    if (kHandled[i] == signal_number) sigaction(signal_number, &g_actions_before[i], nullptr);
  }
  syscall(SYS_tgkill, process, gettid(), signal_number);
}

// Only async-signal-safe calls, and no lock: it also runs in a child that the fork has only
// just made.
void ForwardSignal(int signal_number) {
  const int saved_errno = errno;
  const pid_t process = getpid();
  const pid_t signal_thread = g_signal_thread_id.load(std::memory_order_relaxed);
  // tgkill, rather than pthread_kill, touches no lock and nothing of the thread's; with the
  // process id it never reaches a thread of another process. A signal with no signal thread to
  // go to (in a process forked from the registered one, which has none until it registers
  // itself) must not be lost. Nor may one that reached the signal thread itself go round: it
  // only lets the signals through to act by default.
  if (process != g_forwarding_process.load(std::memory_order_relaxed) ||
      signal_thread == gettid() ||
      syscall(SYS_tgkill, process, signal_thread, signal_number) != 0) {
    ActAsBefore(signal_number, process);
  }
  errno = saved_errno;
}

bool IsOurs(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == ForwardSignal;
}

// Called with g_start_mutex held, in a forked child whose signal thread is waiting.
void StartForwarding() {
  struct sigaction action = {};
  action.sa_handler = ForwardSignal;
  action.sa_mask = g_handled_signals;
  action.sa_flags = SA_RESTART;
  g_forwarding_process.store(getpid(), std::memory_order_relaxed);
  for (size_t i = 0; i < kHandledCount; ++i) {
    struct sigaction before;
    sigaction(kHandled[i], &action, &before);
    // Handlers still there from the process this one was forked from stand for the actions
    // that were there before them.
    if (!IsOurs(before)) g_actions_before[i] = before;
  }
  g_forwarding = true;
}

// Called with g_start_mutex held. Only async-signal-safe calls: it also runs in a fork handler.
void StopForwarding() {
  g_forwarding_process.store(0, std::memory_order_relaxed);
  if (!g_forwarding) return;
  g_forwarding = false;
  for (size_t i = 0; i < kHandledCount; ++i) {
    sigaction(kHandled[i], &g_actions_before[i], nullptr);
  }
}

void* SignalLoop(void*) {
  pthread_setname_np(pthread_self(), "vantor-signals");
  pthread_mutex_lock(&g_start_mutex);
  g_signal_thread_id.store(gettid(), std::memory_order_relaxed);
  g_starting = false;
  pthread_cond_broadcast(&g_start_changed);
  pthread_mutex_unlock(&g_start_mutex);
  for (;;) {
    int signal_number = 0;
    if (sigwait(&g_handled_signals, &signal_number) != 0) continue;
    switch (signal_number) {
      case SIGINT:
      case SIGQUIT:
        // The break callback may block, so it never runs on this thread.
        if (!PosixSignalHandler::Instance()->DispatchBreak()) {
          vantor::internal::TakeDefaultAction(signal_number);
        }
        break;
      case SIGTERM:
        if (!PosixSystemEvents::Instance()->SignalArrived(
                signal_number, SYSTEM_MESSAGE_QUERY_END_SESSION, SYSTEM_PARAMETER_SHUTDOWN)) {
          vantor::internal::TakeDefaultAction(signal_number);
        }
        break;
      case SIGHUP:
        if (!PosixSystemEvents::Instance()->SignalArrived(
                signal_number, SYSTEM_MESSAGE_QUERY_END_SESSION, SYSTEM_PARAMETER_LOGOFF)) {
          vantor::internal::TakeDefaultAction(signal_number);
        }
        break;
      default:
        break;
    }
  }
  return nullptr;
}

// Called with g_start_mutex held.
bool StartLocked() {
  if (g_running.load(std::memory_order_relaxed)) return true;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  g_starting = true;
  const bool started = pthread_create(&thread, &attributes, SignalLoop, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  if (started) {
    g_running.store(true, std::memory_order_release);
  } else {
    g_starting = false;
  }
  return started;
}

// Runs when the library loads, before main and before any thread of the program exists,
// so that every later thread inherits the blocked set.
__attribute__((constructor)) void BlockProcessSignals() {
  sigemptyset(&g_handled_signals);
  sigaddset(&g_handled_signals, SIGINT);
  sigaddset(&g_handled_signals, SIGQUIT);
  sigaddset(&g_handled_signals, SIGTERM);
  sigaddset(&g_handled_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &g_handled_signals, &g_original_mask);
  // A closed pipe, and a write past the file-size limit, show up as write errors (EPIPE,
  // EFBIG) instead of ending the program.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  // Without this thread a blocked signal would never act; it never ends and touches only
  // objects that are never destroyed, so it is harmless in programs that register nothing.
  pthread_mutex_lock(&g_start_mutex);
  if (!StartLocked()) {
    g_given_up = true;
    // Nobody could receive them: let the signals act as usual.
    pthread_sigmask(SIG_SETMASK, &g_original_mask, nullptr);
  }
  pthread_mutex_unlock(&g_start_mutex);
}

}  // namespace

namespace vantor {
namespace internal {

// Keeps the lock through the fork: in the child it is then this thread's to let go.
void SignalThreadForkPrepare() {
  pthread_mutex_lock(&g_start_mutex);
  while (g_starting) pthread_cond_wait(&g_start_changed, &g_start_mutex);
  // A child forked from a thread that takes the signals would be born with the handlers and
  // could get one before its fork handler has put the earlier actions back (a parent may send
  // one the moment fork returns). Born with them blocked, it keeps such a signal waiting until
  // then, and it acts as on any process.
  g_blocked_for_fork = g_forwarding;
  if (g_blocked_for_fork) pthread_sigmask(SIG_BLOCK, &g_handled_signals, &g_mask_before_fork);
}

void SignalThreadForkParent() {
  if (g_blocked_for_fork) pthread_sigmask(SIG_SETMASK, &g_mask_before_fork, nullptr);
  pthread_mutex_unlock(&g_start_mutex);
}

// A forked child has no signal thread, and makes none here: making a thread allocates, and
// could wait for good on a lock that one of the parent's threads held at the fork. It gets the
// mask the process started with, so that until it registers anything signals act on it as on
// any other process (and on a program it executes), as they do on a process that has
// registered nothing. Its first registration blocks them again and starts the thread.
void SignalThreadForkChild() {
  g_starting = false;
  g_running.store(false, std::memory_order_relaxed);
  // A child of a child that registered has that child's handlers, and no thread to pass to.
  StopForwarding();
  vantor::internal::RenewInChild(g_start_changed);
  pthread_mutex_unlock(&g_start_mutex);
  pthread_sigmask(SIG_SETMASK, &g_original_mask, nullptr);
}

void StartSignalThread() {
  if (g_running.load(std::memory_order_acquire)) return;
  pthread_mutex_lock(&g_start_mutex);
  if (!g_given_up && !g_running.load(std::memory_order_relaxed)) {
    // In a forked child: the thread that registers, and the library's threads made from it,
    // take the signals' mask. Threads the child made before keep the mask they have; a signal
    // that the kernel gives one of them reaches the signal thread through the handler.
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &g_handled_signals, &before);
    if (!StartLocked()) {
      pthread_sigmask(SIG_SETMASK, &before, nullptr);
    } else {
      // The handlers need the thread's id.
      while (g_starting) pthread_cond_wait(&g_start_changed, &g_start_mutex);
      StartForwarding();
    }
  }
  pthread_mutex_unlock(&g_start_mutex);
}

void TakeDefaultAction(int signal_number) {
  RestoreTerminal();
  // Held until the signal has acted: a child that registers on another thread meanwhile would
  // otherwise put the forwarding handler in place between the default and the unblocking, and
  // the handler would send the signal back to this very thread for good.
  pthread_mutex_lock(&g_start_mutex);
  struct sigaction by_default = {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  struct sigaction before;
  sigaction(signal_number, &by_default, &before);
  // The signal is blocked everywhere: make it pending on this thread, then let it through.
  pthread_kill(pthread_self(), signal_number);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  // Only reached when the default action does not end the process (a tracer took the signal).
  pthread_sigmask(SIG_BLOCK, &one, nullptr);
  sigaction(signal_number, &before, nullptr);
  pthread_mutex_unlock(&g_start_mutex);
}

}  // namespace internal
}  // namespace vantor
