#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QResource>
#include <QScreen>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "LogTestSupport.h"
#include "PdfTools.h"
#include "core/FileBeside.h"
#include "core/KavriDpi.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlGenerator.h"
#include "logs/pages/LogsReader.h"
#include "mordu_service/InputRequest.h"
#include "support/FakeModules.h"
#include "support/Files.h"
#include "support/MadeModes.h"
#include "support/QtFiles.h"
#include "support/TempFolder.h"
#include "support/TestTranslations.h"

// Failures show the texts themselves.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '{' << texts.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace {

using harvel_test::ReadFile;
using harvel_test::ReadText;
using harvel_test::TempFolder;

const QString kOkBig = QStringLiteral(":/kavri/Resources/Images/Statuses/icn_OK_big.png");
const QString kOkSmall = QStringLiteral(":/kavri/Resources/Images/Statuses/icn_OK16x16.png");

QStringList Files(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Everything under `folder`, hidden names included, as paths relative to it in name order,
// one blank between; links are listed, not followed.
std::string Tree(const QString& folder, QDir::Filters kinds = QDir::AllEntries) {
  QStringList names;
  QDirIterator it(folder, kinds | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
  names.sort();
  return names.join(QLatin1Char(' ')).toStdString();
}

HtmlLogEntry OkEntry(const QString& id, const QString& title) {
  HtmlLogEntry entry;
  entry.id_ = id;
  entry.title_ = title;
  entry.date_ = QStringLiteral("5/1/2024 12:00:00 PM");
  entry.status_ = ENTRY_SUCCESS;
  entry.html_ = "<img src='" + kOkBig + "'><img src='" + kOkSmall + "'><pre style='x'>code</pre>";
  return entry;
}

// Answers the chooser with a fixed name and filter, and records the result dialogs.
class HtmlExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTestTranslations();
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
    ReportDialogs::SetSaveFileChooserForTesting([this](QWidget*, const QString& caption,
                                                       const QString& default_name,
                                                       const QString& filter, QString* selected) {
      caption_ = caption;
      default_name_ = default_name;
      filter_ = filter;
      if (selected != nullptr) *selected = answer_filter_;
      return answer_;
    });
    ReportDialogs::SetResultDialogForTesting(
        [this](QWidget*, mordu_service::InputRequest& request) {
          dialogs_ += QString::fromStdString(request.title_ + "/" + request.text_ + "/" +
                                             std::to_string(request.type_) + " ");
          request.answer_ = mordu_service::ANSWER_OK;
        });
  }
  void TearDown() override {
    ReportDialogs::SetSaveFileChooserForTesting(nullptr);
    ReportDialogs::SetResultDialogForTesting(nullptr);
    QResource::unregisterResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"));
  }

  void ExportOne(HtmlLogEntry& entry, const QString& name, const QString& filter) {
    answer_ = name.isEmpty() ? QString() : dir_ + "/" + name;
    answer_filter_ = filter;
    HtmlGenerator generator;
    generator.ExportLogEntry(entry, 0, "harvel_diagnostics_log.html", "LOG_SAVED_HEADER",
                             "LOG_SAVED_OK", "ERROR", "LOG_SAVE_FAILED");
  }

  harvel_test::TempFolder temp_;
  const QString dir_ = QString::fromStdString(temp_.path());
  QString answer_;
  QString answer_filter_;
  QString caption_, default_name_, filter_;
  QString dialogs_;
};

TEST_F(HtmlExportTest, NameWithOrWithoutHtmlExtensionGivesTheSamePageAndOnlyUsedImages) {
  for (const char* name : {"x", "x.htm", "x.html"}) {
    HtmlLogEntry entry = OkEntry("7", "Disk");
    ExportOne(entry, name, "HTML files (*.html)");
    EXPECT_EQ(Files(dir_), QStringList({"x.html", "x_files"})) << name;
    EXPECT_EQ(Files(dir_ + "/x_files/images"), QStringList({"icn_OK16x16.png", "icn_OK_big.png"}))
        << name;
    const QString page = ReadText(dir_ + "/x.html");
    EXPECT_TRUE(
        page.startsWith("<!DOCTYPE html><html><head><meta http-equiv='Content-Type' "
                        "content='text/html; charset=UTF-8'/><title>Harvel Diagnostics - "
                        "Log</title>"));
    EXPECT_TRUE(page.contains("<img src='./x_files/images/icn_OK_big.png'>"));
    EXPECT_TRUE(page.contains("<span style='x'>code</span>"));
    EXPECT_FALSE(page.contains("<pre"));
    EXPECT_FALSE(page.contains(":/kavri/"));
    QDir(dir_).removeRecursively();
    QDir().mkpath(dir_);
  }
  EXPECT_EQ(dialogs_,
            "LOG_SAVED_HEADER/LOG_SAVED_OK/1 LOG_SAVED_HEADER/LOG_SAVED_OK/1 "
            "LOG_SAVED_HEADER/LOG_SAVED_OK/1 ");
  EXPECT_EQ(caption_, "Save file");
  EXPECT_EQ(default_name_, "harvel_diagnostics_log.html");
  EXPECT_EQ(filter_, "HTML files (*.html);;PDF files (*.pdf)");
  // An upper-case extension is not ours: it is kept and ".html" follows.
  HtmlLogEntry entry = OkEntry("7", "Disk");
  ExportOne(entry, "Y.HTML", "HTML files (*.html)");
  EXPECT_TRUE(QFileInfo::exists(dir_ + "/Y.HTML.html"));
}

TEST_F(HtmlExportTest, CancelledChooserWritesNothingAndShowsNothing) {
  HtmlLogEntry entry = OkEntry("7", "Disk");
  ExportOne(entry, QString(), "HTML files (*.html)");
  EXPECT_TRUE(Files(dir_).isEmpty());
  EXPECT_TRUE(dialogs_.isEmpty());
}

TEST_F(HtmlExportTest, PdfIsWrittenUnderTheExactName) {
  HtmlLogEntry entry = OkEntry("7", "Disk");
  ExportOne(entry, "report.htm", "PDF files (*.pdf)");
  EXPECT_EQ(Files(dir_), QStringList({"report.htm"}));
  QFile pdf(dir_ + "/report.htm");
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_EQ(pdf.read(4), QByteArray("%PDF"));
  EXPECT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK/1 ");
}

