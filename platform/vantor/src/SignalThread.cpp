#include "SignalThread.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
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
// on such a thread and passes them to the signal thread through this pipe; the signal thread
// takes those that every thread blocks from a signal descriptor.
const int kHandled[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
std::atomic<int> g_forward_read{-1};
std::atomic<int> g_forward_write{-1};
int g_pending_signals = -1;
struct sigaction g_actions_before[sizeof(kHandled) / sizeof(kHandled[0])];

void ForwardSignal(int signal_number) {
  const int saved_errno = errno;
  const unsigned char number = static_cast<unsigned char>(signal_number);
  // Never blocks: a full pipe already holds more than the signal thread will act on.
  const ssize_t written = write(g_forward_write.load(std::memory_order_relaxed), &number, 1);
  static_cast<void>(written);
  errno = saved_errno;
}

// Called with g_start_mutex held, in a forked child.
bool StartForwarding() {
  const int pending = signalfd(-1, &g_handled_signals, SFD_NONBLOCK | SFD_CLOEXEC);
  if (pending < 0) return false;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    close(pending);
    return false;
  }
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  g_pending_signals = pending;
  g_forward_read.store(ends[0], std::memory_order_relaxed);
  g_forward_write.store(ends[1], std::memory_order_relaxed);
  struct sigaction action = {};
  action.sa_handler = ForwardSignal;
  action.sa_mask = g_handled_signals;
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < sizeof(kHandled) / sizeof(kHandled[0]); ++i) {
    sigaction(kHandled[i], &action, &g_actions_before[i]);
  }
  return true;
}

// Called with g_start_mutex held. Only async-signal-safe calls: it also runs in a fork handler.
void StopForwarding() {
  const int read_end = g_forward_read.exchange(-1, std::memory_order_relaxed);
  if (read_end < 0) return;
  for (size_t i = 0; i < sizeof(kHandled) / sizeof(kHandled[0]); ++i) {
    sigaction(kHandled[i], &g_actions_before[i], nullptr);
  }
  close(read_end);
  close(g_forward_write.exchange(-1, std::memory_order_relaxed));
  close(g_pending_signals);
  g_pending_signals = -1;
}

// The next signal for the thread: from sigwait in the process that loaded the library; in a
// forked child from the signal descriptor or the handler's pipe.
int NextSignal(int forward_read, int pending) {
  int signal_number = 0;
  if (forward_read < 0) return sigwait(&g_handled_signals, &signal_number) == 0 ? signal_number : 0;
  pollfd ready[2] = {{pending, POLLIN, 0}, {forward_read, POLLIN, 0}};
  if (poll(ready, 2, -1) <= 0) return 0;
  if ((ready[0].revents & POLLIN) != 0) {
    signalfd_siginfo taken;
    if (read(pending, &taken, sizeof(taken)) == sizeof(taken)) {
      return static_cast<int>(taken.ssi_signo);
    }
  }
  unsigned char number = 0;
  if ((ready[1].revents & POLLIN) != 0 && read(forward_read, &number, 1) == 1) return number;
  return 0;
}

void* SignalLoop(void*) {
  pthread_setname_np(pthread_self(), "vantor-signals");
  pthread_mutex_lock(&g_start_mutex);
  g_starting = false;
  pthread_cond_broadcast(&g_start_changed);
  const int forward_read = g_forward_read.load(std::memory_order_relaxed);
  const int pending = g_pending_signals;
  pthread_mutex_unlock(&g_start_mutex);
  for (;;) {
    const int signal_number = NextSignal(forward_read, pending);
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
}

void SignalThreadForkParent() { pthread_mutex_unlock(&g_start_mutex); }

// A forked child has no signal thread, and makes none here: making a thread allocates, and
// could wait for good on a lock that one of the parent's threads held at the fork. It gets the
// mask the process started with, so that until it registers anything signals act on it as on
// any other process (and on a program it executes), as they do on a process that has
// registered nothing. Its first registration blocks them again and starts the thread.
void SignalThreadForkChild() {
  g_starting = false;
  g_running.store(false, std::memory_order_relaxed);
  // A child of a forked child: the signals' handlers and pipe are its parent's.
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
    if (!StartForwarding()) {
      pthread_sigmask(SIG_SETMASK, &before, nullptr);
    } else if (!StartLocked()) {
      StopForwarding();
      pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
  }
  pthread_mutex_unlock(&g_start_mutex);
}

void TakeDefaultAction(int signal_number) {
  RestoreTerminal();
  signal(signal_number, SIG_DFL);
  // The signal is blocked everywhere: make it pending on this thread, then let it through.
  pthread_kill(pthread_self(), signal_number);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  // Only reached when the default action does not end the process.
  pthread_sigmask(SIG_BLOCK, &one, nullptr);
}

}  // namespace internal
}  // namespace vantor
