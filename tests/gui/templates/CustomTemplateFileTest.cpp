// Template files: name and path rules, the exact bytes written, what the reader accepts and
// how it reads duplicates, and the writer never leaving a file its own reader refuses.
#include <QBuffer>
#include <QDir>
#include <QRegExp>
#include <QString>
#include <QStringList>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/AllStrings.h"
#include "support/Files.h"
#include "support/MadeModes.h"
#include "support/TempFolder.h"
#include "templates/CustomTemplateFile.h"
#include "templates/CustomTemplateFileNameValidator.h"

namespace {

using harvel_test::Exists;
using harvel_test::ReadFile;
using harvel_test::TempFolder;
using harvel_test::WriteFile;

// "name:t1,t2 name:t3" for a list of entries.
std::string Text(const std::vector<TemplateEntry>& entries) {
  std::string text;
  for (const TemplateEntry& entry : entries) {
    text += (text.empty() ? "" : " ") + entry.name() + ":";
    std::string tests;
    for (const std::string& test : entry.tests()) tests += (tests.empty() ? "" : ",") + test;
    text += tests;
  }
  return text;
}

TEST(CustomTemplateFile, NamesAndPaths) {
  EXPECT_TRUE(IsValidTemplateName("Abc123"));
  EXPECT_TRUE(IsValidTemplateName(std::string(20, 'a')));
  for (const std::string& bad :
       {std::string(21, 'a'), std::string(""), std::string("a b"), std::string("a_b"),
        std::string("a.b"), std::string("a\xc3\xa9"), std::string("ab\n")}) {
    EXPECT_FALSE(IsValidTemplateName(bad)) << bad;
  }
  EXPECT_EQ(BuildTemplatePath("Abc123", "C:/t"), "C:/t/Abc123.cfg");
  EXPECT_EQ(BuildTemplatePath("Abc123", "C:/t/"), "C:/t/Abc123.cfg");
  // Either separator, and runs of them, become one "/".
  EXPECT_EQ(BuildTemplatePath("Abc123", "C:\\t\\"), "C:/t/Abc123.cfg");
  EXPECT_EQ(BuildTemplatePath("Abc123", "/a\\\\b//c"), "/a/b/c/Abc123.cfg");

  EXPECT_TRUE(IsValidTemplateFileName("/x/Abc123.cfg"));
  EXPECT_TRUE(IsValidTemplateFileName("C:\\x\\Abc123.cfg"));
  for (const char* bad : {"/x/Abc.CFG", "/x/a.b.cfg", "/x/Abc.cfg.cfg", "/x/.cfg", "/x/Abc",
                          "/x/aaaaaaaaaaaaaaaaaaaaa.cfg", "/x/a b.cfg"}) {
    EXPECT_FALSE(IsValidTemplateFileName(QString::fromUtf8(bad))) << bad;
  }
}

TEST(CustomTemplateFile, ValidatorStates) {
  CustomTemplateFileNameValidator validator;
  const struct {
    const char* input;
    QValidator::State state;
  } cases[] = {
      {"", QValidator::Intermediate},      {"abc", QValidator::Acceptable},
      {"A1b2", QValidator::Acceptable},    {"ab c", QValidator::Invalid},
      {"ab\xc3\xa9", QValidator::Invalid}, {"aaaaaaaaaaaaaaaaaaaaa", QValidator::Invalid},
      {"abc\n", QValidator::Invalid},      {"a.b", QValidator::Invalid},
  };
  for (const auto& c : cases) {
    QString input = QString::fromUtf8(c.input);
    int position = 0;
    EXPECT_EQ(validator.validate(input, position), c.state) << c.input;
    EXPECT_EQ(input, QString::fromUtf8(c.input));
  }
}

TEST(CustomTemplateFile, WritesExactBytesAndReadsThemBack) {
  TempFolder folder;
  const std::vector<TemplateEntry> entries = {{"A", {"t1", "t2"}}, {"B", {"t3"}}};
  ASSERT_EQ(WriteTemplateFile("Mine", folder.path(), entries), 0);
  EXPECT_EQ(ReadFile(folder / "Mine.cfg"), "+A\n-t1\n-t2\n+B\n-t3\n");
  std::vector<TemplateEntry> read;
  EXPECT_EQ(ReadTemplateFile(folder / "Mine.cfg", read), 0);
  EXPECT_EQ(read, entries);

  // Names outside ASCII are stored as UTF-8 and come back the same.
  const std::vector<TemplateEntry> accents = {{"M\xc3\xa9moire", {"t\xc3\xa9st"}}};
  ASSERT_EQ(WriteTemplateFile("Accents", folder.path() + "\\", accents), 0);
  read.clear();
  EXPECT_EQ(ReadTemplateFile(folder / "Accents.cfg", read), 0);
  EXPECT_EQ(read, accents);

  // A NUL is no white space: the reader takes it inside a name, and so does the writer.
  const std::vector<TemplateEntry> nul = {{std::string("A\0B", 3), {std::string("\0t", 2)}}};
  ASSERT_EQ(WriteTemplateFile("Nul", folder.path(), nul), 0);
  read.clear();
  EXPECT_EQ(ReadTemplateFile(folder / "Nul.cfg", read), 0);
  EXPECT_EQ(read, nul);
}

TEST(CustomTemplateFile, WriterRefusesWhatItsReaderWouldReject) {
  TempFolder folder;
  const std::vector<TemplateEntry> good = {{"A", {"t1"}}};
  EXPECT_EQ(WriteTemplateFile("bad name", folder.path(), good), 3);
  // The name is checked before the folder.
  EXPECT_EQ(WriteTemplateFile("bad name", folder / "missing", good), 3);
  EXPECT_EQ(WriteTemplateFile("Good", folder / "missing", good), 4);
  EXPECT_FALSE(Exists(folder / "missing"));

  const struct {
    const char* what;
    std::vector<TemplateEntry> entries;
  } refused[] = {
      {"empty list", {}},
      {"only blocks without tests", {{"A", {}}, {"B", {}}}},
      {"empty module name", {{"", {"t1"}}}},
      {"empty test name", {{"A", {""}}}},
      {"blank in a name", {{"A B", {"t1"}}}},
      {"tab in a test", {{"A", {"t\t1"}}}},
      {"line feed would split a line", {{"A\n-x", {"t1"}}}},
      {"carriage return", {{"A", {"t1\r"}}}},
      {"not UTF-8", {{"A\xff", {"t1"}}}},
  };
  for (const auto& c : refused) {
    ASSERT_TRUE(WriteFile(folder / "Old.cfg", "+OLD\n-kept\n"));
    EXPECT_EQ(WriteTemplateFile("Old", folder.path(), c.entries), 1) << c.what;
    EXPECT_EQ(ReadFile(folder / "Old.cfg"), "+OLD\n-kept\n") << c.what;
    EXPECT_FALSE(Exists(folder / "New.cfg"));
  }

  // Blocks without a test are left out; the rest is written.
  EXPECT_EQ(WriteTemplateFile("Mixed", folder.path(), {{"A", {}}, {"B", {"t"}}}), 0);
  EXPECT_EQ(ReadFile(folder / "Mixed.cfg"), "+B\n-t\n");
}

// Templates are saved in folders others may write: a link at the target is replaced by the
// template, and neither the file it leads to nor, for a dangling one, its target is touched.
TEST(CustomTemplateFile, WriterReplacesALinkAtTheTargetNeverWhatItLeadsTo) {
  TempFolder shared;
  TempFolder outside;
  ASSERT_TRUE(WriteFile(outside / "victim.cfg", "+V\n-v\n"));
  ASSERT_EQ(symlink((outside / "victim.cfg").c_str(), (shared / "x.cfg").c_str()), 0);
  ASSERT_EQ(symlink((outside / "created.cfg").c_str(), (shared / "y.cfg").c_str()), 0);
  const std::vector<TemplateEntry> entries = {{"A", {"t1"}}};
  for (const char* name : {"x", "y"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(TemplateFileExists(name, shared.path()));
    ASSERT_EQ(WriteTemplateFile(name, shared.path(), entries), 0);
    struct stat info;
    ASSERT_EQ(lstat((shared / (std::string(name) + ".cfg")).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    std::vector<TemplateEntry> read;
    EXPECT_EQ(ReadTemplateFile(shared / (std::string(name) + ".cfg"), read), 0);
    EXPECT_EQ(read, entries);
  }
  EXPECT_EQ(ReadFile(outside / "victim.cfg"), "+V\n-v\n");
  EXPECT_FALSE(Exists(outside / "created.cfg"));

  // A file replaced keeps its permissions, never the set-uid, set-gid or sticky bits of one
  // planted there; a new one gets the usual ones.
  const std::pair<const char*, mode_t> earlier[] = {{"kept", 0640}, {"Suid", 07777}};
  for (const auto& file : earlier) {
    const std::string path = shared / (std::string(file.first) + ".cfg");
    ASSERT_TRUE(WriteFile(path, "+OLD\n-kept\n"));
    ASSERT_EQ(chmod(path.c_str(), file.second), 0);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    if (file.second & 07000) {
      ASSERT_NE(info.st_mode & 07000, 0u) << "bits not planted";
    }
    ASSERT_EQ(WriteTemplateFile(file.first, shared.path(), entries), 0);
  }
  const mode_t mask = umask(0);
  umask(mask);
  for (const std::pair<const char*, mode_t>& file :
       {std::make_pair("kept.cfg", mode_t(0640)), std::make_pair("Suid.cfg", mode_t(0777)),
        std::make_pair("x.cfg", 0666 & ~mask)}) {
    struct stat info;
    ASSERT_EQ(stat((shared / file.first).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, file.second) << file.first;
    EXPECT_EQ(info.st_uid, geteuid()) << file.first;
  }
  EXPECT_EQ(QDir(QString::fromStdString(shared.path())).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("kept.cfg"), QStringLiteral("Suid.cfg"),
                         QStringLiteral("x.cfg"), QStringLiteral("y.cfg")}));

  // Only a file of the writer's own lends its permissions: one open to all that another user
  // planted would leave the new template open to that user.
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const std::string planted = shared / "Planted.cfg";
  ASSERT_TRUE(WriteFile(planted, "+OLD\n-kept\n"));
  ASSERT_EQ(chown(planted.c_str(), 12345, 12345), 0);
  ASSERT_EQ(chmod(planted.c_str(), 0777), 0);
  ASSERT_EQ(WriteTemplateFile("Planted", shared.path(), entries), 0);
  struct stat info;
  ASSERT_EQ(stat(planted.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(ReadFile(planted), "+A\n-t1\n");
}

// The file beside the target is its owner's alone from the moment it is made, or another user
// could open it then and read all that is written into it; it gets its final bits, those of
// the file it replaces or of a new one, only once written.
TEST(CustomTemplateFile, WriterMakesTheFileBesideOwnerOnlyUntilItIsWritten) {
  TempFolder shared;
  harvel_test::MadeModes made;
  const uid_t self = geteuid();
  const struct {
    const char* what;
    const char* name;
    mode_t mask;
    bool earlier;
    uid_t owner;  // of the earlier file
    mode_t bits;  // of the earlier file
    mode_t expected;
  } cases[] = {
      {"new file", "New", 022, false, self, 0, 0644},
      {"new file under another mask", "Masked", 027, false, self, 0, 0640},
      {"over an own file", "Own", 022, true, self, 0640, 0640},
      {"over another user's file", "Planted", 022, true, 12345, 0777, 0644},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.owner != self && self != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const std::string path = shared / (std::string(c.name) + ".cfg");
    if (c.earlier) {
      ASSERT_TRUE(WriteFile(path, "+OLD\n-kept\n"));
      ASSERT_EQ(chmod(path.c_str(), c.bits), 0);
      if (c.owner != self) {
        ASSERT_EQ(chown(path.c_str(), c.owner, c.owner), 0);
      }
    }
    made.modes().clear();
    umask(c.mask);
    ASSERT_EQ(WriteTemplateFile(c.name, shared.path(), {{"A", {"t1"}}}), 0);
    EXPECT_EQ(made.modes(), std::vector<mode_t>{0600});
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.expected);
    EXPECT_EQ(ReadFile(path), "+A\n-t1\n");
  }
}

// The file beside the target is named without the target's name: any name the file system
// takes can be written, over an earlier file too.
TEST(CustomTemplateFile, WriterTakesTheLongestNameTheFileSystemTakes) {
  TempFolder folder;
  const std::string name(static_cast<size_t>(pathconf(folder.path().c_str(), _PC_NAME_MAX)), 'n');
  for (const char* text : {"+A\n-t1\n", "+B\n-t2\n"}) {
    ASSERT_EQ(WriteTextFile(folder / name, text), 0) << text;
    EXPECT_EQ(ReadFile(folder / name), text);
  }
  EXPECT_EQ(QDir(QString::fromStdString(folder.path())).entryList(QDir::Files | QDir::Hidden),
            QStringList{QString::fromStdString(name)});
}

TEST(CustomTemplateFile, FailedReplaceKeepsTheOldFile) {
  TempFolder folder;
  ASSERT_TRUE(WriteFile(folder / "Old.cfg", "+OLD\n-kept\n"));
  // Writes beyond 8 bytes fail (EFBIG), as on a full disk.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = WriteTemplateFile("Old", folder.path(), {{"A", {"a_long_test_name"}}});
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, handler);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadFile(folder / "Old.cfg"), "+OLD\n-kept\n");
  EXPECT_EQ(QDir(QString::fromStdString(folder.path())).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("Old.cfg")});
}

TEST(CustomTemplateFile, ReaderAcceptsTheGrammarOnly) {
  TempFolder folder;
  const struct {
    const char* what;
    std::string content;
    int result;
    std::string entries;
  } cases[] = {
      {"one block", "+A\n-t1\n", 0, "A:t1"},
      {"CR LF reads as LF", "+A\r\n-t1\r\n+B\r\n-t2\r\n", 0, "A:t1 B:t2"},
      {"last line without LF", "+A\n-t1", 0, "A:t1"},
      {"repeated test read once", "+A\n-t1\n-t1\n-t2\n", 0, "A:t1,t2"},
      {"later block of a module dropped", "+A\n-t1\n+B\n-t2\n+A\n-t3\n", 0, "A:t1 B:t2"},
      {"signs inside names are names", "++A\n--t\n", 0, "+A:-t"},
      {"first line a test", "-t1\n+A\n-t2\n", 5, ""},
      {"module without test before next", "+A\n+B\n-t\n", 5, ""},
      {"module without test at end", "+A\n-t\n+B\n", 5, ""},
      {"blank line", "+A\n\n-t\n", 5, ""},
      {"trailing blank line", "+A\n-t\n\n", 5, ""},
      {"lone plus", "+\n-t\n", 5, ""},
      {"lone minus", "+A\n-\n", 5, ""},
      {"blank in a name", "+A B\n-t\n", 5, ""},
      {"tab in a name", "+A\n-t\t1\n", 5, ""},
      {"other first character", "#A\n-t\n", 5, ""},
      {"empty file", "", 5, ""},
      {"lone CR as a line", "+A\n-t\n\r\n", 5, ""},
      // A byte-order mark starts a file without being part of its first line; anywhere else
      // it is a character as any other: not a sign, not a blank.
      {"mark at the start", "\xEF\xBB\xBF+A\n-t1\n+B\n-t2\n", 0, "A:t1 B:t2"},
      {"mark before a later module line", "+A\n-t1\n\xEF\xBB\xBF+B\n-t2\n", 5, ""},
      {"mark before a test line", "\xEF\xBB\xBF+A\n\xEF\xBB\xBF-t1\n", 5, ""},
      {"second mark at the start", "\xEF\xBB\xBF\xEF\xBB\xBF+A\n-t1\n", 5, ""},
      {"mark alone", "\xEF\xBB\xBF", 5, ""},
      {"mark inside names",
       "+A\xEF\xBB\xBF\n-t\xEF\xBB\xBF"
       "1\n",
       0,
       "A\xEF\xBB\xBF:t\xEF\xBB\xBF"
       "1"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteFile(folder / "T.cfg", c.content));
    std::vector<TemplateEntry> list = {{"PRE", {"x"}}};
    EXPECT_EQ(ReadTemplateFile(folder / "T.cfg", list), c.result) << c.what;
    const std::string expected = c.result == 0 ? "PRE:x" + std::string(" ") + c.entries : "PRE:x";
    EXPECT_EQ(Text(list), expected) << c.what;
  }
}

// The line and structure rules are exactly what their patterns accept as a whole string.
TEST(CustomTemplateFile, LineAndStructureRulesAcceptWhatThePatternsAccept) {
  QRegExp line_pattern(QStringLiteral("^((\\+)|(\\-))(\\S)+$"));
  QRegExp structure_pattern(QStringLiteral("^((\\+)(\\-)+)+$"));
  for (const QString& line : harvel_test::AllStrings(QStringLiteral("+-a \t"), 6)) {
    ASSERT_EQ(IsValidTemplateLine(line), line_pattern.indexIn(line) == 0) << line.toStdString();
  }
  for (const QString& first : harvel_test::AllStrings(QStringLiteral("+-a"), 9)) {
    ASSERT_EQ(IsValidTemplateStructure(first), structure_pattern.indexIn(first) == 0)
        << first.toStdString();
  }
  // Which characters are white space, over the whole 16-bit range.
  for (int code = 0; code <= 0xffff; ++code) {
    const QString line = QStringLiteral("+a") + QChar(static_cast<ushort>(code));
    ASSERT_EQ(IsValidTemplateLine(line), line_pattern.indexIn(line) == 0)
        << "U+" << std::hex << code;
  }
  // Long lines and long files are no different.
  EXPECT_TRUE(IsValidTemplateLine(QStringLiteral("-") + QString(300000, QLatin1Char('x'))));
  EXPECT_FALSE(IsValidTemplateLine(QStringLiteral("-") + QString(300000, QLatin1Char('x')) +
                                   QStringLiteral(" ")));
  QString first;
  for (int i = 0; i < 100000; ++i) first += QStringLiteral("+--");
  EXPECT_TRUE(IsValidTemplateStructure(first));
  EXPECT_FALSE(IsValidTemplateStructure(first + QStringLiteral("+")));
}

// The reader keeps both rules in one pass over the text: it accepts a text exactly when every
// line keeps the line rule and their first characters keep the structure rule.
TEST(CustomTemplateFile, CheckKeepsBothRulesOverEveryShortText) {
  for (const QString& text : harvel_test::AllStrings(QStringLiteral("+-a\n"), 8)) {
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) lines.removeLast();
    bool lines_valid = true;
    QString first;
    for (const QString& line : lines) {
      lines_valid = lines_valid && IsValidTemplateLine(line);
      if (!line.isEmpty()) first += line[0];
    }
    const bool expected = !text.isEmpty() && lines_valid && IsValidTemplateStructure(first);
    QByteArray data = text.toUtf8();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    ASSERT_EQ(CheckTemplateLines(&buffer), expected ? 0 : 5) << text.toStdString();
  }
}

