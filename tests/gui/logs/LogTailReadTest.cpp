// The last runs of a log read from its end against the same runs of the whole log read: the
// reader's entries (HTML, status, order) must be those the whole read gives, on every log
// of the fixtures and on logs cut, broken, appended to from an older log and of many runs.
#include <QString>
#include <QVector>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "logs/pages/HtmlGenerator.h"
#include "logs/pages/LogsReader.h"
#include "logs/reading/LogFileParser.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace {

std::string Run(const std::string& module, const std::string& number, int minute,
                const std::string& status = "SUCCESS") {
  const std::string time = "20240501T12" + std::to_string(10 + minute % 50) + "00+0000";
  std::string text = "+++ " + time + " " + module + (number.empty() ? "" : " " + number) +
                     "\nUDI: " + module + "-" + number + "\nDISPLAY_NAME: " + module +
                     "\nSTART TESTS\n" + time + " START T\n";
  for (int m = 0; m < 7; ++m) text += time + " MESSAGE STEP " + std::to_string(m) + " CODE 0\n";
  return text + time + " STOP T " + status + " 1 S\nSTOP TESTS 0\n--- " + module + "\n";
}

// A run whose head line another writer padded with blanks, longer than one read of the file,
// before its number or after it; its test logs one message of 500 KB.
std::string LongHeadRun(int64_t number, size_t blanks, bool before_number) {
  const std::string time = "20240501T121000+0000";
  const std::string pad(blanks, ' ');
  std::string text = "+++ " + time + " MEMORY" + (before_number ? pad : " ") +
                     std::to_string(number) + (before_number ? "" : pad) + "\nUDI: long-" +
                     std::to_string(number) + "\nSTART TESTS\n" + time + " START T\n";
  text += time + " MESSAGE " + std::string(500 * 1000, 'm') + " CODE 0\n";
  return text + time + " STOP T SUCCESS 1 S\nSTOP TESTS 0\n--- MEMORY\n";
}

// Runs numbered from `first`, one module each, or two modules of one number each.
std::string Runs(int count, int64_t first, bool two_modules = false) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(first + i);
    text += Run("MEMORY", number, i, i % 3 == 2 ? "FAILED" : "SUCCESS");
    if (two_modules) text += Run("STORAGE", number, i);
  }
  return text;
}

// What the reader shows of the last `count` runs.
QVector<HtmlLogEntry> TailEntries(const std::string& dir, int count) {
  QVector<HtmlLogEntry> entries;
  LogsReader reader(1u, 2u, &entries, count, false, false);
  reader.StartRead(dir, "mordu");
  return entries;
}

// The same from the whole log, as the reader made it before it read only the end; where a
// read of only the end begins goes to `tail_from`.
QVector<HtmlLogEntry> WholeEntries(const std::string& dir, int count, uint64_t* tail_from) {
  LogFileParser parser(false);
  EXPECT_EQ(parser.Open(dir, "mordu"), LogFileParser::LINE_ACCEPTED);
  parser.ParseFile();
  EXPECT_EQ(parser.read_from(), 0u);
  parser.SelectGroupsFrom(1, 2, count, false);
  HtmlGenerator generator;
  QVector<HtmlLogEntry> entries;
  while (generator.ReadLogGroup(entries, parser.NextGroup(false), 0, QStringLiteral("ALL"))) {
  }
  LogFileParser tail(false);
  tail.set_last_groups(count);
  EXPECT_EQ(tail.Open(dir, "mordu"), LogFileParser::LINE_ACCEPTED);
  tail.ParseFile();
  *tail_from = tail.read_from();
  return entries;
}

std::string Differs(const QVector<HtmlLogEntry>& a, const QVector<HtmlLogEntry>& b) {
  if (a.size() != b.size()) {
    return "entries " + std::to_string(a.size()) + " / " + std::to_string(b.size());
  }
  for (int i = 0; i < a.size(); ++i) {
    const std::string at = "entry " + std::to_string(i) + ": ";
    if (a[i].html_ != b[i].html_) return at + "html";
    if (a[i].status_ != b[i].status_) return at + "status";
    if (a[i].broken_ != b[i].broken_) return at + "broken";
    if (a[i].title_ != b[i].title_ || a[i].id_ != b[i].id_ || a[i].date_ != b[i].date_) {
      return at + "title, id or date";
    }
  }
  return "";
}