// The lines of a PDF's text as pdftotext reads them, without the number that ends each page
// (no text of an entry).
QStringList PdfLines(const QString& pdf) {
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdftotext.isEmpty()) {
    ADD_FAILURE() << "pdftotext (Debian's poppler-utils) reads the PDF";
    return {};
  }
  QProcess reader;
  reader.start(pdftotext, {pdf, QStringLiteral("-")});
  if (!reader.waitForFinished(120000)) {
    ADD_FAILURE() << "pdftotext did not finish";
    return {};
  }
  QStringList lines;
  const QStringList pages = QString::fromUtf8(reader.readAllStandardOutput()).split('\f');
  for (int page = 0; page < pages.size(); ++page) {
    QStringList on_page = pages[page].split('\n', Qt::SkipEmptyParts);
    if (!on_page.isEmpty() && on_page.last() == QString::number(page + 1)) on_page.removeLast();
    lines += on_page;
  }
  return lines;
}

// Values longer than a printed block, one without a blank and one of words, are printed whole
// and in order: the PDF's text is each value, its line ends aside.
TEST_F(HtmlExportTest, PdfKeepsEveryCharacterOfLongValuesInOrder) {
  QString dump;
  QString words;
  quint32 state = 7;
  for (int i = 0; i < 100000; ++i) {
    state = state * 1103515245u + 12345u;
    const QChar c = QLatin1Char("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[(state >> 16) % 36]);
    dump += c;
    words += (state >> 8) % 7 == 0 ? QChar(QLatin1Char(' ')) : c;
  }
  HtmlLogEntry entry = OkEntry("7", "Disk");
  entry.html_ = "<table><tr><td style='white-space:pre-wrap;'>" + dump + "</td></tr></table><p>" +
                words + "</p>";
  ExportOne(entry, "long.pdf", "PDF files (*.pdf)");
  ASSERT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK/1 ");

  QString joined = PdfLines(dir_ + "/long.pdf").join(QString());
  EXPECT_TRUE(joined.contains(dump));
  // A line of words may end at a blank, which the reader does not give back.
  joined.remove(QLatin1Char(' '));
  EXPECT_TRUE(joined.contains(QString(words).remove(QLatin1Char(' '))));
}

// A note of a few thousand characters of words is one paragraph: its lines end where the width
// wraps them, so with words of one length every line after the first (which starts with a
// shorter word) and before the last holds as many.
TEST_F(HtmlExportTest, PdfPrintsANoteOfWordsAsOneParagraph) {
  QStringList words = {QStringLiteral("secto")};
  for (int i = 0; i < 437; ++i) words << QStringLiteral("sectors");
  const QString note = words.join(QLatin1Char(' '));
  ASSERT_EQ(note.size(), 3501);
  HtmlLogEntry entry = OkEntry("7", "Disk");
  entry.html_ = "<table><tr><td style='white-space:pre-wrap;'>" + note + "</td></tr></table>";
  ExportOne(entry, "note.pdf", "PDF files (*.pdf)");
  ASSERT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK/1 ");

  const QStringList lines = PdfLines(dir_ + "/note.pdf").filter(QStringLiteral("sector"));
  ASSERT_GT(lines.size(), 3);
  EXPECT_EQ(lines.join(QLatin1Char(' ')).simplified(), note);
  const auto words_on = [&lines](int line) {
    return lines[line].split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
  };
  for (int line = 2; line < lines.size() - 1; ++line) {
    EXPECT_EQ(words_on(line), words_on(1)) << "line " << line << ": " << lines[line].toStdString();
  }
}

// One memory device whose failing test logged `messages` errors, one per bad address
// (`address` names the i-th), as a failing memory module logs them.
LogGroup MemoryGroup(int messages, const std::function<std::string(int)>& address) {
  LogGroup group;
  group.number_ = 1714564800;
  LogModule module;
  module.name_ = "MEMORY";
  LogDevice device;
  device.display_name_ = "DIMM0";
  device.properties_ = {{"UDI", "dimm0"}};
  LogTest test;
  test.name_ = "PATTERN";
  test.status_ = "FAILED";
  for (int i = 0; i < messages; ++i) {
    LogMessage message;
    message.time_ = group.number_;
    message.kind_ = "ERROR";
    message.text_ = "Mismatch at " + address(i) + " read 5A5A5A5A want A5A5A5A5";
    test.messages_.push_back(message);
  }
  device.tests_ = {test};
  module.devices_.emplace_back("dimm0", device);
  group.modules_.emplace_back("MEMORY", module);
  return group;
}

// A failing memory test logs one message per bad address, all in one row of the tests table:
// the PDF holds every message once, in the order logged, among the test's row and what follows
// it.
TEST_F(HtmlExportTest, PdfOfATestWithThousandsOfMessagesKeepsThemInOrder) {
  constexpr int kMessages = 2345;
  LogGroup group = MemoryGroup(kMessages, [](int i) {
    return QStringLiteral("A%1").arg(i, 8, 10, QLatin1Char('0')).toStdString();
  });
  auto& tests = group.modules_[0].second.devices_[0].second.tests_;
  tests.push_back(tests[0]);
  tests[1].name_ = "AFTER";
  tests[1].messages_.resize(1);
  HtmlGenerator generator;
  QVector<HtmlLogEntry> entries;
  ASSERT_TRUE(generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL")));
  ASSERT_EQ(entries.size(), 1);
  ExportOne(entries[0], "memory.pdf", "PDF files (*.pdf)");
  ASSERT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK/1 ");

  const QString text = PdfLines(dir_ + "/memory.pdf").join(QLatin1Char(' '));
  int at = text.indexOf(QStringLiteral("PATTERN"));
  ASSERT_GE(at, 0);
  for (int i = 0; i < kMessages; ++i) {
    const QString address = QStringLiteral("A%1").arg(i, 8, 10, QLatin1Char('0'));
    const int found = text.indexOf(address, at);
    ASSERT_GT(found, at) << address.toStdString();
    at = found;
  }
  EXPECT_EQ(text.count(QStringLiteral("Mismatch")), kMessages + 1);
  EXPECT_GT(text.indexOf(QStringLiteral("AFTER"), at), at);
}

// A long tests table prints in proportion to its rows: five times the messages make a PDF
// less than five times as large. Its border was drawn on every page for every page the table
// spans, so a PDF grew with the square of its pages (and took as long to make).
TEST_F(HtmlExportTest, PdfOfALongTestsTableGrowsInProportionToItsRows) {
  const auto pdf_of = [this](int messages) -> qint64 {
    const LogGroup group = MemoryGroup(messages, [](int i) { return "A" + std::to_string(i); });
    HtmlGenerator generator;
    QVector<HtmlLogEntry> entries;
    generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
    if (entries.size() != 1) return -1;
    const QString name = QStringLiteral("rows%1.pdf").arg(messages);
    ExportOne(entries[0], name, "PDF files (*.pdf)");
    return QFileInfo(dir_ + "/" + name).size();
  };
  const qint64 small = pdf_of(2000);
  const qint64 large = pdf_of(10000);
  ASSERT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK/1 LOG_SAVED_HEADER/LOG_SAVED_OK/1 ");
  ASSERT_GT(small, 0);
  EXPECT_LT(large, small * 5) << small << " then " << large;
}

// Each word of a PDF as pdftotext -bbox places it, one line each: its page, its width and
// height to a hundredth of a point, and its text; empty when the PDF cannot be read.
QStringList PdfWordBoxes(const QString& pdf) {
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdftotext.isEmpty()) {
    ADD_FAILURE() << "pdftotext (Debian's poppler-utils) reads the PDF";
    return {};
  }
  QProcess reader;
  reader.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  if (!reader.waitForFinished(60000)) {
    ADD_FAILURE() << "pdftotext did not finish";
    return {};
  }
  static const QRegularExpression kTag(QStringLiteral(
      "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">"
      "([^<]*)</word>"));
  QStringList boxes;
  int page = 0;
  for (auto it = kTag.globalMatch(QString::fromUtf8(reader.readAllStandardOutput()));
       it.hasNext();) {
    const QRegularExpressionMatch tag = it.next();
    if (tag.captured(5).isNull() && tag.captured(0).startsWith(QStringLiteral("<page"))) {
      ++page;
      continue;
    }
    boxes << QStringLiteral("%1 %2x%3 %4")
                 .arg(page)
                 .arg(tag.captured(3).toDouble() - tag.captured(1).toDouble(), 0, 'f', 2)
                 .arg(tag.captured(4).toDouble() - tag.captured(2).toDouble(), 0, 'f', 2)
                 .arg(tag.captured(5));
  }
  return boxes;
}

// The same entry printed from a screen of 192 DPI, with the program's bucket 192, gives the
// pages and the word sizes it gives at 96: the page is laid out as meant at 96 DPI, the sizes
// it gives in pixels (the status headline, the result code, the status pictures) included.
// The screen's DPI is fixed when the program starts, so each print runs in a child of this
// test, the child exporting the entry.
TEST_F(HtmlExportTest, PdfIsTheSameFromAScreenOfAnyDpi) {
  const QByteArray child_dpi = qgetenv("HARVEL_TEST_PDF_DPI");
  if (!child_dpi.isEmpty()) {
    const int dpi = child_dpi.toInt();
    ASSERT_EQ(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()), dpi);
    KavriDpi::SetPhysicalDpiForTesting(dpi);
    std::vector<LogTest> tests;
    for (int t = 0; t < 4; ++t) {
      LogTest test;
      test.name_ = "PATTERN_" + std::to_string(t);
      test.status_ = t == 3 ? "PASSED" : "FAILED";
      test.messages_ = logtest::MismatchMessages(40, t * 100, 1714564800);
      tests.push_back(test);
    }
    const LogGroup group = logtest::FailedMemoryGroup(tests);
    HtmlGenerator generator;
    QVector<HtmlLogEntry> entries;
    ASSERT_TRUE(generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL")));
    ASSERT_EQ(entries.size(), 1);
    answer_ = QString::fromLocal8Bit(qgetenv("HARVEL_TEST_PDF_OUT"));
    answer_filter_ = "PDF files (*.pdf)";
    generator.ExportLogEntry(entries[0], 0, "harvel_diagnostics_log.html", "LOG_SAVED_HEADER",
                             "LOG_SAVED_OK", "ERROR", "LOG_SAVE_FAILED");
    KavriDpi::SetPhysicalDpiForTesting(0);
    EXPECT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK/1 ");
    return;
  }
  QMap<int, QStringList> words;
  for (const int dpi : {96, 192}) {
    const QString pdf = dir_ + QStringLiteral("/at%1.pdf").arg(dpi);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_FONT_DPI"), QString::number(dpi));
    environment.insert(QStringLiteral("HARVEL_TEST_PDF_DPI"), QString::number(dpi));
    environment.insert(QStringLiteral("HARVEL_TEST_PDF_OUT"), pdf);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=HtmlExportTest.PdfIsTheSameFromAScreenOfAnyDpi")});
    ASSERT_TRUE(child.waitForFinished(50000)) << dpi;
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << dpi;
    ASSERT_EQ(child.exitCode(), 0) << dpi;
    words[dpi] = PdfWordBoxes(pdf);
  }
  ASSERT_FALSE(words[96].isEmpty());
  ASSERT_TRUE(words[96].filter(QRegularExpression(QStringLiteral("^2 "))).size() > 0)
      << "the entry spans pages";
  EXPECT_EQ(words[192], words[96]);
}

// One module with a device of each count in `tests`, its tests passed and failed in turn;
// each test logs `messages` errors, and the last of each device `last` errors.
LogGroup DevicesOfTests(const std::vector<int>& tests, int messages, int last) {
  LogGroup group;
  group.number_ = 1714564800;
  LogModule module;
  module.name_ = "STORAGE";
  module.status_ = LOG_STATUS_FAILED;
  for (size_t d = 0; d < tests.size(); ++d) {
    LogDevice device;
    device.display_name_ = "DRIVE" + std::to_string(d);
    device.properties_ = {{"UDI", "disk" + std::to_string(d)}, {"Vendor", "ANGLE"}};
    device.result_code_ = "17";
    device.status_ = LOG_STATUS_FAILED;
    for (int t = 0; t < tests[d]; ++t) {
      LogTest test;
      test.name_ = "CHECK_" + std::to_string(t);
      test.start_time_ = group.number_ + t;
      test.seconds_ = 1;
      test.status_ = t % 2 == 0 ? "SUCCESS" : "FAILED";
      for (int i = 0; i < (t + 1 == tests[d] ? last : messages); ++i) {
        LogMessage message;
        message.time_ = group.number_;
        message.kind_ = "ERROR";
        message.text_ = "Mismatch at A" + std::to_string(t * messages + i) + " read 5A5A";
        test.messages_.push_back(message);
      }
      device.tests_.push_back(test);
    }
    module.devices_.emplace_back("disk" + std::to_string(d), device);
  }
  group.modules_.emplace_back("STORAGE", module);
  return group;
}

QString OutputOf(const QString& program, const QStringList& arguments) {
  return QString::fromUtf8(logtest::PdfToolOutput(program, arguments, 60000));
}

int MatchesIn(const QRegularExpression& pattern, const QString& text) {
  int count = 0;
  for (auto it = pattern.globalMatch(text); it.hasNext(); it.next()) ++count;
  return count;
}

// What each page of a PDF shows of its rows: the pictures drawn on it (pdfimages lists each
// picture as drawn, and the mask of its transparency beside it), the rows' test names, their
// result texts and the headers of the devices and of the entry, each with its picture.
struct PrintedPage {
  int pictures = 0;
  int names = 0;
  int results = 0;
  int headers = 0;
};

std::vector<PrintedPage> PrintedPages(const QString& pdf) {
  std::vector<PrintedPage> pages;
  const QStringList texts =
      OutputOf(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(QLatin1Char('\f'));
  static const QRegularExpression kName(QStringLiteral("\\bCHECK_\\d+\\b"));
  static const QRegularExpression kResult(QStringLiteral("\\(\\d+s\\)"));
  // A device's name stands in its header; an entry's header says how the entry ended.
  static const QRegularExpression kHeader(
      QStringLiteral("\\bDRIVE\\d+\\b|At least one test failed"));
  // The last part is what follows the last page's end.
  for (int page = 0; page + 1 < texts.size(); ++page) {
    PrintedPage printed;
    printed.names = MatchesIn(kName, texts[page]);
    printed.results = MatchesIn(kResult, texts[page]);
    printed.headers = MatchesIn(kHeader, texts[page]);
    pages.push_back(printed);
  }
  static const QRegularExpression kPicture(QStringLiteral("^\\s*(\\d+)\\s+\\d+\\s+image\\s"),
                                           QRegularExpression::MultilineOption);
  const QString list = OutputOf(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
  for (auto it = kPicture.globalMatch(list); it.hasNext();) {
    const size_t page = it.next().captured(1).toUInt();
    if (page < 1 || page > pages.size()) {
      ADD_FAILURE() << "a picture on page " << page << " of " << pages.size();
      continue;
    }
    ++pages[page - 1].pictures;
  }
  return pages;
}

// The HTML of `html` `sections` times over, each time on a page of its own and one pixel lower
// than the time before: a page's foot falls at each place of a row as often as the row is
// pixels high, when there are that many sections.
QString Swept(const QString& html, int sections) {
  QString swept;
  for (int i = 0; i < sections; ++i) {
    swept += QStringLiteral("<p style='%1margin: %2px 0px 0px 0px;'></p>")
                 .arg(i == 0 ? QString() : QStringLiteral("page-break-before: always; "))
                 .arg(i) +
             html;
  }
  return swept;
}

// Each row's status picture prints on the page of its row: on every page, as many pictures as
// the rows it holds, the device headers and the entry headers, and each row whole, its name
// with its result. An entry's rows of one line, of one line in a long tests table (laid out
// apart from its table), of more lines, and a long row (moved into rows) after a page of rows
// each meet a page's foot at every place of a row; then whole entries of two devices, of a
// long tests table and of long rows.
TEST_F(HtmlExportTest, PdfPrintsEveryStatusPictureOnItsRowsPage) {
  struct Case {
    const char* name;
    std::vector<int> tests;
    int messages;
    int last;  // the messages of each device's last test
    int sections;
  };
  const Case cases[] = {
      {"rows of one line", {40}, 0, 0, 27},
      {"rows of one line in a long table", {134}, 0, 0, 27},
      {"rows of a message each", {24}, 1, 1, 48},
      {"a long row after a page of rows", {32}, 0, 60, 53},
      {"two devices", {45, 70}, 0, 0, 1},
      {"long tests table", {30}, 20, 20, 1},
      {"long rows", {4}, 120, 120, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LogGroup group = DevicesOfTests(c.tests, c.messages, c.last);
    HtmlGenerator generator;
    QVector<HtmlLogEntry> entries;
    ASSERT_TRUE(generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL")));
    ASSERT_EQ(entries.size(), 1);
    entries[0].html_ = Swept(entries[0].html_, c.sections);
    dialogs_.clear();
    ExportOne(entries[0], "rows.pdf", "PDF files (*.pdf)");
    ASSERT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK/1 ");
    const std::vector<PrintedPage> pages = PrintedPages(dir_ + "/rows.pdf");
    ASSERT_GT(pages.size(), static_cast<size_t>(c.sections));
    int rows = 0;
    for (size_t page = 0; page < pages.size(); ++page) {
      const PrintedPage& printed = pages[page];
      EXPECT_EQ(printed.results, printed.names) << "page " << page + 1;
      EXPECT_EQ(printed.pictures, printed.names + printed.headers)
          << "page " << page + 1 << ": " << printed.names << " rows, " << printed.headers
          << " headers";
      rows += printed.names;
    }
    int tests = 0;
    for (const int count : c.tests) tests += count;
    EXPECT_EQ(rows, tests * c.sections);
  }
}

TEST_F(HtmlExportTest, MissingFolderShowsTheErrorDialog) {
  HtmlLogEntry entry = OkEntry("7", "Disk");
  ExportOne(entry, "no/such/folder/x", "HTML files (*.html)");
  EXPECT_EQ(dialogs_, "ERROR/LOG_SAVE_FAILED/3 ");
}

TEST_F(HtmlExportTest, EntriesSharingOneIdGetNumberedPagesAndAnIndex) {
  QVector<HtmlLogEntry> entries = {OkEntry("42", "A"), OkEntry("42", "<B>"), OkEntry("42", "C")};
  entries[1].status_ = ENTRY_FAILED;
  answer_ = dir_ + "/all.htm";
  answer_filter_ = "HTML files (*.html)";
  HtmlGenerator generator;
  generator.ExportAllLogEntries(entries, "harvel_diagnostics_log.html", "H", "OK", "E", "FAIL");
  EXPECT_EQ(dialogs_, "H/OK/1 ");
  EXPECT_EQ(filter_, "HTML files (*.html)");
  EXPECT_EQ(Files(dir_ + "/all_files"),
            QStringList({"420.html", "421.html", "422.html", "images"}));
  EXPECT_EQ(Files(dir_ + "/all_files/images"),
            QStringList({"icn_Error16x16.png", "icn_OK16x16.png", "icn_OK_big.png"}));
  const QString index = ReadText(dir_ + "/all.html");
  EXPECT_TRUE(
      index.contains("</h1><p>3 result(s)</p>\n<ol>\n<li><a href='all_files/420.html'>"
                     "<img src='./all_files/images/icn_OK16x16.png'>  A  "
                     "5/1/2024 12:00:00 PM</a><br></li>\n"));
  EXPECT_TRUE(index.contains("  &lt;B&gt;  "));
  const QString page = ReadText(dir_ + "/all_files/421.html");
  EXPECT_TRUE(page.contains("<a href='../all.html'>Back to results</a><hr><br>"));
  EXPECT_TRUE(page.contains("<img src='./images/icn_OK_big.png'>"));
}

// A run after January 2038, read back as the execution log screens read it: its group
// number names the exported page with all its digits.
TEST_F(HtmlExportTest, RunDated2040NamesItsPageWithTheWholeGroupNumber) {
  const std::string log_dir = temp_.path() + "/log/";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(log_dir)));
  harvel_test::WriteFile(log_dir + "mordu.log",
                         "+++ 20400501T120000+0000 M 2219486400\nUDI: u\nSTART TESTS\n"
                         "20400501T120000+0000 START T\n20400501T120001+0000 STOP T SUCCESS 1 S\n"
                         "STOP TESTS 0\n--- M\n");
  QVector<HtmlLogEntry> entries;
  LogsReader reader(2219486400u, 2219486400u, &entries, 1, false, false);
  reader.StartRead(log_dir, "mordu");
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].id_, "2219486400");
  EXPECT_TRUE(entries[0].date_.contains("2040"));
  answer_ = dir_ + "/all.html";
  answer_filter_ = "HTML files (*.html)";
  HtmlGenerator generator;
  generator.ExportAllLogEntries(entries, "harvel_diagnostics_log.html", "H", "OK", "E", "FAIL");
  EXPECT_EQ(dialogs_, "H/OK/1 ");
  EXPECT_TRUE(QFileInfo::exists(dir_ + "/all_files/22194864000.html"));
  EXPECT_TRUE(ReadText(dir_ + "/all.html").contains("<a href='all_files/22194864000.html'>"));
}

TEST_F(HtmlExportTest, FailingEntryPageLeavesTheEarlierExportAsItWas) {
  QVector<HtmlLogEntry> entries = {OkEntry("1", "A"), OkEntry("2", "B"), OkEntry("3", "C")};
  // A folder where the second page should be makes that page fail.
  QDir().mkpath(dir_ + "/all_files/21.html");
  ASSERT_TRUE(harvel_test::WriteFile(temp_ / "all.html", "earlier"));
  answer_ = dir_ + "/all.html";
  answer_filter_ = "HTML files (*.html)";
  HtmlGenerator generator;
  generator.ExportAllLogEntries(entries, "x", "H", "OK", "E", "FAIL");
  EXPECT_EQ(dialogs_, "E/FAIL/3 ");
  // Not even the page before: it would stand beside the earlier index.
  EXPECT_EQ(ReadText(dir_ + "/all.html"), "earlier");
  EXPECT_EQ(Tree(dir_), "all.html all_files all_files/21.html");
}

TEST_F(HtmlExportTest, NegativeIndexLeavesNoFileBehind) {
  HtmlLogEntry entry = OkEntry("7", "Disk");
  answer_ = dir_ + "/neg";
  answer_filter_ = "HTML files (*.html)";
  HtmlGenerator generator;
  generator.ExportLogEntry(entry, -1, "x", "H", "OK", "E", "FAIL");
  EXPECT_EQ(dialogs_, "E/FAIL/3 ");
  EXPECT_FALSE(QFileInfo::exists(dir_ + "/neg.html"));
}

TEST_F(HtmlExportTest, ReadyBodyBecomesOnePageWithItsImages) {
  answer_ = dir_ + "/system.html";
  HtmlGenerator generator;
  generator.ExportHtml("<p><img src='" + kOkSmall + "'><pre>x</pre></p>",
                       "harvel_diagnostics_system_info.html", "H", "OK", "E", "FAIL",
                       "SYSTEM_INFORMATION_HEADER");
  EXPECT_EQ(dialogs_, "H/OK/1 ");
  EXPECT_EQ(filter_, "HTML files (*.html)");
  const QString page = ReadText(dir_ + "/system.html");
  EXPECT_TRUE(page.contains("<title>Harvel Diagnostics - SYSTEM_INFORMATION_HEADER</title>"));
  EXPECT_TRUE(
      page.endsWith("</h1><p><img src='./system_files/images/icn_OK16x16.png'>"
                    "<span>x</span></p></body></html>"));
  EXPECT_EQ(Files(dir_ + "/system_files/images"), QStringList({"icn_OK16x16.png"}));
}

// The program runs as root and the user may export into a folder others can write: what
// someone planted there never makes an export write elsewhere. Anything planted in the
// export's way fails it with its error dialog, and the failed export leaves nothing of its
// own behind.
TEST_F(HtmlExportTest, PlantedLinksAreNeverWrittenThrough) {
  enum Export { ONE, ALL, BODY, PDF };
  struct Case {
    const char* what;
    Export kind;
    const char* link;    // planted in the export folder
    const char* target;  // inside the other folder, "" for the folder itself
    const char* dialog;
  } cases[] = {
      {"page", ONE, "x.html", "private", "ERROR/LOG_SAVE_FAILED/3 "},
      {"dangling page", ONE, "x.html", "made", "ERROR/LOG_SAVE_FAILED/3 "},
      {"companion folder", ONE, "x_files", "", "ERROR/LOG_SAVE_FAILED/3 "},
      {"dangling companion folder", ONE, "x_files", "made", "ERROR/LOG_SAVE_FAILED/3 "},
      {"picture folder", ONE, "x_files/images", "", "ERROR/LOG_SAVE_FAILED/3 "},
      {"picture", ONE, "x_files/images/icn_OK_big.png", "private", "ERROR/LOG_SAVE_FAILED/3 "},
      {"entries' picture folder", ALL, "x_files/images", "", "ERROR/LOG_SAVE_FAILED/3 "},
      {"body's picture", BODY, "x_files/images/icn_OK16x16.png", "private",
       "ERROR/LOG_SAVE_FAILED/3 "},
      {"index", ALL, "x.html", "private", "ERROR/LOG_SAVE_FAILED/3 "},
      {"entries' folder", ALL, "x_files", "", "ERROR/LOG_SAVE_FAILED/3 "},
      {"entry page", ALL, "x_files/70.html", "private", "ERROR/LOG_SAVE_FAILED/3 "},
      {"body page", BODY, "x.html", "private", "ERROR/LOG_SAVE_FAILED/3 "},
      {"body's companion folder", BODY, "x_files", "", "ERROR/LOG_SAVE_FAILED/3 "},
      {"PDF", PDF, "x", "private", "ERROR/LOG_SAVE_FAILED/3 "},
      {"dangling PDF", PDF, "x", "made", "ERROR/LOG_SAVE_FAILED/3 "},
  };
  // Files made without a name, and with a hidden one as where the file system makes none.
  for (const bool unnamed : {true, false}) {
    SetFilesWithoutNameForTesting(unnamed);
    for (const Case& c : cases) {
      SCOPED_TRACE(unnamed ? "without a name" : "hidden");
      TempFolder elsewhere;
      const QString other = QString::fromStdString(elsewhere.path());
      ASSERT_TRUE(harvel_test::WriteFile(elsewhere / "private", "secret"));
      const QString link = dir_ + "/" + c.link;
      QDir().mkpath(QFileInfo(link).path());
      const QString target = QString(c.target).isEmpty() ? other : other + "/" + c.target;
      ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
                0)
          << c.what;
      dialogs_.clear();
      answer_ = dir_ + "/x";
      answer_filter_ = c.kind == PDF ? "PDF files (*.pdf)" : "HTML files (*.html)";
      HtmlGenerator generator;
      if (c.kind == ONE || c.kind == PDF) {
        HtmlLogEntry entry = OkEntry("7", "Disk");
        generator.ExportLogEntry(entry, 0, "x", "LOG_SAVED_HEADER", "LOG_SAVED_OK", "ERROR",
                                 "LOG_SAVE_FAILED");
      } else if (c.kind == ALL) {
        QVector<HtmlLogEntry> entries = {OkEntry("7", "A")};
        generator.ExportAllLogEntries(entries, "x", "LOG_SAVED_HEADER", "LOG_SAVED_OK", "ERROR",
                                      "LOG_SAVE_FAILED");
      } else {
        generator.ExportHtml("<img src='" + kOkSmall + "'>", "x", "LOG_SAVED_HEADER",
                             "LOG_SAVED_OK", "ERROR", "LOG_SAVE_FAILED",
                             "SYSTEM_INFORMATION_HEADER");
      }
      EXPECT_EQ(dialogs_, c.dialog) << c.what;
      EXPECT_EQ(Files(other), QStringList({"private"})) << c.what;
      EXPECT_EQ(ReadText(other + "/private"), "secret") << c.what;
      EXPECT_TRUE(QFileInfo(link).isSymLink()) << c.what;
      // Only the link and the folders it was planted in.
      QStringList planted;
      for (QString path = c.link; path != "."; path = QFileInfo(path).path()) planted << path;
      planted.sort();
      EXPECT_EQ(Tree(dir_), planted.join(' ').toStdString()) << c.what;
      QDir(dir_).removeRecursively();
      QDir().mkpath(dir_);
    }
  }
  SetFilesWithoutNameForTesting(true);
}

