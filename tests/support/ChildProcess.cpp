/*
 * Spawns a program with its output, and if asked its input, on pipes, then feeds, reads, signals
 * and reaps it. The constructor leaves pid_ at -1 on failure, which the other methods take as
 * nothing to signal or wait for. Reading goes through output_, which borrows output_fd_ and must
 * be told when that closes. Wait and WaitExit set reaped_, after which Signal and the destructor
 * leave the pid alone, since the system may have given it to another process.
 */
#include "support/ChildProcess.h"

#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace harvel_test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, Input input) {
  int out_fds[2];
  int in_fds[2] = {-1, -1};
  // Close-on-exec keeps the original pipe ends out of the program; the copies dup2 puts on 0 and 1
  // lose that flag. Otherwise the program would hold a write end of its own input and never see it
  // end.
  if (argv.empty() || pipe2(out_fds, O_CLOEXEC) != 0) return;
  if (input == kInputPipe && pipe2(in_fds, O_CLOEXEC) != 0) {
    close(out_fds[0]);
    close(out_fds[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input == kInputPipe) {
    posix_spawn_file_actions_adddup2(&actions, in_fds[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out_fds[1], 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Exec resets handled signals by itself but leaves ignored ones ignored, so SIGPIPE has to be
  // named.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  if (posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // While this copy of the write end stayed open, reading the output would never reach its end.
  close(out_fds[1]);
  if (in_fds[0] >= 0) close(in_fds[0]);
  output_fd_ = out_fds[0];
  output_.set_fd(output_fd_);
  // Still -1 for kInputNull, so Write then returns false and CloseInput does nothing.
  input_ = in_fds[1];
}

ChildProcess::~ChildProcess() {
  CloseInput();
  CloseOutput();
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool ChildProcess::Write(const std::string& bytes) {
  return input_ >= 0 &&
         write(input_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

void ChildProcess::CloseOutput() {
  if (output_fd_ >= 0) close(output_fd_);
  output_fd_ = -1;
  output_.set_fd(-1);
}

void ChildProcess::Signal(int number) {
  if (pid_ > 0 && !reaped_) kill(pid_, number);
}

int ChildProcess::Wait(int timeout_ms) {
  if (pid_ <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  do {
    int status = 0;
    // WNOHANG gives 0 while the program runs, so this polls about every 10 ms, and at least once
    // even with a timeout of 0. The status is returned raw: exit code 3 comes back as 768 on
    // Linux.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      signaled_ = WIFSIGNALED(status);
      return status;
    }
    usleep(10000);
  } while (std::chrono::steady_clock::now() < deadline);
  return -1;
}

int ChildProcess::WaitExit() {
  if (pid_ <= 0) return -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  reaped_ = true;
  signaled_ = WIFSIGNALED(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ChildProcess::Finish(int silence_ms) {
  // Draining comes first because a program blocked on a full pipe would never exit.
  while (output_.ReadSome(silence_ms)) {
  }
  return WaitExit();
}

}  // namespace harvel_test
