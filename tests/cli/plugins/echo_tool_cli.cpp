// Fixture plug-in: shows what the program handed it, then is released.
#include <cstdio>

#include "ToolCli.h"
#include "mordu_service/ToolView.h"

namespace {
// Prints its tool, arguments and properties for a caller to compare. The tool view is borrowed,
// never freed here, and may be null.
class EchoTool : public ToolCli {
 public:
  explicit EchoTool(mordu_service::ToolView* tool) : tool_(tool) {}
  int Run(int argc, char** argv) override {
    std::printf("TOOL %s\n", tool_ != nullptr ? tool_->name().c_str() : "(none)");
    // Starts after argv[0]; the brackets make empty arguments and blanks visible.
    for (int i = 1; i < argc; ++i) std::printf("ARG %d [%s]\n", i, argv[i]);
    for (const auto& p : properties)
      std::printf("PROPERTY %s=%s\n", p.first.c_str(), p.second.c_str());
    std::fflush(stdout);
    return 7;
  }
  int Abort() override { return 0; }

 private:
  mordu_service::ToolView* tool_;
};
}  // namespace

// C linkage keeps the name unmangled for lookup by name. Each call makes a new object, which
// ReleaseToolCli deletes.
extern "C" __attribute__((visibility("default"))) ToolCli* GetToolCli(
    mordu_service::ModuleInterfaceView*, mordu_service::ToolView* tool) {
  return new EchoTool(tool);
}

extern "C" __attribute__((visibility("default"))) void ReleaseToolCli(ToolCli* tool) {
  std::printf("RELEASED\n");
  std::fflush(stdout);
  delete tool;
}
