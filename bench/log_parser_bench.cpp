// Parse throughput of the service log parser against a plain line-by-line read of the
// same file, and the parser's peak memory as a multiple of the file size.
//
//   log_parser_bench [megabytes=256] [folder=/tmp] [-v]
//   log_parser_bench --rewritten [folder=/tmp]
//
// Writes a realistic log of at least the given size, then times both passes (best of three):
// the parser as the program runs it, and on one thread only.
//
// With --rewritten: a log of 100,000 runs of seven messages is written anew in place, with a
// log of 110,000 runs of longer lines, before the 2nd, the 20th and the 60th read of its
// lines; for each, the runs read, those equal to a run of the first log, those equal to a run
// of the second one, and the others (runs of both), as the program reads the log.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "logs/reading/LogFileParser.h"
#include "support/Files.h"
#include "support/LogGroupDifference.h"
#include "support/ProcessStatus.h"
#include "support/TempFolder.h"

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

// Shaped like what the stand-in service writes for its demo modules: a few devices per
// module with their properties and one resource block, tests with none to two messages of
// one parameter and a code, and tests that take a few seconds each.
struct ModuleShape {
  const char* name;
  const char* display_name;
  const char* resource;
  std::vector<const char*> tests;
  std::vector<const char*> messages;
};

const std::vector<ModuleShape>& Modules() {
  static const std::vector<ModuleShape> modules = {
      {"MEMORY",
       "MEMORY_MODULE",
       "MEMORY",
       {"SPD_CHECK", "WALKING_ONES", "MARCH_C", "RANDOM_DATA", "ADDRESS_LINES"},
       {"SPD_BYTES_READ", "PATTERN_ERRORS", "ADDRESSES_TESTED"}},
      {"PROCESSOR",
       "PROCESSOR_PACKAGE",
       "IO",
       {"REGISTERS", "INSTRUCTION_SETS", "CACHE_TEST", "FLOATING_POINT"},
       {"INSTRUCTION_SETS_CHECKED", "RESULTS_MATCH"}},
      {"STORAGE",
       "STORAGE_DISK",
       "IO",
       {"SMART_STATUS", "REALLOCATED_SECTORS", "SHORT_SELF_TEST", "SURFACE_SCAN", "READ_VERIFY",
        "SEEK_TEST"},
       {"SMART_ATTRIBUTES_READ", "SELF_TEST_COMPLETED", "SECTORS_VERIFIED"}},
  };
  return modules;
}

const char* const kStatuses[] = {"SUCCESS", "SUCCESS", "SUCCESS", "SUCCESS",       "WARNING",
                                 "SUCCESS", "FAILED",  "SUCCESS", "NOT_APPLICABLE"};

