// A run's log page against the length of the service's log: the time from entering the
// execution log page (plain) or the run-all log page until the page is painted, for logs of
// 1,000 to 300,000 runs of one module with seven messages each, the run being the last
// ITERATIONS of them; with the program's translations, as the program runs.
//
//   run_log_page_bench [--runs N[,N...]] [--iterations N[,N...]] [--repeat R] [--logs DIR]
//   run_log_page_bench --one plain|run-all RUNS ITERATIONS [--logs DIR]
//   run_log_page_bench --look plain|run-all SECONDS
//
// The logs are written once into DIR (/tmp/run_log_page_bench by default) and linked into a
// fresh system root for each process. The first form prints the median of R pages (5 by
// default) for each log, page and iteration count; --one shows one page in a process of its
// own and prints its time, for timing whole processes against another build. --look shows the
// page on the display for SECONDS over a small log that is written anew under every reading
// of it, to see the message the page gives then.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "BenchLogGroups.h"
#include "core/KavriContext.h"
#include "logs/reading/LogFileParser.h"
#include "run/ExecutionLogScreen.h"
#include "shell/KavriController.h"
#include "shell/KavriWindow.h"
#include "support/BenchSupport.h"
#include "support/FakeModules.h"
#include "support/Files.h"
#include "support/TestSettings.h"
#include "templates/ExecutionLogScreenAllTests.h"

