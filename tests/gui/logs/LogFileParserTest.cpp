#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "LogTestSupport.h"
#include "logs/reading/LogFileParser.h"
#include "support/Files.h"
#include "support/LogGroupDifference.h"
#include "support/TempFolder.h"
#include "vantor/Settings.h"
#include "vantor/TimeHandler.h"

namespace {

const std::string kFixtures = std::string(HARVEL_FIXTURES_DIR) + "/logs/parser/";

std::string Parse(const std::string& name, bool numbered, int* state = nullptr) {
  LogFileParser parser(numbered);
  EXPECT_EQ(parser.Open(kFixtures, name), LogFileParser::LINE_ACCEPTED) << name;
  EXPECT_EQ(parser.ParseFile(), LogFileParser::PARSE_DONE);
  if (state != nullptr) *state = parser.state();
  return logtest::Summary(parser.groups());
}

struct ParserCase {
  const char* fixture;
  bool numbered;
  const char* summary;
  int final_state;
};

class LogFileParserCases : public ::testing::TestWithParam<ParserCase> {};

TEST_P(LogFileParserCases, ReadsFixtureIntoGroups) {
  const ParserCase& c = GetParam();
  int state = 0;
  EXPECT_EQ(Parse(c.fixture, c.numbered, &state), c.summary) << c.fixture;
  EXPECT_EQ(state, c.final_state) << c.fixture;
}

constexpr int kWait = LogFileParser::WAIT_GROUP;

const ParserCase kCases[] = {
    {"basic", true,
     "G1714564800#1714564800{Storage:4(disk0:4 dn=DISK p=Vendor=A: B r=IO.0{Base=0x1F0,Length=8}"
     " t=QUICK_TEST:SUCCESS[MESSAGE Reading sector 12 #3] m=[ERROR Disk not found #17] rc=0)}",
     kWait},
    // Lines ending in CR LF read like LF lines.
    {"basic_crlf", true,
     "G1714564800#1714564800{Storage:4(disk0:4 dn=DISK p=Vendor=A: B r=IO.0{Base=0x1F0,Length=8}"
     " t=QUICK_TEST:SUCCESS[MESSAGE Reading sector 12 #3] m=[ERROR Disk not found #17] rc=0)}",
     kWait},
    {"same_number_two_modules", false,
     "G0#100{Memory:20(dimm0:20 t=PATTERN:FAILED rc=5) Storage:4(disk0:4 t=QUICK_TEST:SUCCESS "
     "rc=0)}",
     kWait},
    {"same_number_two_modules", true,
     "G100#100{Memory:20(dimm0:20 t=PATTERN:FAILED rc=5) Storage:4(disk0:4 t=QUICK_TEST:SUCCESS "
     "rc=0)}",
     kWait},
    {"number_between", false,
     "G0#100{A:4(a:4 t=T:SUCCESS rc=0)}G1#200{B:10(b:10 t=T:WARNING rc=0)}"
     "G2#100{C:8(c:8 t=T:ABORTED rc=0)}",
     kWait},
    {"number_between", true,
     "G100#100{A:4(a:4 t=T:SUCCESS rc=0) C:8(c:8 t=T:ABORTED rc=0)}G200#200{B:10(b:10 t=T:WARNING "
     "rc=0)}",
     kWait},
    {"same_module_twice", true,
     "G7#7{Storage:24(disk0:4 t=T1:SUCCESS rc=0)(disk1:20 t=T1:FAILED rc=9)}", kWait},
    {"device_line_without_value", true, "G7#7{Storage!:4(disk0!:4 t=T1:SUCCESS rc=0)}", kWait},
    {"unrecognized_status", true, "G7#7{Storage:0(disk0:0 t=T1:UNRECOGNIZED rc=0)}", kWait},
    {"no_group_head", true, "", kWait},
    // The group end is bad in GROUP_OPEN and not taken in recovery either.
    {"block_without_device", true, "G7#7{Storage!:0}", LogFileParser::GROUP_OPEN},
    {"empty_test_block", true, "G7#7{Storage!:0(disk0!:0 rc=0)}", kWait},
    {"empty_resource_block", true, "G7#7{Storage!:4(disk0!:4 r=IRQ.0{} t=T1:SUCCESS rc=0)}", kWait},
    {"start_while_running", true, "G7#7{Storage!:4(disk0!:4 t=T1:-:nostop t=T2:SUCCESS rc=0)}",
     kWait},
    {"head_inside_block", true,
     "G7#7{Storage!:0(disk0!:0 t=T1:-:nostop)}G8#8{Memory:4(dimm0:4 t=P:SUCCESS rc=0)}", kWait},
    {"ends_inside_block", true, "G7#7{Storage!:0(disk0!:0 t=T1:-:nostop)}", LogFileParser::IN_TEST},
    {"recovery_after_broken_block", true,
     "G7#7{Storage!:4(disk0!:4 t=T1:SUCCESS rc=0) Memory:10(dimm0:10 t=P:WARNING rc=0)}", kWait},
    {"resource_index_out_of_range", true,
     "G1#1{Negative!:0(d!:0 rc=0) Huge!:0(d!:0) NotFinite!:0(d!:0)"
     " Fraction:4(d:4 r=IO.3{Base=2} t=T:SUCCESS rc=0)}",
     kWait},
    // START TESTS empties the tests of the known device but keeps its result bits.
    {"known_udi_again", true, "G7#7{Storage:24(disk0:24 p=Vendor=A t=T2:FAILED rc=3)}", kWait},
    {"group_number_not_a_number", true,
     "G7#7{Storage:4(disk0:4 t=T1:SUCCESS rc=0) Memory!:4(dimm0:4 t=P:SUCCESS rc=0)}", kWait},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, LogFileParserCases, ::testing::ValuesIn(kCases));

// A NUL byte is a character of its token like any other, however the log is read: whole, its
// last groups from the end, or in pieces on several threads.
TEST(LogFileParser, NulBytesStayInTheirTokens) {
  using namespace std::string_literals;
  const std::string body =
      "{Storage:4(disk0:4 dn=DISK p=MODEL=Red\0HIDDEN t=QUICK_TEST:SUCCESS[MESSAGE Red\0HIDDEN "
      "sector\0HIDDEN #3] m=[ERROR Disk\0HIDDEN not found #17] rc=0)}"s;
  const struct {
    bool numbered;
    int32_t last_groups;
    uint64_t piece_size;
    std::string summary;
  } reads[] = {
      {true, -1, 0, "G1714564800#1714564800" + body},
      {false, 1, 0, "G0#1714564800" + body},
      {true, -1, 64, "G1714564800#1714564800" + body},
  };
  for (const auto& read : reads) {
    LogFileParser parser(read.numbered);
    parser.set_last_groups(read.last_groups);
    if (read.piece_size > 0) parser.set_piece_size(read.piece_size);
    ASSERT_EQ(parser.Open(kFixtures, "nul_byte"), LogFileParser::LINE_ACCEPTED);
    ASSERT_EQ(parser.ParseFile(), LogFileParser::PARSE_DONE);
    EXPECT_EQ(logtest::Summary(parser.groups()), read.summary) << read.numbered;
    EXPECT_EQ(parser.state(), kWait);
  }
}

// A run whose lists are long: twenty modules, two modules of twenty and forty devices and a
// device of twenty resource types, one of them with thirty instances. Keys come back after the
// lists have grown: a UDI in the same block, modules and devices when their module comes back to
// the run after another run, a resource type and instance in the same device.
std::string LongListsLog() {
  const std::string t = "20240501T120000+0000";
  auto head = [&](const std::string& module, int run) {
    return "+++ " + t + " " + module + " " + std::to_string(run) + "\n";
  };
  auto tests = [&](const std::string& status, const std::string& code) {
    return "START TESTS\n" + t + " START T\n" + t + " STOP T " + status + " 1 S\nSTOP TESTS " +
           code + "\n";
  };
  auto resource = [](const std::string& type, int index, const std::string& base) {
    return ">>> RESOURCE " + type + "\nINDEX: " + std::to_string(index) + "\nBASE: " + base +
           "\n<<< RESOURCE\n";
  };
  std::string text;
  for (int m = 0; m < 20; ++m) {
    const std::string name = "M" + std::to_string(m);
    text += head(name, 7) + "UDI: u\n" + tests("SUCCESS", "0") + "--- " + name + "\n";
  }
  text += head("BIG", 7);
  for (int d = 0; d < 40; ++d) {
    const std::string n = std::to_string(d);
    text += "UDI: d" + n + "\nSLOT: " + n + "\n" + tests("SUCCESS", "0");
  }
  text += "UDI: d5\nSLOT: again\nDISPLAY_NAME: again\n" + resource("IO", 0, "1") +
          tests("FAILED", "9") + "--- BIG\n";
  text += head("RES", 7) + "UDI: r\n";
  for (int type = 0; type < 20; ++type) {
    for (int i = 0; i < (type == 0 ? 30 : 1); ++i) {
      text += resource("T" + std::to_string(type), i, std::to_string(type * 100 + i));
    }
  }
  text += resource("T0", 3, "again") + resource("T7", 0, "again") + resource("T19", 25, "new") +
          tests("SUCCESS", "0") + "--- RES\n";
  // A second long module of the run, whose UDIs are those of the first one's in another order.
  text += head("BIG2", 7);
  for (int d = 19; d >= 0; --d) text += "UDI: d" + std::to_string(d) + "\n" + tests("SUCCESS", "0");
  text += "--- BIG2\n";
  text += head("BIG", 8) + "UDI: d5\nSLOT: other run\n" + tests("WARNING", "0") + "--- BIG\n";
  text += head("M3", 7) + "UDI: u\nSLOT: again\n" + tests("WARNING", "1") + "UDI: v\n" +
          tests("SUCCESS", "0") + "--- M3\n";
  text += head("BIG", 7) + "UDI: d3\nSLOT: again\n" + tests("SUCCESS", "0") +
          "UDI: d39\nSLOT: again\n" + tests("ABORTED", "4") + "UDI: d40\nSLOT: 40\n" +
          tests("SUCCESS", "0") + "--- BIG\n";
  return text;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(LogFileParser, LongListsKeepTheFirstEntryOfEachKeyInFileOrder) {
  harvel_test::TempFolder temp;
  const std::string dir = temp.path() + "/";
  harvel_test::WriteFile(dir + "long.log", LongListsLog());
  LogFileParser parser(true);
  ASSERT_EQ(parser.Open(dir, "long"), LogFileParser::LINE_ACCEPTED);
  parser.ParseFile();
  ASSERT_EQ(parser.groups().size(), 2u);
  const LogGroup& run = parser.groups().at(7);
  ASSERT_EQ(run.modules_.size(), 23u);
  for (size_t m = 0; m < 20; ++m) EXPECT_EQ(run.modules_[m].first, "M" + std::to_string(m));
  EXPECT_EQ(run.modules_[20].first, "BIG");
  EXPECT_EQ(run.modules_[21].first, "RES");
  EXPECT_EQ(run.modules_[22].first, "BIG2");
  EXPECT_EQ(run.modules_[22].second.devices_.size(), 20u);
  EXPECT_EQ(run.modules_[22].second.devices_.front().first, "d19");

  // The known device keeps its lines; its tests are those of its last test block.
  const LogModule& m3 = run.modules_[3].second;
  ASSERT_EQ(m3.devices_.size(), 2u);
  EXPECT_EQ(m3.devices_[1].first, "v");
  const LogDevice& u = m3.devices_[0].second;
  EXPECT_EQ(u.properties_, (Pairs{{"UDI", "u"}}));
  ASSERT_EQ(u.tests_.size(), 1u);
  EXPECT_EQ(u.tests_[0].status_, "WARNING");
  EXPECT_EQ(u.status_, LOG_STATUS_SUCCESS | LOG_STATUS_WARNING);
  EXPECT_EQ(m3.status_, LOG_STATUS_SUCCESS | LOG_STATUS_WARNING);

  const LogModule& big = run.modules_[20].second;
  ASSERT_EQ(big.devices_.size(), 41u);
  for (size_t d = 0; d < 41; ++d) {
    const std::string n = std::to_string(d);
    EXPECT_EQ(big.devices_[d].first, "d" + n);
    EXPECT_EQ(big.devices_[d].second.properties_, (Pairs{{"UDI", "d" + n}, {"SLOT", n}})) << d;
    EXPECT_FALSE(big.devices_[d].second.broken_) << d;
  }
  const LogDevice& d5 = big.devices_[5].second;
  EXPECT_EQ(d5.display_name_, "");
  EXPECT_TRUE(d5.resources_.empty());
  EXPECT_EQ(d5.result_code_, "9");
  EXPECT_EQ(d5.status_, LOG_STATUS_SUCCESS | LOG_STATUS_FAILED);
  const LogDevice& d39 = big.devices_[39].second;
  EXPECT_EQ(d39.result_code_, "4");
  EXPECT_EQ(d39.status_, LOG_STATUS_SUCCESS | LOG_STATUS_ABORTED);
  EXPECT_EQ(big.status_, LOG_STATUS_SUCCESS | LOG_STATUS_FAILED | LOG_STATUS_ABORTED);
  EXPECT_FALSE(big.broken_);
  // The same module name in another run is a module of its own.
  const LogModule& other = parser.groups().at(8).modules_.front().second;
  ASSERT_EQ(other.devices_.size(), 1u);
  EXPECT_EQ(other.devices_[0].second.properties_, (Pairs{{"UDI", "d5"}, {"SLOT", "other run"}}));
  EXPECT_EQ(other.status_, LOG_STATUS_WARNING);

  // A known instance is emptied and filled again in its place; a known type takes a new
  // instance at its end.
  const LogDevice& r = run.modules_[21].second.devices_.front().second;
  ASSERT_EQ(r.resources_.size(), 20u);
  for (size_t type = 0; type < 20; ++type) {
    EXPECT_EQ(r.resources_[type].first, "T" + std::to_string(type));
  }
  const LogDevice::ResourceInstances& t0 = r.resources_[0].second;
  ASSERT_EQ(t0.size(), 30u);
  for (size_t i = 0; i < 30; ++i) {
    EXPECT_EQ(t0[i].first, i);
    EXPECT_EQ(t0[i].second, (Pairs{{"BASE", i == 3 ? "again" : std::to_string(i)}})) << i;
  }
  EXPECT_EQ(r.resources_[7].second, (LogDevice::ResourceInstances{{0, Pairs{{"BASE", "again"}}}}));
  EXPECT_EQ(r.resources_[19].second, (LogDevice::ResourceInstances{{0, Pairs{{"BASE", "1900"}}},
                                                                   {25, Pairs{{"BASE", "new"}}}}));

  // Read in pieces, the run that comes back keeps the whole file from being taken apart.
  for (const uint64_t piece_size : {uint64_t{1}, uint64_t{4096}}) {
    LogFileParser pieces(true);
    pieces.set_piece_size(piece_size);
    ASSERT_EQ(pieces.Open(dir, "long"), LogFileParser::LINE_ACCEPTED);
    pieces.ParseFile();
    EXPECT_EQ(harvel_test::FirstDifference(parser.groups(), pieces.groups()), "") << piece_size;
  }
}

// A module's status takes the results of its blocks that were left without their group end,
// at the next group end of the same module of the same run.
TEST(LogFileParser, ModuleStatusTakesBlocksLeftOpenAtItsNextGroupEnd) {
  const std::string t = "20240501T120000+0000";
  auto tests = [&](const std::string& status) {
    return "START TESTS\n" + t + " START T\n" + t + " STOP T " + status + " 1 S\nSTOP TESTS 0\n";
  };
  const std::string text =
      "+++ " + t + " M 7\nUDI: a\nSTART TESTS\n" + t + " START T\n" + t + " STOP T FAILED 1 S\n" +
      "+++ " + t + " N 7\nUDI: n\n" + tests("SUCCESS") + "--- N\n" + "+++ " + t + " M 8\nUDI: b\n" +
      tests("WARNING") + "--- M\n" + "+++ " + t + " M 7\nUDI: c\n" + tests("SUCCESS") + "--- M\n";
  harvel_test::TempFolder temp;
  const std::string dir = temp.path() + "/";
  harvel_test::WriteFile(dir + "open.log", text);
  const struct {
    bool numbered;
    const char* summary;
  } cases[] = {
      {true,
       "G7#7{M!:24(a!:20 t=T:FAILED)(c:4 t=T:SUCCESS rc=0) N:4(n:4 t=T:SUCCESS rc=0)}"
       "G8#8{M:10(b:10 t=T:WARNING rc=0)}"},
      // Counted, the run that comes back is a group of its own: the open block's module
      // never sees a group end.
      {false,
       "G0#7{M!:0(a!:20 t=T:FAILED) N:4(n:4 t=T:SUCCESS rc=0)}G1#8{M:10(b:10 t=T:WARNING rc=0)}"
       "G2#7{M:4(c:4 t=T:SUCCESS rc=0)}"},
  };
  for (const auto& c : cases) {
    LogFileParser parser(c.numbered);
    ASSERT_EQ(parser.Open(dir, "open"), LogFileParser::LINE_ACCEPTED);
    parser.ParseFile();
    EXPECT_EQ(logtest::Summary(parser.groups()), c.summary) << c.numbered;
  }
}

TEST(LogFileParser, OpenAnswers4ForMissingFileAndParseFileWithoutFile) {
  LogFileParser parser(true);
  EXPECT_EQ(parser.ParseFile(), LogFileParser::CANNOT_OPEN);
  EXPECT_EQ(parser.Open(kFixtures, "does_not_exist"), LogFileParser::CANNOT_OPEN);
  EXPECT_EQ(parser.ParseFile(), LogFileParser::CANNOT_OPEN);
}

TEST(LogFileParser, OnlyARegularFileOpensAndNothingElseIsWaitedOn) {
  harvel_test::TempFolder temp;
  const std::string dir = temp.path() + "/";
  harvel_test::WriteFile(dir + "real.log",
                         "+++ 20240501T120000+0000 M 5\nUDI: u\nSTART TESTS\n"
                         "STOP TESTS 0\n--- M\n");
  ASSERT_EQ(symlink((dir + "real.log").c_str(), (dir + "link.log").c_str()), 0);
  // Nobody writes into it: a blocking open would never return.
  ASSERT_EQ(mkfifo((dir + "fifo.log").c_str(), 0600), 0);
  ASSERT_TRUE(harvel_test::MakeFolders(dir + "folder.log"));
  for (const char* name : {"link", "fifo", "folder"}) {
    LogFileParser parser(true);
    EXPECT_EQ(parser.Open(dir, name), LogFileParser::CANNOT_OPEN) << name;
    EXPECT_EQ(parser.ParseFile(), LogFileParser::CANNOT_OPEN) << name;
  }
  LogFileParser parser(true);
  ASSERT_EQ(parser.Open(dir, "real"), LogFileParser::LINE_ACCEPTED);
  parser.ParseFile();
  EXPECT_EQ(parser.groups().size(), 1u);
}

TEST(LogFileParser, DefaultLogLivesInTheLogFolderOfTheSystemRoot) {
  harvel_test::TempFolder temp;
  const std::string root = temp.path();
  ASSERT_FALSE(root.empty());
  ASSERT_TRUE(harvel_test::MakeFolders(root + "/var/lib/harvel/mordu"));
  harvel_test::WriteFile(
      root + "/var/lib/harvel/mordu/mordu.log",
      "+++ 20240501T120000+0000 M 5\nUDI: u\nSTART TESTS\nSTOP TESTS 0\n--- M\n");
  vantor::SetSystemRootForTesting(root);
  LogFileParser parser(true);
  EXPECT_EQ(parser.OpenDefaultLog(), LogFileParser::LINE_ACCEPTED);
  parser.ParseFile();
  EXPECT_EQ(parser.groups().size(), 1u);
  vantor::SetSystemRootForTesting("");
}

// Five runs keyed 10 to 50.
class LogFileParserSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text;
    for (int key = 10; key <= 50; key += 10) {
      const std::string module = "M" + std::to_string(key);
      text += "+++ 20240501T120000+0000 " + module + " " + std::to_string(key) + "\n" +
              "UDI: u\nSTART TESTS\nSTOP TESTS 0\n--- " + module + "\n";
    }
    harvel_test::WriteFile(dir_ + "/five.log", text);
  }

