/*
 * Runs LogsReader on small logs written to a temporary folder and checks which signals it emits,
 * in what order, and which entries it appends to the caller's vector. Block builds the log text,
 * SignalLog turns the signals into one string, and a test compares that string right after
 * StartRead returns, so the read has to finish within that call. Group numbers serve as times in
 * seconds: they decide whether a run falls in the wanted interval. Some tests change state of the
 * whole process (time zone, read hook, system root) and put it back before they end.
 */
#include <QDateTime>
#include <QSignalSpy>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>

#include "LogTestSupport.h"
#include "logs/pages/LogsReader.h"
#include "support/Files.h"
#include "support/TempFolder.h"
#include "vantor/Settings.h"

namespace {

// The order in which a reader's signals came.
class SignalLog {
 public:
  // The lambdas keep this object's address and are connected without a context object, so they run
  // directly inside the emit and stay connected until the reader is destroyed. The log must not be
  // copied or moved, and must still exist whenever the reader emits.
  explicit SignalLog(LogsReader* reader) {
    QObject::connect(reader, &LogsReader::LogFileNotFound, [this] { text += "NotFound "; });
    QObject::connect(reader, &LogsReader::NoLogsFoundOnInterval, [this] { text += "NoLogs "; });
    QObject::connect(reader, &LogsReader::LogResultsFound, [this] { text += "Results "; });
    QObject::connect(reader, &LogsReader::ReadFinished, [this] { text += "Finished "; });
    QObject::connect(reader, &LogsReader::ReadAborted, [this] { text += "Aborted "; });
    QObject::connect(reader, &LogsReader::LogFileChanged, [this] { text += "Changed "; });
  }
  // Each signal adds its word and a trailing space, so the expected strings end in a space too.
  std::string text;
};

// One complete run with one device and one passed test. The time in the text is the same for every
// block; only `number` sets a run's place in an interval, and blocks with an equal number form one
// group.
std::string Block(const std::string& module, int64_t number) {
  return "+++ 20240501T120000+0000 " + module + " " + std::to_string(number) +
         "\nUDI: u\nSTART TESTS\n20240501T120000+0000 START T\n"
         "20240501T120000+0000 STOP T SUCCESS 1 S\nSTOP TESTS 0\n--- " +
         module + "\n";
}

class LogsReaderTest : public ::testing::Test {
 protected:
  harvel_test::TempFolder temp_;
  // Built from temp_, so it must be declared after it. The closing slash is needed because tests
  // append file names directly.
  const std::string dir_ = temp_.path() + "/";
};

TEST_F(LogsReaderTest, NullEntriesEmitNothingAndMissingFileOnlyNotFound) {
  LogsReader without(1u, 2u, nullptr, 1, false, false);
  SignalLog none(&without);
  // No run.log exists here either, yet without a vector for the entries not even NotFound is
  // emitted.
  without.StartRead(dir_, "run");
  EXPECT_EQ(none.text, "");

  QVector<HtmlLogEntry> entries;
  LogsReader reader(1u, 2u, &entries, 1, false, false);
  SignalLog log(&reader);
  reader.StartRead(dir_, "missing");
  EXPECT_EQ(log.text, "NotFound ");
  EXPECT_FALSE(reader.IsReading());
}

TEST_F(LogsReaderTest, LastGroupsComeOldestFirstAndZeroCountFindsNothing) {
  // A and B share number 100, so these four blocks are three groups: the last two are 200 and 300,
  // which gives C and then D.
  harvel_test::WriteFile(dir_ + "run.log",
                         Block("A", 100) + Block("B", 100) + Block("C", 200) + Block("D", 300));
  QVector<HtmlLogEntry> entries;
  LogsReader reader(1u, 1u, &entries, 2, false, false);
  SignalLog log(&reader);
  reader.StartRead(dir_, "run");
  EXPECT_EQ(log.text, "Results Finished ");
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].title_, "C");
  EXPECT_EQ(entries[1].title_, "D");

  QVector<HtmlLogEntry> none;
  LogsReader zero(1u, 1u, &none, 0, false, false);
  SignalLog zero_log(&zero);
  zero.StartRead(dir_, "run");
  EXPECT_EQ(zero_log.text, "NoLogs Finished ");
}

