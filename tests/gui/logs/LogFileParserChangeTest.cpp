// A log that another program changes while the parser reads it: the seam is the parser's read
// hook, which runs before each read of the file's lines, after the file has been split.
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "LogTestSupport.h"
#include "logs/reading/LogFileParser.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace {

// Runs of one module and seven messages, numbered from `first`; `wide` makes every line
// longer, so that nothing of one log lines up with the other.
std::string Runs(int runs, int64_t first, bool wide) {
  const std::string pad = wide ? " PADDING_OF_THE_OTHER_LOG" : "";
  std::string text;
  for (int run = 0; run < runs; ++run) {
    const std::string time = "20240501T12" + std::to_string(10 + run % 50) + "00+0000";
    text += "+++ " + time + " MEMORY " + std::to_string(first + run) + "\n";
    text += "UDI: DIMM-" + std::to_string(run % 4) + pad + "\nSLOT: " + std::to_string(run) + pad +
            "\nSTART TESTS\n" + time + " START MARCH_C\n";
    for (int m = 0; m < 7; ++m) {
      text += time + " MESSAGE PATTERN_ERRORS " + std::to_string(m) + pad + " CODE 0\n";
    }
    text += time + " STOP MARCH_C " + (run % 5 == 4 ? "FAILED" : "SUCCESS") +
            " 2 S\nSTOP TESTS 0\n--- MEMORY\n";
  }
  return text;
}

// Writes the file in place: same name, same inode, as a copy over it or an editor does.
void WriteInPlace(const std::string& path, const std::string& text) {
  ASSERT_TRUE(harvel_test::WriteFile(path, text));
}

std::string SummaryOf(const std::string& dir, const std::string& name) {
  LogFileParser parser(true);
  EXPECT_EQ(parser.Open(dir, name), LogFileParser::LINE_ACCEPTED);
  parser.ParseFile();
  return logtest::Summary(parser.groups());
}

// Runs `change` once, before the `at`-th read of the lines (counted over all readings and
// threads), while the parser reads dir/name.log; one read on one thread or in four pieces.
struct Reading {
  std::string summary;
  int readings = 0;
  bool changed = false;
  size_t pieces_read = 0;
  std::map<int64_t, LogGroup> groups;
};

Reading ReadWhile(const std::string& dir, const std::string& name, bool pieces, int at,
                  const std::function<void()>& change, bool appends_expected = true) {
  std::atomic<int> reads{0};
  LogFileParser::SetReadHookForTesting([&](uint64_t) {
    if (reads.fetch_add(1) + 1 == at) change();
  });
  LogFileParser parser(true);
  parser.set_piece_size(pieces ? 256 * 1024 : ~uint64_t{0});
  parser.set_appends_expected(appends_expected);
  EXPECT_EQ(parser.Open(dir, name), LogFileParser::LINE_ACCEPTED);
  parser.ParseFile();
  LogFileParser::SetReadHookForTesting(nullptr);
  EXPECT_GE(reads.load(), at) << "the change came too late to be tested";
  return Reading{logtest::Summary(parser.groups()), parser.readings(), parser.changed_while_read(),
                 parser.pieces_read(), parser.groups()};
}

class LogFileParserChange : public ::testing::Test {
 protected:
  void SetUp() override {
    // About twelve reads long; the new log holds more runs, of longer lines.
    old_text_ = Runs(6000, 1000000, false);
    new_text_ = Runs(6600, 5000000, true);
    ASSERT_TRUE(harvel_test::WriteFile(dir_ + "other.log", new_text_));
    new_summary_ = SummaryOf(dir_, "other");
  }
  void WriteOld() {
    ASSERT_TRUE(harvel_test::WriteFile(path_, old_text_));
    old_summary_ = SummaryOf(dir_, "mordu");
  }

  harvel_test::TempFolder temp_;
  const std::string dir_ = temp_.path() + "/";
  const std::string path_ = dir_ + "mordu.log";
  std::string old_text_, new_text_, old_summary_, new_summary_;
};