  // Module names of the groups handed out, in order.
  std::string Select(uint64_t from, uint64_t to, int count, bool by_interval) {
    LogFileParser parser(true);
    parser.Open(dir_ + "/", "five");
    parser.ParseFile();
    parser.SelectGroups(from, to, count, by_interval);
    std::string names;
    while (const LogGroup* group = parser.NextGroup(by_interval)) {
      names += group->modules_.front().first + " ";
    }
    return names;
  }

  harvel_test::TempFolder temp_;
  const std::string dir_ = temp_.path();
};

TEST_F(LogFileParserSelection, IntervalIsHalfOpenAndNewestFirst) {
  EXPECT_EQ(Select(20, 40, 0, true), "M30 M20 ");
  EXPECT_EQ(Select(1, 1000, 0, true), "M50 M40 M30 M20 M10 ");
  EXPECT_EQ(Select(30, 30, 0, true), "");
  EXPECT_EQ(Select(10, 11, 0, true), "M10 ");
  EXPECT_EQ(Select(0, 1000, 0, true), "");
}

TEST_F(LogFileParserSelection, CountTakesTheLastGroupsOldestFirst) {
  EXPECT_EQ(Select(1, 1, 3, false), "M30 M40 M50 ");
  EXPECT_EQ(Select(1, 1, 0, false), "");
  EXPECT_EQ(Select(1, 1, -2, false), "");
  EXPECT_EQ(Select(1, 1, 9, false), "M10 M20 M30 M40 M50 ");
  EXPECT_EQ(Select(0, 1, 3, false), "");
}

