// config.ini with one long line: the time of `ReadConfigFile` for lines of the given
// lengths (default 20,000, 100,000 and 1,000,000 characters), for shapes that drive the
// line rules across the whole line. Best of three for each.
//
//   config_reader_bench [characters ...]
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/ReadConfigFile.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace {

// `line` builds the text for a requested length, without the newline; a plain function pointer
// suffices because the lambdas below capture nothing.
struct Shape {
  const char* name;
  std::string (*line)(size_t length);
};

const Shape kShapes[] = {
    {"[ then a word", [](size_t n) { return "[" + std::string(n - 1, 'a'); }},
    {"a word then ]", [](size_t n) { return std::string(n - 1, 'a') + "]"; }},
    {"head, key and value",
     [](size_t n) {
       // Three equal parts plus six fixed characters, so the line runs slightly over: 20000 gives
       // parts of 6666 and 20004 characters.
       const size_t part = n / 3;
       return "[" + std::string(part, 'a') + "] " + std::string(part, 'b') + " = " +
              std::string(part, 'c');
     }},
    {"words and blanks",
     [](size_t n) {
       std::string line = "[S] ";
       while (line.size() + 3 < n) line += "ab ";
       // The loop stops one to three characters short of `n`, so with these two the line ends
       // within one character of it.
       return line + "=x";
     }},
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<size_t> lengths;
  for (int i = 1; i < argc; ++i) {
    const long length = std::atol(argv[i]);
    // Also catches text that is no number, which atol turns into 0, and negatives before the cast
    // to size_t; `n - 1` above would wrap at 0.
    if (length < 8) {
      std::fprintf(stderr, "usage: config_reader_bench [characters ...]\n");
      return 2;
    }
    lengths.push_back(static_cast<size_t>(length));
  }
  if (lengths.empty()) lengths = {20000, 100000, 1000000};
  const harvel_test::TempFolder folder;
  // The relative name config.ini below then stays inside the temporary folder.
  if (chdir(folder.path().c_str()) != 0) return 1;
  for (size_t length : lengths) {
    for (const Shape& shape : kShapes) {
      if (!harvel_test::WriteFile("config.ini", shape.line(length) + "\n")) return 1;
      double best = 1e12;
      int code = 0;
      for (int round = 0; round < 3; ++round) {
        // Fresh objects each round, built before the timer starts, so no round reads into an
        // already filled document.
        IniDocument document;
        ConfigIniGlobals globals;
        QElapsedTimer timer;
        timer.start();
        code = ReadConfigFile("config.ini", {}, document, globals).code();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
      }
      std::printf("%8zu characters, %-20s: code %4d in %10.2f ms\n", length, shape.name, code,
                  best);
      std::fflush(stdout);
    }
  }
  return 0;
}
