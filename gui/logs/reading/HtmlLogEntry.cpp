/*
 * Empties an entry's strings on destruction, and searches a list up to the first entry marked
 * broken.
 */
#include "HtmlLogEntry.h"

#include <algorithm>

HtmlLogEntry::~HtmlLogEntry() {
  title_.clear();
  date_.clear();
  id_.clear();
  html_.clear();
}

bool AnyEntryBroken(const QVector<HtmlLogEntry>& entries) {
  return std::any_of(entries.cbegin(), entries.cend(),
                     [](const HtmlLogEntry& entry) { return entry.broken_; });
}