// Runs of two modules with one block per device, as the service writes them. Damaged,
// some runs come back to an earlier number, some heads have none, some blocks are left
// open and the file ends inside a block: every one of them must keep a piece that holds it
// (or follows it) from being read on its own.
std::string ManyRuns(int runs, bool damaged) {
  const char* const statuses[] = {"SUCCESS", "FAILED", "WARNING", "NOT_APPLICABLE"};
  std::string text;
  for (int run = 0; run < runs; ++run) {
    const int number = damaged && run % 17 == 16 ? 1000 + run - 9 : 1000 + run;
    const std::string minute = std::to_string(10 + run % 50);
    const std::string time = "20240501T12" + minute + "00+0000";
    for (const std::string module : {"MEMORY", "STORAGE"}) {
      for (int device = 0; device < 2; ++device) {
        text += "+++ " + time + " " + module + " " + std::to_string(number) + "\n";
        if (damaged && run % 11 == 5 && device == 1) text += "+++ " + time + " " + module + "\n";
        text += "UDI: " + module + "-" + std::to_string(device) + "\nSLOT: " + std::to_string(run) +
                "\nSTART TESTS\n" + time + " START T1\n" + time + " MESSAGE M1 7 CODE 2\n" + time +
                " STOP T1 " + statuses[(run + device) % 4] + " 1 S\nSTOP TESTS 0\n";
        if (!(damaged && run % 13 == 7 && device == 0)) text += "--- " + module + "\n";
      }
    }
  }
  if (damaged) text += "+++ 20240501T120000+0000 MEMORY 5000\nUDI: x\nSTART TES";
  return text;
}

