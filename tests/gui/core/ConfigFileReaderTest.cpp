// The config.ini reader and the texts of its errors. Each test runs in a fresh temporary
// current folder, since the reader takes relative paths from there and creates log files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegExp>
#include <QString>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/Kavri.h"
#include "core/ReadConfigFile.h"
#include "support/AllStrings.h"
#include "support/Files.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

namespace {

// These tests write a text to config.ini in a temporary folder, parse it with ReadConfigFile, and
// compare the code, line, section, key and globals that come back. Later tests skip the file and
// hold the hand-written line scanner against slow QRegExp patterns, and the last one checks how a
// code becomes an error text. The fixture's globals_ live through a whole test, so a test that
// reads several texts also sees whether an earlier value is dropped. The current folder belongs to
// the whole process, so it is changed in SetUp and put back in TearDown.
class ConfigReader : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test writes its config.ini
    // and logs into the folder the program was started from.
    ASSERT_FALSE(folder_.path().empty());
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    previous_ = previous;
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  }
  // Runs before folder_ is destroyed, so the process has left the temporary folder by then.
  void TearDown() override { ASSERT_EQ(chdir(previous_.c_str()), 0); }

  IniParseResult Read(const std::string& text) {
    EXPECT_TRUE(harvel_test::WriteFile("config.ini", text));
    // Sections and keys of the previous text must not linger, or a later lookup could find them.
    // globals_ is not renewed here: dropping old values is left to ReadConfigFile, and
    // AcceptedValuesReachTheGlobals relies on that.
    document_ = IniDocument();
    return ReadConfigFile("config.ini", {}, document_, globals_);
  }

  harvel_test::TempFolder folder_;
  std::string previous_;
  IniDocument document_;
  ConfigIniGlobals globals_;
};

struct LineCase {
  const char* text;
  int code;
  int line;
};

TEST_F(ConfigReader, EachSyntaxErrorHasItsCodeAndLine) {
  const LineCase cases[] = {
      {"abc\n", 1010, 1},
      {"; note\n\n[A\n", 1007, 3},
      {"A]\n", 1008, 1},
      {"[ ]\n", 1011, 1},
      {"= value\n", 1012, 1},
      {"KEY =\n", 1014, 1},
      {"[A][B]\n", 1009, 1},
      {"[[A]\n", 1001, 1},
      {"[A]]\n", 1002, 1},
      {"A == 1\n", 1003, 1},
      {"[A]KEY=1\n", 1006, 1},
      {"[global]\nX=1\n[GLOBAL]\n", 1, 3},
      {"[S]\nkey=1\nKEY=2\n", 2, 3},
      {"[S]\r\nKEY=1\r\n\r\nabc\r\n", 1010, 4},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.text);
    const IniParseResult result = Read(c.text);
    // A file with a syntax error still counts as found; only the code tells it from a good one.
    EXPECT_TRUE(result.file_found_);
    EXPECT_EQ(result.code(), c.code);
    EXPECT_EQ(result.line(), c.line);
  }
  EXPECT_EQ(Read("[global]\n[GLOBAL]\n").section(), "GLOBAL");
  const IniParseResult repeated_key = Read("[S]\nkey=1\nKEY=2\n");
  EXPECT_EQ(repeated_key.section(), "S");
  EXPECT_EQ(repeated_key.key(), "KEY");
}

TEST_F(ConfigReader, MissingEmptyAndCommentOnlyFilesAreNoError) {
  // A document of its own, since Read() would create the file that has to be absent here.
  IniDocument document;
  const IniParseResult missing = ReadConfigFile("absent.ini", {}, document, globals_);
  EXPECT_FALSE(missing.file_found_);
  EXPECT_FALSE(missing.IsError());
  for (const char* text : {"", "\n  \n", "; only a comment\n\t\n"}) {
    const IniParseResult result = Read(text);
    EXPECT_TRUE(result.file_found_);
    EXPECT_FALSE(result.IsError());
    EXPECT_FALSE(globals_.HasRunTimes());
  }
}

