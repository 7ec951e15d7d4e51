// The console program's cost per test and its cost while it waits.
//
//   cli_run_bench [tests=10000] [wait_seconds=10]
//
// Lays out a program folder with the built xel_cli and a module of `tests` zero-duration
// tests, then
//   1. runs them in protocol mode ("--XEL", output read and dropped) and reports the wall
//      time per test, with the time of a one-test run (start-up and scan) taken off;
//   2. runs one slow test in protocol mode and reports the CPU time the program's main
//      thread, and the whole process, use while the test runs, as a share of one core.
// Targets: under 50 microseconds per test; waiting under 2 % of one core.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ProgramFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
using harvel_test::ChildProcess;

// A module of `tests` zero-duration tests, one diagnostic with the first of them, one with
// all, and one with a slow test of `wait_seconds`.
std::string BenchModule(int tests, int wait_seconds) {
  std::ostringstream module;
  module << "{\"name\": \"BENCH\", \"number\": 1, \"devices\": [{\"id\": \"0\", \"name\": \"D\"}],"
         << "\"tests\": [{\"name\": \"SLOW\", \"duration_ms\": " << wait_seconds * 1000
         << ", \"steps\": [{\"progress\": 50}, {\"progress\": 100}]}";
  for (int i = 0; i < tests; ++i) module << ", {\"name\": \"T" << i << "\"}";
  module << "], \"diagnostics\": [{\"name\": \"ONE\", \"option\": {\"letter\": \"Q\", \"long\": "
            "\"one\"}, "
         << "\"tests\": [\"T0\"]}, {\"name\": \"ALL\", \"option\": {\"letter\": \"E\", \"long\": "
            "\"all\"}, "
         << "\"tests\": [";
  for (int i = 0; i < tests; ++i) module << (i ? ", " : "") << "\"T" << i << "\"";
  module << "]}, {\"name\": \"WAIT\", \"option\": {\"letter\": \"W\", \"long\": \"wait\"}, "
            "\"tests\": [\"SLOW\"]}]}";
  return module.str();
}

// CPU seconds a thread has run, from its schedstat (nanoseconds, finer than the clock
// ticks of the stat file).
double ThreadCpuSeconds(pid_t pid, const std::string& task) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + task + "/schedstat");
  unsigned long long nanoseconds = 0;
  in >> nanoseconds;
  return static_cast<double>(nanoseconds) / 1e9;
}

// The same summed over every thread of the process that is alive now.
double ProcessCpuSeconds(pid_t pid) {
  double total = 0;
  DIR* tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (tasks == nullptr) return 0;
  while (struct dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    total += ThreadCpuSeconds(pid, entry->d_name);
  }
  closedir(tasks);
  return total;
}

// A run of the program in protocol mode; the protocol input stays open for the whole run.
ChildProcess Start(const harvel_test::ProgramFolder& folder, const std::vector<std::string>& args) {
  std::vector<std::string> command = {folder.bin() + "/xel_cli"};
  command.insert(command.end(), args.begin(), args.end());
  return ChildProcess(command);
}

double TimedRun(const harvel_test::ProgramFolder& folder, const std::vector<std::string>& args,
                int* code) {
  const auto start = Clock::now();
  ChildProcess child = Start(folder, args);
  *code = child.Finish(60000);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int tests = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int wait_seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  if (tests < 1 || wait_seconds < 2) {
    std::fprintf(stderr, "usage: cli_run_bench [tests>=1] [wait_seconds>=2]\n");
    return 2;
  }
  harvel_test::ProgramFolder folder({"xel_cli", "libvantor.so", "libmordu_service.so"}, {});
  folder.Write("modules/bench.json", BenchModule(tests, wait_seconds));

  // 1. Time per test: best of three, with the best one-test run taken off.
  double base = 1e9;
  double all = 1e9;
  int code = 0;
  for (int i = 0; i < 3; ++i) {
    base = std::min(base, TimedRun(folder, {"--XEL", "-Mbench", "-Q"}, &code));
    all = std::min(all, TimedRun(folder, {"--XEL", "-Mbench", "-E"}, &code));
  }
  if (code != 0) {
    std::fprintf(stderr, "the run ended with exit code %d; no figures\n", code);
    return 1;
  }
  const double per_test_us = (all - base) / tests * 1e6;
  std::printf("tests: %d, run: %.3f s, one-test run: %.3f s, exit code %d\n", tests, all, base,
              code);
  std::printf("time per test: %.1f microseconds (target < 50)\n", per_test_us);

  // 2. CPU while the main thread waits on a slow test: measured over the middle of the
  // test, away from start-up and end.
  ChildProcess r = Start(folder, {"--XEL", "-Mbench", "-W"});
  // The window opens once the slow test has begun (loading the big module takes a while)
  // and closes a second before it ends.
  r.ReadUntil("BeginDiag:::", 60000);
  r.ReadFor(200);
  const std::string main_task = std::to_string(r.pid());
  const double main_before = ThreadCpuSeconds(r.pid(), main_task);
  const double process_before = ProcessCpuSeconds(r.pid());
  const auto window_start = Clock::now();
  r.ReadFor((wait_seconds - 1) * 1000 - 200);
  const double seconds = std::chrono::duration<double>(Clock::now() - window_start).count();
  const double main_cpu = ThreadCpuSeconds(r.pid(), main_task) - main_before;
  const double process_cpu = ProcessCpuSeconds(r.pid()) - process_before;
  code = r.Finish(60000);
  std::printf(
      "waiting %.2f s on a slow test: main thread %.4f %% of one core, whole process "
      "%.4f %% (target < 2), exit code %d\n",
      seconds, main_cpu / seconds * 100, process_cpu / seconds * 100, code);
  return 0;
}