TEST(LogFileParserPieces, ReadAtOnceTheyGiveWhatOneThreadReads) {
  harvel_test::TempFolder temp;
  const std::string dir = temp.path() + "/";
  for (const bool damaged : {false, true}) {
    harvel_test::WriteFile(dir + "runs.log", ManyRuns(300, damaged));
    for (const bool numbered : {true, false}) {
      LogFileParser whole(numbered);
      ASSERT_EQ(whole.Open(dir, "runs"), LogFileParser::LINE_ACCEPTED);
      whole.ParseFile();
      EXPECT_EQ(whole.pieces_read(), 1u);
      const std::string expected = logtest::Summary(whole.groups());
      for (const uint64_t piece_size : {600u, 3000u, 40000u}) {
        LogFileParser pieces(numbered);
        pieces.set_piece_size(piece_size);
        ASSERT_EQ(pieces.Open(dir, "runs"), LogFileParser::LINE_ACCEPTED);
        pieces.ParseFile();
        EXPECT_EQ(logtest::Summary(pieces.groups()), expected)
            << "damaged " << damaged << ", numbered " << numbered << ", pieces of " << piece_size;
        EXPECT_EQ(pieces.state(), whole.state());
        if (!damaged && std::thread::hardware_concurrency() >= 2) {
          EXPECT_GT(pieces.pieces_read(), 1u) << piece_size;
        }
      }
    }
  }
}