// Rewritten in place right after the first read, early and late in the pieces' reads: the
// read gives the new log, every run whole, as if it had only ever seen that one.
TEST_F(LogFileParserChange, RewrittenInPlaceGivesTheNewLogWhole) {
  for (const bool pieces : {false, true}) {
    for (const int at : {2, 5, 10}) {
      WriteOld();
      const Reading read =
          ReadWhile(dir_, "mordu", pieces, at, [this] { WriteInPlace(path_, new_text_); });
      EXPECT_EQ(read.summary, new_summary_) << "pieces " << pieces << ", before read " << at;
      EXPECT_FALSE(read.changed);
      EXPECT_EQ(read.readings, 2) << "pieces " << pieces << ", before read " << at;
      if (pieces && std::thread::hardware_concurrency() >= 2) {
        EXPECT_GT(read.pieces_read, 1u);
      }
    }
  }
}

// What leaves the file the parser holds open as it was is read once, whole; runs appended
// at its end are taken or not, but never cut the runs that were there.
TEST_F(LogFileParserChange, AppendedRemovedRenamedOverOrTruncatedIsReadAsOneVersion) {
  const std::string extra = Runs(300, 9000000, false);
  struct Case {
    const char* name;
    std::function<void()> change;
    bool gives_new;  // the log as it is afterwards, else the log the read began with
  };
  const Case cases[] = {
      {"appended",
       [&] {
         const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND);
         ASSERT_EQ(::write(fd, extra.data(), extra.size()), static_cast<ssize_t>(extra.size()));
         ::close(fd);
       },
       false},
      {"removed", [&] { ::unlink(path_.c_str()); }, false},
      {"renamed over", [&] { std::rename((dir_ + "other.log").c_str(), path_.c_str()); }, false},
      {"truncated", [&] { ASSERT_EQ(::truncate(path_.c_str(), 0), 0); }, true},
  };
  for (const bool pieces : {false, true}) {
    for (const Case& c : cases) {
      WriteOld();
      ASSERT_TRUE(harvel_test::WriteFile(dir_ + "other.log", new_text_));
      const Reading read = ReadWhile(dir_, "mordu", pieces, 3, c.change);
      EXPECT_FALSE(read.changed) << c.name;
      if (c.gives_new) {
        EXPECT_EQ(read.summary, "") << c.name << ", pieces " << pieces;
        continue;
      }
      if (std::string(c.name) == "appended") {
        EXPECT_EQ(read.readings, 1) << "pieces " << pieces;
        // The old runs whole, then at most the appended ones.
        std::map<int64_t, LogGroup> old_runs;
        for (const auto& group : read.groups) {
          if (group.first < 9000000) old_runs.insert(group);
        }
        EXPECT_EQ(logtest::Summary(old_runs), old_summary_) << "pieces " << pieces;
        continue;
      }
      EXPECT_EQ(read.summary, old_summary_) << c.name << ", pieces " << pieces;
    }
  }
}

// Where nobody appends (a finished run's page), a log that grew under the read was being
// written anew: what was read may be cut where the copy stood, so it is read again, and the
// grown log comes whole.
TEST_F(LogFileParserChange, WhereNobodyAppendsALogThatGrewIsReadAgain) {
  const std::string extra = Runs(300, 9000000, false);
  for (const bool pieces : {false, true}) {
    WriteOld();
    const Reading read = ReadWhile(
        dir_, "mordu", pieces, 3,
        [&] {
          const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND);
          ASSERT_EQ(::write(fd, extra.data(), extra.size()), static_cast<ssize_t>(extra.size()));
          ::close(fd);
        },
        false);
    EXPECT_EQ(read.readings, 2) << "pieces " << pieces;
    EXPECT_FALSE(read.changed);
    EXPECT_EQ(read.summary, SummaryOf(dir_, "mordu")) << "pieces " << pieces;
  }
}