// Someone racing the export in a shared folder swaps a folder it has just opened for a
// link (an exchange, so that the name never goes missing): nothing is written where the link
// leads, the export fails, an earlier page of the chosen name is left as it was, and the
// folder the export made (or, for all entries, the earlier export's), now under the other
// name, is left without files.
TEST_F(HtmlExportTest, FolderSwappedForALinkDuringTheExportFailsIt) {
  enum Export { ONE, ALL, BODY };
  const auto companion = HtmlGenerator::EXPORT_COMPANION_FOLDER_READY;
  const auto images = HtmlGenerator::EXPORT_IMAGES_FOLDER_READY;
  struct Case {
    const char* what;
    Export kind;
    HtmlGenerator::ExportStep step;
    const char* folder;
  } cases[] = {
      {"entry's companion folder", ONE, companion, "x_files"},
      {"entry's picture folder", ONE, images, "x_files/images"},
      {"entries' folder", ALL, companion, "x_files"},
      {"entries' picture folder", ALL, images, "x_files/images"},
      {"body's companion folder", BODY, companion, "x_files"},
      {"body's picture folder", BODY, images, "x_files/images"},
  };
  for (const Case& c : cases) {
    TempFolder elsewhere;
    const QString other = QString::fromStdString(elsewhere.path());
    ASSERT_TRUE(harvel_test::WriteFile(elsewhere / "private", "secret"));
    ASSERT_TRUE(harvel_test::WriteFile(temp_ / "x.html", "earlier"));
    // All entries make their folders up beside the earlier export's, which are the ones
    // opened.
    if (c.kind == ALL) {
      ASSERT_TRUE(QDir().mkpath(dir_ + "/x_files/images"));
    }
    const QByteArray folder = QFile::encodeName(dir_ + "/" + c.folder);
    const QByteArray aside = QFile::encodeName(QFileInfo(dir_ + "/" + c.folder).path() + "/aside");
    bool swapped = false;
    HtmlGenerator::SetExportStepHookForTesting([&](HtmlGenerator::ExportStep step) {
      if (swapped || step != c.step) return;
      swapped = symlink(QFile::encodeName(other).constData(), aside.constData()) == 0 &&
                renameat2(AT_FDCWD, folder.constData(), AT_FDCWD, aside.constData(),
                          RENAME_EXCHANGE) == 0;
    });
    dialogs_.clear();
    answer_ = dir_ + "/x";
    answer_filter_ = "HTML files (*.html)";
    HtmlGenerator generator;
    if (c.kind == ONE) {
      HtmlLogEntry entry = OkEntry("7", "Disk");
      generator.ExportLogEntry(entry, 0, "x", "H", "OK", "ERROR", "LOG_SAVE_FAILED");
    } else if (c.kind == ALL) {
      QVector<HtmlLogEntry> entries = {OkEntry("7", "A"), OkEntry("8", "B")};
      generator.ExportAllLogEntries(entries, "x", "H", "OK", "ERROR", "LOG_SAVE_FAILED");
    } else {
      generator.ExportHtml("<img src='" + kOkSmall + "'>", "x", "H", "OK", "ERROR",
                           "LOG_SAVE_FAILED", "SYSTEM_INFORMATION_HEADER");
    }
    HtmlGenerator::SetExportStepHookForTesting(nullptr);
    ASSERT_TRUE(swapped) << c.what;
    // Export All tells a folder changed under it apart from one it cannot write.
    EXPECT_EQ(dialogs_,
              c.kind == ALL ? "ERROR/LOG_SAVE_FOLDER_CHANGED/3 " : "ERROR/LOG_SAVE_FAILED/3 ")
        << c.what;
    EXPECT_EQ(Files(other), QStringList({"private"})) << c.what;
    EXPECT_EQ(ReadText(other + "/private"), "secret") << c.what;
    EXPECT_EQ(ReadText(dir_ + "/x.html"), "earlier") << c.what;
    EXPECT_EQ(Tree(QFile::decodeName(aside), c.kind == ALL ? QDir::Files : QDir::AllEntries), "")
        << c.what;
    EXPECT_EQ(Tree(dir_, QDir::Files), "x.html") << c.what;
    QDir(dir_).removeRecursively();
    QDir().mkpath(dir_);
  }
}

