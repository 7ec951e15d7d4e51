#pragma once
#include <map>
#include <string>
#include <utility>

namespace mordu_service {
class ModuleInterfaceView;
class ToolView;
}  // namespace mordu_service

// The base class of a console tool plug-in's object. The program exports it; a plug-in
// library named after the tool ("<tool name in lower case>_cli.so") derives from it and
// exports the factory below. The layout (virtual table, then the property map) and the
// order of the virtual operations are the plug-ins' interface: keep them.
class __attribute__((visibility("default"))) ToolCli {
 public:
  ToolCli();
  ToolCli(const ToolCli& other);
  virtual ~ToolCli();
  ToolCli& operator=(const ToolCli& other);

  // Runs the tool with the process's whole command line; the result is the plug-in's.
  virtual int Run(int argc, char** argv) = 0;
  // Asks a running tool to end. Part of the plug-ins' interface; the program never calls it.
  virtual int Abort() = 0;

  // Inserts the pair; a key already present keeps its first value.
  void SetProperty(std::pair<std::string, std::string> property);

  std::map<std::string, std::string> properties;
};

// The exports a console tool plug-in provides (C linkage, looked up by these names).
extern "C" {
typedef ToolCli* (*GetToolCliFunction)(mordu_service::ModuleInterfaceView* module,
                                       mordu_service::ToolView* tool);
typedef void (*ReleaseToolCliFunction)(ToolCli* tool);
}
