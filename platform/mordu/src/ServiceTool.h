/*
 * Keeps a tool's descriptive texts and duration, fixed at construction, together with readings
 * that can be filled in later and are handed out by reference.
 */
#pragma once
#include <cstdint>
#include <string>

#include "mordu_service/ToolResult.h"
#include "mordu_service/ToolView.h"

namespace mordu_service {

class ServiceTool : public ToolView {
 public:
  ServiceTool(std::string name, std::string description, std::string hint, int64_t duration_ms)
      : name_(std::move(name)),
        description_(std::move(description)),
        hint_(std::move(hint)),
        duration_ms_(duration_ms) {}

  std::string name() override { return name_; }
  std::string description() override { return description_; }
  std::string hint() override { return hint_; }
  int64_t duration_ms() const { return duration_ms_; }
  // What a run of the tool reads.
  const ToolResult& readings() const { return readings_; }
  // Replaces the readings as a whole rather than merging them; a reference obtained earlier from
  // readings() then shows the new contents.
  void set_readings(ToolResult readings) { readings_ = std::move(readings); }

 private:
  std::string name_;
  std::string description_;
  std::string hint_;
  int64_t duration_ms_;
  ToolResult readings_;
};

}  // namespace mordu_service