// Head lines that another writer padded with blanks, each longer than one read of the file:
// the pieces still begin at them, and the log is read once, as it is.
TEST(LogFileParserPieces, HeadLinesLongerThanOneReadStillBeginPieces) {
  harvel_test::TempFolder temp;
  const std::string dir = temp.path() + "/";
  std::string text;
  for (int run = 0; run < 14; ++run) {
    const std::string time = "20240501T12" + std::to_string(10 + run) + "00+0000";
    const std::string pad(run % 2 == 0 ? 300000 : 262110, ' ');
    text += "+++ " + time + " MEMORY " + std::to_string(1714550000 + run) + pad + "\nUDI: d" +
            std::to_string(run) + "\nSTART TESTS\n" + time + " START T\n" + time +
            " STOP T SUCCESS 1 S\nSTOP TESTS 0\n--- MEMORY\n";
  }
  harvel_test::WriteFile(dir + "long.log", text);
  for (const bool numbered : {true, false}) {
    LogFileParser whole(numbered);
    ASSERT_EQ(whole.Open(dir, "long"), LogFileParser::LINE_ACCEPTED);
    whole.ParseFile();
    ASSERT_EQ(whole.groups().size(), 14u);
    LogFileParser pieces(numbered);
    pieces.set_piece_size(512 * 1024);
    ASSERT_EQ(pieces.Open(dir, "long"), LogFileParser::LINE_ACCEPTED);
    pieces.ParseFile();
    EXPECT_FALSE(pieces.changed_while_read()) << "numbered " << numbered;
    EXPECT_EQ(pieces.readings(), 1);
    EXPECT_EQ(logtest::Summary(pieces.groups()), logtest::Summary(whole.groups()));
    if (std::thread::hardware_concurrency() >= 2) {
      EXPECT_GT(pieces.pieces_read(), 1u) << "numbered " << numbered;
    }
  }
}

