// Console tool plug-ins: the library named after the chosen tool is loaded from the
// program folder, its object gets the BOOTABLE property and the whole command line.
#include "CliController.h"
#include "CliTexts.h"
#include "MorduStdio.h"
#include "SystemEventsBridge.h"
#include "ToolCli.h"
#include "mordu_service/ToolView.h"
#include "vantor/FileSystem.h"
#include "vantor/Module.h"

namespace {

constexpr char kPluginSuffix[] = "_cli.so";
// Log-off and shutdown wait while the tool runs.
constexpr unsigned kToolBlockedEvents = 9;

// The tool's name as a bare file name: lower case, "_" kept, "|" dropped. A name that could
// leave the program folder gives none.
std::string PluginFileName(const std::string& tool_name) {
  std::string name;
  for (char c : tool_name) {
    if (c == '|') continue;
    name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
      name.find('\0') != std::string::npos)
    return std::string();
  return name + kPluginSuffix;
}

}  // namespace

void CliController::RunTool(int argc, char** argv) {
  SetBlockedSystemEvents(kToolBlockedEvents);
  const std::string file = tool_ != nullptr ? PluginFileName(tool_->name()) : std::string();
  Module* loader = get_module();
  FileSystem* fs = get_filesystem();
  void* library = nullptr;
  if (!file.empty() && loader != nullptr && fs != nullptr) {
    // Only the program folder is searched, never the system's library path. The library
    // stays loaded.
    const std::string path = fs->GetApplicationDirectory() + "/" + file;
    library = loader->Load(path.c_str(), 1);
  }
  if (library != nullptr) {
    auto factory =
        reinterpret_cast<GetToolCliFunction>(loader->GetSymbol(library, CliTexts::GET_TOOL_CLI));
    ToolCli* tool = factory != nullptr ? factory(tool_module_, tool_) : nullptr;
    // A factory that gives no object ends the run like a missing factory.
    if (tool != nullptr) {
      tool->SetProperty({CliTexts::BOOTABLE, CliTexts::PROPERTY_FALSE});
      tool->Run(argc, argv);
      auto release = reinterpret_cast<ReleaseToolCliFunction>(
          loader->GetSymbol(library, CliTexts::RELEASE_TOOL_CLI));
      if (release != nullptr) release(tool);
    }
  }
  SetBlockedSystemEvents(0);
}