// Where nobody appends, a reading that ends inside a run looks at the log once more a moment
// later: a copy over the log that stood still during the reading has gone on by then, and
// the log is read again; a run the service never closed stays as it is, read once.
TEST_F(LogFileParserChange, WhereNobodyAppendsARunCutAtTheEndIsLookedAtAgain) {
  WriteOld();
  const std::string cut = old_text_.substr(0, old_text_.size() - 100);
  struct Case {
    const char* name;
    bool appends_expected;
    bool copy_goes_on;  // during the pause, the rest of the log is written
    int pauses;
    int readings;
    bool broken;
  };
  const Case cases[] = {
      {"the copy goes on", false, true, 1, 2, false},
      {"the log stands still", false, false, 1, 1, true},
      {"appends expected", true, true, 0, 1, true},
  };
  for (const Case& c : cases) {
    for (const bool pieces : {false, true}) {
      WriteInPlace(path_, cut);
      int pauses = 0;
      LogFileParser::SetCutEndPauseForTesting([&] {
        if (++pauses == 1 && c.copy_goes_on) {
          const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND);
          const std::string rest = old_text_.substr(cut.size());
          ASSERT_EQ(::write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
          ::close(fd);
        }
      });
      LogFileParser parser(true);
      parser.set_piece_size(pieces ? 256 * 1024 : ~uint64_t{0});
      parser.set_appends_expected(c.appends_expected);
      ASSERT_EQ(parser.Open(dir_, "mordu"), LogFileParser::LINE_ACCEPTED);
      parser.ParseFile();
      LogFileParser::SetCutEndPauseForTesting(nullptr);
      const std::string where = std::string(c.name) + ", pieces " + (pieces ? "yes" : "no");
      EXPECT_EQ(pauses, c.pauses) << where;
      EXPECT_EQ(parser.readings(), c.readings) << where;
      EXPECT_FALSE(parser.changed_while_read()) << where;
      ASSERT_FALSE(parser.groups().empty()) << where;
      const LogGroup& last = std::prev(parser.groups().end())->second;
      ASSERT_FALSE(last.modules_.empty()) << where;
      EXPECT_EQ(last.modules_.back().second.broken_, c.broken) << where;
      if (!c.broken) {
        EXPECT_EQ(logtest::Summary(parser.groups()), old_summary_) << where;
      }
    }
  }
}

// A file that changes under every reading: after a few of them the parse gives up, with no
// group at all rather than runs of two versions.
TEST_F(LogFileParserChange, ALogThatKeepsChangingGivesUpWithNoGroup) {
  for (const bool pieces : {false, true}) {
    WriteOld();
    std::atomic<int> reads{0};
    LogFileParser::SetReadHookForTesting([&](uint64_t) {
      const int n = reads.fetch_add(1) + 1;
      if (n % 3 == 2) WriteInPlace(path_, n % 2 == 0 ? new_text_ : old_text_);
    });
    LogFileParser parser(true);
    parser.set_piece_size(pieces ? 256 * 1024 : ~uint64_t{0});
    ASSERT_EQ(parser.Open(dir_, "mordu"), LogFileParser::LINE_ACCEPTED);
    EXPECT_EQ(parser.ParseFile(), LogFileParser::PARSE_DONE);
    LogFileParser::SetReadHookForTesting(nullptr);
    EXPECT_TRUE(parser.changed_while_read()) << "pieces " << pieces;
    EXPECT_EQ(parser.readings(), 3);
    EXPECT_TRUE(parser.groups().empty());
    EXPECT_EQ(parser.state(), LogFileParser::WAIT_GROUP);

    // The next read of the same, now quiet, file is whole again.
    LogFileParser again(true);
    ASSERT_EQ(again.Open(dir_, "mordu"), LogFileParser::LINE_ACCEPTED);
    again.ParseFile();
    EXPECT_FALSE(again.changed_while_read());
    EXPECT_EQ(again.readings(), 1);
  }
}

}  // namespace