// A companion folder already there, such as an earlier export's, is used as it is, and an
// earlier page is replaced whole, keeping its permissions; a folder that another user made
// is not written into: its owner could swap what is inside.
TEST_F(HtmlExportTest, ExistingCompanionFolderIsUsedOnlyWhenItIsTheUsersOwn) {
  ASSERT_TRUE(harvel_test::WriteFile(temp_ / "x_files/notes.txt", "mine"));
  ASSERT_TRUE(harvel_test::WriteFile(temp_ / "x.html", "earlier"));
  ASSERT_EQ(chmod((temp_ / "x.html").c_str(), 0640), 0);
  HtmlLogEntry entry = OkEntry("7", "Disk");
  ExportOne(entry, "x", "HTML files (*.html)");
  EXPECT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK/1 ");
  EXPECT_TRUE(ReadText(dir_ + "/x.html").startsWith("<!DOCTYPE html>"));
  struct stat page;
  ASSERT_EQ(stat((temp_ / "x.html").c_str(), &page), 0);
  EXPECT_EQ(page.st_mode & 0777, 0640u);
  EXPECT_EQ(Tree(dir_ + "/x_files"),
            "images images/icn_OK16x16.png images/icn_OK_big.png notes.txt");
  EXPECT_EQ(ReadText(dir_ + "/x_files/notes.txt"), "mine");

  if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  for (const char* folder : {"y_files", "y_files/images"}) {
    const QByteArray path = QFile::encodeName(dir_ + "/" + folder);
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(path)));
    ASSERT_EQ(chown(path.constData(), 65534, 65534), 0);
    dialogs_.clear();
    ExportOne(entry, "y", "HTML files (*.html)");
    EXPECT_EQ(dialogs_, "ERROR/LOG_SAVE_FAILED/3 ") << folder;
    EXPECT_FALSE(QFileInfo::exists(dir_ + "/y.html")) << folder;
    EXPECT_EQ(Tree(dir_ + "/y_files", QDir::Files), "") << folder;
    QDir(dir_ + "/y_files").removeRecursively();
  }
}

