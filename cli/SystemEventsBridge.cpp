#include "SystemEventsBridge.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "common/SystemEventTable.h"
#include "mordu_service/MorduService.h"
#include "mordu_service/SystemEventId.h"
#include "vantor/SystemEvents.h"

using mordu_service::SystemEventId;

namespace {

SystemEvents* g_system_events = nullptr;
std::atomic<uint32_t> g_pending_events{0};

// The blocked mask is waited on, not polled.
std::mutex g_blocked_lock;
std::condition_variable g_blocked_changed;
uint32_t g_blocked_events = 0;

// Held while a handler notifies the service, so that detaching waits for it and no handler
// reaches a released service.
std::mutex g_service_lock;
mordu_service::MorduService* g_attached_service = nullptr;

SystemEvents* Dispatcher() {
  if (g_system_events == nullptr) g_system_events = GetSystemEvents();
  return g_system_events;
}

// Records the event of one row of the shared table and answers as the row says.
int HandleRow(size_t row_index, int64_t* answer) {
  const SystemEventRow& row = SystemEventTable::ROWS[row_index];
  const auto id = static_cast<SystemEventId>(row.event_id);
  g_pending_events.fetch_or(row.event_id);
  {
    std::lock_guard<std::mutex> lock(g_service_lock);
    if (g_attached_service != nullptr) g_attached_service->NotifySystemEvent(id);
  }
  if (answer != nullptr && row.writes_answer) *answer = row.answer;
  // While a suite or tool runs, log-off and shutdown answer only once it has ended.
  std::unique_lock<std::mutex> lock(g_blocked_lock);
  g_blocked_changed.wait(lock, [&row] { return (g_blocked_events & row.event_id) == 0; });
  return 0;
}

}  // namespace

namespace SystemEventsBridge {

// Rows of the shared table: 0 and 1 suspend, 2 console disconnection, 3 log-off query,
// 4 session lock, 5 shutdown query, 6 the message 0x2B2.
int OnPowerSuspend(int64_t* answer) { return HandleRow(0, answer); }
int OnConsoleDisconnect(int64_t* answer) { return HandleRow(2, answer); }
int OnLogoffQuery(int64_t* answer) { return HandleRow(3, answer); }
int OnSessionLock(int64_t* answer) { return HandleRow(4, answer); }
int OnShutdownQuery(int64_t* answer) { return HandleRow(5, answer); }
int OnMessage2B2(int64_t* answer) { return HandleRow(6, answer); }

uint32_t pending_events() { return g_pending_events.load(); }

uint32_t blocked_events() {
  std::lock_guard<std::mutex> lock(g_blocked_lock);
  return g_blocked_events;
}

}  // namespace SystemEventsBridge

void RegisterSystemEvents() {
  {
    std::lock_guard<std::mutex> lock(g_service_lock);
    if (g_attached_service != nullptr) g_attached_service->ClearSystemEvent();
  }
  g_pending_events = 0;
  SystemEvents* events = Dispatcher();
  if (events == nullptr) return;
  static const SystemEventHandler kHandlers[SystemEventTable::ROW_COUNT] = {
      &SystemEventsBridge::OnPowerSuspend,      &SystemEventsBridge::OnPowerSuspend,
      &SystemEventsBridge::OnConsoleDisconnect, &SystemEventsBridge::OnLogoffQuery,
      &SystemEventsBridge::OnSessionLock,       &SystemEventsBridge::OnShutdownQuery,
      &SystemEventsBridge::OnMessage2B2,
  };
  for (size_t i = 0; i < SystemEventTable::ROW_COUNT; ++i)
    events->Register(kHandlers[i], SystemEventTable::ROWS[i].message,
                     SystemEventTable::ROWS[i].parameter);
}

void AttachSystemEvents(mordu_service::MorduService* service) {
  std::lock_guard<std::mutex> lock(g_service_lock);
  g_attached_service = service;
  if (service == nullptr) return;
  const uint32_t pending = g_pending_events.load();
  static const SystemEventId kReplayOrder[] = {
      mordu_service::SYSTEM_EVENT_LOGOFF,   mordu_service::SYSTEM_EVENT_CONSOLE_DISCONNECT,
      mordu_service::SYSTEM_EVENT_SUSPEND,  mordu_service::SYSTEM_EVENT_SESSION_LOCK,
      mordu_service::SYSTEM_EVENT_SHUTDOWN, mordu_service::SYSTEM_EVENT_MESSAGE_2B2,
  };
  for (SystemEventId id : kReplayOrder)
    service->NotifySystemEvent(static_cast<SystemEventId>(pending & id));
}

void SetBlockedSystemEvents(unsigned mask) {
  {
    std::lock_guard<std::mutex> lock(g_blocked_lock);
    g_blocked_events = mask;
  }
  g_blocked_changed.notify_all();
}
