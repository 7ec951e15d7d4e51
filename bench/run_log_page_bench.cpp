// A run's log page: the time from entering the execution log page (plain) or the run-all log
// page until the page is painted, and the longest the window's event loop waits meanwhile (a
// timer ticks every 10 ms; the largest gap between two ticks), for three shapes of log, with
// the program's translations, as the program runs:
// - runs: logs of 1,000 to 300,000 runs of one module with seven messages each, the run being
//   the last ITERATIONS of them;
// - messages: the run is one device of one test that logged 1,000 to 100,000 messages, after
//   1,000 short runs;
// - values: the run is one device with a property of 100 KB to 3 MB without a blank, after
//   1,000 short runs (one iteration).
//
//   run_log_page_bench [--shape runs|messages|values] [--runs N[,N...]] [--messages N[,N...]]
//                      [--kb N[,N...]] [--iterations N[,N...]] [--repeat R] [--logs DIR]
//   run_log_page_bench --one plain|run-all SHAPE SIZE ITERATIONS [--logs DIR]
//   run_log_page_bench --look plain|run-all SECONDS
//
// Without --shape every shape is measured. The logs are written once into DIR
// (/tmp/run_log_page_bench by default) and linked into a fresh system root for each process.
// The first form prints the medians of R pages (5 by default) for each log, page and
// iteration count; --one shows one page in a process of its own and prints its time and wait,
// for timing whole processes against another build (SIZE is the runs, messages or KB of the
// shape). --look shows the page on the display for SECONDS over a small log that is written
// anew under every reading of it, to see the message the page gives then.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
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

// One run of one device whose test logged `messages` messages.
std::string RunOfMessages(int64_t number, int messages) {
  const std::string t = "20240502T120000+0000";
  std::string text = "+++ " + t + " MEMORY " + std::to_string(number) +
                     "\nUDI: DIMM-0\nDISPLAY_NAME: DDR4 DIMM\nSIZE: 16384 MB\nSTART TESTS\n" + t +
                     " START MARCH_C\n";
  for (int m = 0; m < messages; ++m) {
    text += t + " MESSAGE PATTERN_PASS_DONE " + std::to_string(m) + " 0x" +
            std::to_string(4096 * (m % 100000 + 1)) + " CODE 0\n";
  }
  return text + t + " STOP MARCH_C SUCCESS 12.5 S\nSTOP TESTS 0\n--- MEMORY\n";
}

// One run of one device with a property of `kb` KB without a blank.
std::string RunOfValue(int64_t number, int kb) {
  const std::string t = "20240502T120000+0000";
  return "+++ " + t + " MEMORY " + std::to_string(number) +
         "\nUDI: DIMM-0\nDISPLAY_NAME: DDR4 DIMM\nSPD_DUMP: " + bench_logs::Dump(kb * 1000) +
         "\nSERIAL: 0x10000001\nSTART TESTS\n" + t + " START MARCH_C\n" + t +
         " STOP MARCH_C SUCCESS 12.5 S\nSTOP TESTS 0\n--- MEMORY\n";
}

// The shapes of log; `size` is the runs, the messages or the KB.
enum class Shape { RUNS, MESSAGES, VALUES };

const char* NameOf(Shape shape) {
  return shape == Shape::RUNS ? "runs" : shape == Shape::MESSAGES ? "messages" : "values";
}

// The short runs before the run of the other shapes.
constexpr int kRunsBefore = 1000;

// How many runs the log of `shape` and `size` holds.
int RunsOf(Shape shape, int size) { return shape == Shape::RUNS ? size : kRunsBefore + 1; }

