// Custom templates: reading a valid file of the given number of lines (default 100,000) and
// opening it on the template-opening screen, for three shapes of file:
//   "one module"    one block of a loaded module whose tests, but for ten, the machine lacks;
//   "many modules"  one-test blocks of modules that are not loaded, then one that is;
//   "mixed"         blocks of ten tests, every tenth of a loaded module.
// Reading is `ReadTemplateFile` alone (best of three). Opening is the screen's search button
// until the result page is shown and painted, the module scans included (the scans of fake
// modules answer at once). Each opening runs in a process of its own, so that no peak is
// another's and every one starts cold, as the program's first does; each shape is opened
// three times, and the best and the slowest are given.
//
//   template_bench [lines]
//   template_bench --one read|open shape lines
//   template_bench --shot folder shape lines   the result page, then with its first module
//                                               folded by a click on its arrow, as pictures
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPushButton>
#include <QResource>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/KavriContext.h"
#include "shell/KavriController.h"
#include "shell/KavriWindow.h"
#include "support/BenchSupport.h"
#include "support/ChildProcess.h"
#include "support/FakeModules.h"
#include "support/Files.h"
#include "support/TempFolder.h"
#include "support/TestSettings.h"
#include "support/WaitUntil.h"
#include "templates/CustomTemplateButton.h"
#include "templates/CustomTemplateExecuteSelectFileScreen.h"
#include "templates/CustomTemplateFile.h"
#include "templates/CustomTemplateScreen.h"
#include "templates/CustomTemplateSelectionWidget.h"
#include "templates/TemplateDialogs.h"
#include "templates/TemplateEntriesView.h"

using harvel_test::WaitUntil;

namespace {

const char* const kShapes[] = {"one", "many", "mixed"};
const int kLoadedTests = 10;

std::string Number(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%06d", n);
  return buffer;
}

// The loaded module is "LOADED" with tests "t000000" to "t000009" on one device.
std::string TemplateText(const std::string& shape, int lines) {
  std::string text;
  if (shape == "one") {
    text += "+LOADED\n";
    for (int i = 1; i < lines; ++i) text += "-t" + Number(i - 1) + "\n";
  } else if (shape == "long") {
    // For the pictures only: names longer than the list is wide.
    const std::string words = "Averylongtestnamethatgoesonandon";
    text += "+LOADED\n-t000000\n-" + words + words + words + words + "\n-t000001\n";
    text += "+" + words + words + words + words + "\n-t\n-u\n+M\n-v\n";
  } else if (shape == "many") {
    for (int i = 0; i + 4 <= lines; i += 2) text += "+M" + Number(i) + "\n-t\n";
    text += "+LOADED\n-t000000\n";
  } else {
    for (int block = 0; (block + 1) * 11 <= lines; ++block) {
      text += block % 10 == 0 ? "+LOADED\n" : "+M" + Number(block) + "\n";
      for (int i = 0; i < 10; ++i) text += "-t" + Number(block * 10 + i) + "\n";
    }
  }
  return text;
}

long PeakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmHWM:") == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

int Read(const std::string& path, const std::string& shape) {
  double best = 1e12;
  double best_cpu = 1e12;
  size_t entries = 0;
  int result = -1;
  for (int round = 0; round < 3; ++round) {
    std::vector<TemplateEntry> list;
    QElapsedTimer timer;
    timer.start();
    const double cpu = harvel_test::ThreadCpuMs();
    result = ReadTemplateFile(path, list);
    best_cpu = std::min(best_cpu, harvel_test::ThreadCpuMs() - cpu);
    best = std::min(best, timer.nsecsElapsed() / 1e6);
    entries = list.size();
  }
  std::printf("%-6s read: result %d, %zu blocks in %9.1f ms (processor %9.1f ms)\n", shape.c_str(),
              result, entries, best, best_cpu);
  return result == 0 ? 0 : 1;
}

// Saves the window, and the window again with the first module of the list of tests that
// can run folded by a click on its arrow.
bool SaveShots(QWidget* window, CustomTemplateExecuteSelectFileScreen* screen,
               const std::string& folder, const std::string& shape) {
  const QString base = QString::fromStdString(folder + "/" + shape);
  if (!window->grab().save(base + "-open.png")) return false;
  QTreeView* tree = screen->form()->modules_widget->form()->read_only_treeView;
  const QRect first = tree->visualRect(tree->model()->index(0, 0));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(tree->indentation() / 2, first.center().y()));
  QCoreApplication::processEvents();
  return window->grab().save(base + "-folded.png");
}

