#include "LogsReader.h"

#include <QTime>
#include <memory>
#include <system_error>
#include <thread>

#include "HtmlGenerator.h"
#include "logs/reading/AllocatorTuning.h"
#include "logs/reading/LogFileParser.h"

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
  to_.setSecsSinceEpoch(to);
}

void LogsReader::StartRead() { Read(true, std::string(), std::string()); }

void LogsReader::StartRead(std::string file_path, std::string file_name) {
  Read(false, file_path, file_name);
}

void LogsReader::AbortRead() { abort_ = true; }

void LogsReader::Read(bool default_log, const std::string& file_path,
                      const std::string& file_name) {
  if (entries_ == nullptr) return;
  reading_ = true;
  // The parse may tune the heap for its speed; the tuning ends with the parse, and what the
  // parse used goes back to the system before the read ends.
  struct RecordsRead {
    RecordsRead() { OpenRecordsRead(); }
    ~RecordsRead() { Close(); }
    void Close() {
      if (open) CloseRecordsRead();
      open = false;
    }
    bool open = true;
  } records_read;
  auto parser = std::make_unique<LogFileParser>(numbered_groups_);
  const int opened = default_log ? parser->OpenDefaultLog() : parser->Open(file_path, file_name);
  if (opened != LogFileParser::LINE_ACCEPTED) {
    reading_ = false;
    emit LogFileNotFound();
    return;
  }
  // A stop answers within the parse rather than after the whole file.
  parser->set_abort_flag(&abort_);
  // The last runs need only the log's end: a run's page then shows as soon for a long log
  // as for a short one.
  if (!by_interval_) parser->set_last_groups(group_count_);
  parser->set_appends_expected(appends_expected_);
  parser->ParseFile();
  if (parser->changed_while_read() && !abort_) {
    reading_ = false;
    parser.reset();
    records_read.Close();
    ReleaseFreeHeap();
    emit LogFileChanged();
    emit ReadFinished();
    return;
  }
  // Signed seconds: the first day's midnight is 0 in UTC and before 0 east of it, and
  // still a start time.
  if (from_.isValid()) {
    parser->SelectGroupsFrom(from_.toSecsSinceEpoch(), to_.toSecsSinceEpoch(), group_count_,
                             by_interval_);
  } else {
    parser->SelectGroups(0, 0, group_count_, by_interval_);
  }

  HtmlGenerator generator;
  while (!abort_) {
    const LogGroup* group = parser->NextGroup(by_interval_);
    if (records_ != nullptr) {
      if (!generator.ReadLogGroupHeads(*entries_, group)) break;
      records_->Append(*group);
      continue;
    }
    if (!generator.ReadLogGroup(*entries_, group, 0, QStringLiteral("ALL"))) break;
  }
  reading_ = false;
  // The entries and records hold copies of what they need of the groups. The caller may
  // start the next read as soon as this one ends: the groups go first, freed with the
  // parse's settings (quickly), and then given back to the system with the usual ones.
  auto release = [&parser, &records_read] {
    parser.reset();
    records_read.Close();
    ReleaseFreeHeap();
  };
  if (abort_) {
    // Answered first: a stop is on the way to closing, and nobody waits for the memory.
    emit ReadAborted();
    release();
    return;
  }
  const bool found = !entries_->isEmpty();
  struct Releasing {
    ~Releasing() { Join(); }
    bool Join() {
      if (!thread.joinable()) return false;
      thread.join();
      return true;
    }
    std::thread thread;
  } releasing;
  if (found) {
    // Meanwhile the caller builds the list, while this thread waits for it.
    try {
      releasing.thread = std::thread(release);
    } catch (const std::system_error&) {
    }
    emit LogResultsFound();
  }
  if (!releasing.Join()) release();
  if (!found) emit NoLogsFoundOnInterval();
  emit ReadFinished();
}