// A name may take all the bytes the file system allows, whatever the export writes beside it
// first. A page's companion folder ("x_files" for "x.html") is one byte longer than the page's
// name, so the longest page is one byte short of the limit; a PDF makes nothing beside it and
// may take the whole limit. A page one byte longer fails whole.
TEST_F(HtmlExportTest, LongestNamesTheFileSystemTakesAreExported) {
  enum Export { ONE, ALL, BODY, PDF };
  const int longest = static_cast<int>(pathconf(QFile::encodeName(dir_).constData(), _PC_NAME_MAX));
  ASSERT_GT(longest, 20);
  const QString files_suffix = QStringLiteral("_files");
  const QString html_suffix = QStringLiteral(".html");
  const QString pdf_suffix = QStringLiteral(".pdf");
  const QString page_stem(longest - files_suffix.size(), QLatin1Char('n'));
  const QString page = page_stem + html_suffix;
  const QString companion = page_stem + files_suffix + "/";
  const QString small = companion + "images/icn_OK16x16.png";
  const QString big = companion + "images/icn_OK_big.png";
  const QString pdf = QString(longest - pdf_suffix.size(), QLatin1Char('p')) + pdf_suffix;
  const struct {
    const char* what;
    Export kind;
    QString name;
    QStringList files;  // empty when the export fails
  } cases[] = {
      {"entry", ONE, page, {page, small, big}},
      {"entries", ALL, page, {page, companion + "70.html", small, big}},
      {"body", BODY, page, {page, small}},
      {"PDF", PDF, pdf, {pdf}},
      {"page whose companion folder is too long", ONE, "n" + page, {}},
  };
  for (const auto& c : cases) {
    answer_ = dir_ + "/" + c.name;
    answer_filter_ = c.kind == PDF ? "PDF files (*.pdf)" : "HTML files (*.html)";
    // Onto new names, then over the files the first made.
    for (int pass = 0; pass < 2; ++pass) {
      dialogs_.clear();
      HtmlGenerator generator;
      if (c.kind == ONE || c.kind == PDF) {
        HtmlLogEntry entry = OkEntry("7", "Disk");
        generator.ExportLogEntry(entry, 0, "x", "H", "OK", "E", "FAIL");
      } else if (c.kind == ALL) {
        QVector<HtmlLogEntry> entries = {OkEntry("7", "A")};
        generator.ExportAllLogEntries(entries, "x", "H", "OK", "E", "FAIL");
      } else {
        generator.ExportHtml("<img src='" + kOkSmall + "'>", "x", "H", "OK", "E", "FAIL",
                             "SYSTEM_INFORMATION_HEADER");
      }
      EXPECT_EQ(dialogs_, QString(c.files.isEmpty() ? "E/FAIL/3 " : "H/OK/1 "))
          << c.what << " pass " << pass;
    }
    QStringList files = c.files;
    files.sort();
    EXPECT_EQ(Tree(dir_, QDir::Files), files.join(' ').toStdString()) << c.what;
    QDir(dir_).removeRecursively();
    QDir().mkpath(dir_);
  }
}