TEST_F(LogsReaderTest, AbortBeforeStartStillParsesThenReportsAbortedAlone) {
  harvel_test::WriteFile(dir_ + "run.log", Block("A", 100));
  QVector<HtmlLogEntry> entries;
  LogsReader reader(1u, 1u, &entries, 1, false, false);
  SignalLog log(&reader);
  reader.AbortRead();
  reader.StartRead(dir_, "run");
  // The abort request outlasts a read: the second start reports Aborted again, and neither of them
  // adds Finished.
  reader.StartRead(dir_, "run");
  EXPECT_EQ(log.text, "Aborted Aborted ");
  EXPECT_TRUE(entries.isEmpty());
}

// Dates are turned into seconds in local time, as the reader's own day bounds must be. Midnight -
// 1 and 23:59:59 fall outside, and the two runs left come newest first, unlike the last-groups
// read. The count of 0 does not limit a read by interval.
TEST_F(LogsReaderTest, OneDayIntervalTakesMidnightButNotTheLastSecond) {
  const QDate day(2024, 5, 1);
  const int64_t midnight = QDateTime(day, QTime(0, 0, 0)).toSecsSinceEpoch();
  const int64_t last = QDateTime(day, QTime(23, 59, 59)).toSecsSinceEpoch();
  harvel_test::WriteFile(dir_ + "run.log",
                         Block("Before", midnight - 1) + Block("Midnight", midnight) +
                             Block("Noon", midnight + 43200) + Block("Last", last));
  QVector<HtmlLogEntry> entries;
  LogsReader reader(day, day, &entries, 0, true, true);
  SignalLog log(&reader);
  reader.StartRead(dir_, "run");
  EXPECT_EQ(log.text, "Results Finished ");
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].title_, "Noon");
  EXPECT_EQ(entries[1].title_, "Midnight");
}

// Whether this process holds `path` open.
bool IsOpen(const std::string& path) {
  namespace fs = std::filesystem;
  // The links under /proc/self/fd name resolved paths, so a symbolic link in the temporary path
  // would otherwise prevent a match. This throws if the file does not exist.
  const fs::path file = fs::canonical(path);
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
    // A descriptor can be gone before its link is read; with an error code the result is then an
    // empty path, which matches nothing, instead of an exception.
    std::error_code error;
    if (fs::read_symlink(fd.path(), error) == file) return true;
  }
  return false;
}

// What a read parsed is gone by the time it ends (the parser holds the log open as long as it
// lives): a read that follows at once never holds two logs' groups.
TEST_F(LogsReaderTest, TheParseIsReleasedBeforeTheReadEnds) {
  harvel_test::WriteFile(dir_ + "run.log", Block("A", 100) + Block("B", 200));
  const struct {
    uint from, to;
    // Runs 100 and 200 lie in 100 to 300 but not in 300 to 400, so both ways a read can end are
    // covered.
    const char* expected;
  } cases[] = {{100, 300, "Results Finished "}, {300, 400, "NoLogs Finished "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    QVector<HtmlLogEntry> entries;
    LogsReader reader(c.from, c.to, &entries, 1, true, true);
    SignalLog log(&reader);
    std::string open_at_end;
    // Looks for the open file while the signal is being emitted; a look after StartRead would miss
    // a parser released too late.
    auto check = [&](const char* name) {
      if (IsOpen(dir_ + "run.log")) open_at_end += name;
    };
    QObject::connect(&reader, &LogsReader::NoLogsFoundOnInterval, [&] { check("NoLogs "); });
    QObject::connect(&reader, &LogsReader::ReadFinished, [&] { check("Finished "); });
    reader.StartRead(dir_, "run");
    EXPECT_EQ(log.text, c.expected);
    EXPECT_EQ(open_at_end, "");
  }
}

// Sets the process's time zone for one scope and puts UTC back, which the other tests use.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) { Set(zone); }
  ~TimeZone() { Set("UTC"); }

 private:
  static void Set(const char* zone) {
    setenv("TZ", zone, 1);
    // Makes the C library take up the changed TZ; setting the variable alone need not affect later
    // local time conversions.
    tzset();
  }
};

