// Parse throughput of the service log parser against a plain line-by-line read of the
// same file, and the parser's peak memory as a multiple of the file size.
//
//   log_parser_bench [megabytes=256] [folder=/tmp] [-v]
//
// Writes a realistic log (runs of several modules, devices with properties and resources,
// tests with messages) of at least the given size, then times both passes (best of three).
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "run/LogFileParser.h"

namespace {

std::string TimeToken(int64_t seconds) {
  const int64_t day = seconds / 86400;
  const int64_t second_of_day = seconds % 86400;
  // Civil date from days since 1970 (proleptic Gregorian).
  const int64_t z = day + 719468;
  const int64_t era = z / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2);
  char buffer[96];
  snprintf(buffer, sizeof(buffer), "%04lld%02lld%02lldT%02lld%02lld%02lld+0000",
           static_cast<long long>(y), static_cast<long long>(m), static_cast<long long>(d),
           static_cast<long long>(second_of_day / 3600),
           static_cast<long long>(second_of_day / 60 % 60),
           static_cast<long long>(second_of_day % 60));
  return buffer;
}

const char* const kModules[] = {"Storage", "Memory", "Processor", "Network", "Battery"};
const char* const kStatuses[] = {"SUCCESS", "SUCCESS", "SUCCESS", "WARNING", "FAILED",
                                 "NOT_APPLICABLE"};

uint64_t WriteLog(const std::string& path, uint64_t min_bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  int64_t now = 1714564800;
  uint64_t written = 0;
  std::string block;
  for (int run = 0; written < min_bytes; ++run) {
    const int64_t group = now;
    for (int m = 0; m < 5; ++m) {
      block.clear();
      const std::string module = kModules[m];
      block += "+++ " + TimeToken(now) + " " + module + " " + std::to_string(group) + "\n";
      for (int dev = 0; dev < 3; ++dev) {
        block += "UDI: " + module + "_" + std::to_string(dev) + "_PCI\\VEN_8086&DEV_A12" +
                 std::to_string(dev) + "\n";
        block += "DISPLAY_NAME: " + module + "_DEVICE_" + std::to_string(dev) + "\n";
        block += "MODEL: HRV-" + std::to_string(1000 + dev * 7) + " Series: Rev B\n";
        block += "SERIAL_NUMBER: SN" + std::to_string(run * 31 + dev) + "X\n";
        block += "FIRMWARE: 2.14." + std::to_string(dev) + "\n";
        block += ">>> RESOURCE IO\n";
        block += "INDEX: 0\nBase: 0x1F0\nLength: 8\n<<< RESOURCE\n";
        block += ">>> RESOURCE IRQ\n";
        block += "INDEX: 0\nLine: 14\n<<< RESOURCE\n";
        block += "START TESTS\n";
        for (int t = 0; t < 8; ++t) {
          const std::string test = "TEST_" + std::to_string(t) + "_" + module;
          block += TimeToken(now) + " START " + test + "\n";
          ++now;
          for (int msg = 0; msg < 3; ++msg) {
            block += TimeToken(now) + " MESSAGE CHECKING_BLOCK " + std::to_string(msg * 4096) +
                     " OF 65536 CODE " + std::to_string(msg) + "\n";
          }
          if (t == 5) block += TimeToken(now) + " WARNING RETRY_NEEDED 2\n";
          ++now;
          block += TimeToken(now) + " STOP " + test + " " + kStatuses[(run + t + dev) % 6] +
                   " 1.75 S\n";
        }
        block += TimeToken(now) + " MESSAGE DEVICE_DONE\n";
        block += "STOP TESTS 0x0000\n";
      }
      block += "--- " + module + "\n";
      out << block;
      written += block.size();
    }
    now += 60;
  }
  return written;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of this process (user and system), which other work on a shared machine
// does not stretch the way it stretches wall time.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.compare(0, key.size(), key) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  }
  return -1;
}

