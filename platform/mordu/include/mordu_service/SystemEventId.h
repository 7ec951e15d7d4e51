#pragma once
#include <cstdint>

namespace mordu_service {

// Bits of the session and power events a program passes to MorduService::NotifySystemEvent.
enum SystemEventId : uint32_t {
  SYSTEM_EVENT_NONE = 0x00,
  SYSTEM_EVENT_SHUTDOWN = 0x01,
  SYSTEM_EVENT_LOGOFF = 0x08,
  SYSTEM_EVENT_CONSOLE_DISCONNECT = 0x10,
  SYSTEM_EVENT_SUSPEND = 0x20,
  SYSTEM_EVENT_SESSION_LOCK = 0x80,
  SYSTEM_EVENT_MESSAGE_2B2 = 0x100,
};

}  // namespace mordu_service