// Exports onto a small file system of the test's own, which a test fills: mounting it needs
// root.
class HtmlExportFullDiskTest : public HtmlExportTest {
 protected:
  void SetUp() override {
    HtmlExportTest::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
    ASSERT_TRUE(QDir().mkpath(disk_));
    if (mount("tmpfs", QFile::encodeName(disk_).constData(), "tmpfs", 0, "size=1m") != 0) {
      GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) {
      EXPECT_EQ(umount2(QFile::encodeName(disk_).constData(), MNT_DETACH), 0);
    }
    HtmlExportTest::TearDown();
  }

  // A file `name` on the disk that takes all the room left.
  void Fill(const QString& name) {
    const int fd = open(QFile::encodeName(disk_ + "/" + name).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
  }

  const QString disk_ = dir_ + "/disk";
  bool mounted_ = false;
};

// An entry whose PDF is some hundred kilobytes: more than the disk has left when full, but
// what it holds when empty.
HtmlLogEntry LargeEntry() {
  HtmlLogEntry entry = OkEntry("7", "Disk");
  for (int row = 0; row < 3000; ++row) {
    entry.html_ += "<p>" + QString::number(row * 7919) + " sector read back as written</p>";
  }
  return entry;
}

// A PDF that does not fit shows the error and leaves an earlier file of the chosen name as it
// was, with nothing of its own beside it; once there is room, it replaces that file.
TEST_F(HtmlExportFullDiskTest, PdfThatDoesNotFitLeavesTheEarlierFileWhole) {
  const std::string earlier(1000, 'e');
  const std::string pdf = (disk_ + "/p.pdf").toStdString();
  ASSERT_TRUE(harvel_test::WriteFile(pdf, earlier));
  ASSERT_EQ(chmod(pdf.c_str(), 0640), 0);
  Fill("fill");
  HtmlLogEntry entry = LargeEntry();
  ExportOne(entry, "disk/p.pdf", "PDF files (*.pdf)");
  EXPECT_EQ(dialogs_, "ERROR/LOG_SAVE_FAILED/3 ");
  const std::string kept = ReadFile(pdf);
  EXPECT_EQ(kept.size(), earlier.size());
  EXPECT_TRUE(kept == earlier);
  struct stat info;
  ASSERT_EQ(stat(pdf.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Tree(disk_), "fill p.pdf");

  ASSERT_EQ(unlink(QFile::encodeName(disk_ + "/fill").constData()), 0);
  dialogs_.clear();
  ExportOne(entry, "disk/p.pdf", "PDF files (*.pdf)");
  EXPECT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK/1 ");
  EXPECT_EQ(ReadFile(pdf).substr(0, 4), "%PDF");
  ASSERT_EQ(stat(pdf.c_str(), &info), 0);
  EXPECT_GT(info.st_size, 100 * 1024);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Tree(disk_), "p.pdf");
}

// A temporary folder too full for the printing: the export shows the error and leaves the
// earlier PDF of the name as it was; nothing of the printing is left in the folder.
TEST_F(HtmlExportFullDiskTest, PdfPrintedIntoAFullTemporaryFolderIsNotSaved) {
  const std::string earlier(5000, 'e');
  const std::string pdf = (dir_ + "/p.pdf").toStdString();
  ASSERT_TRUE(harvel_test::WriteFile(pdf, earlier));
  Fill("fill");
  const QByteArray tmpdir = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(disk_));
  HtmlLogEntry entry = LargeEntry();
  ExportOne(entry, "p.pdf", "PDF files (*.pdf)");
  if (tmpdir.isNull()) {
    qunsetenv("TMPDIR");
  } else {
    qputenv("TMPDIR", tmpdir);
  }
  EXPECT_EQ(dialogs_, "ERROR/LOG_SAVE_FAILED/3 ");
  EXPECT_TRUE(ReadFile(pdf) == earlier);
  EXPECT_EQ(Tree(disk_), "fill");
}