// DIR/mordu_SHAPE_SIZE.log, written when it is not there yet.
std::string LogOf(const std::string& dir, Shape shape, int size) {
  const std::string path = dir + "/mordu_" + NameOf(shape) + "_" + std::to_string(size) + ".log";
  std::error_code error;
  if (std::filesystem::exists(path, error)) return path;
  std::filesystem::create_directories(dir, error);
  std::string text;
  std::FILE* file = std::fopen((path + ".part").c_str(), "wb");
  if (file == nullptr) return std::string();
  const int runs = RunsOf(shape, size);
  for (int run = 0; run < runs; ++run) {
    const int64_t number = kFirstRun + 60 * run;
    if (shape == Shape::RUNS || run + 1 < runs) {
      text += Run(number);
    } else {
      text += shape == Shape::MESSAGES ? RunOfMessages(number, size) : RunOfValue(number, size);
    }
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

// Whether the page of the iteration shown has its text.
bool Painted(KavriScreen* screen) {
  QStackedWidget* stack = screen->findChild<QStackedWidget*>();
  if (stack == nullptr || stack->currentIndex() < 0) return false;
  if (stack->currentIndex() == 0) return true;  // the message page
  QWidget* page = stack->currentWidget();
  QTextEdit* view = qobject_cast<QTextEdit*>(page);
  if (view == nullptr) view = page->findChild<QTextEdit*>();
  return view != nullptr && !view->document()->isEmpty();
}

struct Figures {
  double painted_ms = 0;
  double longest_wait_ms = 0;
};

// From entering the page until it is painted, and the longest wait of the event loop
// meanwhile. With `stay` seconds, the page stays on the display that long.
Figures ShowPage(KavriController* controller, bool run_all, int runs, int iterations,
                 int stay = 0) {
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
  qint64 last_tick = 0;
  qint64 longest = 0;
  QTimer ticker;
  ticker.setInterval(10);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = timer.nsecsElapsed();
    longest = std::max(longest, now - last_tick);
    last_tick = now;
  });
  ticker.start();
  bool entered = false;
  // Entered from the event loop, as the View Log button does.
  QTimer::singleShot(0, [&] {
    controller->GoToScreen(screen.get());
    entered = true;
  });
  Figures figures;
  while (!entered || !Painted(screen.get())) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // Polish and layout requests post more of their own.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  screen->repaint();
  figures.painted_ms = timer.nsecsElapsed() / 1e6;
  // One tick more, so that a wait that ends with the painting is counted.
  const qint64 ticks_until = last_tick;
  while (last_tick == ticks_until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  figures.longest_wait_ms = longest / 1e6;
  while (stay > 0 && timer.elapsed() < stay * 1000) QCoreApplication::processEvents();
  ticker.stop();
  controller->RemoveFlowScreen(screen.get());
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  std::string logs = "/tmp/run_log_page_bench";
  std::vector<Shape> shapes = {Shape::RUNS, Shape::MESSAGES, Shape::VALUES};
  std::vector<int> runs = {1000, 10000, 100000, 300000};
  std::vector<int> messages = {1000, 100000};
  std::vector<int> kb = {100, 1000, 3000};
  std::vector<int> iterations = {1, 5};
  int repeat = 5;
  bool one = false;
  bool one_run_all = false;
  int look_seconds = 0;
  auto shape_named = [](const std::string& name, Shape* shape) {
    for (const Shape s : {Shape::RUNS, Shape::MESSAGES, Shape::VALUES}) {
      if (name == NameOf(s)) {
        *shape = s;
        return true;
      }
    }
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    Shape shape = Shape::RUNS;
    if (arg == "--one" && i + 4 < argc && shape_named(argv[i + 2], &shape)) {
      one = true;
      one_run_all = std::strcmp(argv[i + 1], "run-all") == 0;
      shapes = {shape};
      runs = messages = kb = {std::atoi(argv[i + 3])};
      iterations = {std::atoi(argv[i + 4])};
      i += 4;
    } else if (arg == "--look" && i + 2 < argc) {
      one = true;
      one_run_all = std::strcmp(argv[i + 1], "run-all") == 0;
      look_seconds = std::max(1, std::atoi(argv[i + 2]));
      shapes = {Shape::RUNS};
      runs = {10};
      iterations = {1};
      i += 2;
    } else if (arg == "--shape" && i + 1 < argc && shape_named(argv[i + 1], &shape)) {
      shapes = {shape};
      ++i;
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = Numbers(argv[++i]);
    } else if (arg == "--messages" && i + 1 < argc) {
      messages = Numbers(argv[++i]);
    } else if (arg == "--kb" && i + 1 < argc) {
      kb = Numbers(argv[++i]);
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
  for (const Shape shape : shapes) {
    const std::vector<int>& sizes = shape == Shape::RUNS       ? runs
                                    : shape == Shape::MESSAGES ? messages
                                                               : kb;
    for (const int size : sizes) {
      const std::string log = LogOf(logs, shape, size);
      if (log.empty() || !PlaceLog(log, settings.root())) {
        std::fprintf(stderr, "cannot write or place the log of %s %d in %s\n", NameOf(shape), size,
                     logs.c_str());
        return 1;
      }
      const double megabytes = std::filesystem::file_size(log) / 1e6;
      const int log_runs = RunsOf(shape, size);
      if (look_seconds > 0) {
        const std::string placed = settings.root() + "/var/lib/harvel/mordu/mordu.log";
        const std::string text = harvel_test::ReadFile(placed);
        LogFileParser::SetReadHookForTesting([placed, text, reads = 0](uint64_t) mutable {
          harvel_test::WriteFile(placed, ++reads % 2 == 0 ? "\n" + text : text);
        });
        ShowPage(controller, one_run_all, log_runs, 1, look_seconds);
        return 0;
      }
      for (const bool run_all : {false, true}) {
        if (one && run_all != one_run_all) continue;
        for (const int count : iterations) {
          // The run of the other shapes is the last one alone.
          if (shape != Shape::RUNS && count != iterations.front()) continue;
          const int shown = shape == Shape::RUNS ? count : 1;
          std::vector<double> painted;
          std::vector<double> waits;
          for (int r = 0; r < (one ? 1 : repeat); ++r) {
            const Figures figures = ShowPage(controller, run_all, log_runs, shown);
            painted.push_back(figures.painted_ms);
            waits.push_back(figures.longest_wait_ms);
          }
          std::sort(painted.begin(), painted.end());
          std::sort(waits.begin(), waits.end());
          std::printf(
              "%-8s %7d (%6.1f MB), %-7s page, %3d iteration%s: painted %8.2f ms, longest wait "
              "%8.2f ms (medians of %zu)\n",
              NameOf(shape), size, megabytes, run_all ? "run-all" : "plain", shown,
              shown == 1 ? " " : "s", painted[painted.size() / 2], waits[waits.size() / 2],
              painted.size());
          std::fflush(stdout);
        }
      }
    }
  }
  return 0;
}
