// The service log reader: the input as a log, read whole on one thread and read in small
// pieces at once, in both grouping modes. Both reads must give the same groups, field for
// field, and end in the same state; then both selections are walked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "logs/reading/LogFileParser.h"
#include "support/Files.h"
#include "support/LogGroupDifference.h"
#include "support/TempFolder.h"

namespace {

harvel_test::TempFolder* g_folder = nullptr;

void Select(LogFileParser& parser) {
  parser.SelectGroups(1, ~uint64_t{0} >> 1, 0, true);
  while (parser.NextGroup(true) != nullptr) {
  }
  parser.SelectGroups(1, 0, 3, false);
  while (parser.NextGroup(false) != nullptr) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_folder = new harvel_test::TempFolder();
  if (g_folder->path().empty()) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = g_folder->path() + "/";
  if (!harvel_test::WriteFile(folder + "fuzz.log",
                              std::string(reinterpret_cast<const char*>(data), size))) {
    abort();
  }
  // Small pieces, so that even a short input is cut in several places.
  const uint64_t piece = size / 4 > 0 ? size / 4 : 1;
  for (const bool numbered : {true, false}) {
    LogFileParser whole(numbered);
    LogFileParser pieces(numbered);
    pieces.set_piece_size(piece);
    if (whole.Open(folder, "fuzz") != LogFileParser::LINE_ACCEPTED ||
        pieces.Open(folder, "fuzz") != LogFileParser::LINE_ACCEPTED) {
      abort();
    }
    if (whole.ParseFile() != LogFileParser::PARSE_DONE ||
        pieces.ParseFile() != LogFileParser::PARSE_DONE) {
      abort();
    }
    const std::string difference = harvel_test::FirstDifference(whole.groups(), pieces.groups());
    if (!difference.empty() || whole.state() != pieces.state()) {
      fprintf(stderr, "read in %zu pieces (numbered %d) differs: %s; state %d / %d\n",
              pieces.pieces_read(), numbered, difference.c_str(), whole.state(), pieces.state());
      abort();
    }
    Select(whole);
  }
  return 0;
}
