// The output back-ends: key-to-text conversion, row layout, progress and result blocks,
// file and null output.
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "CliStdioFile.h"
#include "CliStdioNull.h"
#include "MorduStdio.h"
#include "XELio.h"
#include "support/Files.h"
#include "support/TempFolder.h"
#include "vantor/Console.h"
#include "vantor/Settings.h"

namespace {

using harvel_test::ReadFile;
using harvel_test::TempFolder;

// One call of KeyToText and its expected text. The three flags are passed in the order they are
// declared here, so swapping two of these fields would still compile and change what each row
// tests.
struct KeyCase {
  const char* key;
  // True keeps a capital at the start of each word that follows an underscore. A plain space
  // starts no word: "SET,_ONLY FIRST" becomes "Set, Only first".
  bool words;
  // True leaves the opening letter upper case. With false, "TESTS" comes out as "tests".
  bool first;
  // True turns underscores into spaces and lets a bar keep the next letter upper case. False
  // leaves the underscores and still drops the bars but without their effect, so "A|B_C" gives
  // "ab_c".
  bool convert;
  const char* text;
};

// Upper-case letters are lowered unless a flag or a bar protects them. In "PRESS_|E|S|C_TO" with
// words false, P is kept as the first letter, each bar keeps one letter of ESC, and the T of TO is
// lowered: "Press ESC to". A bar before a character that has no case is used up there, so "|1AB"
// gives "1ab".
const KeyCase kKeyCases[] = {
    {"PRESS_|E|S|C_TO_ABORT_THE_DIAGNOSTICS", false, true, true,
     "Press ESC to abort the diagnostics"},
    {"PRESS_|E|S|C_TO_ABORT_THE_DIAGNOSTICS", true, true, true,
     "Press ESC To Abort The Diagnostics"},
    {"[|WARNING]", false, true, true, "[Warning]"},
    {"ELAPSED_TIME:", false, true, true, "Elapsed time:"},
    {"NOT_APPLICABLE", true, true, true, "Not Applicable"},
    {"TEST_STATUS:", true, true, true, "Test Status:"},
    {"HARVEL_CARE_DESK_-_C|L|I", true, true, true, "Harvel Care Desk - CLI"},
    {"[|INFO]", true, false, true, "[Info]"},
    {"TESTS", false, false, true, "tests"},
    {"Disk_Check", false, false, false, "disk_check"},
    {"A|B_C", false, false, false, "ab_c"},
    {"", true, true, true, ""},
    {"_X", false, true, true, " X"},
    {"|C|L|I", false, true, true, "CLI"},
    {"SECOND(S)", false, false, true, "second(s)"},
    {"|(AB", false, false, true, "(ab"},
    {"|1AB", false, false, true, "1ab"},
    {"|FOLLOWING_MODULE(S)_ARE_NOT_AVAILABLE", false, true, true,
     "Following module(s) are not available"},
    {"THE_-|T_OPTION_MUST_BE_USED_AFTER_THE_-|M\"module_name\"_OPTION", false, true, true,
     "The -T option must be used after the -M\"module name\" option"},
    {"NO_AVAILABLE_TESTS_FOR_THE_CURRENT_SELECTION_OF_|RUN_|ALL", false, true, true,
     "No available tests for the current selection of Run All"},
    {"DUPLICATED_GROUP_SET,_ONLY FIRST ENTRY CONSIDERED", false, true, true,
     "Duplicated group set, only first entry considered"},
    {"DUPLICATED_GROUP_SET,_ONLY FIRST ENTRY CONSIDERED", true, true, true,
     "Duplicated Group Set, Only first entry considered"},
    {"TEST(S)_NOT_FOUND,_ARGUMENt(S)_TREATED_AS_DEVICE", false, true, true,
     "Test(s) not found, argument(s) treated as device"},
    {"URECOGNIZED", true, true, true, "Urecognized"},
    {"PATENTHESE_CLOSING_WITHOUT_OPENING", false, true, true, "Patenthese closing without opening"},
    {"ERROR_OPENING_FILE", true, true, true, "Error Opening File"},
    // Only ASCII letters change case: a UTF-8 name passes through whole.
    {"\xC3\x89TAT_DISQUE", true, true, true, "\xC3\x89tat Disque"},
};

TEST(MorduStdio, KeyToTextFollowsEveryCombination) {
  MorduStdio out;
  for (const KeyCase& c : kKeyCases) {
    // The key is printed on failure because the loop goes on after a mismatch, and the row would
    // otherwise be unknown.
    EXPECT_EQ(out.KeyToText(c.key, c.words, c.first, c.convert), c.text) << c.key;
  }
}

// The leading underscore is only a marker here and is removed before conversion, whereas KeyToText
// alone would turn it into a space, as its "_X" row shows. Text without the marker must come back
// untouched: converting "0xF090" would change the case of its letters.
TEST(MorduStdio, ResolveTextConvertsOnlyUnderscorePrefixedTexts) {
  MorduStdio out;
  EXPECT_EQ(out.ResolveText("", true, true), "");
  EXPECT_EQ(out.ResolveText("_START_ADDRESS", true, true), "Start Address");
  EXPECT_EQ(out.ResolveText("0xF090", true, true), "0xF090");
}

// Hours and minutes are left out when they are zero, but seconds are named even then, so 3600
// gives "1 hour 0 seconds". For 7325, two hours take 7200, two minutes take 120 and 5 seconds
// remain. The singular is used for exactly 1.
TEST(MorduStdio, ElapsedTextNamesHoursMinutesAndSeconds) {
  const std::pair<double, const char*> cases[] = {
      {0.4, "0 seconds"},
      {1, "1 second"},
      {61, "1 minute 1 second"},
      {63, "1 minute 3 seconds"},
      {120, "2 minutes 0 seconds"},
      {3600, "1 hour 0 seconds"},
      {3660, "1 hour 1 minute 0 seconds"},
      {7325, "2 hours 2 minutes 5 seconds"},
  };
  MorduStdio out;
  for (const auto& c : cases) EXPECT_EQ(out.ElapsedText(c.first), c.second) << c.first;
}

// Columns count from zero: "Module Name" has 11 characters, and 15 blanks bring the value to
// offset 26.
TEST(MorduStdio, RowPutsTheValueAtColumn26) {
  std::ostringstream s;
  MorduStdio out(&s);
  EXPECT_EQ(out.PrintRow("MODULE_NAME", "storage", true), 0);
  EXPECT_EQ(s.str(), "Module Name" + std::string(15, ' ') + "storage\n");
}

// A label may take 24 bytes. One of 25 is cut to 21 bytes plus three dots, which is 24 again, so
// at least two blanks stay between label and value.
TEST(MorduStdio, RowLabelsAreCutOnCharacterBoundaries) {
  const std::string label24(24, 'A');
  const std::string label25(25, 'A');
  EXPECT_EQ(MorduStdio::RowLabel(label24), label24);
  EXPECT_EQ(MorduStdio::RowLabel(label25), std::string(21, 'A') + "...");
  // Byte 21 starts the second byte of a two-byte character: the cut goes before it.
  const std::string accented = std::string(20, 'A') + "\xC3\xA9" + "BBBBBB";
  // The label has 28 bytes, and a cut at 21 would separate \xC3 from \xA9 and leave broken UTF-8.
  // Going back to 20 gives 23 bytes with the dots.
  EXPECT_EQ(MorduStdio::RowLabel(accented), std::string(20, 'A') + "...");

  std::ostringstream s;
  MorduStdio out(&s);
  out.PrintRow(accented, "v", false);
  const std::string written = s.str();
  // The shortened cut must be made up with one more blank: 23 bytes of label and 3 blanks still
  // put the value at 26. The search is unambiguous because the label holds no v.
  EXPECT_EQ(written.find('v'), 26u) << written;
  std::ostringstream whole;
  MorduStdio out24(&whole);
  out24.PrintRow(label24, "v", false);
  EXPECT_EQ(whole.str(), "A" + std::string(23, 'a') + "  v");
}

// The spinner moves one step before it is printed, so the first visible sign is the backslash and
// not the initial dash. Each line ends in a carriage return without a line feed, which lets the
// next one overwrite it.
TEST(MorduStdio, ProgressLineSpinsAndResetsAtHundred) {
  std::ostringstream s;
  MorduStdio out(&s);
  // A negative percentage means there is nothing to show: it is no error, writes nothing and does
  // not move the spinner.
  EXPECT_EQ(out.TestProgress(-1, 0), 0);
  EXPECT_EQ(s.str(), "");
  EXPECT_EQ(out.spinner(), '-');
  out.TestProgress(10, 1);
  EXPECT_EQ(s.str(), "   10% \\ 1 second \r");
  // Emptying the stream between calls makes each comparison see the text of one call only, while
  // the spinner's state in the object carries on.
  s.str("");
  out.TestProgress(42, 63);
  EXPECT_EQ(s.str(), "   42% | 1 minute 3 seconds \r");
  s.str("");
  // At 100 the star replaces the spinner, which goes back to the dash. The next test therefore
  // starts with the backslash again.
  out.TestProgress(100, 0);
  EXPECT_EQ(s.str(), "   100% * 0 seconds \r");
  EXPECT_EQ(out.spinner(), '-');
  s.str("");
  out.TestProgress(5, 0);
  EXPECT_EQ(s.str(), "   5% \\ 0 seconds \r");
}

// BeginTest stores the key as given and prints it converted. EndTest first writes 57 blanks and a
// carriage return over the progress line, then the result, and finally forgets the test's name.
TEST(MorduStdio, TestResultBlockErasesTheProgressLine) {
  std::ostringstream s;
  MorduStdio out(&s);
  out.BeginTest("FIRST_TEST", mordu_service::RunAttributes());
  EXPECT_EQ(s.str(), "=> First Test\n");
  EXPECT_EQ(out.test(), "FIRST_TEST");
  s.str("");
  EXPECT_EQ(out.EndTest(3, 61), 0);
  EXPECT_EQ(s.str(), std::string(57, ' ') + "\r" + "   Test Status: Not Applicable!\n" +
                         "   Elapsed time: 1 minute 1 second \n\n");
  EXPECT_EQ(out.test(), "");
  // Status values without a text of their own, above or below the known ones, are shown as "None".
  // These calls also show that EndTest prints its block without a BeginTest before it.
  for (int status : {7, -1}) {
    s.str("");
    out.EndTest(status, 0);
    EXPECT_NE(s.str().find("Test Status: None!"), std::string::npos) << status;
  }
}

// EndDevice answers 45 and prints nothing until both a module name and a device are set.
TEST(MorduStdio, DeviceBlockNeedsModuleAndDevice) {
  std::ostringstream s;
  MorduStdio out(&s);
  EXPECT_EQ(out.EndDevice("0", 1, false), 45);
  out.BeginDevice("", "storage");
  // The answer 0 shows that the BeginDevice call above did not store its module argument as the
  // module name, since a name already set would be refused with 45.
  EXPECT_EQ(out.SetModuleName("storage"), 0);
  // The module is known now, but the device was begun with an empty name, which counts as none.
  EXPECT_EQ(out.EndDevice("0", 1, false), 45);
  EXPECT_EQ(s.str(), "");
  out.BeginDevice("disk0", "storage");
  EXPECT_EQ(out.EndDevice("PASSED_ALL", 3661, true), 0);
  const std::string dashes(62, '-');
  // The result code is shown as given, its underscore kept. 3661 seconds are 3600 + 60 + 1, hence
  // one of each unit. The last argument of EndDevice leaves no trace in this text, unlike in the
  // XELio protocol.
  EXPECT_EQ(s.str(), "\n" + dashes + "\n   Result Code: PASSED_ALL\n" +
                         "   Total elapsed time: 1 hour 1 minute 1 second \n" + dashes + "\n");
  EXPECT_EQ(out.device(), "");
}

// A second name is refused and the first one kept, so a caller has to clear the name before
// setting another. Clearing when no name is set answers 45 as well.
TEST(MorduStdio, ModuleNameIsStoredOnce) {
  MorduStdio out;
  EXPECT_EQ(out.ClearModuleName(), 45);
  EXPECT_EQ(out.SetModuleName("first"), 0);
  EXPECT_EQ(out.SetModuleName("second"), 45);
  EXPECT_EQ(out.module(), "first");
  EXPECT_EQ(out.ClearModuleName(), 0);
  EXPECT_EQ(out.module(), "");
}

// EndDiagnostic takes no name and prints the one BeginDiagnostic stored. ScanProgress uses the
// same spinner as TestProgress, moves it with each unfinished call and resets it when the scan is
// finished.
TEST(MorduStdio, DiagnosticLinesAndScanLines) {
  std::ostringstream s;
  MorduStdio out(&s);
  out.BeginDiagnostic("QUICK_CHECK");
  out.EndDiagnostic();
  EXPECT_EQ(s.str(), "\nStarted diagnostic: Quick Check\nFinished diagnostic: Quick Check\n");
  s.str("");
  out.ScanProgress("STORAGE", false);
  out.ScanProgress("STORAGE", false);
  EXPECT_EQ(s.str(), "\\ Scanning storage devices \r| Scanning storage devices \r");
  s.str("");
  out.ScanProgress("STORAGE", true);
  EXPECT_EQ(s.str(), "[Info] Scanning storage devices finished\n \r");
  EXPECT_EQ(out.spinner(), '-');
}

// The code tells which kind of call failed: 46 for plain text, 45 for progress and result blocks,
// 47 for an assertion message.
TEST(MorduStdio, FailedStreamAnswersTheDesignedCodes) {
  std::ostringstream s;
  // With badbit set, every insertion into the stream fails, so no real device has to break.
  s.setstate(std::ios::badbit);
  MorduStdio out(&s);
  EXPECT_EQ(out.PrintKey("X", true), 46);
  EXPECT_EQ(out.NewLine(), 46);
  EXPECT_EQ(out.PrintSeparator(), 46);
  EXPECT_EQ(out.TestProgress(5, 0), 45);
  EXPECT_EQ(out.ScanProgress("m", false), 45);
  out.BeginTest("T", mordu_service::RunAttributes());
  EXPECT_EQ(out.EndTest(0, 0), 45);
  std::ostringstream err;
  err.setstate(std::ios::badbit);
  MorduStdio asserting(&s, &err);
  EXPECT_EQ(asserting.PrintAssert("x", "f.cpp", 3), 47);
  std::ostringstream good_err;
  MorduStdio asserting_ok(&s, &good_err);
  // The answer is 0 although the normal output is still broken, so the assertion message depends
  // on the error stream alone.
  EXPECT_EQ(asserting_ok.PrintAssert("x > 0", "f.cpp", 3), 0);
  EXPECT_EQ(good_err.str(), "Assert Failed: x > 0 in file f.cpp, line 3.\n");
}

// Keys from a script instead of the terminal.
class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(std::vector<int> keys) : keys_(std::move(keys)) {}
  // Hands out one key per call. Past the end of the script it answers 0, the value that stands for
  // no key pressed.
  int ReadKey() override {
    ++reads_;
    if (next_ >= keys_.size()) return 0;
    return keys_[next_++];
  }
  // Counts calls, not keys, so that a test can tell "asked and got nothing" from "never asked".
  int reads_ = 0;

