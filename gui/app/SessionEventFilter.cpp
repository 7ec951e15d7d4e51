/*
 * Sorts session and power messages in two steps. SessionMessageAction maps the numbers to an
 * action without side effects, and SessionEventFilter then calls the matching static handler of
 * Kavri and hands its answer back. Message and parameter must both match, otherwise the message
 * stays unconsumed.
 */
#include "SessionEventFilter.h"

#include <QByteArray>
#include <cstdint>

#include "Kavri.h"
#include "shell/KavriWindow.h"
#include "vantor/SystemEvents.h"

namespace {

constexpr quintptr kResumeSuspend = 7;  // back from a suspend, no answer needed

}  // namespace

SessionAction SessionMessageAction(unsigned message, quintptr wparam, qintptr lparam) {
  switch (message) {
    case SYSTEM_MESSAGE_QUERY_END_SESSION:
      // The low half must equal the logoff flag and the high half must be zero. A value with the
      // right low half but any upper bit set, as after sign extension, is therefore not taken as a
      // logoff.
      if (static_cast<quint32>(lparam) == SYSTEM_PARAMETER_LOGOFF &&
          (static_cast<quint64>(lparam) >> 32) == 0) {
        return SESSION_LOGOFF_QUERY;
      }
      if (lparam == SYSTEM_PARAMETER_SHUTDOWN) return SESSION_SHUTDOWN_QUERY;
      return SESSION_NO_ACTION;
    case SYSTEM_MESSAGE_POWER_BROADCAST:
      if (wparam == SYSTEM_PARAMETER_SUSPEND || wparam == SYSTEM_PARAMETER_RESUME_CRITICAL) {
        return SESSION_POWER_SUSPEND;
      }
      if (wparam == kResumeSuspend) return SESSION_RESUMED;
      return SESSION_NO_ACTION;
    case SYSTEM_MESSAGE_SESSION_CHANGE:
      if (wparam == SYSTEM_PARAMETER_CONSOLE_DISCONNECT) return SESSION_CONSOLE_DISCONNECT;
      if (wparam == SYSTEM_PARAMETER_SESSION_LOCK) return SESSION_LOCK;
      return SESSION_NO_ACTION;
    default:
      return SESSION_NO_ACTION;
  }
}

bool SessionEventFilter(unsigned message, quintptr wparam, qintptr lparam, long* result) {
  if (result != nullptr) *result = 0;
  int64_t answer = 0;
  switch (SessionMessageAction(message, wparam, lparam)) {
    case SESSION_LOGOFF_QUERY:
      Kavri::OnLogoffQuery(&answer);
      break;
    case SESSION_SHUTDOWN_QUERY:
      Kavri::OnShutdownQuery(&answer);
      break;
    case SESSION_POWER_SUSPEND:
      Kavri::OnPowerSuspend(&answer);
      break;
    case SESSION_CONSOLE_DISCONNECT:
      Kavri::OnConsoleDisconnect(&answer);
      break;
    case SESSION_LOCK:
      Kavri::OnSessionLock(&answer);
      break;
    case SESSION_RESUMED:
      // A resume can arrive with no application object or no window. It is consumed all the same,
      // and the result stays at the 0 set above.
      if (Kavri* application = Kavri::instance()) {
        if (application->main_window() != nullptr) application->main_window()->update();
      }
      return true;
    case SESSION_NO_ACTION:
      return false;
  }
  if (result != nullptr) *result = static_cast<long>(answer);
  return true;
}

bool SessionNativeEventFilter::nativeEventFilter(const QByteArray&, void*, long*) { return false; }
