// Fixture plug-in without a release function.
#include <cstdio>

#include "ToolCli.h"

namespace {
class KeepTool : public ToolCli {
 public:
  int Run(int, char**) override {
    std::printf("KEEP RUN %s\n", properties["BOOTABLE"].c_str());
    std::fflush(stdout);
    return 0;
  }
  int Abort() override { return 0; }
};
}  // namespace

// Without a release function the plug-in keeps its tool for as long as it is loaded, which is
// for the rest of the process.
extern "C" __attribute__((visibility("default"))) ToolCli* GetToolCli(
    mordu_service::ModuleInterfaceView*, mordu_service::ToolView*) {
  static KeepTool* const tool = new KeepTool();
  return tool;
}