 private:
  std::vector<int> keys_;
  size_t next_ = 0;
};

class ScriptedStdio : public MorduStdio {
 public:
  // console_ is a member of the base class, so it can be set only in the body, after the base
  // constructor has run.
  ScriptedStdio(std::ostream* out, Console* console) : MorduStdio(out) { console_ = console; }
};

TEST(MorduStdio, AbortIsAskedWithEscapeOnly) {
  std::ostringstream s;
  // Each AbortRequested call takes one key: 'a' is consumed and ignored, 27 is Escape, and 0 is no
  // key.
  ScriptedStdio out(&s, new ScriptedConsole({'a', 27, 0}));
  EXPECT_FALSE(out.AbortRequested());
  EXPECT_TRUE(out.AbortRequested());
  EXPECT_FALSE(out.AbortRequested());
  auto* background_keys = new ScriptedConsole({27});
  ScriptedStdio background(&s, background_keys);
  background.SetBackground(true);
  EXPECT_FALSE(background.AbortRequested());
  // In the background an Escape is waiting, yet the keyboard is not even read, so the answer false
  // does not come from a missing key.
  EXPECT_EQ(background_keys->reads_, 0);
}

TEST(MorduStdio, AskYesNoWaitsForItsKeysAndEchoesThem) {
  std::ostringstream s;
  // Other keys, Escape and "no key" are passed over until a y or n comes. A script for AskYesNo
  // has to contain one, because after its end ReadKey goes on answering 0, which is no answer.
  ScriptedStdio yes(&s, new ScriptedConsole({'x', 27, 0, 'y'}));
  EXPECT_TRUE(yes.AskYesNo());
  EXPECT_EQ(s.str(), " - y");
  s.str("");
  ScriptedStdio no(&s, new ScriptedConsole({'N'}));
  EXPECT_FALSE(no.AskYesNo());
  // The echo repeats the key as typed, so a capital N stays a capital.
  EXPECT_EQ(s.str(), " - N");
}