namespace {

constexpr int64_t kFirstRun = 1600000000;

std::vector<int> Numbers(const char* list) {
  std::vector<int> numbers;
  for (const char* at = list; *at != '\0';) {
    numbers.push_back(std::atoi(at));
    at = std::strchr(at, ',');
    if (at == nullptr) break;
    ++at;
  }
  return numbers;
}

// One run as the service logs it: a memory module's device, one test of seven messages.
std::string Run(int64_t number) {
  const int64_t minute = number / 60;
  char time[32];
  std::snprintf(time, sizeof time, "20240501T%02d%02d%02d+0000", static_cast<int>(minute / 60 % 24),
                static_cast<int>(minute % 60), static_cast<int>(number % 60));
  const std::string t = time;
  std::string text = "+++ " + t + " MEMORY " + std::to_string(number) + "\n";
  text += "UDI: DIMM-" + std::to_string(number % 4) +
          "\nDISPLAY_NAME: DDR4 DIMM\nMANUFACTURER: SAMPLE MEMORY CO\nSIZE: 16384 MB\n"
          "SPEED: 3200 MT/s\nSERIAL: 0x" +
          std::to_string(10000000 + number % 1000) +
          "\n>>> RESOURCE MEMORY\nINDEX: 0\nBASE: 0x100000000\nLENGTH: 0x400000000\n"
          "<<< RESOURCE\nSTART TESTS\n" +
          t + " START MARCH_C\n";
  for (int m = 0; m < 7; ++m) {
    text += t + " MESSAGE PATTERN_PASS_DONE " + std::to_string(m) + " 0x" +
            std::to_string(4096 * (m + 1)) + " CODE 0\n";
  }
  return text + t + " STOP MARCH_C SUCCESS 12.5 S\nSTOP TESTS 0\n--- MEMORY\n";
}

// DIR/mordu_RUNS.log, written when it is not there yet.
std::string LogOf(const std::string& dir, int runs) {
  const std::string path = dir + "/mordu_" + std::to_string(runs) + ".log";
  std::error_code error;
  if (std::filesystem::exists(path, error)) return path;
  std::filesystem::create_directories(dir, error);
  std::string text;
  std::FILE* file = std::fopen((path + ".part").c_str(), "wb");
  if (file == nullptr) return std::string();
  for (int run = 0; run < runs; ++run) {
    text += Run(kFirstRun + 60 * run);
    if (text.size() > (1 << 20) || run + 1 == runs) {
      std::fwrite(text.data(), 1, text.size(), file);
      text.clear();
    }
  }
  std::fclose(file);
  std::filesystem::rename(path + ".part", path, error);
  return error ? std::string() : path;
}

// The log as the service's log of the system root: linked, or copied where it cannot be.
bool PlaceLog(const std::string& log, const std::string& root) {
  const std::string folder = root + "/var/lib/harvel/mordu";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::string target = folder + "/mordu.log";
  std::filesystem::remove(target, error);
  std::filesystem::create_hard_link(log, target, error);
  if (!error) return true;
  return std::filesystem::copy_file(log, target, error);
}

// Milliseconds from entering the page until it is painted.
// With `stay` seconds, the page stays on the display that long.
double ShowPage(KavriController* controller, bool run_all, int runs, int iterations, int stay = 0) {
  KavriContext* context = controller->execution_context();
  context->run_times_ = iterations;
  context->current_iteration_ = iterations - 1;
  context->iteration_start_times_.clear();
  for (int i = runs - iterations; i < runs; ++i) {
    context->iteration_start_times_.append(kFirstRun + 60 * i);
  }
  harvel_test::FakeModule memory("MEMORY");
  std::unique_ptr<KavriScreen> screen;
  if (run_all) {
    auto* all = new ExecutionLogScreenAllTests(controller);
    all->set_used_modules({&memory});
    screen.reset(all);
  } else {
    screen.reset(new ExecutionLogScreen(controller));
  }
  controller->AddFlowScreen(screen.get(), false);
  QElapsedTimer timer;
  timer.start();
  controller->GoToScreen(screen.get());
  // Polish and layout requests post more of their own.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  screen->repaint();
  const double ms = timer.nsecsElapsed() / 1e6;
  while (stay > 0 && timer.elapsed() < stay * 1000) QCoreApplication::processEvents();
  controller->RemoveFlowScreen(screen.get());
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  std::string logs = "/tmp/run_log_page_bench";
  std::vector<int> sizes = {1000, 10000, 100000, 300000};
  std::vector<int> iterations = {1, 5};
  int repeat = 5;
  bool one = false;
  bool one_run_all = false;
  int look_seconds = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--one" && i + 3 < argc) {
      one = true;
      one_run_all = std::strcmp(argv[i + 1], "run-all") == 0;
      sizes = {std::atoi(argv[i + 2])};
      iterations = {std::atoi(argv[i + 3])};
      i += 3;
    } else if (arg == "--look" && i + 2 < argc) {
      one = true;
      one_run_all = std::strcmp(argv[i + 1], "run-all") == 0;
      look_seconds = std::max(1, std::atoi(argv[i + 2]));
      sizes = {10};
      iterations = {1};
      i += 2;
    } else if (arg == "--runs" && i + 1 < argc) {
      sizes = Numbers(argv[++i]);
    } else if (arg == "--iterations" && i + 1 < argc) {
      iterations = Numbers(argv[++i]);
    } else if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--logs" && i + 1 < argc) {
      logs = argv[++i];
    } else {
      std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  if (look_seconds == 0) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const harvel_test::TestSettings settings(HARVEL_FIXTURES_DIR "/mordu/basic");
  if (settings.root().empty()) return 1;
  if (!harvel_test::UseProgramLook(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"))) return 1;
  bench_logs::RunAsTheProgram();
  KavriWindow window(QStringLiteral("kavri"), nullptr);
  KavriController* controller = new KavriController(&window);
  window.AddScreenWidget(controller);
  window.resize(1024, 768);
  window.show();
  for (const int runs : sizes) {
    const std::string log = LogOf(logs, runs);
    if (log.empty() || !PlaceLog(log, settings.root())) {
      std::fprintf(stderr, "cannot write or place the log of %d runs in %s\n", runs, logs.c_str());
      return 1;
    }
    const double megabytes = std::filesystem::file_size(log) / 1e6;
    if (look_seconds > 0) {
      const std::string placed = settings.root() + "/var/lib/harvel/mordu/mordu.log";
      const std::string text = harvel_test::ReadFile(placed);
      LogFileParser::SetReadHookForTesting([placed, text, reads = 0](uint64_t) mutable {
        harvel_test::WriteFile(placed, ++reads % 2 == 0 ? "\n" + text : text);
      });
      ShowPage(controller, one_run_all, runs, 1, look_seconds);
      return 0;
    }
    for (const bool run_all : {false, true}) {
      if (one && run_all != one_run_all) continue;
      for (const int count : iterations) {
        std::vector<double> times;
        for (int r = 0; r < (one ? 1 : repeat); ++r) {
          times.push_back(ShowPage(controller, run_all, runs, count));
        }
        std::sort(times.begin(), times.end());
        std::printf("%7d runs (%6.1f MB), %-7s page, %3d iteration%s: %8.2f ms (median of %zu)\n",
                    runs, megabytes, run_all ? "run-all" : "plain", count, count == 1 ? " " : "s",
                    times[times.size() / 2], times.size());
        std::fflush(stdout);
      }
    }
  }
  return 0;
}