// Repeated tests and repeated modules are dropped as in a small file, however many there are.
TEST(CustomTemplateFile, RepeatsInLargeFilesKeepTheirFirstPlace) {
  std::string text = "+A\n";
  for (int i = 0; i < 20000; ++i) text += "-t" + std::to_string((i * 7) % 100) + "\n";
  for (int i = 0; i < 3000; ++i)
    text += "+M" + std::to_string(i % 50) + "\n-u" + std::to_string(i) + "\n";
  QByteArray data = QByteArray::fromStdString(text);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  std::vector<TemplateEntry> list;
  ASSERT_EQ(ParseTemplate(&buffer, list), 0);
  ASSERT_EQ(list.size(), 51u);
  std::vector<std::string> first_tests;
  for (int i = 0; i < 100; ++i) first_tests.push_back("t" + std::to_string((i * 7) % 100));
  EXPECT_EQ(list[0].tests(), first_tests);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(list[1 + i].name(), "M" + std::to_string(i));
    EXPECT_EQ(list[1 + i].tests(), std::vector<std::string>{"u" + std::to_string(i)});
  }
}

// A file that starts with a byte-order mark reads as the same file without it, whatever the
// size of its blocks: the counting that sizes each block's tables sees the same lines as the
// parse does.
TEST(CustomTemplateFile, MarkAtTheStartReadsAsTheFileWithout) {
  TempFolder folder;
  const auto block = [](const std::string& module, int tests) {
    std::string text = "+" + module + "\n";
    for (int i = 0; i < tests; ++i) text += "-t" + std::to_string(i) + "\n";
    return text;
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"16 tests", block("A", 16)},
      {"17 tests", block("A", 17)},
      {"200 tests", block("A", 200)},
      {"several blocks", block("A", 3) + block("B", 17) + block("A", 40) + block("C", 200)},
      {"non-ASCII names", block("\xC3\xA9", 17) + block("B\xE2\x80\x8B", 33)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TemplateEntry> plain;
    ASSERT_TRUE(WriteFile(folder / "Plain.cfg", c.text));
    ASSERT_EQ(ReadTemplateFile(folder / "Plain.cfg", plain), 0);
    const std::string marked = "\xEF\xBB\xBF" + c.text;
    std::vector<TemplateEntry> read;
    ASSERT_TRUE(WriteFile(folder / "Marked.cfg", marked));
    EXPECT_EQ(ReadTemplateFile(folder / "Marked.cfg", read), 0);
    EXPECT_EQ(read, plain);
    // The same through an open device, as the selection widget reads.
    QByteArray data = QByteArray::fromStdString(marked);
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ASSERT_EQ(CheckTemplateLines(&buffer), 0);
    std::vector<TemplateEntry> parsed;
    ASSERT_EQ(ParseTemplate(&buffer, parsed), 0);
    EXPECT_EQ(parsed, plain);
  }
}

