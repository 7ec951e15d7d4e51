// The background relaunch: a copy of the program in a session of its own, without the
// caller's terminal, with the same arguments and the child marker appended.
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <vector>

#include "CliController.h"
#include "CliProcess.h"
#include "CliTexts.h"

extern char** environ;

namespace {

constexpr char kSelf[] = "/proc/self/exe";
constexpr char kNull[] = "/dev/null";

}  // namespace

int CliController::RelaunchInBackground(int argc, char** argv) {
  // The elements pass to the copy exactly as they are (no command line to quote).
  std::vector<char*> arguments(static_cast<size_t>(argc) + 2, nullptr);
  for (int i = 0; i < argc; ++i) arguments[i] = argv[i];
  arguments[argc] = const_cast<char*>(CliTexts::CHILD_MARKER);

  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_init(&actions);
  // The platform library blocks the ending signals and ignores SIGPIPE in this process;
  // the copy starts with an empty mask and default dispositions, so that its own library
  // sets them up afresh and it can still be ended.
  sigset_t empty;
  sigemptyset(&empty);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (signal_number == SIGKILL || signal_number == SIGSTOP) continue;
    sigaddset(&defaults, signal_number);
  }
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_addopen(&actions, 0, kNull, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, kNull, O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, kNull, O_WRONLY, 0);

  // getopt_long's ordering was forced for this process only; the copy gets the caller's
  // environment back.
  CliProcess::RestorePosixlyCorrect();
  pid_t child = 0;
  const int error = posix_spawn(&child, kSelf, &actions, &attributes, arguments.data(), environ);
  CliProcess::SaveAndClearPosixlyCorrect();
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    std::printf(CliTexts::SPAWN_FAILED, error);
    std::fflush(stdout);
    return 1;
  }
  return 0;
}
