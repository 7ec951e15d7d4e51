#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QVector>
#include <atomic>
#include <string>

#include "core/KavriGuiExport.h"
#include "logs/reading/HtmlLogEntry.h"
#include "logs/reading/LogEntryRecords.h"

// Reads the service's text log into report entries: the runs of a time interval (newest
// first) or the last N runs (oldest first). No parent, so that a caller can move it to a
// thread of its own; the signals come from the thread that runs StartRead.
class KAVRI_GUI_EXPORT LogsReader : public QObject {
  Q_OBJECT

 public:
  // from at 00:00:00.000 and to at 23:59:59.999, local time.
  LogsReader(QDate from, QDate to, QVector<HtmlLogEntry>* entries, int group_count,
             bool numbered_groups, bool by_interval);
  // Bounds in seconds since 1970; a from of 0 means no start time and selects nothing.
  LogsReader(uint from, uint to, QVector<HtmlLogEntry>* entries, int group_count,
             bool numbered_groups, bool by_interval);

  bool IsReading() const { return reading_; }
  // When set before a read, the entries come without their HTML, and the records each entry
  // is built from are appended to `records`, one for each entry appended: for lists long
  // enough that their HTML would not fit in memory. Not owned.
  void set_records(LogEntryRecords* records) { records_ = records; }
  // Set false before a read of a log that nobody appends to meanwhile (a finished run's
  // page): a log that grows under the read counts as written anew, not as appended to.
  void set_appends_expected(bool expected) { appends_expected_ = expected; }

 signals:
  void LogFileNotFound();
  void NoLogsFoundOnInterval();
  void LogResultsFound();
  void ReadFinished();
  void ReadAborted();
  // The log kept changing while it was read (another program wrote it anew): nothing is
  // listed, and ReadFinished follows.
  void LogFileChanged();

 public slots:
  // The default log in the service's log folder.
  void StartRead();
  // file_path (with its trailing separator) + file_name + ".log".
  void StartRead(std::string file_path, std::string file_name);
  // May be called from any thread; the read stops before the next group. Never reset.
  void AbortRead();

 private:
  void Read(bool default_log, const std::string& file_path, const std::string& file_name);

  QDateTime from_;
  QDateTime to_;
  bool reading_ = false;
  // Written by the caller's thread, read by the reading thread.
  std::atomic<bool> abort_{false};
  bool by_interval_;
  QVector<HtmlLogEntry>* entries_;
  int32_t group_count_;
  bool numbered_groups_;
  LogEntryRecords* records_ = nullptr;
  bool appends_expected_ = true;
};