// Files far larger than the patterns could match read whole: many tests in one block, and
// many blocks, as the writer writes them.
TEST(CustomTemplateFile, LargeFilesWrittenReadBackWhole) {
  TempFolder folder;
  std::vector<std::string> tests;
  for (int i = 0; i < 40000; ++i) tests.push_back("test" + std::to_string(i));
  std::vector<TemplateEntry> many_blocks;
  for (int i = 0; i < 30000; ++i) many_blocks.push_back({"M" + std::to_string(i), {"t", "u"}});
  for (const std::vector<TemplateEntry>& entries :
       {std::vector<TemplateEntry>{{"A", tests}}, many_blocks}) {
    ASSERT_EQ(WriteTemplateFile("Big", folder.path(), entries), 0);
    std::vector<TemplateEntry> read;
    EXPECT_EQ(ReadTemplateFile(folder / "Big.cfg", read), 0);
    EXPECT_TRUE(read == entries);
  }
}

TEST(CustomTemplateFile, ReaderChecksTheNameBeforeOpening) {
  TempFolder folder;
  std::vector<TemplateEntry> list;
  ASSERT_TRUE(WriteFile(folder / "T.CFG", "+A\n-t\n"));
  EXPECT_EQ(ReadTemplateFile(folder / "T.CFG", list), 3);
  EXPECT_EQ(ReadTemplateFile(folder / "Missing.cfg", list), 2);
  // A folder, a FIFO and a device are not template files, also behind a link, and nothing
  // waits on the FIFO; a link to a regular file reads as that file.
  ASSERT_EQ(mkdir((folder / "dir.cfg").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((folder / "fifo.cfg").c_str(), 0600), 0);
  ASSERT_TRUE(WriteFile(folder / "real.cfg", "+A\n-t\n"));
  const std::pair<const char*, const char*> links[] = {
      {"linkdir.cfg", "dir.cfg"},     {"linkfifo.cfg", "fifo.cfg"}, {"linknull.cfg", "/dev/null"},
      {"dangling.cfg", "absent.cfg"}, {"link.cfg", "real.cfg"},
  };
  for (const auto& link : links) {
    ASSERT_EQ(symlink(link.second, (folder / link.first).c_str()), 0);
  }
  for (const char* name :
       {"dir.cfg", "fifo.cfg", "linkdir.cfg", "linkfifo.cfg", "linknull.cfg", "dangling.cfg"}) {
    EXPECT_EQ(ReadTemplateFile(folder / name, list), 2) << name;
  }
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(ReadTemplateFile(folder / "link.cfg", list), 0);
  EXPECT_EQ(Text(list), "A:t");
  list.clear();
  // A file too large for a template is refused unread.
  ASSERT_TRUE(WriteFile(folder / "big.cfg",
                        "+A\n" + std::string(CustomTemplateFile::MAX_TEMPLATE_FILE_SIZE, 'x')));
  EXPECT_EQ(ReadTemplateFile(folder / "big.cfg", list), 5);
  EXPECT_TRUE(list.empty());
}

TEST(CustomTemplateFile, CheckAndParseWorkOnOpenDevicesOnly) {
  QByteArray data("+A\n-t\n");
  QBuffer closed(&data);
  std::vector<TemplateEntry> list;
  EXPECT_EQ(CheckTemplateLines(&closed), 2);
  EXPECT_EQ(ParseTemplate(&closed, list), 2);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  buffer.seek(3);  // both rewind first
  EXPECT_EQ(CheckTemplateLines(&buffer), 0);
  EXPECT_TRUE(buffer.isOpen());
  EXPECT_EQ(ParseTemplate(&buffer, list), 0);
  EXPECT_EQ(Text(list), "A:t");
  QByteArray bad("-t\n");
  QBuffer rejected(&bad);
  rejected.open(QIODevice::ReadOnly);
  EXPECT_EQ(CheckTemplateLines(&rejected), 5);
  EXPECT_FALSE(rejected.isOpen());
}

}  // namespace
