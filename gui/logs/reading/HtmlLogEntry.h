#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>
#include <cstdint>

#include "core/KavriGuiExport.h"

// Result of a log entry, in the precedence the reports show them by (broken first, then
// failed, warning, aborted, success, invalid, not applicable). Tool reports use the same
// numbering. A plug-in may hand in any 32-bit value: the fixed type keeps it valid.
enum HtmlLogEntryStatus : int32_t {
  ENTRY_SUCCESS = 0,
  ENTRY_FAILED = 1,
  ENTRY_NOT_APPLICABLE = 2,
  ENTRY_ABORTED = 3,
  ENTRY_WARNING = 4,
  ENTRY_INVALID = 5,
  ENTRY_BROKEN = 6,
};

// What a screen shows of one module of one run read from the service's log.
// title_ is plain text (escape it before putting it into a page); html_ is ready HTML.
class KAVRI_GUI_EXPORT HtmlLogEntry {
 public:
  HtmlLogEntry() = default;
  HtmlLogEntry(const HtmlLogEntry& other) = default;
  HtmlLogEntry& operator=(const HtmlLogEntry& other) = default;
  ~HtmlLogEntry();

  QString title_;  // translated module name
  QString date_;   // date and time of the run; empty when the module filter left it out
  QString id_;     // group number in decimal; exported pages are named after it
  QString html_;   // entry header followed by the device sections
  // A module without any result and not broken gets no status of its own: it counts
  // as invalid.
  int status_ = ENTRY_INVALID;
  bool broken_ = false;
};

// Whether any of the entries came out broken: a block cut short or damaged.
KAVRI_GUI_EXPORT bool AnyEntryBroken(const QVector<HtmlLogEntry>& entries);

Q_DECLARE_METATYPE(HtmlLogEntry)
