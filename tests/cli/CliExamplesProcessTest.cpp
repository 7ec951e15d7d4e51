// The console examples that the README and the program itself give, run as written on the
// demo modules in a program folder of their own: each must end with the exit code the README
// documents and print no warning. The README is read here, so that a later edit of its
// console section is checked too.
#include <cctype>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ProgramFolder.h"

namespace {

using harvel_test::Lines;
using harvel_test::ReadFile;

constexpr char kWarning[] = "[Warning]";
constexpr char kStatusLine[] = "\nCLI Execution status: ";

// Examples ending in "..." take any further arguments; here they are completed with the
// diagnostic example, and the background copy, which has no console, writes into a file.
const std::map<std::string, std::string> kCompletions = {
    {"xel_cli --XEL ...", "xel_cli --XEL -Mstorage -Q\"f,r\" 0 1"},
    {"xel_cli -o out.txt ...", "xel_cli -o out.txt -Mstorage -Q\"f,r\" 0 1"},
    {"xel_cli -b ...", "xel_cli -b -o background.txt -Mstorage -Q\"f,r\" 0 1"},
};

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A name as the README writes it and as the program shows it compare equal: "short
// self-test" and "Short Self Test".
std::string Folded(std::string text) {
  for (char& c : text)
    c = c == '-' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// The words of a command as a shell splits them: blanks separate, quotes group and go.
std::vector<std::string> ShellWords(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (char c : command) {
    if (quote != 0) {
      if (c == quote)
        quote = 0;
      else
        word += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      in_word = true;
    } else if (c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

// The README's console section: from its heading up to the next one.
std::vector<std::string> ConsoleSection() {
  std::vector<std::string> section;
  bool inside = false;
  for (const std::string& line : Lines(ReadFile(std::string(HARVEL_SOURCE_DIR) + "/README.md"))) {
    if (StartsWith(line, "## ")) inside = line == "## The console program";
    if (inside) section.push_back(line);
  }
  return section;
}

// The commands of the section's example block: "    xel_cli ARGS   what it does".
std::vector<std::string> ReadmeExamples() {
  std::vector<std::string> commands;
  for (const std::string& line : ConsoleSection()) {
    if (!StartsWith(line, "    xel_cli ")) continue;
    commands.push_back(Trim(line.substr(4, line.find("  ", 4) - 4)));
  }
  return commands;
}

// One row of the README's tables of test letters.
struct LetterRow {
  std::string module_option;      // "-Mstorage"
  std::string diagnostic_option;  // "-Q"
  std::string diagnostic_name;
  std::vector<std::pair<std::string, std::string>> tests;  // letter, name
};

std::string FirstQuoted(const std::string& text) {
  const size_t open = text.find('`');
  const size_t close = text.find('`', open + 1);
  if (open == std::string::npos || close == std::string::npos) return "";
  return text.substr(open + 1, close - open - 1);
}

// A table follows a line naming the module's option, "NAME (`-Mname`, ...)"; a row is
// "| `-Q` quick test | `f` SMART status, `r` reallocated sectors |".
std::vector<LetterRow> ReadmeLetterRows() {
  std::vector<LetterRow> rows;
  std::string module_option;
  for (const std::string& line : ConsoleSection()) {
    if (line.find("(`-M") != std::string::npos && !StartsWith(line, "|")) {
      module_option = FirstQuoted(line.substr(line.find("(`-M")));
      continue;
    }
    if (module_option.empty() || !StartsWith(line, "| `-")) continue;
    std::vector<std::string> cells;
    std::stringstream s(line.substr(1));
    std::string cell;
    while (std::getline(s, cell, '|')) cells.push_back(Trim(cell));
    if (cells.size() < 2) continue;
    LetterRow row;
    row.module_option = module_option;
    row.diagnostic_option = FirstQuoted(cells[0]);
    row.diagnostic_name = Trim(cells[0].substr(cells[0].rfind('`') + 1));
    std::stringstream tests(cells[1]);
    std::string test;
    while (std::getline(tests, test, ',')) {
      test = Trim(test);
      row.tests.emplace_back(FirstQuoted(test), Trim(test.substr(test.rfind('`') + 1)));
    }
    rows.push_back(row);
  }
  return rows;
}

// The examples among what the program prints: lines that start with the program's name and
// hold no placeholder, such as "[option]" or "module_name".
std::vector<std::string> PrintedExamples(const std::string& out) {
  std::vector<std::string> commands;
  for (const std::string& line : Lines(out)) {
    std::string text = Trim(line);
    const size_t tab = text.find("\txel_cli ");
    if (tab != std::string::npos) text = text.substr(tab + 1);
    if (!StartsWith(text, "xel_cli ")) continue;
    if (text.find('[') != std::string::npos || text.find("module_name") != std::string::npos)
      continue;
    commands.push_back(text);
  }
  return commands;
}

// The README's rule: the exit code is the worst test result, and on the demo modules the
// worst is the hard disk's warning (22) where a run reaches it; listings end with 0.
int DocumentedCode(const std::string& shown) {
  if (shown.find("Test Status: Warning!") != std::string::npos) return 22;
  for (const std::string& line : Lines(shown))
    if (StartsWith(line, "EndDiag:::3|")) return 22;
  return 0;
}

struct Result {
  int code = -1;
  std::string out;    // standard output
  std::string shown;  // standard output, or the output file when there is one
};

// A program folder with the built program, its plug-ins and the demo modules, without the
// modules' waits.
class DemoFolder : public harvel_test::ProgramFolder {
 public:
  DemoFolder()
      : harvel_test::ProgramFolder(
            {"xel_cli", "libvantor.so", "libmordu_service.so", "lumerant_cli.so",
             "smart_viewer_cli.so"},
            {HARVEL_BIN_DIR "/modules/memory.json", HARVEL_BIN_DIR "/modules/processor.json",
             HARVEL_BIN_DIR "/modules/storage.json"}) {
    Write("mordu_service.ini", "delay_scale=0\n");
  }

  // Runs a command line as a shell would, the program name standing for this folder's.
  Result Run(const std::string& command) {
    std::vector<std::string> args = ShellWords(command);
    std::string file;
    bool background = false;
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "-b") background = true;
      if (args[i] == "-o" && i + 1 < args.size()) file = bin() + "/" + args[i + 1];
    }
    Result result = Start(args);
    if (background) {
      // The parent ends at once; its copy reports its own code at the end of its file.
      EXPECT_EQ(result.code, 0) << command;
      EXPECT_EQ(result.out, "") << command;
      result.code = WaitForCopy(file, &result.shown);
    } else if (!file.empty()) {
      result.shown = ReadFile(file);
    }
    return result;
  }

 private:
  Result Start(std::vector<std::string> args) {
    args[0] = bin() + "/xel_cli";
    harvel_test::ChildProcess child(args, harvel_test::ChildProcess::kInputNull);
    Result result;
    result.code = child.Finish();
    result.out = child.out();
    result.shown = result.out;
    return result;
  }

  // The background copy's code from the status line of its file, once it has also let go
  // of the single-instance lock (exit code 4 for a new start while it holds it).
  int WaitForCopy(const std::string& file, std::string* text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int code = -1;
    while (code < 0 && std::chrono::steady_clock::now() < end) {
      *text = ReadFile(file);
      const size_t at = text->rfind(kStatusLine);
      if (at != std::string::npos && text->back() != ' ')
        code = std::stoi(text->substr(at + sizeof(kStatusLine) - 1));
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    while (std::chrono::steady_clock::now() < end && Start({"", "-A"}).code == 4)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return code;
  }
};

// Runs the command and checks the documented exit code and the absence of warnings.
Result ExpectRunsCleanly(DemoFolder& folder, const std::string& command) {
  SCOPED_TRACE(command);
  const Result r = folder.Run(command);
  EXPECT_EQ(r.shown.find(kWarning), std::string::npos) << r.shown;
  EXPECT_EQ(r.out.find(kWarning), std::string::npos) << r.out;
  EXPECT_EQ(r.code, DocumentedCode(r.shown)) << r.shown;
  return r;
}

TEST(XelCliExamples, EveryReadmeExampleRunsWithoutAWarning) {
  const std::vector<std::string> examples = ReadmeExamples();
  ASSERT_GE(examples.size(), 10u);
  DemoFolder folder;
  for (const std::string& example : examples) {
    std::string command = example;
    if (example.size() >= 3 && example.compare(example.size() - 3, 3, "...") == 0) {
      const auto completion = kCompletions.find(example);
      ASSERT_NE(completion, kCompletions.end()) << "no completion for the template " << example;
      command = completion->second;
    }
    ExpectRunsCleanly(folder, command);
  }
}

// The general help's examples, the module list's and the tool list's.
TEST(XelCliExamples, EveryExampleTheProgramPrintsRunsWithoutAWarning) {
  DemoFolder folder;
  std::vector<std::string> examples;
  for (const char* listing : {"xel_cli --help", "xel_cli -A", "xel_cli -Mstorage -S"}) {
    const std::vector<std::string> printed = PrintedExamples(folder.Run(listing).out);
    EXPECT_FALSE(printed.empty()) << listing;
    examples.insert(examples.end(), printed.begin(), printed.end());
  }
  const std::vector<std::string> expected = {"xel_cli -Mstorage -Q\"f,r\" 0 1",
                                             "xel_cli -U\"q,e,o\"", "xel_cli -Mstorage -h",
                                             "xel_cli -Mstorage -Tsmart"};
  EXPECT_EQ(examples, expected);
  for (const std::string& example : examples) ExpectRunsCleanly(folder, example);
}

// Each row's letters select exactly the diagnostic's tests, as "-L" names them.
TEST(XelCliExamples, ReadmeLetterTablesMatchTheDemoModules) {
  const std::vector<LetterRow> rows = ReadmeLetterRows();
  ASSERT_EQ(rows.size(), 6u);
  DemoFolder folder;
  for (const LetterRow& row : rows) {
    SCOPED_TRACE(row.module_option + " " + row.diagnostic_option);
    // What "-L" lists under the diagnostic: "  - Quick Test tests:" then "\tName" lines.
    std::vector<std::string> listed;
    bool inside = false;
    for (const std::string& line : Lines(folder.Run("xel_cli " + row.module_option + " -L").out)) {
      if (StartsWith(line, "  - "))
        inside = Folded(line.substr(4)) == Folded(row.diagnostic_name) + " tests:";
      else if (inside && StartsWith(line, "\t"))
        listed.push_back(Folded(line.substr(1)));
    }
    std::vector<std::string> named;
    std::string letters;
    for (const auto& test : row.tests) {
      named.push_back(Folded(test.second));
      letters += (letters.empty() ? "" : ",") + test.first;
    }
    EXPECT_EQ(named, listed);
    // Letters that are no test of the diagnostic would be taken as devices, with a warning.
    const std::string command =
        "xel_cli " + row.module_option + " " + row.diagnostic_option + "\"" + letters + "\"";
    const Result r = ExpectRunsCleanly(folder, command);
    const std::string shown = Folded(r.out);
    for (const std::string& name : named)
      EXPECT_NE(shown.find("=> " + name + "\n"), std::string::npos) << name << "\n" << r.out;
  }
}

}  // namespace