// Names are still stored, because callers may ask for them whatever the back-end prints. The
// object is in background mode from its construction on, without a SetBackground call.
TEST(MorduStdio, NullOutputWritesNothingButKeepsNames) {
  std::ostringstream s;
  CliStdioNull out(&s);
  EXPECT_TRUE(out.background());
  EXPECT_FALSE(out.AbortRequested());
  EXPECT_EQ(out.PrintKey("KEY", true), 0);
  EXPECT_EQ(out.PrintRow("A", "b", true), 0);
  out.BeginDiagnostic("DIAG");
  EXPECT_EQ(out.diagnostic(), "DIAG");
  out.TestProgress(50, 1);
  out.ScanProgress("m", true);
  EXPECT_EQ(out.Open(), 0);
  EXPECT_EQ(s.str(), "");
  // ClearLine is the exception that still writes to the stream, so it has to come after the check
  // that nothing was written.
  out.ClearLine();
  EXPECT_EQ(s.str(), std::string(79, ' ') + "\r");
}

// A control character becomes \x and two hex digits. The two bytes C2 9B are one C1 control and
// become the single "\x9b", while C2 A0 lies just past that range and stays, as does a C2 with
// nothing after it.
TEST(MorduStdio, VisibleTextEscapesControlCharactersButTab) {
  struct Case {
    // A std::string and not a C string, because one case contains a zero byte and gives its
    // length, 8, explicitly.
    std::string text;
    bool keep_line_feeds;
    std::string shown;
  };
  const Case cases[] = {
      {"\x1b]0;title\x07\x1b[2J", false, "\\x1b]0;title\\x07\\x1b[2J"},
      {std::string("a\rb\bc\0d\x7f", 8), false, "a\\x0db\\x08c\\x00d\\x7f"},
      {"tab\tline\n", false, "tab\tline\\x0a"},
      {"tab\tline\n", true, "tab\tline\n"},
      // C1 controls in UTF-8 (CSI is U+009B); other characters, and stray bytes, stay.
      {"\xc2\x9b"
       "31m \xc2\x80",
       false, "\\x9b31m \\x80"},
      {"caf\xc3\xa9 \xc2\xa0 \xc2", false, "caf\xc3\xa9 \xc2\xa0 \xc2"},
      {"", false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MorduStdio::VisibleText(c.text, c.keep_line_feeds), c.shown);
}

// A name that would drive the terminal is shown, not obeyed, by the human-readable back-ends;
// the protocol hands the parent its bytes.
TEST(MorduStdio, NamesFromOutsideAreShownWithVisibleEscapes) {
  // Holds the sequence that clears a screen and a carriage return that would let the X overwrite
  // the start of the line.
  const std::string name = "D\x1b[2J\rX";
  std::ostringstream console;
  MorduStdio out(&console);
  out.PrintRow("ID", name, true);
  out.BeginDiagnostic(name);
  out.BeginTest(name, mordu_service::RunAttributes());
  out.ScanProgress(name, true);
  // Both the module name and the device must be set before EndDevice, which would otherwise refuse
  // and leave the result code untested.
  out.SetModuleName("m");
  out.BeginDevice("0", "m");
  out.EndDevice(name, 0, false);
  EXPECT_EQ(console.str().find('\x1b'), std::string::npos) << console.str();
  // A bare carriage return cannot be searched for, since the scan and result lines write their
  // own. Only the one followed by the name's X would come from the name.
  EXPECT_EQ(console.str().find("\rX"), std::string::npos) << console.str();
  EXPECT_NE(console.str().find("Id                        D\\x1b[2J\\x0dX\n"), std::string::npos)
      << console.str();

  TempFolder temp;
  {
    // The back-end lives in a block of its own so that it is destroyed before the file is read.
    CliStdioFile file(temp.path() + "/out.txt");
    file.SetBackground(true);
    ASSERT_EQ(file.Open(), 0);
    file.PrintRow("ID", name, true);
    file.BeginTest(name, mordu_service::RunAttributes());
  }
  // The row value keeps its case, but the test name goes through key conversion as well, which
  // lowers the J and the X after the escapes are in place.
  EXPECT_EQ(ReadFile(temp.path() + "/out.txt"),
            "Id                        D\\x1b[2J\\x0dX\n=> D\\x1b[2j\\x0dx\n");

  std::ostringstream protocol;
  XELio xel(&protocol);
  xel.PrintRow("ID", name, true);
  EXPECT_EQ(protocol.str(), "ID:::" + name + "\n");
}

// XELio writes one line per event and drops free text. It needs no SetModuleName, and a second
// EndDevice without a new BeginDevice still writes its line, where MorduStdio would answer 45.
TEST(XELio, ProtocolLinesAndRows) {
  std::ostringstream s;
  XELio out(&s);
  out.PrintText("hidden", true);
  out.PrintRow("MODULE_NAME", "storage", true);
  out.BeginDevice("0", "storage");
  // The first three attributes form the "3.1.7" of the BeginDiag line; the fourth, 99, does not
  // appear.
  out.BeginTest("T", mordu_service::RunAttributes(3, 1, 7, 99));
  out.TestProgress(-1, 0);
  out.TestProgress(50, 0);
  // The same percentage again writes no second line, so the expected text holds "PrgDiag:::050"
  // once.
  out.TestProgress(50, 0);
  // The protocol has its own result numbers: status 0 is sent as 1 and status 2 as 5. The time is
  // rounded to whole seconds and padded to five digits, so 7.4 becomes 00007.
  out.EndTest(0, 7.4);
  out.EndTest(2, 0.4);
  out.SuiteProgress(33, 0);
  // The bar inside the result code is sent as it is, so this line has one separator more than the
  // next. The flag true gives 000 and false gives 001.
  out.EndDevice("R|X", 42, true);
  // Five digits are a minimum width: 123456.7 rounds to 123457 and is written in full.
  out.EndDevice("OK", 123456.7, false);
  EXPECT_EQ(s.str(),
            "MODULE_NAME:::storage\nBeginDiagSuite:::storage\nBeginDiag:::3.1.7\n"
            "PrgDiag:::050\nEndDiag:::1|00007\nEndDiag:::5|00000\nPrgDiagSuite:::33\n"
            "EndDiagSuite:::000|R|X|00042\nEndDiagSuite:::001|OK|123457\n");
}

// Backslashes count as separators and runs of them become one slash. "a\\b/\c\d.txt" is first read
// as "a/b/c/d.txt" and then split after the last slash, which stays with the folder. An argument
// that ends in a separator after a folder name leaves the file name empty.
TEST(CliStdioFile, SplitsTheArgumentAtTheLastSeparator) {
  struct Case {
    const char* argument;
    const char* folder;
    const char* file;
  };
  const Case cases[] = {
      {"results.txt", "", "results.txt"},
      {"/results.txt", "/", "results.txt"},
      // Only backslashes before the name: the whole argument is the name, in the program
      // folder. With a slash among them it is the root folder.
      {"\\results.txt", "", "/results.txt"},
      {"\\\\results.txt", "", "/results.txt"},
      {"\\/results.txt", "/", "results.txt"},
      {"/", "/", ""},
      {"\\", "", "/"},
      {"C:/logs//run.txt", "C:/logs/", "run.txt"},
      {"a\\\\b/\\c\\d.txt", "a/b/c/", "d.txt"},
      {"logs/", "logs/", ""},
      {"logs\\", "logs/", ""},
  };
  for (const Case& c : cases) {
    // The split is done by the constructor, so it can be checked without opening or creating
    // anything.
    CliStdioFile out(c.argument);
    EXPECT_EQ(out.folder(), c.folder) << c.argument;
    EXPECT_EQ(out.file_name(), c.file) << c.argument;
  }
  EXPECT_EQ(CliStdioFile::NormalizePath("a//\\b\\\\/c"), "a/b/c");
}

TEST(CliStdioFile, WritesTheConsoleTextIntoTheFile) {
  TempFolder temp;
  const std::string path = temp.path() + "/run.txt";
  {
    std::ofstream old(path);
    // Opening must truncate: this text is longer than the first line written later, and remains of
    // it would break the comparison.
    old << "old content that must go\n";
  }
  std::ostringstream console;
  {
    CliStdioFile out(path, &console);
    out.SetBackground(true);
    ASSERT_EQ(out.Open(), 0);
    out.PrintKey("[|WARNING] ", false);
    out.PrintKey("NO_MODULE_LOADED", true);
    out.PrintRow("ID", "0", true);
    // Progress and unfinished scans are meant for a live line and leave nothing in the file. Only
    // the finished scan is written, with its trailing blank and carriage return.
    out.TestProgress(50, 1);
    out.ScanProgress("STORAGE", false);
    out.ScanProgress("STORAGE", true);
    out.BeginTest("FIRST", mordu_service::RunAttributes());
    out.EndTest(0, 2);
    out.SetModuleName("storage");
    out.BeginDevice("0", "storage");
    out.EndDevice("OK", 2, false);
  }
  const std::string dashes(62, '-');
  // The result block begins directly with its text, without the 57 blanks that MorduStdio writes,
  // since the file has no progress line to erase.
  EXPECT_EQ(ReadFile(path),
            "[Warning] No module loaded\nId" + std::string(24, ' ') + "0\n" +
                "[Info] Scanning storage devices finished\n \r" +
                "=> First\n   Test Status: Passed!\n   Elapsed time: 2 seconds \n\n" + "\n" +
                dashes + "\n   Result Code: OK\n" + "   Total elapsed time: 2 seconds \n" + dashes +
                "\n");
  EXPECT_EQ(console.str(), "");
}

TEST(CliStdioFile, CreatesMissingFolders) {
  TempFolder temp;
  const std::string path = temp.path() + "/a/b//c/out.txt";
  CliStdioFile out(path);
  out.SetBackground(true);
  ASSERT_EQ(out.Open(), 0);
  out.PrintText("x", true);
  struct stat info;
  EXPECT_EQ(stat((temp.path() + "/a/b/c/out.txt").c_str(), &info), 0);
}

namespace {

// A bound socket's name stays in its folder after the socket is closed.
bool MakeSocketNode(const std::string& path) {
  // Zeroed first because std::string::copy adds no terminator; the byte after the path is then
  // already zero.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The comparison refuses a path of exactly the array's size too, which would leave no room for
  // the terminating zero.
  if (path.size() >= sizeof(address.sun_path)) return false;
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  // The bind call is what creates the node in the folder. Its result is kept so that the
  // descriptor can be closed on success and failure alike.
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return bound;
}

}  // namespace

// What stands at the output's name decides: a regular file, or a character device written
// as it is ("-o /dev/null" is the usual way to discard the output); nothing else.
TEST(CliStdioFile, OpensOnlyARegularFileOrACharacterDevice) {
  TempFolder temp;
  {
    // A regular file used below as if it were a folder, so that creating the missing folders has
    // to fail on it.
    std::ofstream blocker(temp.path() + "/plain");
    std::ofstream secret(temp.path() + "/private");
    secret << "secret";
  }
  // Planted where the output goes: the program runs as root.
  ASSERT_EQ(symlink((temp.path() + "/private").c_str(), (temp.path() + "/link.txt").c_str()), 0);
  ASSERT_EQ(mkfifo((temp.path() + "/fifo.txt").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/null", (temp.path() + "/null.txt").c_str()), 0);
  ASSERT_TRUE(MakeSocketNode(temp.path() + "/socket.txt"));
  // The number is the answer expected from Open and also from the write after it: 1 for refused, 0
  // for opened.
  std::vector<std::pair<std::string, int>> cases = {
      {temp.path() + "/dir/", 1},
      {temp.path() + "/dir\\", 1},
      {temp.path(), 1},                     // an existing folder
      {temp.path() + "/plain/out.txt", 1},  // a component is a regular file
      {temp.path() + "/link.txt", 1},       // a link, even to a regular file
      {temp.path() + "/null.txt", 1},       // a link, even to the null device
      {temp.path() + "/fifo.txt", 1},       // nobody reads it: the open must not wait
      {temp.path() + "/socket.txt", 1},
      {"/dev/null", 0},
      {"//dev\\null", 0},
  };
  // Device nodes of our own need the right to make them: the first loop device (a block
  // device) and the null device under another name.
  if (mknod((temp.path() + "/disk.txt").c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0) {
    cases.push_back({temp.path() + "/disk.txt", 1});
  }
  if (mknod((temp.path() + "/sink").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
    cases.push_back({temp.path() + "/sink", 0});
  }
  for (const auto& [argument, opened] : cases) {
    std::ostringstream console;
    CliStdioFile out(argument, &console);
    out.SetBackground(true);
    EXPECT_EQ(out.Open(), opened) << argument;
    // Without an open file, writes are reported on the console and answer 1.
    EXPECT_EQ(out.PrintText("x", true), opened) << argument;
    // The exact comparison also demands that the message appears once for Open and PrintText
    // together.
    EXPECT_EQ(console.str(), opened == 0 ? "" : "Error Opening File\n") << argument;
  }
  // Unchanged content shows that the link's target was neither truncated nor written to through
  // the link.
  EXPECT_EQ(ReadFile(temp.path() + "/private"), "secret");
  // The device is still one: it was written, not replaced.
  struct stat info;
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(CliStdioFile, NameWithoutFolderGoesToTheProgramFolder) {
  TempFolder temp;
  vantor::SetApplicationDirectoryForTesting(temp.path());
  // The process number makes the name unlikely to exist in the root folder already, where a
  // leftover would fail the check below.
  const std::string lead = "harvel-lead-" + std::to_string(getpid()) + ".txt";
  // The leading backslash gives the file name "/harvel-lead-..." with an empty folder. It must be
  // joined to the program folder and not be taken as a path from the root.
  for (const std::string& argument : {std::string("plain.txt"), "\\" + lead}) {
    CliStdioFile out(argument);
    out.SetBackground(true);
    ASSERT_EQ(out.Open(), 0) << argument;
  }
  struct stat info;
  EXPECT_EQ(stat((temp.path() + "/plain.txt").c_str(), &info), 0);
  EXPECT_EQ(stat((temp.path() + "/" + lead).c_str(), &info), 0);
  EXPECT_NE(stat(("/" + lead).c_str(), &info), 0);
  // A lone backslash names no file.
  CliStdioFile none("\\");
  none.SetBackground(true);
  EXPECT_EQ(none.Open(), 1);
  // The directory set above is not held by this test's objects and would outlast them, so it is
  // replaced before the temporary folder's object goes out of scope.
  vantor::SetApplicationDirectoryForTesting("");
}

}  // namespace