struct ParseResult {
  double seconds = 0;
  double cpu_seconds = 0;
  double system_seconds = 0;
  long faults = 0;
  size_t groups = 0;
  long peak_kb = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256;
  std::string folder = argc > 2 ? argv[2] : "/tmp";
  const bool verbose = argc > 3 && std::string(argv[3]) == "-v";
  std::string pattern = folder + "/log_bench_XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr) {
    std::cerr << "cannot create a folder in " << folder << "\n";
    return 1;
  }
  const std::string dir = pattern + "/";
  const std::string path = dir + "bench.log";
  const uint64_t bytes = WriteLog(path, megabytes * 1024 * 1024);
  const double mb = bytes / (1024.0 * 1024.0);

  double plain_best = 1e30;
  double plain_cpu_best = 1e30;
  uint64_t lines = 0;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = CpuSeconds();
    std::ifstream in(path, std::ios::in | std::ios::binary);
    std::string line;
    uint64_t count = 0, length = 0;
    while (std::getline(in, line)) {
      ++count;
      length += line.size();
    }
    plain_best = std::min(plain_best, Seconds(start));
    plain_cpu_best = std::min(plain_cpu_best, CpuSeconds() - cpu_start);
    lines = count + (length == 0);
  }

  // Each parse runs in a child process of its own, so that it starts from a fresh heap
  // (not one holding the freed records of the previous round) and its peak is its own.
  double parse_best = 1e30;
  double parse_cpu_best = 1e30;
  size_t groups = 0;
  long peak_kb = 0;
  for (int i = 0; i < 3; ++i) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      ParseResult result;
      const long before_kb = StatusKb("VmRSS");
      const auto start = std::chrono::steady_clock::now();
      const double cpu_start = CpuSeconds();
      LogFileParser parser(true);
      if (parser.Open(dir, "bench") != LogFileParser::LINE_ACCEPTED) _exit(1);
      parser.ParseFile();
      result.seconds = Seconds(start);
      result.cpu_seconds = CpuSeconds() - cpu_start;
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      result.system_seconds = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
      result.faults = usage.ru_minflt;
      result.groups = parser.groups().size();
      result.peak_kb = StatusKb("VmHWM") - before_kb;
      if (write(fds[1], &result, sizeof(result)) != sizeof(result)) _exit(1);
      _exit(0);
    }
    close(fds[1]);
    ParseResult result;
    const bool got = read(fds[0], &result, sizeof(result)) == sizeof(result);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got) return 1;
    if (verbose) {
      printf("parse %d: %.3f s (%.3f s processor, %.3f s of it in the kernel, %ld page faults)\n",
             i, result.seconds, result.cpu_seconds, result.system_seconds, result.faults);
    }
    parse_best = std::min(parse_best, result.seconds);
    parse_cpu_best = std::min(parse_cpu_best, result.cpu_seconds);
    groups = result.groups;
    peak_kb = std::max(peak_kb, result.peak_kb);
  }
  std::remove(path.c_str());
  rmdir(pattern.c_str());

  printf("log size:            %.1f MB (%llu lines, %zu runs)\n", mb,
         static_cast<unsigned long long>(lines), groups);
  printf("plain line pass:     %.3f s  %.0f MB/s  (processor %.3f s, %.0f MB/s)\n", plain_best,
         mb / plain_best, plain_cpu_best, mb / plain_cpu_best);
  printf("parser:              %.3f s  %.0f MB/s  (processor %.3f s, %.0f MB/s)\n", parse_best,
         mb / parse_best, parse_cpu_best, mb / parse_cpu_best);
  printf("parser / plain pass: %.2f of the plain pass speed by wall time, %.2f by processor time"
         " (target at least 0.20)\n",
         plain_best / parse_best, plain_cpu_best / parse_cpu_best);
  printf("peak memory:         %.0f MB, %.2f x the file size\n", peak_kb / 1024.0,
         peak_kb * 1024.0 / bytes);
  return 0;
}
