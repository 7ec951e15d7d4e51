/*
 * Reads a log file into the caller's list of entries and reports the outcome by signals. A
 * constructor sets the time span and the list; StartRead then parses the file, selects groups and
 * turns them one by one into entries. AbortRead raises a flag watched by both the parser and the
 * group loop. Once the file is open, a read ends in ReadAborted, or in one result signal followed
 * by ReadFinished.
 */
#include "LogsReader.h"

#include <QTime>

#include "HtmlGenerator.h"
#include "LogFileParser.h"

// Both dates count in full: the same date twice spans 00:00:00.000 to 23:59:59.999 of that day.
LogsReader::LogsReader(QDate from, QDate to, QVector<HtmlLogEntry>* entries, int group_count,
                       bool numbered_groups, bool by_interval)
    : QObject(nullptr),
      from_(from, QTime(0, 0, 0, 0)),
      to_(to, QTime(23, 59, 59, 999)),
      by_interval_(by_interval),
      entries_(entries),
      group_count_(group_count),
      numbered_groups_(numbered_groups) {}

LogsReader::LogsReader(uint from, uint to, QVector<HtmlLogEntry>* entries, int group_count,
                       bool numbered_groups, bool by_interval)
    : QObject(nullptr),
      by_interval_(by_interval),
      entries_(entries),
      group_count_(group_count),
      numbered_groups_(numbered_groups) {
  // 0 is no start time, which selects nothing; from_ then stays null.
  if (from != 0) from_.setSecsSinceEpoch(from);
  // Read uses this end only when from_ is valid; otherwise it passes 0, 0.
  to_.setSecsSinceEpoch(to);
}

void LogsReader::StartRead() { Read(true, std::string(), std::string()); }

void LogsReader::StartRead(std::string file_path, std::string file_name) {
  Read(false, file_path, file_name);
}

void LogsReader::AbortRead() { abort_ = true; }

void LogsReader::Read(bool default_log, const std::string& file_path,
                      const std::string& file_name) {
  // With no list to fill, it returns without emitting a signal.
  if (entries_ == nullptr) return;
  reading_ = true;
  LogFileParser parser(numbered_groups_);
  const int opened = default_log ? parser.OpenDefaultLog() : parser.Open(file_path, file_name);
  if (opened != LogFileParser::LINE_ACCEPTED) {
    reading_ = false;
    emit LogFileNotFound();
    return;
  }
  // A stop answers within the parse rather than after the whole file.
  parser.set_abort_flag(&abort_);
  parser.ParseFile();
  // Signed seconds: the first day's midnight is 0 in UTC and before 0 east of it, and
  // still a start time.
  if (from_.isValid()) {
    parser.SelectGroupsFrom(from_.toSecsSinceEpoch(), to_.toSecsSinceEpoch(), group_count_,
                            by_interval_);
  } else {
    parser.SelectGroups(0, 0, group_count_, by_interval_);
  }

  HtmlGenerator generator;
  while (!abort_) {
    const LogGroup* group = parser.NextGroup(by_interval_);
    if (records_ != nullptr) {
      // Checked before group is dereferenced below; false ends the loop.
      if (!generator.ReadLogGroupHeads(*entries_, group)) break;
      records_->Append(*group);
      continue;
    }
    if (!generator.ReadLogGroup(*entries_, group, 0, QStringLiteral("ALL"))) break;
  }
  reading_ = false;
  // A stop raised after the last group still ends in ReadAborted.
  if (abort_) {
    emit ReadAborted();
    return;
  }
  if (!entries_->isEmpty()) {
    emit LogResultsFound();
  } else {
    emit NoLogsFoundOnInterval();
  }
  emit ReadFinished();
}
