// Reading a log in pieces against reading it on one thread, on generated logs that are
// damaged at random (a fixed list of seeds, so every run reads the same logs): every field of
// every record, and the state the read ends in, must be the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "logs/reading/LogFileParser.h"
#include "support/Files.h"
#include "support/LogGroupDifference.h"
#include "support/TempFolder.h"

namespace {

// Draws of a fixed sequence per seed: the engine's output is the same on every standard
// library, unlike that of the standard distributions.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
  bool OneIn(uint32_t n) { return Below(n) == 0; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(static_cast<uint32_t>(items.size()))];
  }

 private:
  std::mt19937 engine_;
};

std::string Time(int minute_of_day, int second, const char* zone) {
  char text[32];
  snprintf(text, sizeof text, "20240501T%02d%02d%02d%s", (minute_of_day / 60) % 24,
           minute_of_day % 60, second % 60, zone);
  return text;
}

// Runs of one to three modules, as the service writes them: devices with properties,
// resources and tests with messages. One line a string, without its LF. Wide: runs of up to
// thirty modules of up to forty devices, whose names and UDIs come back within the run and
// the module, and whose resources have up to twenty types and thirty indexes.
std::vector<std::string> GenerateLog(Random& random, int runs, bool wide = false) {
  const std::vector<std::string> modules = {"MEMORY", "STORAGE", "VIDEO"};
  const std::vector<std::string> statuses = {"SUCCESS", "FAILED",         "WARNING",     "ABORTED",
                                             "INVALID", "NOT_APPLICABLE", "UNRECOGNIZED"};
  const std::vector<std::string> kinds = {"MESSAGE", "WARNING", "ERROR", "CRITICAL"};
  const std::vector<std::string> zones = {"+0000", "+0200", "-0530"};
  std::vector<std::string> lines;
  for (int run = 0; run < runs; ++run) {
    const std::string number = std::to_string(1714550000 + run * 60);
    const int minute = run * 3;
    const char* zone = zones[run % zones.size()].c_str();
    int second = 0;
    auto now = [&] {
      const int at = second++;
      return Time(minute + at / 60, at, zone);
    };
    const uint32_t module_count = 1 + random.Below(wide ? 30 : 3);
    for (uint32_t m = 0; m < module_count; ++m) {
      const std::string module =
          wide ? "MOD" + std::to_string(random.Below(40)) : modules[(run + m) % modules.size()];
      lines.push_back("+++ " + now() + " " + module + " " + number);
      const uint32_t devices = 1 + random.Below(wide ? 40 : 3);
      for (uint32_t d = 0; d < devices; ++d) {
        lines.push_back("UDI: " + module + "-" + std::to_string(wide ? random.Below(30) : d));
        if (random.OneIn(2)) {
          lines.push_back((random.OneIn(2) ? "DISPLAY_NAME: " : "DISPLAYNAME: ") + module +
                          " device " + std::to_string(d));
        }
        lines.push_back("SLOT: " + std::to_string(random.Below(8)) + ": bay");
        for (uint32_t r = random.Below(3); r > 0; --r) {
          lines.push_back(">>> RESOURCE " + (wide ? "T" + std::to_string(random.Below(20))
                                                  : std::string(random.OneIn(2) ? "PORT" : "IRQ")));
          lines.push_back("INDEX: " + std::to_string(random.Below(wide ? 30 : 3)));
          for (uint32_t l = 1 + random.Below(2); l > 0; --l) {
            lines.push_back("BASE: 0x" + std::to_string(1000 + random.Below(9000)));
          }
          lines.push_back("<<< RESOURCE");
        }
        lines.push_back("START TESTS");
        for (uint32_t t = 1 + random.Below(3); t > 0; --t) {
          const std::string test = "T" + std::to_string(t);
          lines.push_back(now() + " START " + test);
          for (uint32_t k = random.Below(3); k > 0; --k) {
            std::string line = now() + " " + random.Pick(kinds) + " TEXT_" + std::to_string(k);
            for (uint32_t p = random.Below(3); p > 0; --p) line += " p" + std::to_string(p);
            if (random.OneIn(2)) line += " CODE " + std::to_string(random.Below(100));
            lines.push_back(line);
          }
          lines.push_back(now() + " STOP " + test + " " + random.Pick(statuses) + " " +
                          std::to_string(random.Below(500)) + (random.OneIn(3) ? ".25" : "") +
                          " S");
        }
        if (random.OneIn(3)) lines.push_back(now() + " WARNING DEVICE_NOTE 1 2");
        lines.push_back("STOP TESTS " + std::to_string(random.Below(3)));
      }
      lines.push_back("--- " + module);
    }
  }
  return lines;
}