// One page of each kind, built from what the screens export: a log entry alone, an index
// with its entry pages, and the system information, of texts that hold control characters.
// Each is parsed as HTML: elements closed in order, a head of head elements only, every
// picture it names beside it, and no control character but tab and line ends; those the
// texts held show as escapes, in the PDF too.
TEST_F(HtmlExportTest, EveryExportedPageIsWellFormedAndItsPicturesAreThere) {
  HtmlGenerator generator;
  const LogGroup group = logtest::ControlCharactersGroup();
  QVector<HtmlLogEntry> entries;
  ASSERT_TRUE(generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL")));
  ASSERT_EQ(entries.size(), 1);
  answer_filter_ = "HTML files (*.html)";
  answer_ = dir_ + "/one.html";
  generator.ExportLogEntry(entries[0], 0, "x", "H", "OK", "E", "FAIL");
  entries.append(entries[0]);
  answer_ = dir_ + "/all.html";
  generator.ExportAllLogEntries(entries, "x", "H", "OK", "E", "FAIL");

  harvel_test::FakeModule module("TESTMODULE");
  harvel_test::FakeDevice* disk = module.AddDevice("DISK");
  disk->information_.details = {{"VENDOR\x1b[1m", "ANGLE\a"},
                                {"MODEL", std::string("Red\0HIDDEN", 10)}};
  disk->resources_ = {{{{"START", "0x10\b"}}, "MEMORY"}};
  QString system = generator.GenerateDeviceHeader(QStringLiteral("General"));
  generator.ReadSystemComponentInformation(system, disk, true);
  answer_ = dir_ + "/system.html";
  generator.ExportHtml(system, "x", "H", "OK", "E", "FAIL", "SYSTEM_INFORMATION_HEADER");
  answer_filter_ = "PDF files (*.pdf)";
  answer_ = dir_ + "/one.pdf";
  generator.ExportLogEntry(entries[0], 0, "x", "H", "OK", "E", "FAIL");
  ASSERT_EQ(dialogs_, "H/OK/1 H/OK/1 H/OK/1 H/OK/1 ");

  const QString entry_page = dir_ + "/all_files/" + entries[0].id_ + "0.html";
  for (const QString& page : {dir_ + "/one.html", entry_page}) {
    const QString text = ReadText(page);
    for (const char* shown : logtest::kShownControlTexts) {
      EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << " in " << page.toStdString();
    }
  }
  EXPECT_TRUE(ReadText(dir_ + "/all.html").contains("Test\\x1b[31mModule"));
  EXPECT_TRUE(ReadText(dir_ + "/system.html").contains("VENDOR\\x1b[1m:"));
  EXPECT_TRUE(ReadText(dir_ + "/system.html").contains("ANGLE\\x07"));
  EXPECT_TRUE(ReadText(dir_ + "/system.html").contains("0x10\\x08"));
  EXPECT_TRUE(ReadText(dir_ + "/system.html").contains("Red\\x00HIDDEN"));
  const QString printed = PdfLines(dir_ + "/one.pdf").join(QLatin1Char('\n'));
  EXPECT_TRUE(printed.contains("red \\x1b[31mvalue\\x1b[0m")) << printed.toStdString();
  EXPECT_TRUE(printed.contains("READ\\x1b[2J")) << printed.toStdString();
  for (const char* cut : {"Red\\x00HIDDEN", "Grey\\x00HIDDEN", "Blue\\x00HIDDEN"}) {
    EXPECT_TRUE(printed.contains(cut)) << cut << " in " << printed.toStdString();
  }
  EXPECT_FALSE(printed.contains(QChar(0x1B))) << printed.toStdString();

  const QStringList pages = {dir_ + "/one.html", dir_ + "/all.html", entry_page,
                             dir_ + "/system.html"};
  QProcess check;
  check.setProcessChannelMode(QProcess::MergedChannels);
  check.start(QStringLiteral("python3"), QStringList{QStringLiteral(CHECK_EXPORTED_HTML)} + pages);
  ASSERT_TRUE(check.waitForFinished(30000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

// Every file an export writes, pages, pictures and PDFs, is its owner's alone from the moment
// it is made beside its name, and takes the bits of a new file only once written.
TEST_F(HtmlExportTest, ExportedFilesAreOwnerOnlyUntilWritten) {
  harvel_test::MadeModes made;
  const struct {
    const char* name;
    const char* filter;
    const char* files;
  } cases[] = {
      {"x.html", "HTML files (*.html)",
       "x.html x_files/images/icn_OK16x16.png x_files/images/icn_OK_big.png"},
      {"x.pdf", "PDF files (*.pdf)", "x.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    made.modes().clear();
    dialogs_.clear();
    HtmlLogEntry entry = OkEntry("7", "Disk");
    ExportOne(entry, c.name, c.filter);
    EXPECT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK/1 ");
    const QStringList files = QString(c.files).split(' ');
    ASSERT_EQ(Tree(dir_, QDir::Files), c.files);
    EXPECT_EQ(made.modes(), std::vector<mode_t>(static_cast<size_t>(files.size()), 0600));
    for (const QString& file : files) {
      struct stat info;
      ASSERT_EQ(stat(QFile::encodeName(dir_ + "/" + file).constData(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0644u) << file.toStdString();
    }
    QDir(dir_).removeRecursively();
    QDir().mkpath(dir_);
  }
}

}  // namespace