// A resource head without its type is a bad line, and the instance after it has no type:
// not the one of an earlier block, whether that block was closed or its resource was left
// open at its end. Read in pieces, each block after the first one may start a piece.
TEST(LogFileParserPieces, ABlockTakesNoResourceTypeFromTheBlockBefore) {
  std::string text;
  for (int run = 1; run <= 12; ++run) {
    const std::string time = "20240501T12" + std::to_string(10 + run) + "00+0000";
    text += "+++ " + time + " M " + std::to_string(run) + "\nUDI: d" + std::to_string(run) + "\n";
    text += run == 1 ? ">>> RESOURCE TYPE1003\n" : ">>> RESOURCE \n";
    text += "INDEX: 3\nBASE: 2\n<<< RESOURCE\nSTART TESTS\n" + time + " START T\n" + time +
            " STOP T SUCCESS 1 S\nSTOP TESTS 0\n";
    text += run == 6 ? ">>> RESOURCE TYPE1003\nINDEX: 0\n" : "--- M\n";
  }
  harvel_test::TempFolder temp;
  const std::string dir = temp.path() + "/";
  harvel_test::WriteFile(dir + "types.log", text);
  for (const uint64_t piece_size : {~uint64_t{0}, uint64_t{1}}) {
    LogFileParser parser(true);
    parser.set_piece_size(piece_size);
    ASSERT_EQ(parser.Open(dir, "types"), LogFileParser::LINE_ACCEPTED);
    parser.ParseFile();
    ASSERT_EQ(parser.groups().size(), 12u);
    for (const auto& group : parser.groups()) {
      const LogDevice& device = group.second.modules_.front().second.devices_.front().second;
      ASSERT_FALSE(device.resources_.empty()) << group.first;
      EXPECT_EQ(device.resources_.front().first, group.first == 1 ? "TYPE1003" : "")
          << "run " << group.first << ", pieces of " << piece_size;
      EXPECT_EQ(device.broken_, group.first != 1) << group.first;
    }
    if (piece_size == 1 && std::thread::hardware_concurrency() >= 2) {
      EXPECT_GT(parser.pieces_read(), 1u);
    }
  }
}

