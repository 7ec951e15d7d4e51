// The controller gives back everything it allocates. This executable counts the live
// allocations of the whole process; the life of one controller, once a first one has
// filled the process's lasting caches, must leave the count where it found it.
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "CliController.h"
#include "CliTestSupport.h"

namespace {

std::atomic<long> g_live_blocks{0};

}  // namespace

// The replaced operators below are malloc and free underneath; gcc cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  ++g_live_blocks;
  return block;
}

void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  --g_live_blocks;
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

// One invocation's worth of controller work: parsing, the argument grammar, scans and
// runs resolved from the selections, and a whole run-all.
void OneControllerLife(const std::vector<std::string>& args, bool run_all) {
  std::ostringstream console;
  cli_test::Arguments arguments(args);
  CliController controller(&console);
  if (controller.Start(arguments.argc(), arguments.argv()) != 0) return;
  if (run_all) {
    controller.RunAll();
    return;
  }
  for (const auto& entry : controller.chosen_modules()) {
    if (entry.second->module == nullptr) continue;
    controller.ScanModule(entry.second);
    controller.BuildRuns(*entry.second);
  }
}

struct LeakCase {
  std::vector<std::string> args;
  bool run_all;
};

TEST(CliControllerLeaks, SelectionsRunsAndRunAllAreFreedWithTheController) {
  const std::vector<LeakCase> cases = {
      {{"-Mdisk", "-Q", "-K"}, false},
      {{"-Mdisk", "-Qr(1),f", "1", "9", "1", "-Mnothere"}, false},
      {{"-Mdisk", "-Mresults", "-Mdisk"}, false},
      {{"--run-all=q"}, false},
      {{"-U"}, true},
  };
  cli_test::Environment environment(std::string(HARVEL_SOURCE_DIR) +
                                    "/tests/cli/fixtures/run_modules");
  for (const LeakCase& c : cases) {
    OneControllerLife(c.args, c.run_all);
    const long before = g_live_blocks.load();
    OneControllerLife(c.args, c.run_all);
    const long left = g_live_blocks.load() - before;
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    EXPECT_EQ(left, 0) << shown;
  }
}

}  // namespace
