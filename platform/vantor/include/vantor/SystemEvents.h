#pragma once
#include <cstdint>

// A handler of one system event. It receives the location of the answer (which may be
// null) and returns 0.
typedef int (*SystemEventHandler)(int64_t* answer);

// Window-message numbers and parameters that name the system events.
enum SystemEventMessage : unsigned {
  SYSTEM_MESSAGE_QUERY_END_SESSION = 0x11,
  SYSTEM_MESSAGE_POWER_BROADCAST = 0x218,
  SYSTEM_MESSAGE_SESSION_CHANGE = 0x2B1,
  SYSTEM_MESSAGE_2B2 = 0x2B2,
};
enum SystemEventParameter : unsigned {
  SYSTEM_PARAMETER_SHUTDOWN = 0,
  SYSTEM_PARAMETER_LOGOFF = 0x80000000u,
  SYSTEM_PARAMETER_SUSPEND = 4,
  SYSTEM_PARAMETER_RESUME_CRITICAL = 6,
  SYSTEM_PARAMETER_CONSOLE_DISCONNECT = 2,
  SYSTEM_PARAMETER_SESSION_LOCK = 7,
};

// Dispatcher of system events keyed by (message, parameter). Handlers run one at a time on
// a thread of the dispatcher's own. SIGTERM arrives as (0x11, 0), SIGHUP as
// (0x11, 0x80000000) and, where the system bus is there, sleep as (0x218, 4) and session
// lock as (0x2B1, 7). A SIGTERM or SIGHUP whose key has no handler ends the program as the
// signal does by default; so does a further one once the handler of the first has returned
// (one arriving while that handler still runs is dropped). The other keys (critical resume,
// console disconnection, 0x2B2) have no source on this system and arrive only through
// Deliver. A forked child gets its SIGTERM and SIGHUP so once it registers (or delivers):
// until then they act on it as on any process.
class SystemEvents {
 public:
  virtual ~SystemEvents() = default;

  // Under the dispatcher's lock: stores the handler for the pair, replacing an earlier one.
  virtual int Register(SystemEventHandler handler, unsigned message, unsigned parameter) = 0;
  // Under the dispatcher's lock: drops every registration; returns only when no handler
  // is running.
  virtual int Clear() = 0;
  // Delivers the pair as if the system had sent it: runs its handler on the dispatcher's
  // thread with `answer` as the answer location and waits for it. Returns true when a
  // handler ran.
  virtual bool Deliver(unsigned message, unsigned parameter, int64_t* answer) = 0;
};

SystemEvents* GetSystemEvents();