// The key is the one the error must name, which matters where a text holds two bad values.
struct GlobalCase {
  const char* text;
  int code;
  const char* key;
};

TEST_F(ConfigReader, GlobalValuesAreCheckedInKeyOrder) {
  // 1115 is for a value that is not taken as a number, which includes "-1"; 1116 is for a number
  // out of range, such as 4294967296 (2^32) or a switch set to 2. "01" also gives 1116, so a
  // switch is not judged by its numeric value alone. The last two texts each hold two errors with
  // the keys in reverse order: ENABLE_SERVICES is reported before STOP_ON_ERROR, and
  // DO_NOT_SKIP_TEST before RUN_TIMES, although they come later in the file.
  const GlobalCase cases[] = {
      {"[GLOBAL]\nRUN_TIMES = -1\n", 1115, "RUN_TIMES"},
      {"[GLOBAL]\nRUN_TIMES = 4294967296\n", 1116, "RUN_TIMES"},
      {"[GLOBAL]\nSTOP_ON_ERROR = 2\n", 1116, "STOP_ON_ERROR"},
      {"[GLOBAL]\nSTOP_ON_ERROR = yes\n", 1115, "STOP_ON_ERROR"},
      {"[GLOBAL]\nUSER_INTERRUPT = 01\n", 1116, "USER_INTERRUPT"},
      {"[GLOBAL]\nSTOP_ON_ERROR = 5\nENABLE_SERVICES = x\n", 1115, "ENABLE_SERVICES"},
      {"[GLOBAL]\nRUN_TIMES = x\nDO_NOT_SKIP_TEST = 7\n", 1116, "DO_NOT_SKIP_TEST"},
  };
  for (const GlobalCase& c : cases) {
    SCOPED_TRACE(c.text);
    const IniParseResult result = Read(c.text);
    EXPECT_EQ(result.code(), c.code);
    EXPECT_EQ(result.key(), c.key);
    EXPECT_EQ(result.section(), "GLOBAL");
    EXPECT_EQ(result.line(), document_.LineOf("GLOBAL", c.key));
    EXPECT_GT(result.line(), 1);
  }
}

TEST_F(ConfigReader, AcceptedValuesReachTheGlobals) {
  // Covers three rules of values: a key in small letters is known by its capitals, a value ends at
  // the first blank ("5 iterations" gives 5), and a comment is cut off before the value is taken
  // ("a; note" gives "a", not "a;").
  const IniParseResult result = Read(
      "[GLOBAL]\nrun_times = 5 iterations\nSTOP_ON_ERROR=1\nUSER_INTERRUPT=0\n"
      "DO_NOT_SKIP_TEST=1\nENABLE_SERVICES=0\nOTHER = a; note\n[MODULE]\nP=1\n");
  ASSERT_FALSE(result.IsError());
  EXPECT_TRUE(globals_.HasRunTimes());
  EXPECT_EQ(globals_.run_times(), 5);
  EXPECT_TRUE(globals_.stop_on_error());
  EXPECT_TRUE(globals_.HasUserInterrupt());
  EXPECT_FALSE(globals_.user_interrupt());
  EXPECT_TRUE(globals_.do_not_skip_test());
  EXPECT_TRUE(globals_.HasEnableServices());
  EXPECT_EQ(document_.sections()["GLOBAL"]["OTHER"], "a");
  EXPECT_TRUE(document_.HasKey("MODULE", "P"));

  // A value removed from the file falls back at the next read.
  ASSERT_FALSE(Read("[GLOBAL]\nSTOP_ON_ERROR=0\n").IsError());
  EXPECT_FALSE(globals_.HasRunTimes());
  // RUN_TIMES had brought in a default log name, which has to go together with it.
  EXPECT_FALSE(globals_.HasLogFileName());
}

