#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mordu_service {

// One attribute a tool read from a drive, as the drive reports it.
struct ToolAttribute {
  int id = 0;
  std::string name;  // translation key of the module's context
  int value = 0;
  int worst = 0;
  int threshold = 0;
  std::string raw;
};

// What a tool read from one drive.
struct ToolDriveReading {
  std::string udi;
  std::string name;  // translation key of the module's context
  std::vector<ToolAttribute> attributes;
};

// What a tool run read. A caller that wants it passes, as the first two of ExecuteTool's
// values, TOOL_RESULT_TAG and the address of a ToolResult that lives until the call has
// returned; the service fills it when the run ends without an abort. Other values are left
// alone, so callers that pass values of their own are never written to.
struct ToolResult {
  std::vector<ToolDriveReading> drives;
};

inline constexpr uint64_t TOOL_RESULT_TAG = 0x544F4F4C52534C54ULL;  // "TOOLRSLT"

}  // namespace mordu_service
