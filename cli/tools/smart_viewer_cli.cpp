// Console front end of the storage module's SMART_VIEWER tool: runs the tool through the
// diagnostic service and reports how it ended. Arguments after the tool option are shown
// as the tool's own options.
#include <cstdio>
#include <cstring>
#include <string>

#include "ToolCli.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "mordu_service/MorduService.h"
#include "mordu_service/ToolView.h"

namespace {

class SmartViewerCli : public ToolCli {
 public:
  SmartViewerCli(mordu_service::ModuleInterfaceView* module, mordu_service::ToolView* tool)
      : module_(module), tool_(tool) {}

  int Run(int argc, char** argv) override {
    std::printf("SMART viewer (%s)\n",
                properties["BOOTABLE"] == "TRUE" ? "bootable system" : "installed system");
    // Everything after the tool's option belongs to the tool.
    bool tool_arguments = false;
    for (int i = 1; i < argc; ++i) {
      if (tool_arguments) std::printf("  option: %s\n", argv[i]);
      if (std::strncmp(argv[i], "-T", 2) == 0 || std::strncmp(argv[i], "--tool", 6) == 0)
        tool_arguments = true;
    }
    mordu_service::MorduService* service = GetMorduServiceInstance();
    if (service == nullptr) {
      std::printf("The diagnostic service is not available\n");
      return 1;
    }
    std::printf("Reading the SMART attributes of every disk...\n");
    std::fflush(stdout);
    const int result = service->ExecuteTool(reinterpret_cast<uint64_t>(module_),
                                            reinterpret_cast<uint64_t>(tool_), {});
    std::printf(result == 0 ? "Done\n" : result == 2 ? "Aborted\n" : "Not available\n");
    std::fflush(stdout);
    return result;
  }

  int Abort() override {
    if (mordu_service::MorduService* service = GetMorduServiceInstance())
      return service->AbortTool(0);
    return 0;
  }

 private:
  mordu_service::ModuleInterfaceView* module_;
  mordu_service::ToolView* tool_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) ToolCli* GetToolCli(
    mordu_service::ModuleInterfaceView* module, mordu_service::ToolView* tool) {
  return new SmartViewerCli(module, tool);
}

extern "C" __attribute__((visibility("default"))) void ReleaseToolCli(ToolCli* tool) {
  delete tool;
}