TEST_F(ConfigReader, RunTimesAboveTheSignedRangeCountsAsUntilStopped) {
  // 4294967295 is 2^32 - 1, the largest value accepted. Kept in a signed 32-bit number it reads as
  // -1, and run_times() turns a negative number into 0. 2147483648 (2^31) wraps to a negative
  // number too, while 2147483647 is the largest count that stays as written.
  ASSERT_FALSE(Read("[GLOBAL]\nRUN_TIMES = 4294967295\n").IsError());
  EXPECT_EQ(globals_.raw_run_times(), -1);
  EXPECT_EQ(globals_.run_times(), 0);
  ASSERT_FALSE(Read("[GLOBAL]\nRUN_TIMES = 2147483648\n").IsError());
  EXPECT_EQ(globals_.run_times(), 0);
  ASSERT_FALSE(Read("[GLOBAL]\nRUN_TIMES = 2147483647\n").IsError());
  EXPECT_EQ(globals_.run_times(), 2147483647);
  ASSERT_FALSE(Read("[GLOBAL]\nRUN_TIMES = 0\n").IsError());
  // HasRunTimes() tells a written 0 from a missing key, since run_times() gives 0 for the first.
  EXPECT_TRUE(globals_.HasRunTimes());
  EXPECT_EQ(globals_.run_times(), 0);
}

TEST_F(ConfigReader, RunTimesAloneNamesTheDefaultLogHere) {
  ASSERT_FALSE(Read("[GLOBAL]\nRUN_TIMES = 3\n").IsError());
  EXPECT_TRUE(globals_.HasLogFileName());
  // The stored path has no extension: the reader appends ".log" and "_errors.log" to it, and
  // creates both files during the read.
  EXPECT_EQ(globals_.log_file_path(), "mordu");
  EXPECT_TRUE(QFile::exists(QStringLiteral("mordu.log")));
  EXPECT_TRUE(QFile::exists(QStringLiteral("mordu_errors.log")));
}

// The stored path is the folder followed by the name. The folder keeps its closing "/" and is
// empty for a log in the current folder.
struct LogNameCase {
  const char* value;
  const char* stored;
  const char* folder;
  const char* name;
};

TEST_F(ConfigReader, LogFileNameSplitsFolderAndBaseName) {
  // Only a small-letter ".log" at the end is removed, so "deep/er/x.LOG" keeps its ending and its
  // file is "x.LOG.log". A run of separators of either kind becomes one "/", and an empty name
  // becomes "mordu". "C:" is an ordinary relative folder here.
  const LogNameCase cases[] = {
      {"logs/run.log", "logs/run", "logs/", "run"},
      {"logs/", "logs/mordu", "logs/", "mordu"},
      {"plain", "plain", "", "plain"},
      // The default name also once ".log" is gone.
      {"logs/.log", "logs/mordu", "logs/", "mordu"},
      {".log", "mordu", "", "mordu"},
      {"deep/er/x.LOG", "deep/er/x.LOG", "deep/er/", "x.LOG"},
      // "\\" separates too, and is written as "/": no folder named with backslashes.
      {"C:\\logs\\run.log", "C:/logs/run", "C:/logs/", "run"},
      {"win\\", "win/mordu", "win/", "mordu"},
      {"mixed\\\\/deep//x", "mixed/deep/x", "mixed/deep/", "x"},
  };
  for (const LogNameCase& c : cases) {
    SCOPED_TRACE(c.value);
    const IniParseResult result = Read(std::string("[GLOBAL]\nLOG_FILE_NAME=") + c.value + "\n");
    ASSERT_FALSE(result.IsError());
    EXPECT_EQ(globals_.log_file_path(), c.stored);
    EXPECT_EQ(globals_.log_file_folder(), c.folder);
    EXPECT_EQ(globals_.log_file_name(), c.name);
    // Most of these folders do not exist beforehand, so this also shows that the read creates
    // them, nested ones included.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(std::string(c.stored) + ".log")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(std::string(c.stored) + "_errors.log")));
  }
  // Runs after all cases, so that a file without a base name left by any of them would be seen.
  EXPECT_FALSE(QFile::exists(QStringLiteral(".log")));
  for (const QString& entry : QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    EXPECT_FALSE(entry.contains(QLatin1Char('\\'))) << entry.toStdString();
  }
}