// Damage that stays inside the block of the head at `head`: a resource head without its
// type (and nothing after it), followed by an instance or at the block's end, and a resource
// left open at the block's end. Such a block must read the same at a piece's start as after
// the blocks before it, whatever resource those left behind.
void DamageBlock(Random& random, std::vector<std::string>& lines, size_t head) {
  size_t udi = head + 1, end = head + 1;
  while (end < lines.size() && lines[end].compare(0, 4, "--- ") != 0 &&
         lines[end].compare(0, 4, "+++ ") != 0) {
    ++end;
  }
  while (udi < end && lines[udi].compare(0, 5, "UDI: ") != 0) ++udi;
  const std::vector<std::vector<std::string>> damages = {
      {">>> RESOURCE ", "INDEX: " + std::to_string(random.Below(3)), "BASE: 0x10", "<<< RESOURCE"},
      {">>> RESOURCE "},
      {">>> RESOURCE PORT", "INDEX: 1", "BASE: 0x20"},
  };
  const uint32_t kind = random.Below(static_cast<uint32_t>(damages.size()));
  // The instance goes into the block's first device, the others just before its group end.
  const size_t at = kind == 0 ? std::min(udi + 1, end) : end;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), damages[kind].begin(),
               damages[kind].end());
}

// The same in the first block of every run, where the log is cut into pieces.
void DamageRunStarts(Random& random, std::vector<std::string>& lines) {
  std::vector<size_t> starts;
  std::string number;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].compare(0, 4, "+++ ") != 0) continue;
    const std::string head_number = lines[i].substr(lines[i].rfind(' '));
    if (head_number != number) starts.push_back(i);
    number = head_number;
  }
  // From the end, so that what is inserted moves no head still to come.
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) DamageBlock(random, lines, *it);
}

