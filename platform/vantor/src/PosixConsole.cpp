#include "PosixConsole.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace {

const int kEscape = 27;

struct TerminalState {
  std::mutex mutex;
  bool opened = false;
  int fd = -1;
  bool changed = false;
  bool restored = false;
  struct termios original;
};

TerminalState& Terminal() {
  static TerminalState* state = new TerminalState;
  return *state;
}

// Reading or setting the terminal from a background process group would stop the process.
bool InForeground(int fd) { return fd >= 0 && tcgetpgrp(fd) == getpgrp(); }

void RestoreAtExit() { vantor::internal::RestoreTerminal(); }

// Under the state's lock: the descriptor of /dev/tty, opened once; -1 without a terminal.
int OpenLocked(TerminalState& state) {
  if (!state.opened) {
    state.opened = true;
    state.fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  return state.fd;
}

// Under the state's lock: key-at-a-time input without echo. Only ICANON and ECHO change,
// so Ctrl+C still raises SIGINT and output keeps its line ends.
void ChangeModeLocked(TerminalState& state) {
  if (state.changed || state.restored || !InForeground(state.fd)) return;
  struct termios mode;
  if (tcgetattr(state.fd, &state.original) != 0) return;
  mode = state.original;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  if (tcsetattr(state.fd, TCSANOW, &mode) != 0) return;
  state.changed = true;
  atexit(RestoreAtExit);
}

}  // namespace

PosixConsole::PosixConsole() {
  TerminalState& state = Terminal();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (OpenLocked(state) >= 0) ChangeModeLocked(state);
}

int PosixConsole::ReadKey() {
  TerminalState& state = Terminal();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    int fd = OpenLocked(state);
    if (fd < 0 || !InForeground(fd)) return 0;
    ChangeModeLocked(state);
    char buffer[64];
    ssize_t count = read(fd, buffer, sizeof(buffer));
    if (count > 0) pending_.append(buffer, static_cast<size_t>(count));
  }
  while (!pending_.empty()) {
    unsigned char first = static_cast<unsigned char>(pending_[0]);
    if (first != kEscape) {
      pending_.erase(0, 1);
      return first;
    }
    // A lone Escape is a key; Escape followed by more is a key sequence (an arrow key, a
    // function key, Alt with a key), dropped whole.
    if (pending_.size() == 1 || pending_[1] == kEscape) {
      pending_.erase(0, 1);
      return kEscape;
    }
    size_t length = 2;
    if (pending_[1] == '[') {
      while (length < pending_.size()) {
        unsigned char c = static_cast<unsigned char>(pending_[length++]);
        if (c >= 0x40 && c <= 0x7E) break;
      }
    } else if (pending_[1] == 'O' && pending_.size() > 2) {
      length = 3;
    }
    pending_.erase(0, length);
  }
  return 0;
}

namespace vantor {
namespace internal {

void RestoreTerminal() {
  TerminalState& state = Terminal();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.changed || state.restored) return;
  state.restored = true;
  // From the background the call would stop the process unless SIGTTOU is held back.
  sigset_t hold;
  sigset_t previous;
  sigemptyset(&hold);
  sigaddset(&hold, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &hold, &previous);
  tcsetattr(state.fd, TCSANOW, &state.original);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace internal
}  // namespace vantor

Console* get_console() { return new PosixConsole; }

void release_console_instance(Console* console) { delete console; }