TEST_F(ConfigReader, UnwritableLogFileNameGives1117) {
  // A regular file where the folder should be: unwritable even for root.
  QFile blocker(QStringLiteral("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const IniParseResult result = Read("[GLOBAL]\nLOG_FILE_NAME=blocker/run.log\n");
  EXPECT_EQ(result.code(), 1117);
  EXPECT_EQ(result.key(), "LOG_FILE_NAME");
  EXPECT_EQ(result.line(), 2);
  // The key was given, so a name counts as present, yet the path is empty: callers cannot take the
  // first as proof of a usable path.
  EXPECT_TRUE(globals_.HasLogFileName());
  EXPECT_EQ(globals_.log_file_path(), "");
}

TEST_F(ConfigReader, LogFileNameOfAFifoOrALinkGives1117WithoutWaiting) {
  // Opening a FIFO for writing normally blocks until someone reads it, so the reader has to notice
  // the file type without such an open.
  ASSERT_EQ(mkfifo("pipe.log", 0600), 0);
  ASSERT_EQ(symlink("elsewhere.log", "linked.log"), 0);
  for (const char* name : {"pipe.log", "linked.log"}) {
    SCOPED_TRACE(name);
    const IniParseResult result = Read(std::string("[GLOBAL]\nLOG_FILE_NAME=") + name + "\n");
    EXPECT_EQ(result.code(), 1117);
  }
  // The link's target does not exist; an open for writing that followed the link would have
  // created it.
  EXPECT_FALSE(QFile::exists(QStringLiteral("elsewhere.log")));
}

// Anything but a regular file reads as no file, and nothing waits on a FIFO: a FIFO
// nobody writes is opened for writing here after a while, which lets a reader that waits
// on it go on (and the test fail) instead of hanging.
TEST_F(ConfigReader, ConfigThatIsNotARegularFileReadsAsNoFile) {
  ASSERT_TRUE(harvel_test::WriteFile("real.ini", "[GLOBAL]\nRUN_TIMES=2\n"));
  ASSERT_EQ(mkfifo("pipe.ini", 0600), 0);
  ASSERT_EQ(mkdir("folder.ini", 0700), 0);
  ASSERT_EQ(symlink("real.ini", "linked.ini"), 0);
  ASSERT_EQ(symlink("pipe.ini", "linked_pipe.ini"), 0);
  ASSERT_EQ(symlink("absent.ini", "dangling.ini"), 0);
  ASSERT_EQ(symlink("/dev/null", "device.ini"), 0);
  const struct {
    const char* path;
    bool found;
  } cases[] = {
      {"pipe.ini", false},
      {"linked_pipe.ini", false},
      {"folder.ini", false},
      {"dangling.ini", false},
      {"device.ini", false},
      // The operator may keep the file elsewhere and link it here.
      {"linked.ini", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Only this flag is shared while the thread runs. The result is a plain object, so it is read
    // after join().
    std::atomic<bool> done(false);
    IniParseResult result;
    IniDocument document;
    std::thread reader([&] {
      result = ReadConfigFile(c.path, {}, document, globals_);
      done = true;
    });
    // Long enough for a busy machine; a read that waits for a writer waits for good.
    const bool waited = !harvel_test::WaitUntil([&] { return done.load(); }, 10000);
    if (waited) {
      // With O_NONBLOCK this open fails at once if nobody is reading the FIFO, so the test cannot
      // get stuck itself. If the reader is waiting, the open succeeds and the close gives it an
      // end of file, which lets join() return.
      const int writer = open("pipe.ini", O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
    }
    reader.join();
    EXPECT_FALSE(waited);
    EXPECT_EQ(result.file_found_, c.found);
    EXPECT_FALSE(result.IsError());
    // Only real.ini, reached through linked.ini, holds RUN_TIMES, so the count is present exactly
    // when a file was read.
    EXPECT_EQ(globals_.HasRunTimes(), c.found);
  }
}

// The diagnosis of one line, exactly as the line rules give it: the patterns searched
// anywhere in the line with QRegExp, in their fixed order. Slow on long lines, so only
// used on short ones.
int DiagnosisByPatterns(const QString& line) {
  const auto found = [&line](const char* pattern) {
    return QRegExp(QString::fromLatin1(pattern)).indexIn(line, 0) != -1;
  };
  // This also gives 1010 for a blank line, although a file with blank lines reads without error:
  // the diagnosis is not the place where those are passed over.
  if (!line.contains(QLatin1Char('[')) && !line.contains(QLatin1Char(']')) &&
      !line.contains(QLatin1Char('='))) {
    return 1010;
  }
  // The order decides when several rules match. "[ ]]" fits both the doubled "]" and the empty
  // section name, and gets 1002 because that is tried first.
  if (found("(\\[\\s*\\w+\\[)|(\\[\\[)")) return 1001;
  if (found("(\\]\\s*\\w+\\])|(\\]\\])")) return 1002;
  // The second "=" must touch the word: "=a=" is 1003, while "= a =" passes here and ends at 1012.
  if (found("(=\\s*\\w+=)|(==)")) return 1003;
  // The tokens must touch each other or the word between them. "[A]KEY=1" matches on "]KEY=", but
  // "[S] K=V" has a blank after the bracket and gets 0.
  if (found("((=\\w+(\\[|\\]))|((\\[|\\]))\\w+=)|(\\[=)|(\\]=)|(=\\[)|(=\\])")) return 1006;
  // "\\]{0}" matches nothing, so the pattern is just a word after or before "[". The missing "]"
  // is established by the separate contains() test. A word is required, so "[ [" gets 0.
  if (found("(\\[\\]{0}[\\w]+)|(\\]{0}[\\w]+\\[+)") && !line.contains(QLatin1Char(']'))) {
    return 1007;
  }
  if (found("(\\[{0}[\\w]+\\]+)|(\\]\\[{0}[\\w]+)") && !line.contains(QLatin1Char('['))) {
    return 1008;
  }
  // "]x[" gets here because the two rules above require the other bracket to be absent from the
  // line.
  if (found("(\\]\\w+\\[)|(\\]\\[)")) return 1009;
  if (found("\\[\\s*\\]+")) return 1011;
  if (found("^\\s*=\\s*[\\w]+")) return 1012;
  if (found("^[\\w]+\\s*=\\s*$")) return 1014;
  return 0;
}

TEST(ConfigLineDiagnosis, EachLineHasTheCodeOfTheFirstRuleItBreaks) {
  const std::pair<const char*, int> cases[] = {
      {"abc", 1010},         {"[A", 1007},        {"A]", 1008},         {"[ ]", 1011},
      {"[]", 1011},          {"= value", 1012},   {"  =\tx", 1012},     {"KEY =", 1014},
      {"K=\t", 1014},        {"[A][B]", 1009},    {"]x[", 1009},        {"[[A]", 1001},
      {"[ A[", 1001},        {"[A]]", 1002},      {"] A]", 1002},       {"[ ]]", 1002},
      {"A == 1", 1003},      {"=a=", 1003},       {"= a =", 1012},      {"[A]KEY=1", 1006},
      {"KEY=[x", 1006},      {"x=a]", 1006},      {"]=", 1006},         {"a[", 1007},
      {"]a", 1008},          {"KEY = value", 0},  {"[SECTION]", 0},     {"[S] K=V", 0},
      {"[a b]", 0},          {"[*]", 0},          {"[ [", 0},           {"x = [ y", 0},
      {"a_b = \xc3\xa9", 0}, {"\xc3\xa9=", 1014}, {"=\xc3\xa9[", 1006},
  };
  // Both functions are checked against the written code, so the patterns are themselves confirmed
  // on known lines before the next test uses them as the measure.
  for (const auto& c : cases) {
    const QString line = QString::fromUtf8(c.first);
    EXPECT_EQ(DiagnoseConfigLine(line), c.second) << c.first;
    EXPECT_EQ(DiagnosisByPatterns(line), c.second) << c.first;
  }
}

TEST(ConfigLineDiagnosis, AgreesWithThePatternsOnEveryShortLine) {
  // Every arrangement of the tokens, a word character, a blank and another character.
  for (const QString& line : harvel_test::AllStrings(QStringLiteral("[]=a ."), 6)) {
    // ASSERT ends the test at the first disagreement, instead of printing one for each of a great
    // many lines.
    ASSERT_EQ(DiagnoseConfigLine(line), DiagnosisByPatterns(line)) << line.toStdString();
  }
  // Which characters count as word characters and as blanks, over the whole 16-bit range:
  // "=c[" breaks a rule only when c is a word character, "[c]" only when c is a blank.
  for (int code = 0; code <= 0xffff; ++code) {
    const QChar c(static_cast<ushort>(code));
    // The three tokens would bring other rules into play, and the result would no longer tell the
    // class of the character.
    if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('=')) continue;
    for (const QString& line : {QStringLiteral("=") + c + QStringLiteral("["),
                                QStringLiteral("[") + c + QStringLiteral("]")}) {
      ASSERT_EQ(DiagnoseConfigLine(line), DiagnosisByPatterns(line)) << "U+" << std::hex << code;
    }
  }
}

// The section head and the key and value of a line, as the patterns of the syntax pass
// give them.
TEST(ConfigLineDiagnosis, HeadsKeysAndValuesAreWhatThePatternsCapture) {
  // A head may hold word characters, blanks and "*", so "[a.]" is none. The search goes on past a
  // bracket that fails: "[=[a]" gives "a".
  QRegExp head(QStringLiteral("\\[([\\w\\s*]+)\\]"));
  // The key is the word next to the "=", not the start of the line. The value takes any characters
  // but blanks, even a further "=": "a==a" gives the key "a" and the value "=a".
  QRegExp pair(QStringLiteral("([\\w]+)\\s*=\\s*(\\S+)"));
  for (const QString& line : harvel_test::AllStrings(QStringLiteral("[]=a *."), 6)) {
    QString name;
    const bool has_head = FindConfigSectionHead(line, &name);
    ASSERT_EQ(has_head, head.indexIn(line, 0) != -1) << line.toStdString();
    // Captures are compared only after a match; without one there is no name to compare.
    if (has_head) {
      ASSERT_EQ(name, head.cap(1)) << line.toStdString();
    }
    QString key;
    QString value;
    const bool has_pair = FindConfigKeyValue(line, &key, &value);
    ASSERT_EQ(has_pair, pair.indexIn(line, 0) != -1) << line.toStdString();
    if (has_pair) {
      ASSERT_EQ(key, pair.cap(1)) << line.toStdString();
      ASSERT_EQ(value, pair.cap(2)) << line.toStdString();
    }
  }
}

// Lines long enough that a diagnosis retried from every position would not end within the
// test's time: each shape drives one of the rules across the whole line.
TEST_F(ConfigReader, LongLinesKeepTheirCodes) {
  // At this length, a scan started again at each position and running to the end would take about
  // 200,000 x 200,000 / 2, or 20 billion, steps.
  const std::string word(200000, 'a');
  const std::string blanks(200000, ' ');
  const std::pair<std::string, int> cases[] = {
      {"[" + word, 1007},
      {word + "]", 1008},
      {word, 1010},
      {"[" + blanks + word + "]" + word + "[", 1009},
      {"KEY=" + word, 0},
      {"[" + word + "] " + word + " = " + word, 0},
      {"[" + blanks + "]", 1011},
      {word + blanks + "=" + blanks, 1014},
      {"=" + word + "=", 1003},
  };
  for (const auto& c : cases) {
    // Only the start and the length are traced, or a failure would print hundreds of thousands of
    // characters.
    SCOPED_TRACE(c.first.substr(0, 12) + "... " + std::to_string(c.first.size()));
    const IniParseResult result = Read(c.first + "\n");
    EXPECT_EQ(result.code(), c.second);
  }
  // The section, key and value of a long line are read whole.
  ASSERT_FALSE(Read("[" + word + "] " + word + " = " + word + " more\n").IsError());
  // Section and key are stored in capitals, the value as written, and " more" is dropped after the
  // blank.
  EXPECT_EQ(document_.sections()[std::string(200000, 'A')][std::string(200000, 'A')], word);
}

TEST(ConfigErrorText, KeysAndCompositionOfEveryCode) {
  // No translator is installed, so every key stands for its text.
  const std::pair<int, const char*> keys[] = {
      {1, "REPEATED_SECTION_NAME_ERROR_MESSAGE"},
      {2, "REPEATED_KEY_NAME_ERROR_MESSAGE"},
      {1001, "REPEATED_SECTION_BEGIN_CHARACTER_ERROR_MESSAGE"},
      {1002, "REPEATED_SECTION_END_CHARACTER_ERROR_MESSAGE"},
      {1003, "REPEATED_EQUAL_CHARACTER_ERROR_MESSAGE"},
      {1006, "TWO_TOKENS_ON_SAME_LINE_ERROR_MESSAGE"},
      {1007, "MISSING_SECTION_END_CHARACTER_ERROR_MESSAGE"},
      {1008, "MISSING_SECTION_BEGIN_CHARACTER_ERROR_MESSAGE"},
      {1009, "EXCHANGED_SECTION_TOKENS_ERROR_MESSAGE"},
      {1010, "BOTH_SECTION_CHARACTER_MISSING_OR_EQUAL_MISSING_ERROR_MESSAGE"},
      {1011, "EMPTY_SECTION_NAME_ERROR_MESSAGE"},
      {1012, "EMPTY_KEY_NAME_ERROR_MESSAGE"},
      {1014, "EMPTY_VALUE_NAME_ERROR_MESSAGE"},
      {1115, "SEMANTIC_ERROR_VALUE_NOT_NUMBER_ERROR_MESSAGE"},
      {1116, "SEMANTIC_ERROR_VALUE_IS_OUT_OF_RANGE_ERROR_MESSAGE"},
      {1117, "INVALID_LOG_FILE_NAME_INFORMED_MESSAGE"},
      {1118, "INVALID_PARAMETER_ARGUMENT"},
      {1004, ""},
      {7, ""},
  };
  for (const auto& entry : keys) EXPECT_EQ(Kavri::ConfigurationErrorKey(entry.first), entry.second);

  IniParseResult result;
  result.code_ = 1006;
  result.line_ = 12;
  // The text is a general sentence, the line number, " - ", the code's own text and the code in
  // brackets.
  EXPECT_EQ(Kavri::ConfigurationErrorMessage(result),
            "THEREIS_ERROR_IN_CONFIGURATION_FILE._PLEASE_CORRECT_CONFIGURATION_FILE_SYNTAX_AND_"
            "TRY_AGAIN._ERROR_ON_LINE12 - TWO_TOKENS_ON_SAME_LINE_ERROR_MESSAGE(CODE=1006)");
  result.code_ = 1118;
  result.line_ = -1;
  // The line is printed even when it is -1. Only the end of the text is searched for, as the
  // sentence before it was compared above.
  EXPECT_NE(
      Kavri::ConfigurationErrorMessage(result).find("-1 - INVALID_PARAMETER_ARGUMENT(CODE=1118)"),
      std::string::npos);
  result.code_ = 1117;
  result.key_ = "LOG_FILE_NAME";
  // For 1117 the message stands alone, without the sentence, line or code, and only if the key is
  // LOG_FILE_NAME; with another key it is empty.
  EXPECT_EQ(Kavri::ConfigurationErrorMessage(result), "INVALID_LOG_FILE_NAME_INFORMED_MESSAGE");
  result.key_ = "RUN_TIMES";
  EXPECT_EQ(Kavri::ConfigurationErrorMessage(result), "");
}

}  // namespace