// Each kind of damage a log meets: lost, repeated, swapped and cut lines, noise, stray CRs,
// heads, numbers and times that do not parse, runs that come back, blocks left open and
// damaged resource blocks.
void Damage(Random& random, std::vector<std::string>& lines, int count) {
  const std::vector<std::string> bad_heads = {"+++ 20240501T120000+0000 MEMORY",
                                              "+++ 20240501T120000+0000 MEMORY x17",
                                              "+++ 20240501T120000+0000 MEMORY 12 extra",
                                              "+++ 20241301T120000+0000 STORAGE 99",
                                              "+++ ",
                                              "+++  20240501T120000+0000  VIDEO  -4",
                                              "+++ 20240501T120000+0000"};
  const std::vector<std::string> bad_numbers = {
      "abc", "1e400", "-0", "nan", "1.5.2", "99999999999999999999", "-3", "0x10"};
  const std::vector<std::string> bad_times = {"20240501T126000+0000", "2024", "x",
                                              "20240501T120000+2500", "20240501T120000"};
  std::vector<std::string> numbers;  // of the heads seen so far
  for (int i = 0; i < count && !lines.empty(); ++i) {
    const size_t at = random.Below(static_cast<uint32_t>(lines.size()));
    std::string& line = lines[at];
    switch (random.Below(12)) {
      case 0:
        lines.erase(lines.begin() + at);
        break;
      case 1:
        lines.insert(lines.begin() + at, line);
        break;
      case 2:
        if (at + 1 < lines.size()) std::swap(lines[at], lines[at + 1]);
        break;
      case 3:
        line.resize(random.Below(static_cast<uint32_t>(line.size() + 1)));
        break;
      case 4:
        for (uint32_t n = 1 + random.Below(6); n > 0; --n) {
          line.insert(line.begin() + random.Below(static_cast<uint32_t>(line.size() + 1)),
                      static_cast<char>(random.Below(256)));
        }
        break;
      case 5:
        line.insert(
            random.OneIn(2) ? line.size() : random.Below(static_cast<uint32_t>(line.size() + 1)),
            random.OneIn(3) ? "\r\r" : "\r");
        break;
      case 6:
        line = random.Pick(bad_heads);
        break;
      case 7: {
        // The seconds of a test stop or the number of a resource index.
        const size_t colon = line.find("INDEX: ");
        const size_t stop = line.find(" STOP T");
        if (colon == 0) {
          line = "INDEX: " + random.Pick(bad_numbers);
        } else if (stop != std::string::npos) {
          const size_t seconds = line.rfind(' ', line.size() - 3);
          if (seconds != std::string::npos) {
            line = line.substr(0, seconds + 1) + random.Pick(bad_numbers) + " S";
          }
        }
        break;
      }
      case 8:
        if (!line.empty() && line[0] == '2') {
          line = random.Pick(bad_times) + line.substr(std::min(line.find(' '), line.size()));
        }
        break;
      case 9:
        // A run that comes back: a head takes the number of an earlier one.
        if (line.compare(0, 4, "+++ ") == 0) {
          const size_t blank = line.rfind(' ');
          for (const std::string& other : lines) {
            if (other.compare(0, 4, "+++ ") == 0 && random.OneIn(40)) {
              line = line.substr(0, blank) + other.substr(other.rfind(' '));
              break;
            }
          }
        }
        break;
      case 10:
        for (size_t k = at + 1; k-- > 0;) {
          if (lines[k].compare(0, 4, "+++ ") == 0) {
            DamageBlock(random, lines, k);
            break;
          }
        }
        break;
      default:
        // A block left open.
        for (size_t k = at; k < lines.size(); ++k) {
          if (lines[k].compare(0, 4, "--- ") == 0) {
            lines.erase(lines.begin() + k);
            break;
          }
        }
        break;
    }
  }
}

// The log of one seed: generated, damaged and cut as the tests below read it.
std::string SeedLog(uint32_t seed) {
  Random random(seed);
  // The last seeds write long lists, which are looked up through indexes of their own.
  const bool wide = seed > 48;
  std::vector<std::string> lines =
      wide ? GenerateLog(random, 4 + static_cast<int>(random.Below(4)), true)
           : GenerateLog(random, 60 + static_cast<int>(random.Below(60)));
  // The first seeds leave the log as written; the others damage it more and more. The
  // last ones damage the blocks where pieces start, and only those.
  if (wide) {
    Damage(random, lines, seed % 2 == 0 ? 0 : 200);
  } else if (seed > 40) {
    DamageRunStarts(random, lines);
  } else {
    Damage(random, lines, seed <= 4 ? 0 : static_cast<int>(seed * 3));
  }
  // The file ends inside a block: after a whole line, or inside one.
  if (seed % 3 == 0) lines.resize(lines.size() - 1 - random.Below(8));
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  if (seed % 5 == 0) text.resize(text.size() - 1 - random.Below(40));
  return text;
}