int Open(int argc, char** argv, const std::string& path, const std::string& shape,
         const std::string& shots) {
  // Pictures may be taken on a display of their own (QT_QPA_PLATFORM=xcb).
  if (shots.empty() || qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  const harvel_test::TestSettings settings(HARVEL_FIXTURES_DIR "/mordu/basic");
  if (settings.root().empty()) return 1;
  if (!harvel_test::UseProgramLook(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"))) return 1;
  harvel_test::FakeModule loaded;
  loaded.Setup("LOADED", nullptr);
  mordu_service::SystemComponentView* device = loaded.AddDevice("d0");
  std::vector<mordu_service::TestView*> tests;
  for (int i = 0; i < kLoadedTests; ++i) tests.push_back(loaded.AddTest("t" + Number(i), {device}));
  loaded.AddDiagnostic("Q", tests);
  int result = 0;
  {
    KavriWindow window(QStringLiteral("kavri"), nullptr);
    KavriController* controller = new KavriController(&window);
    window.AddScreenWidget(controller);
    controller->execution_context()->available_modules_ << &loaded;
    CustomTemplateScreen entry(controller);
    controller->AddDefaultScreen(&entry);
    window.resize(1024, 768);
    window.show();
    controller->GoToScreen(&entry);
    entry.execute_button()->click();
    CustomTemplateExecuteSelectFileScreen* screen = entry.select_file_screen();
    if (!WaitUntil([&] { return screen->isVisible(); }, 5000)) return 1;
    TemplateDialogs::SetFileChooserForTesting(
        [path](const QString&, const QString&) { return QString::fromStdString(path); });
    const long before_kb = PeakKb();
    QElapsedTimer timer;
    timer.start();
    const double cpu = harvel_test::ThreadCpuMs();
    screen->form()->search_cfg_pushButton->click();
    const bool shown = WaitUntil(
        [&] {
          return screen->form()->tests_stackedWidget->currentWidget() ==
                 screen->form()->success_page;
        },
        600000);
    QCoreApplication::sendPostedEvents();
    screen->repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    const double cpu_ms = harvel_test::ThreadCpuMs() - cpu;
    if (!shown) {
      std::printf("%-6s open: no result page\n", shape.c_str());
      result = 1;
    } else {
      std::printf(
          "%-6s open: result page painted in %9.1f ms (GUI thread processor %9.1f ms);"
          " peak memory %6.1f MB (%6.1f MB of it the opening's)\n",
          shape.c_str(), ms, cpu_ms, PeakKb() / 1024.0, (PeakKb() - before_kb) / 1024.0);
      if (!shots.empty() && !SaveShots(&window, screen, shots, shape)) result = 1;
    }
    TemplateDialogs::SetFileChooserForTesting(nullptr);
    controller->GoToScreen(&entry);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--one") == 0) {
    const harvel_test::TempFolder folder;
    const std::string path = folder / "Bench.cfg";
    if (!harvel_test::WriteFile(path, TemplateText(argv[3], std::atoi(argv[4])))) return 1;
    if (std::strcmp(argv[2], "read") == 0) return Read(path, argv[3]);
    return Open(argc, argv, path, argv[3], std::string());
  }
  if (argc == 5 && std::strcmp(argv[1], "--shot") == 0) {
    const harvel_test::TempFolder folder;
    const std::string path = folder / "Bench.cfg";
    if (!harvel_test::WriteFile(path, TemplateText(argv[3], std::atoi(argv[4])))) return 1;
    return Open(argc, argv, path, argv[3], argv[2]);
  }
  const std::string lines = argc > 1 ? argv[1] : "100000";
  if (std::atoi(lines.c_str()) <= 0) {
    std::fprintf(stderr, "usage: template_bench [lines]\n");
    return 2;
  }
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return 1;
  self[length] = '\0';
  std::printf("template files of %s lines\n", lines.c_str());
  int failures = 0;
  std::vector<std::string> summary;
  for (const char* kind : {"read", "open"}) {
    const bool open = std::strcmp(kind, "open") == 0;
    for (const char* shape : kShapes) {
      double best = 1e12;
      double slowest = 0;
      for (int round = 0; round < (open ? 3 : 1); ++round) {
        harvel_test::ChildProcess child({self, "--one", kind, shape, lines},
                                        harvel_test::ChildProcess::kInputNull);
        const int code = child.Finish(1200000);
        std::fputs(child.out().c_str(), stdout);
        std::fflush(stdout);
        if (code != 0) {
          std::fprintf(stderr, "%s of the %s shape ended with %d\n", kind, shape, code);
          ++failures;
        }
        const size_t at = child.out().find("painted in");
        if (at == std::string::npos) continue;
        const double ms = std::atof(child.out().c_str() + at + std::strlen("painted in"));
        best = std::min(best, ms);
        slowest = std::max(slowest, ms);
      }
      if (open && slowest > 0) {
        char line[128];
        std::snprintf(line, sizeof line, "%-6s open: best %7.1f ms, slowest %7.1f ms (target 100)",
                      shape, best, slowest);
        summary.push_back(line);
      }
    }
  }
  for (const std::string& line : summary) std::printf("%s\n", line.c_str());
  return failures == 0 ? 0 : 1;
}
