#pragma once
#include <string>

namespace mordu_service {

// A tool of a module (run with MorduService::ExecuteTool, not as a test).
class ToolView {
 public:
  virtual ~ToolView() = default;
  virtual std::string name() = 0;         // translation key of the module's context
  virtual std::string description() = 0;  // translation key; empty = none
  virtual std::string hint() = 0;         // the console program's -T argument
};

}  // namespace mordu_service