TEST(LogFileParserPieces, AnAbortFlagStopsTheReadInEveryPiece) {
  harvel_test::TempFolder temp;
  const std::string dir = temp.path() + "/";
  harvel_test::WriteFile(dir + "runs.log", ManyRuns(2000, false));  // several reads long
  LogFileParser plain(true);
  ASSERT_EQ(plain.Open(dir, "runs"), LogFileParser::LINE_ACCEPTED);
  plain.ParseFile();
  const std::string whole = logtest::Summary(plain.groups());
  for (const uint64_t piece_size : {~uint64_t{0}, uint64_t{64 * 1024}}) {
    std::atomic<bool> abort{false};
    LogFileParser unset(true);
    unset.set_piece_size(piece_size);
    unset.set_abort_flag(&abort);
    ASSERT_EQ(unset.Open(dir, "runs"), LogFileParser::LINE_ACCEPTED);
    unset.ParseFile();
    EXPECT_FALSE(unset.aborted());
    EXPECT_EQ(logtest::Summary(unset.groups()), whole) << piece_size;

    abort = true;
    LogFileParser stopped(true);
    stopped.set_piece_size(piece_size);
    stopped.set_abort_flag(&abort);
    ASSERT_EQ(stopped.Open(dir, "runs"), LogFileParser::LINE_ACCEPTED);
    EXPECT_EQ(stopped.ParseFile(), LogFileParser::PARSE_DONE);
    EXPECT_TRUE(stopped.aborted());
    EXPECT_TRUE(stopped.groups().empty()) << piece_size;  // nothing read past the flag
  }
}

}  // namespace

