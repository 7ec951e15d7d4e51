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
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void Link(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) == 0) return;
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
  out.close();
  chmod(to.c_str(), 0755);
}

std::string MakeFolder(int tests, int wait_seconds) {
  char pattern[] = "/tmp/cli_run_bench_XXXXXX";
  const std::string folder = mkdtemp(pattern);
  chmod(folder.c_str(), 0755);
  const std::string bin = folder + "/bin";
  mkdir(bin.c_str(), 0755);
  mkdir((bin + "/modules").c_str(), 0755);
  mkdir((folder + "/root").c_str(), 0755);
  for (const char* f : {"xel_cli", "libvantor.so", "libmordu_service.so"})
    Link(std::string(HARVEL_BIN_DIR) + "/" + f, bin + "/" + f);
  std::ofstream(bin + "/vantor.ini") << "system_root=" << folder << "/root\n";

  std::ostringstream module;
  module << "{\"name\": \"BENCH\", \"number\": 1, \"devices\": [{\"id\": \"0\", \"name\": \"D\"}],"
         << "\"tests\": [{\"name\": \"SLOW\", \"duration_ms\": " << wait_seconds * 1000
         << ", \"steps\": [{\"progress\": 50}, {\"progress\": 100}]}";
  for (int i = 0; i < tests; ++i) module << ", {\"name\": \"T" << i << "\"}";
  module << "], \"diagnostics\": [{\"name\": \"ONE\", \"option\": {\"letter\": \"Q\", \"long\": \"one\"}, "
         << "\"tests\": [\"T0\"]}, {\"name\": \"ALL\", \"option\": {\"letter\": \"E\", \"long\": \"all\"}, "
         << "\"tests\": [";
  for (int i = 0; i < tests; ++i) module << (i ? ", " : "") << "\"T" << i << "\"";
  module << "]}, {\"name\": \"WAIT\", \"option\": {\"letter\": \"W\", \"long\": \"wait\"}, \"tests\": [\"SLOW\"]}]}";
  std::ofstream(bin + "/modules/bench.json") << module.str();
  return folder;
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

struct Running {
  pid_t pid = -1;
  int output = -1;
  size_t bytes = 0;
};

Running Start(const std::string& folder, const std::vector<std::string>& args) {
  std::vector<std::string> command = {folder + "/bin/xel_cli"};
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& c : command) argv.push_back(&c[0]);
  argv.push_back(nullptr);
  int in_fds[2];
  int out_fds[2];
  Running r;
  if (pipe(in_fds) != 0 || pipe(out_fds) != 0) return r;
  r.pid = fork();
  if (r.pid == 0) {
    dup2(in_fds[0], 0);
    dup2(out_fds[1], 1);
    for (int fd : {in_fds[0], in_fds[1], out_fds[0], out_fds[1]}) close(fd);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in_fds[0]);
  close(out_fds[1]);
  // The parent's end of the protocol input stays open for the whole run.
  r.output = out_fds[0];
  return r;
}

// Reads the output for at most `milliseconds`; false at its end.
bool Drain(Running& r, int milliseconds) {
  struct pollfd entry = {r.output, POLLIN, 0};
  if (poll(&entry, 1, milliseconds) <= 0) return true;
  char buffer[65536];
  const ssize_t n = read(r.output, buffer, sizeof buffer);
  if (n <= 0) return false;
  r.bytes += static_cast<size_t>(n);
  return true;
}

int Finish(Running& r) {
  while (Drain(r, 60000)) {
  }
  close(r.output);
  int status = 0;
  waitpid(r.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double TimedRun(const std::string& folder, const std::vector<std::string>& args, int* code) {
  const auto start = Clock::now();
  Running r = Start(folder, args);
  *code = Finish(r);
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
  const std::string folder = MakeFolder(tests, wait_seconds);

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
  Running r = Start(folder, {"--XEL", "-Mbench", "-W"});
  // The window opens once the slow test has begun (loading the big module takes a while)
  // and closes a second before it ends.
  std::string seen;
  const auto begin = Clock::now();
  while (seen.find("BeginDiag:::") == std::string::npos &&
         Clock::now() - begin < std::chrono::seconds(60)) {
    struct pollfd entry = {r.output, POLLIN, 0};
    if (poll(&entry, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(r.output, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
  }
  const auto test_start = Clock::now();
  while (Clock::now() - test_start < std::chrono::milliseconds(200)) Drain(r, 50);
  const std::string main_task = std::to_string(r.pid);
  const double main_before = ThreadCpuSeconds(r.pid, main_task);
  const double process_before = ProcessCpuSeconds(r.pid);
  const auto window_start = Clock::now();
  const auto window = std::chrono::milliseconds((wait_seconds - 1) * 1000 - 200);
  while (Clock::now() - window_start < window) Drain(r, 50);
  const double seconds = std::chrono::duration<double>(Clock::now() - window_start).count();
  const double main_cpu = ThreadCpuSeconds(r.pid, main_task) - main_before;
  const double process_cpu = ProcessCpuSeconds(r.pid) - process_before;
  code = Finish(r);
  std::printf("waiting %.2f s on a slow test: main thread %.4f %% of one core, whole process "
              "%.4f %% (target < 2), exit code %d\n",
              seconds, main_cpu / seconds * 100, process_cpu / seconds * 100, code);

  std::system(("rm -rf '" + folder + "'").c_str());
  return 0;
}
