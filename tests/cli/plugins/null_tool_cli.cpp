// Fixture plug-in whose factory gives no object.
#include <cstdio>

#include "ToolCli.h"

// The printed line shows that the factory was called, although it returns no tool.
extern "C" __attribute__((visibility("default"))) ToolCli* GetToolCli(
    mordu_service::ModuleInterfaceView*, mordu_service::ToolView*) {
  std::printf("FACTORY\n");
  std::fflush(stdout);
  return nullptr;
}

// Has nothing to delete; it only reports being called.
extern "C" __attribute__((visibility("default"))) void ReleaseToolCli(ToolCli*) {
  std::printf("RELEASED\n");
  std::fflush(stdout);
}