uint64_t WriteLog(const std::string& path, uint64_t min_bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  int64_t now = 1714564800;
  uint64_t written = 0;
  uint64_t counter = 0;
  std::string block;
  for (int run = 0; written < min_bytes; ++run) {
    const int64_t group = now;
    for (const ModuleShape& module : Modules()) {
      const int devices = 1 + run % 3;
      for (int dev = 0; dev < devices; ++dev) {
        // One block per device and run, as the service writes one per Execute call.
        block.clear();
        block += "+++ " + TimeToken(now) + " " + module.name + " " + std::to_string(group) + "\n";
        const std::string slot = std::to_string(dev);
        block += std::string("UDI: ") + module.name + "-device-" + slot + "\n";
        block += std::string("DISPLAY_NAME: ") + module.display_name + "\n";
        block += "SLOT: SLOT_" + slot + "\n";
        block += "MANUFACTURER: Kingston\n";
        block += "PART_NUMBER: KHX2666C16/8G\n";
        block += "SERIAL_NUMBER: 2D1A" + std::to_string(1000 + (counter++ % 9000)) + "\n";
        block += "SIZE: 8192 MB\n";
        block += "TYPE: DDR4\n";
        block += "SPEED: 2666 MT/s\n";
        block += std::string(">>> RESOURCE ") + module.resource + "\n";
        block += "INDEX: 0\nSTART: 0x0000000200000000\nEND: 0x00000003FFFFFFFF\n<<< RESOURCE\n";
        block += "START TESTS\n";
        for (size_t t = 0; t < module.tests.size(); ++t) {
          const char* test = module.tests[t];
          block += TimeToken(now) + " START " + test + "\n";
          const int messages = static_cast<int>((run + t + dev) % 3);
          for (int m = 0; m < messages; ++m) {
            now += 1;
            const char* kind = (t + m) % 7 == 3 ? "WARNING" : "MESSAGE";
            block += TimeToken(now) + " " + kind + " " +
                     module.messages[(t + m) % module.messages.size()] + " " +
                     std::to_string((counter++ * 37) % 100000) + " CODE 0\n";
          }
          const int seconds = 1 + static_cast<int>((run + t) % 4);
          now += seconds;
          block += TimeToken(now) + " STOP " + test + " " + kStatuses[(run + t + dev) % 9] + " " +
                   std::to_string(seconds) + " S\n";
        }
        block += "STOP TESTS MEM0-" + std::to_string(100000 + counter % 900000) + "\n";
        block += std::string("--- ") + module.name + "\n";
        out << block;
        written += block.size();
      }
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

struct ParseResult {
  double seconds = 0;
  double cpu_seconds = 0;
  double system_seconds = 0;
  long faults = 0;
  size_t groups = 0;
  size_t pieces = 0;
  long peak_kb = 0;
};

// Runs of one module and seven messages, numbered from `first`; `wide` lengthens every line.
std::string SevenMessageRuns(int runs, int64_t first, bool wide) {
  const std::string pad = wide ? " PADDING_OF_THE_OTHER_LOG" : "";
  std::string text;
  for (int run = 0; run < runs; ++run) {
    const std::string time = TimeToken(1714564800 + run);
    text += "+++ " + time + " MEMORY " + std::to_string(first + run) + "\n";
    text += "UDI: DIMM-" + std::to_string(run % 4) + pad + "\nSLOT: " + std::to_string(run) + pad +
            "\nSTART TESTS\n" + time + " START MARCH_C\n";
    for (int m = 0; m < 7; ++m) {
      text += time + " MESSAGE PATTERN_ERRORS " + std::to_string(m) + pad + " CODE 0\n";
    }
    text += time + " STOP MARCH_C " + (run % 5 == 4 ? "FAILED" : "SUCCESS") +
            " 2 S\nSTOP TESTS 0\n--- MEMORY\n";
  }
  return text;
}

std::map<int64_t, LogGroup> Parse(const std::string& dir, const std::string& name,
                                  int* readings = nullptr, bool* changed = nullptr) {
  LogFileParser parser(true);
  if (parser.Open(dir, name) != LogFileParser::LINE_ACCEPTED) return {};
  parser.ParseFile();
  if (readings != nullptr) *readings = parser.readings();
  if (changed != nullptr) *changed = parser.changed_while_read();
  return parser.groups();
}

bool SameGroup(const std::map<int64_t, LogGroup>& in, int64_t key, const LogGroup& group) {
  const auto found = in.find(key);
  if (found == in.end()) return false;
  return harvel_test::FirstDifference({*found}, {{key, group}}).empty();
}

int RewrittenTable(const std::string& folder) {
  const harvel_test::TempFolder temp(folder);
  if (temp.path().empty()) return 1;
  const std::string dir = temp.path() + "/";
  const std::string first_log = SevenMessageRuns(100000, 1000000, false);
  const std::string second_log = SevenMessageRuns(110000, 5000000, true);
  harvel_test::WriteFile(dir + "first.log", first_log);
  harvel_test::WriteFile(dir + "second.log", second_log);
  const auto first = Parse(dir, "first");
  const auto second = Parse(dir, "second");
  printf("first log %.1f MB, %zu runs; second log %.1f MB, %zu runs\n",
         first_log.size() / 1048576.0, first.size(), second_log.size() / 1048576.0, second.size());
  printf(
      "| rewritten | runs read | whole, of the first log | whole, of the second log |"
      " of two runs | readings | gave up |\n|---|---|---|---|---|---|---|\n");
  for (const int at : {2, 20, 60}) {
    harvel_test::WriteFile(dir + "mordu.log", first_log);
    std::atomic<int> reads{0};
    const std::string path = dir + "mordu.log";
    LogFileParser::SetReadHookForTesting([&](uint64_t) {
      if (reads.fetch_add(1) + 1 == at) harvel_test::WriteFile(path, second_log);
    });
    int readings = 0;
    bool changed = false;
    const auto read = Parse(dir, "mordu", &readings, &changed);
    LogFileParser::SetReadHookForTesting(nullptr);
    size_t of_first = 0, of_second = 0, mixed = 0;
    for (const auto& group : read) {
      if (SameGroup(first, group.first, group.second)) {
        ++of_first;
      } else if (SameGroup(second, group.first, group.second)) {
        ++of_second;
      } else {
        ++mixed;
      }
    }
    printf("| before read %d | %zu | %zu | %zu | %zu | %d | %s |\n", at, read.size(), of_first,
           of_second, mixed, readings, changed ? "yes" : "no");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--rewritten") {
    return RewrittenTable(argc > 2 ? argv[2] : "/tmp");
  }
  const uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256;
  std::string folder = argc > 2 ? argv[2] : "/tmp";
  const bool verbose = argc > 3 && std::string(argv[3]) == "-v";
  const harvel_test::TempFolder temp(folder);
  if (temp.path().empty()) {
    std::cerr << "cannot create a folder in " << folder << "\n";
    return 1;
  }
  const std::string dir = temp.path() + "/";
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

  // Each round runs in a child process of its own. Its first parse starts from a fresh
  // heap, as the first search of a program does, and pays for every page it touches; its
  // second parse follows the first one's destruction and reuses that memory, as repeated
  // searches of a running program do. The peak is that of the first parse alone. The log is
  // read as the program reads it (in pieces at once on a multi-core machine) and then on
  // one thread only.
  struct Mode {
    const char* name;
    uint64_t piece_size;
    double target;  // of the fresh heap's speed to the plain pass
    ParseResult cold, warm;
    size_t pieces = 0;
  };
  Mode modes[] = {{"as the program reads", 0, 0.33, {}, {}, 0},
                  {"on one thread", ~uint64_t{0}, 0.15, {}, {}, 0}};
  size_t groups = 0;
  long peak_kb = 0;
  for (Mode& mode : modes) {
    mode.cold.seconds = mode.cold.cpu_seconds = mode.warm.seconds = mode.warm.cpu_seconds = 1e30;
    for (int i = 0; i < 3; ++i) {
      int fds[2];
      if (pipe(fds) != 0) return 1;
      const pid_t child = fork();
      if (child == 0) {
        close(fds[0]);
        ParseResult results[2];
        const long before_kb = harvel_test::StatusKb("VmRSS");
        for (ParseResult& result : results) {
          rusage usage_start{};
          getrusage(RUSAGE_SELF, &usage_start);
          const auto start = std::chrono::steady_clock::now();
          const double cpu_start = CpuSeconds();
          LogFileParser parser(true);
          if (mode.piece_size != 0) parser.set_piece_size(mode.piece_size);
          if (parser.Open(dir, "bench") != LogFileParser::LINE_ACCEPTED) _exit(1);
          parser.ParseFile();
          result.seconds = Seconds(start);
          result.cpu_seconds = CpuSeconds() - cpu_start;
          rusage usage{};
          getrusage(RUSAGE_SELF, &usage);
          result.system_seconds = (usage.ru_stime.tv_sec - usage_start.ru_stime.tv_sec) +
                                  (usage.ru_stime.tv_usec - usage_start.ru_stime.tv_usec) / 1e6;
          result.faults = usage.ru_minflt - usage_start.ru_minflt;
          result.groups = parser.groups().size();
          result.pieces = parser.pieces_read();
          result.peak_kb = harvel_test::StatusKb("VmHWM") - before_kb;
        }
        if (write(fds[1], results, sizeof(results)) != sizeof(results)) _exit(1);
        _exit(0);
      }
      close(fds[1]);
      ParseResult results[2];
      const bool got = read(fds[0], results, sizeof(results)) == sizeof(results);
      close(fds[0]);
      int status = 0;
      waitpid(child, &status, 0);
      if (!got) return 1;
      for (int k = 0; k < 2; ++k) {
        const ParseResult& r = results[k];
        if (verbose) {
          printf(
              "%s, round %d, %s parse: %.3f s (processor %.3f s, %.3f s of it in the kernel,"
              " %ld page faults, %zu pieces)\n",
              mode.name, i, k == 0 ? "first" : "second", r.seconds, r.cpu_seconds, r.system_seconds,
              r.faults, r.pieces);
        }
        ParseResult& best = k == 0 ? mode.cold : mode.warm;
        if (r.seconds < best.seconds) best = r;
      }
      groups = results[0].groups;
      mode.pieces = results[0].pieces;
      peak_kb = std::max(peak_kb, results[0].peak_kb);
    }
  }
  printf("log size:            %.1f MB (%llu lines, %zu runs)\n", mb,
         static_cast<unsigned long long>(lines), groups);
  printf("plain line pass:     %.3f s  %.0f MB/s  (processor %.3f s, %.0f MB/s)\n", plain_best,
         mb / plain_best, plain_cpu_best, mb / plain_cpu_best);
  for (const Mode& mode : modes) {
    printf("parser %s (%zu piece%s):\n", mode.name, mode.pieces, mode.pieces == 1 ? "" : "s");
    printf("  fresh heap:  %.3f s  %.0f MB/s  (processor %.3f s, %.3f s of it in the kernel)\n",
           mode.cold.seconds, mb / mode.cold.seconds, mode.cold.cpu_seconds,
           mode.cold.system_seconds);
    printf("  reused heap: %.3f s  %.0f MB/s  (processor %.3f s, %.3f s of it in the kernel)\n",
           mode.warm.seconds, mb / mode.warm.seconds, mode.warm.cpu_seconds,
           mode.warm.system_seconds);
    printf(
        "  speed / plain pass: %.2f (fresh heap, target at least %.2f), %.2f (reused heap);"
        " by processor time %.2f and %.2f\n",
        plain_best / mode.cold.seconds, mode.target, plain_best / mode.warm.seconds,
        plain_cpu_best / mode.cold.cpu_seconds, plain_cpu_best / mode.warm.cpu_seconds);
    printf("  page faults of the fresh heap's parse: %ld\n", mode.cold.faults);
  }
  printf("peak memory:         %.0f MB, %.2f x the file size\n", peak_kb / 1024.0,
         peak_kb * 1024.0 / bytes);
  return 0;
}