struct Case {
  std::string name;
  std::string text;
  // The read must begin past the log's start for the last run: the end alone was read.
  bool tail_expected;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const auto& file : std::filesystem::recursive_directory_iterator(HARVEL_FIXTURES_DIR)) {
    if (file.path().extension() != ".log") continue;
    cases.push_back(
        {file.path().filename().string(), harvel_test::ReadFile(file.path().string()), false});
  }
  const std::string runs = Runs(40, 1714550000);
  cases.push_back({"many runs", runs, true});
  cases.push_back({"two modules a run", Runs(40, 1714550000, true), true});
  // Cut after a whole line, inside a line, inside the last head line and just after it.
  for (const size_t back : {size_t{1}, size_t{9}, size_t{40}}) {
    cases.push_back({"cut " + std::to_string(back) + " from the end",
                     runs.substr(0, runs.size() - back), true});
  }
  const size_t last_head = runs.rfind("+++ ");
  cases.push_back({"cut inside the last head", runs.substr(0, last_head + 20), true});
  cases.push_back({"cut after the last head", runs.substr(0, runs.find('\n', last_head)), true});
  // Blocks left open, a head inside a block, a bad line, and heads that no state takes the
  // same way: with a ":" (a device line takes it), a bad time, an extra token, no number.
  std::string broken = Runs(10, 1714550000);
  broken += "+++ 20240501T121000+0000 MEMORY 1714560000\nUDI: open\nSTART TESTS\n";
  broken += "+++ 20240501T121000+0000 MEMORY 1714560001\nUDI: x\nNOT A LINE\n";
  broken += Runs(2, 1714560002);
  broken += "+++ 20240501T121000+0000 ME:MORY 1714560010\nUDI: y\nSLOT: 1\n";
  broken += Runs(1, 1714560011);
  broken += "+++ 20241301T121000+0000 MEMORY 1714560020\n" + Runs(1, 1714560021);
  broken += "+++ 20240501T121000+0000 MEMORY 1714560030 extra\n" + Runs(1, 1714560031);
  broken += Run("MEMORY", "", 1) + Runs(1, 1714560040);
  // The same after blocks left open, where the whole read takes them otherwise.
  const std::string time = "20240501T121000+0000";
  broken += "+++ " + time + " MEMORY 1714560060\nUDI: t\nSTART TESTS\n" + time + " START T\n";
  broken += "+++ 20241301T121000+0000 MEMORY 1714560061\nUDI: w\n" + Runs(2, 1714560062);
  broken += "+++ " + time + " MEMORY 1714560070\nUDI: open\nSLOT: 1\n";
  broken += "+++ " + time + " ME:MORY 1714560071\nUDI: z\nSLOT: 2\n" + Runs(1, 1714560072);
  cases.push_back({"broken blocks", broken, true});
  // An older service's log appended after the newer one: its runs are older, some without a
  // number; and the same number again at the end, which the counted keys take as a new run.
  std::string legacy = Runs(10, 1714550000);
  legacy += Run("VIDEO", "", 1) + Run("VIDEO", "", 2) + Runs(3, 1600000000);
  legacy += Run("STORAGE", "1600000002", 3) + Run("VIDEO", "", 4) + Runs(2, 1714550000);
  cases.push_back({"legacy blocks", legacy, true});
  // A run whose number comes twice in a row: both blocks are one run.
  cases.push_back({"run of one number twice",
                   Runs(5, 1714550000) + Run("VIDEO", "1714550004", 7) + Runs(1, 1714550009),
                   true});
  // Head lines longer than the first read of the file: the last run's, and two in a row
  // before a short run.
  cases.push_back({"last head of 262,110 blanks",
                   Runs(3, 1714550000) + LongHeadRun(1714560000, 262110, true), true});
  cases.push_back({"last head of 300,000 blanks",
                   Runs(3, 1714550000) + LongHeadRun(1714560000, 300000, false), true});
  cases.push_back({"two long heads before a short run",
                   Runs(3, 1714550000) + LongHeadRun(1714560000, 300000, false) +
                       LongHeadRun(1714560001, 262110, true) + Runs(1, 1714560002),
                   true});
  return cases;
}

TEST(LogTailRead, TheLastRunsFromTheLogsEndAreThoseOfTheWholeRead) {
  harvel_test::TempFolder temp;
  const std::string dir = temp.path() + "/";
  for (const Case& c : Cases()) {
    ASSERT_TRUE(harvel_test::WriteFile(dir + "mordu.log", c.text));
    for (const int count : {1, 2, 3, 5, 8, 39, 40, 41, 1000}) {
      uint64_t from = 0;
      const QVector<HtmlLogEntry> whole = WholeEntries(dir, count, &from);
      EXPECT_EQ(Differs(TailEntries(dir, count), whole), "") << c.name << ", last " << count;
      if (count == 1 && c.tail_expected) {
        EXPECT_GT(from, 0u) << c.name;
      }
    }
  }
}

// Many iterations of a long log: as much of its end as they need, and only that.
TEST(LogTailRead, ManyIterationsOfALongLogReadOnlyTheirPart) {
  harvel_test::TempFolder temp;
  const std::string dir = temp.path() + "/";
  const std::string text = Runs(1200, 1714550000, true);
  ASSERT_TRUE(harvel_test::WriteFile(dir + "mordu.log", text));
  for (const int count : {1, 250, 1199, 1200}) {
    uint64_t from = 0;
    const QVector<HtmlLogEntry> whole = WholeEntries(dir, count, &from);
    ASSERT_EQ(whole.size(), 2 * count);
    EXPECT_EQ(Differs(TailEntries(dir, count), whole), "") << "last " << count;
    // From the head of the first run wanted; the first run of all has no head before it
    // that shows it opens a run, so all of them read the whole log.
    const std::string first = " MEMORY " + std::to_string(1714550000 + 1200 - count) + "\n";
    const uint64_t head = count < 1200 ? text.rfind("+++ ", text.find(first)) : 0;
    EXPECT_EQ(from, head) << "last " << count;
  }
}

}  // namespace
