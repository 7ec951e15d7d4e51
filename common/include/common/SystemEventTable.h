#pragma once
#include <cstddef>
#include <cstdint>

#include "vantor/SystemEvents.h"

// The seven system events both programs register, in registration order. Each program
// supplies its own handler per row; the event bits have the values of the service's
// SystemEventId.
struct SystemEventRow {
  unsigned message;
  unsigned parameter;
  uint32_t event_id;
  bool writes_answer;  // false: the handler leaves the answer untouched
  int64_t answer;      // 0 refuses an end-session query, 1 grants a power or session request
};

struct SystemEventTable {
  static constexpr uint32_t EVENT_SHUTDOWN = 0x01;
  static constexpr uint32_t EVENT_LOGOFF = 0x08;
  static constexpr uint32_t EVENT_CONSOLE_DISCONNECT = 0x10;
  static constexpr uint32_t EVENT_SUSPEND = 0x20;
  static constexpr uint32_t EVENT_SESSION_LOCK = 0x80;
  static constexpr uint32_t EVENT_MESSAGE_2B2 = 0x100;

  static constexpr size_t ROW_COUNT = 7;
  static constexpr SystemEventRow ROWS[ROW_COUNT] = {
      {SYSTEM_MESSAGE_POWER_BROADCAST, SYSTEM_PARAMETER_SUSPEND, EVENT_SUSPEND, true, 1},
      {SYSTEM_MESSAGE_POWER_BROADCAST, SYSTEM_PARAMETER_RESUME_CRITICAL, EVENT_SUSPEND, true, 1},
      {SYSTEM_MESSAGE_SESSION_CHANGE, SYSTEM_PARAMETER_CONSOLE_DISCONNECT, EVENT_CONSOLE_DISCONNECT,
       true, 1},
      {SYSTEM_MESSAGE_QUERY_END_SESSION, SYSTEM_PARAMETER_LOGOFF, EVENT_LOGOFF, true, 0},
      {SYSTEM_MESSAGE_SESSION_CHANGE, SYSTEM_PARAMETER_SESSION_LOCK, EVENT_SESSION_LOCK, true, 1},
      {SYSTEM_MESSAGE_QUERY_END_SESSION, SYSTEM_PARAMETER_SHUTDOWN, EVENT_SHUTDOWN, true, 0},
      {SYSTEM_MESSAGE_2B2, 0, EVENT_MESSAGE_2B2, false, 0},
  };
};
