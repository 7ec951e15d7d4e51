#pragma once

#include <QAbstractNativeEventFilter>
#include <QtGlobal>

#include "core/KavriGuiExport.h"

// What a session or power message asks the program to do.
enum SessionAction {
  SESSION_NO_ACTION = 0,  // not ours: passed on
  SESSION_LOGOFF_QUERY,
  SESSION_SHUTDOWN_QUERY,
  SESSION_POWER_SUSPEND,  // suspend or critical resume
  SESSION_CONSOLE_DISCONNECT,
  SESSION_LOCK,
  SESSION_RESUMED,  // back from suspend: the window repaints
};

// The session and power messages the program answers, by message number and parameters.
KAVRI_GUI_EXPORT SessionAction SessionMessageAction(unsigned message, quintptr wparam,
                                                    qintptr lparam);

// Answers one message: *result is set to 0 first, then to the handler's answer. Returns
// true when the message is consumed. End-session queries are refused, suspend and session
// changes granted; any other message or parameter is passed on.
KAVRI_GUI_EXPORT bool SessionEventFilter(unsigned message, quintptr wparam, qintptr lparam,
                                         long* result);

// Feeds native messages of the window system to SessionEventFilter. Only Windows delivers
// such messages; elsewhere the same events arrive through the platform library's dispatcher
// and this filter passes everything on.
class KAVRI_GUI_EXPORT SessionNativeEventFilter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& event_type, void* message, long* result) override;
};
