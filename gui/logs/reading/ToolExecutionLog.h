#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "HtmlLogEntry.h"

// What a GUI tool plug-in reports of one tool run. Plug-ins are built against this layout:
// the member order and types must not change.
struct ToolExecutionLogEntry_ {
  using Task =
      std::pair<std::string,
                std::pair<std::pair<HtmlLogEntryStatus, std::string>, std::vector<std::string>>>;

  std::string title;               // UTF-8, translated as one token
  int32_t status = ENTRY_SUCCESS;  // HtmlLogEntryStatus: icon of the heading
  std::vector<std::pair<std::string, std::string>> properties;  // shown unchanged
  std::vector<Task> tasks;                       // name, (status, status text), detail lines
  std::string message;                           // shown unchanged
  std::vector<ToolExecutionLogEntry_> children;  // shown indented under this entry
  qint64 start_time = 0;                         // seconds since 1970, before every task name
  qint64 end_time = 0;  // seconds since 1970, before every task detail line
};

struct ToolExecutionLog_ {
  int32_t status = ENTRY_SUCCESS;  // HtmlLogEntryStatus: chooses the report header
  std::string title;               // empty: the status's default title
  std::string description;         // empty: the status's default message
  std::vector<ToolExecutionLogEntry_> entries;
};