// The first day the history's date edit allows is a start like any other: its midnight is 0
// in UTC and before 0 east of it, and every run from then on is listed.
TEST_F(LogsReaderTest, SearchFromTheFirstDayListsEveryRunInAnyZone) {
  const QDate first(1970, 1, 1);
  for (const char* zone : {"UTC", "Asia/Tokyo", "Europe/Berlin", "America/New_York"}) {
    TimeZone scoped(zone);
    const QDate today = QDate::currentDate();
    // 0 in UTC, -32400 in Tokyo, -3600 in Berlin and 18000 in New York.
    const int64_t midnight = QDateTime(first, QTime(0, 0)).toSecsSinceEpoch();
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    harvel_test::WriteFile(dir_ + "run.log",
                           Block("Before", midnight - 1) + Block("Midnight", midnight) +
                               (midnight != 0 ? Block("Zero", 0) : std::string()) +
                               Block("Run2024", 1714564800) + Block("Now", now));
    QVector<HtmlLogEntry> entries;
    LogsReader reader(first, today, &entries, 1, true, true);
    SignalLog log(&reader);
    reader.StartRead(dir_, "run");
    EXPECT_EQ(log.text, "Results Finished ") << zone;
    std::string titles;
    for (const HtmlLogEntry& entry : entries) titles += entry.title_.toStdString() + " ";
    // West of UTC the epoch is still the last day of 1969 there.
    EXPECT_EQ(titles, midnight < 0 ? "Now Run2024 Zero Midnight " : "Now Run2024 Midnight ")
        << zone << ", midnight " << midnight;
  }
}

// The run-all and template log screens hand in their first start time: 0 there is none.
TEST_F(LogsReaderTest, SecondsFromZeroMeanNoStartTime) {
  harvel_test::WriteFile(dir_ + "run.log", Block("A", 0) + Block("B", 5));
  for (const bool by_interval : {false, true}) {
    QVector<HtmlLogEntry> entries;
    // B's number 5 lies between 0 and 10, yet nothing is found: a start of 0 given in seconds is
    // not taken as a bound, while the same 0 reached from a date is.
    LogsReader reader(0u, 10u, &entries, 2, true, by_interval);
    SignalLog log(&reader);
    reader.StartRead(dir_, "run");
    EXPECT_EQ(log.text, "NoLogs Finished ") << by_interval;
  }
}

// A log written anew in place while it is read: read again, it lists the new runs only; when
// it changes under every reading, the read ends with the change and lists nothing.
TEST_F(LogsReaderTest, ALogWrittenAnewIsReadAgainOrTheChangeReported) {
  const std::string old_log = Block("Old", 100) + Block("Older", 50);
  const std::string new_log = Block("NewA", 200) + Block("NewB", 300) + Block("NewC", 400);
  const struct {
    bool every_read;
    const char* expected;
    const char* titles;
  } cases[] = {{false, "Results Finished ", "NewC NewB NewA "}, {true, "Changed Finished ", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    harvel_test::WriteFile(dir_ + "run.log", old_log);
    int reads = 0;
    // Called during the parser's reads, with the file rewritten under it. Odd calls write the new
    // log and even calls the old one, so with every_read each write really changes the content.
    LogFileParser::SetReadHookForTesting([&](uint64_t) {
      ++reads;
      if (reads == 1 || c.every_read) {
        harvel_test::WriteFile(dir_ + "run.log", reads % 2 == 1 ? new_log : old_log);
      }
    });
    QVector<HtmlLogEntry> entries;
    LogsReader reader(1u, 1000u, &entries, 1, true, true);
    SignalLog log(&reader);
    reader.StartRead(dir_, "run");
    // The hook is static and captures locals of this loop pass by reference, so it must be cleared
    // before they go out of scope.
    LogFileParser::SetReadHookForTesting(nullptr);
    EXPECT_EQ(log.text, c.expected);
    std::string titles;
    for (const HtmlLogEntry& entry : entries) titles += entry.title_.toStdString() + " ";
    EXPECT_EQ(titles, c.titles);
    EXPECT_FALSE(reader.IsReading());
  }
}

TEST_F(LogsReaderTest, DefaultReadUsesTheServiceLogOfTheSystemRoot) {
  harvel_test::TempFolder temp;
  const std::string root = temp.path();
  ASSERT_TRUE(harvel_test::MakeFolders(root + "/var/lib/harvel/mordu"));
  harvel_test::WriteFile(root + "/var/lib/harvel/mordu/mordu.log", Block("A", 5));
  vantor::SetSystemRootForTesting(root);
  QVector<HtmlLogEntry> entries;
  entries.append(HtmlLogEntry());  // entries held before count as results
  LogsReader reader(1u, 1000u, &entries, 0, true, true);
  SignalLog log(&reader);
  reader.StartRead();
  // Put back before the checks, so that later tests do not look under this temporary folder.
  vantor::SetSystemRootForTesting("");
  EXPECT_EQ(log.text, "Results Finished ");
  // The entry held before stays and the run numbered 5 is appended to it: a read does not clear
  // the vector.
  EXPECT_EQ(entries.size(), 2);
}

}  // namespace
