/*
 * Rebuilds the page of a single list entry on demand from its stored record, either whole or cut
 * to what a screen shows, and falls back to the entry's head when nothing can be built.
 */
#include "RecordedEntries.h"

#include "HtmlGenerator.h"

HtmlLogEntry WholeRecordedEntry(const QVector<HtmlLogEntry>& heads, const LogEntryRecords& records,
                                int i) {
  if (i < 0 || i >= heads.size()) return HtmlLogEntry();
  if (i >= records.size()) return heads[i];
  const LogGroup group = records.Group(i);
  QVector<HtmlLogEntry> built;
  HtmlGenerator generator;
  generator.ReadLogGroup(built, &group, 0, QStringLiteral("ALL"));
  return built.isEmpty() ? heads[i] : built.first();
}

HtmlLogEntry ShownRecordedEntry(const QVector<HtmlLogEntry>& heads, const LogEntryRecords& records,
                                int i) {
  if (i < 0 || i >= heads.size()) return HtmlLogEntry();
  if (i >= records.size()) {
    // Works on a copy, so the shared list keeps its whole HTML while only the returned entry is
    // cut.
    HtmlLogEntry entry = heads[i];
    entry.html_ = HtmlGenerator::ShownHtml(entry.html_);
    return entry;
  }
  // Read short: only what the page can show of each list, and how long each list is.
  ShownLengths lengths;
  // Has to come before ReadShownLogGroup, which needs the full list lengths noted here because the
  // group itself is cut short.
  const LogGroup group = records.Group(i, SHOWN_DEVICES, SHOWN_LIST_ITEMS, &lengths);
  QVector<HtmlLogEntry> built;
  HtmlGenerator generator;
  generator.ReadShownLogGroup(built, &group, &lengths);
  return built.isEmpty() ? heads[i] : built.first();
}