TEST(LogFileParserPieces, DamagedLogsReadInPiecesGiveWhatOneThreadReads) {
  harvel_test::TempFolder temp;
  const std::string dir = temp.path() + "/";
  size_t reads_in_pieces = 0;
  for (uint32_t seed = 1; seed <= 54; ++seed) {
    const std::string text = SeedLog(seed);
    harvel_test::WriteFile(dir + "random.log", text);

    const uint64_t sizes[] = {1, 97, 4096, text.size() / 3, text.size() / 2 - 1};
    for (const bool numbered : {true, false}) {
      LogFileParser whole(numbered);
      ASSERT_EQ(whole.Open(dir, "random"), LogFileParser::LINE_ACCEPTED);
      ASSERT_EQ(whole.ParseFile(), LogFileParser::PARSE_DONE);
      ASSERT_EQ(whole.pieces_read(), 1u);
      if (seed <= 2) {
        // As written, nothing is broken: what breaks is the damage.
        for (const auto& group : whole.groups()) {
          for (const auto& module : group.second.modules_) ASSERT_FALSE(module.second.broken_);
        }
      }
      for (const uint64_t size : sizes) {
        LogFileParser pieces(numbered);
        pieces.set_piece_size(size);
        ASSERT_EQ(pieces.Open(dir, "random"), LogFileParser::LINE_ACCEPTED);
        ASSERT_EQ(pieces.ParseFile(), LogFileParser::PARSE_DONE);
        if (pieces.pieces_read() > 1) ++reads_in_pieces;
        // A log as written is read in pieces whenever it is large enough for two.
        if (seed <= 4 && size >= 97 && std::thread::hardware_concurrency() >= 2) {
          EXPECT_GT(pieces.pieces_read(), 1u) << "seed " << seed << ", pieces of " << size;
        }
        EXPECT_EQ(harvel_test::FirstDifference(whole.groups(), pieces.groups()), "")
            << "seed " << seed << ", numbered " << numbered << ", pieces of " << size;
        EXPECT_EQ(pieces.state(), whole.state()) << "seed " << seed << ", pieces of " << size;
      }
    }
  }
  // Otherwise the reads above compared the one-thread read with itself.
  if (std::thread::hardware_concurrency() >= 2) {
    EXPECT_GT(reads_in_pieces, 100u);
  }
}

// The last runs of the same damaged logs read from the log's end, with counted keys: the
// groups the count selection gives must be those of the whole read, field for field.
TEST(LogFileParserTail, DamagedLogsGiveTheirLastRunsFromTheEndAsFromTheWholeLog) {
  harvel_test::TempFolder temp;
  const std::string dir = temp.path() + "/";
  size_t from_the_end = 0;
  auto selected = [](LogFileParser& parser, int32_t count) {
    parser.SelectGroupsFrom(1, 2, count, false);
    std::map<int64_t, LogGroup> groups;
    int64_t key = 0;
    while (const LogGroup* group = parser.NextGroup(false)) groups.emplace(key++, *group);
    return groups;
  };
  // Also the wide logs, whose runs hold many blocks.
  for (uint32_t seed = 1; seed <= 54; ++seed) {
    harvel_test::WriteFile(dir + "random.log", SeedLog(seed));

    LogFileParser whole(false);
    ASSERT_EQ(whole.Open(dir, "random"), LogFileParser::LINE_ACCEPTED);
    ASSERT_EQ(whole.ParseFile(), LogFileParser::PARSE_DONE);
    for (const int32_t count : {1, 2, 3, 10, 1000}) {
      LogFileParser tail(false);
      tail.set_last_groups(count);
      ASSERT_EQ(tail.Open(dir, "random"), LogFileParser::LINE_ACCEPTED);
      ASSERT_EQ(tail.ParseFile(), LogFileParser::PARSE_DONE);
      if (tail.read_from() > 0) ++from_the_end;
      EXPECT_EQ(harvel_test::FirstDifference(selected(whole, count), selected(tail, count)), "")
          << "seed " << seed << ", last " << count;
      EXPECT_EQ(tail.state(), whole.state()) << "seed " << seed << ", last " << count;
    }
  }
  // Otherwise the whole log was read each time and compared with itself.
  EXPECT_GT(from_the_end, 150u);
}

}  // namespace