namespace {

// Time values must be those of the platform's time parser, whatever the parser keeps
// between lines.
TEST(LogFileParser, TimesAreThoseOfThePlatformParser) {
  const char* const tokens[] = {"20240501T120000+0000", "20240501T120059+0000",
                                "20240501T120100+0000", "20240501T120059+0000",
                                "20240501T120030+0130", "20241231T235959-0800",
                                "20250101T000000+0000"};
  std::string text = "+++ 20240501T120000+0000 M 1\nUDI: u\nSTART TESTS\n";
  for (const char* token : tokens) text += std::string(token) + " MESSAGE X\n";
  // Seconds beyond 59 are no time: the line is bad.
  text += "20240501T120060+0000 MESSAGE BAD\nSTOP TESTS 0\n--- M\n";
  harvel_test::TempFolder temp;
  const std::string dir = temp.path() + "/";
  harvel_test::WriteFile(dir + "times.log", text);
  LogFileParser parser(true);
  ASSERT_EQ(parser.Open(dir, "times"), LogFileParser::LINE_ACCEPTED);
  parser.ParseFile();
  const LogModule& module = parser.groups().begin()->second.modules_.front().second;
  EXPECT_TRUE(module.broken_);
  const std::vector<LogMessage>& messages = module.devices_.front().second.messages_;
  ASSERT_EQ(messages.size(), std::size(tokens));
  for (size_t i = 0; i < std::size(tokens); ++i) {
    struct tm fields {};
    ASSERT_TRUE(get_time_handler()->ParseTime(tokens[i], &fields));
    EXPECT_EQ(messages[i].time_, get_time_handler()->MakeTime(&fields)) << tokens[i];
  }
}

}  // namespace
