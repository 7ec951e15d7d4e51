// A PDF export that does not print the whole entry is never reported saved, an entry taller
// than one layout measures prints in parts, and no PDF ends on a page that shows nothing.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QResource>
#include <QStandardPaths>
#include <QStringList>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "LogTestSupport.h"
#include "PdfTools.h"
#include "logs/export/PdfExport.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlGenerator.h"
#include "mordu_service/InputRequest.h"
#include "support/Files.h"
#include "support/TempFolder.h"
#include "support/TestTranslations.h"

namespace {

using logtest::EntryWithMessages;

using pdf_export::PrintingStage;

// One device of `tests` tests, passed and failed in turn, of a message each; the last of
// `last_seconds` when that is not negative.
HtmlLogEntry EntryWithTests(int tests, double last_seconds = -1) {
  std::vector<LogTest> all;
  for (int t = 0; t < tests; ++t) {
    LogTest test;
    test.name_ = "CHECK_" + std::to_string(t);
    test.status_ = t % 2 == 0 ? "PASSED" : "FAILED";
    test.messages_ = logtest::MismatchMessages(1, t, 1714564800);
    if (t == tests - 1 && last_seconds >= 0) test.seconds_ = last_seconds;
    all.push_back(test);
  }
  const LogGroup group = logtest::FailedMemoryGroup(all);
  HtmlGenerator generator;
  QVector<HtmlLogEntry> entries;
  generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
  return entries.value(0);
}

class PdfExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTestTranslations();
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
  }
  void TearDown() override {
    // A printing let go ends before the next test.
    pdf_export::WaitForPrintingsLetGo();
    pdf_export::SetPrintingFileForTesting(nullptr);
    pdf_export::SetPrintingGateForTesting(nullptr);
    pdf_export::SetLayoutLimitsForTesting(0, 0);
    QResource::unregisterResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"));
  }

  void Export(HtmlLogEntry entry) {
    dialogs_.clear();
    HtmlGenerator generator;
    generator.ExportLogEntry(entry, 0, "harvel_diagnostics_log.html", "LOG_SAVED_HEADER",
                             "LOG_SAVED_OK", "ERROR", "LOG_SAVE_FAILED");
  }

  // The PDF's text, its pages parted by form feeds.
  QString Text() {
    return QString::fromUtf8(
        logtest::PdfToolOutput(QStringLiteral("pdftotext"), {path_, QStringLiteral("-")}));
  }

  harvel_test::TempFolder temp_;
  const QString dir_ = QString::fromStdString(temp_.path());
  const QString path_ = dir_ + QStringLiteral("/entry.pdf");
  QString dialogs_;
  const logtest::ChosenPdf chosen_{&path_, [this](const mordu_service::InputRequest& request) {
                                     dialogs_ += logtest::TitleAndText(request);
                                   }};
};

// Makes RLIMIT_FSIZE refuse writes past `bytes` while it lives, SIGXFSZ ignored.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &was_);
    signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = was_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &was_);
    std::signal(SIGXFSZ, signal_);
  }

 private:
  rlimit was_{};
  void (*signal_)(int) = nullptr;
};

// However the printer's file falls short, the export says it failed and the earlier PDF of
// the name stays as it was, alone in its folder; what the printer wrote has no name anywhere.
TEST_F(PdfExportTest, PdfThatIsNotWholeIsNeverSaved) {
  std::unique_ptr<FileSizeLimit> limit;
  const struct Case {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"a full temporary folder: no write goes through",
       [] {
         pdf_export::SetPrintingFileForTesting([] {
           const int fd = memfd_create("full", MFD_CLOEXEC | MFD_ALLOW_SEALING);
           fcntl(fd, F_ADD_SEALS, F_SEAL_GROW);
           return fd;
         });
       }},
      {"a temporary folder that takes the first 40,000 bytes",
       [&] {
         pdf_export::SetPrintingGateForTesting([&](PrintingStage stage, int) {
           if (stage == PrintingStage::kFirstPageLaidOut) limit.reset(new FileSizeLimit(40000));
           if (stage == PrintingStage::kPrinted) limit.reset();
         });
       }},
      {"a temporary folder that is not there",
       [this] { qputenv("TMPDIR", QFile::encodeName(dir_ + "/missing")); }},
      {"its trailer lost",
       [] {
         pdf_export::SetPrintingGateForTesting([](PrintingStage stage, int file) {
           if (stage == PrintingStage::kPrinted) {
             ASSERT_EQ(ftruncate(file, lseek(file, 0, SEEK_END) - 20), 0);
           }
         });
       }},
      {"an object not where its table says",
       [] {
         pdf_export::SetPrintingGateForTesting([](PrintingStage stage, int file) {
           if (stage == PrintingStage::kPrinted) {
             const std::string shifted = "\n\n\n";
             ASSERT_EQ(pwrite(file, shifted.data(), shifted.size(), 15), 3);
           }
         });
       }},
      {"a text of which no part lays out within what a layout measures",
       [] { pdf_export::SetLayoutLimitsForTesting(0, 20); }},
  };
  const QByteArray tmpdir = qgetenv("TMPDIR");
  const HtmlLogEntry entry = EntryWithMessages(1500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(harvel_test::WriteFile(path_.toStdString(), "earlier"));
    c.arrange();
    Export(entry);
    pdf_export::SetPrintingFileForTesting(nullptr);
    pdf_export::SetPrintingGateForTesting(nullptr);
    pdf_export::SetLayoutLimitsForTesting(0, 0);
    limit.reset();
    if (tmpdir.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", tmpdir);
    EXPECT_EQ(dialogs_, "ERROR/LOG_SAVE_FAILED ");
    EXPECT_EQ(harvel_test::ReadFile(path_.toStdString()), "earlier");
    EXPECT_EQ(QDir(dir_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("entry.pdf")});
  }
  // And with nothing in the way, the same entry is saved.
  Export(entry);
  EXPECT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
  EXPECT_EQ(harvel_test::ReadFile(path_.toStdString()).substr(0, 5), "%PDF-");
}

// While the printer writes, its file has no name in the temporary folder, nor anywhere else
// a signal ending the program could leave it.
TEST_F(PdfExportTest, PrintingLeavesNothingNamedInTheTemporaryFolder) {
  const QString temporary = dir_ + QStringLiteral("/tmp");
  ASSERT_TRUE(QDir().mkpath(temporary));
  const QByteArray tmpdir = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(temporary));
  QStringList meanwhile = {QStringLiteral("not seen")};
  pdf_export::SetPrintingGateForTesting([&](PrintingStage stage, int) {
    if (stage == PrintingStage::kFirstPageLaidOut) {
      meanwhile = QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                            QDir::NoDotAndDotDot);
    }
  });
  Export(EntryWithMessages(1500));
  if (tmpdir.isNull()) {
    qunsetenv("TMPDIR");
  } else {
    qputenv("TMPDIR", tmpdir);
  }
  EXPECT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
  EXPECT_EQ(meanwhile, QStringList());
  EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot),
            QStringList());
}

// An entry taller than one layout is trusted with prints in parts, a few pages each here,
// whether its height was guessed beforehand or measured once it was laid out whole: every
// message once and in order, the pages numbered on from part to part, the test after the long
// one at the end.
TEST_F(PdfExportTest, EntryTallerThanALayoutPrintsInPartsWithEveryMessage) {
  constexpr int kMessages = 3000;
  const HtmlLogEntry entry = EntryWithMessages(kMessages);
  const struct {
    const char* what;
    double part_height;
  } cases[] = {{"guessed", 4000}, {"measured", 1e12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pdf_export::SetLayoutLimitsForTesting(c.part_height, 9000);
    Export(entry);
    ASSERT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
    const QString text = Text();
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GT(pages.size(), 20);
    for (int page = 0; page < pages.size(); ++page) {
      const QStringList lines = pages[page].trimmed().split(QLatin1Char('\n'));
      EXPECT_EQ(lines.last().trimmed(), QString::number(page + 1));
      EXPECT_GT(lines.size(), 1) << "page " << page + 1 << " shows only its number";
    }
    int at = text.indexOf(QStringLiteral("MEMORY_PATTERN_TEST"));
    ASSERT_GE(at, 0);
    for (int i = 0; i < kMessages; ++i) {
      const QString message = QStringLiteral("Mismatch at A%1 ").arg(i);
      const int found = text.indexOf(message, at);
      ASSERT_GT(found, at) << i;
      EXPECT_EQ(text.indexOf(message, found + 1), -1) << i;
      at = found;
    }
    EXPECT_GT(text.indexOf(QStringLiteral("MEMORY_WALKING_ONES"), at), at);
  }
}

// One device whose one property is a dump of `length` characters without a blank.
std::string Dump(int length) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string dump(static_cast<size_t>(length), '0');
  for (int i = 0; i < length; ++i) dump[static_cast<size_t>(i)] = kDigits[i % 16];
  return dump;
}
HtmlLogEntry EntryWithValue(const std::string& value) {
  LogGroup group = logtest::SampleGroup();
  group.modules_[0].second.devices_[0].second.properties_.emplace_back("DUMP", value);
  HtmlGenerator generator;
  QVector<HtmlLogEntry> entries;
  generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
  return entries.value(0);
}

// A value too long for a part, its cell moved into rows of pages of text each, prints whole in
// parts: a part lays out the row the next one joins at only as far as tells where it starts,
// and the next part prints it. Every character once and in order, the pages numbered on.
TEST_F(PdfExportTest, LongValuePrintsInPartsWithEveryCharacterOnce) {
  const std::string dump = Dump(240000);
  const HtmlLogEntry entry = EntryWithValue(dump);
  for (const double part_height : {2500.0, 6000.0, 1e12}) {
    SCOPED_TRACE(part_height);
    pdf_export::SetLayoutLimitsForTesting(part_height, 0);
    Export(entry);
    ASSERT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
    const QStringList pages = Text().split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GT(pages.size(), 20);
    QString shown;
    for (int page = 0; page < pages.size(); ++page) {
      QStringList lines = pages[page].trimmed().split(QLatin1Char('\n'));
      ASSERT_EQ(lines.takeLast().trimmed(), QString::number(page + 1));
      shown += lines.join(QString());
    }
    shown.remove(QRegularExpression(QStringLiteral("\\s")));
    const QString value = QString::fromStdString(dump);
    const int at = shown.indexOf(QStringLiteral("DUMP:") + value);
    EXPECT_GE(at, 0);
    EXPECT_EQ(shown.indexOf(value, at + 6), -1);
  }
}

// A table of two columns whose long cell holds lines that do not wrap, the widest deep inside
// it: that line sets where the values start.
HtmlLogEntry EntryWithAWideLineDeepInACell() {
  QString cell;
  for (int line = 0; line < 200; ++line) {
    cell += QStringLiteral("<p style='white-space:nowrap'>") +
            (line == 130 ? QString::fromStdString(Dump(60)) : QStringLiteral("line%1").arg(line)) +
            QStringLiteral("</p>");
  }
  HtmlLogEntry entry;
  entry.html_ = QStringLiteral(
                    "<table width='100%' cellspacing='0' cellpadding='2'><tr><td width='40%'>NAME"
                    "</td><td width='60%'>first</td></tr><tr><td width='40%'>DUMP</td>"
                    "<td width='60%'>") +
                cell + QStringLiteral("</td></tr></table>");
  return entry;
}

// Where the first word `word` of page `page` starts, across the page, in the PDF's points.
double WordLeft(const QString& pdf, int page, const QString& word) {
  const QString number = QString::number(page);
  const QString boxes = QString::fromUtf8(logtest::PdfToolOutput(
      QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), number,
                                    QStringLiteral("-l"), number, pdf, QStringLiteral("-")}));
  const QRegularExpression box(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
  for (auto it = box.globalMatch(boxes); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    if (match.captured(2).startsWith(word)) return match.captured(1).toDouble();
  }
  ADD_FAILURE() << word.toStdString() << " is not on page " << page;
  return -1;
}

// One table keeps one width for each column however it is printed, as on the page laid out
// whole: the values of the rows before a long one start where the long one's does, also when
// what widens the long one stands deep inside it, and the results of the tests before one of a
// long duration where that one's does.
TEST_F(PdfExportTest, ATablePrintedInPartsKeepsTheColumnsOfTheWholeTable) {
  const struct {
    HtmlLogEntry entry;
    int page;  // where both words are
    QString one;
    QString other;
  } kCases[] = {
      {EntryWithValue(Dump(240000)), 1, QStringLiteral("disk0"),
       QStringLiteral("0123456789ABCDEF")},
      {EntryWithAWideLineDeepInACell(), 1, QStringLiteral("first"), QStringLiteral("line0")},
      // The longest result in the last rows.
      {EntryWithTests(400, 1234567.5), 1, QStringLiteral("PASSED"), QStringLiteral("(0s)")},
  };
  for (const auto& one : kCases) {
    SCOPED_TRACE(one.one.toStdString());
    std::vector<std::vector<double>> lefts;
    for (const double part_height : {1e12, 0.0, 2500.0}) {
      SCOPED_TRACE(part_height);
      pdf_export::SetLayoutLimitsForTesting(part_height, 0);
      Export(one.entry);
      ASSERT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
      lefts.push_back({WordLeft(path_, one.page, one.one), WordLeft(path_, one.page, one.other)});
      EXPECT_NEAR(lefts.back()[0], lefts.front()[0], 0.5);
      EXPECT_NEAR(lefts.back()[1], lefts.front()[1], 0.5);
    }
  }
}

// The pages where a part joins the one before are as full as any: an entry printed in parts
// of a few pages has the pages, each with the same lines, as it has laid out whole.
TEST_F(PdfExportTest, PagesWhereThePartsJoinAreAsFullAsTheOthers) {
  const HtmlLogEntry entry = EntryWithMessages(3000);
  pdf_export::SetLayoutLimitsForTesting(1e12, 0);
  Export(entry);
  ASSERT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
  const QStringList whole = Text().split(QLatin1Char('\f'));
  ASSERT_GT(whole.size(), 20);
  for (const double part_height : {4000.0, 9000.0}) {
    SCOPED_TRACE(part_height);
    pdf_export::SetLayoutLimitsForTesting(part_height, 0);
    Export(entry);
    ASSERT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
    const QStringList parted = Text().split(QLatin1Char('\f'));
    ASSERT_EQ(parted.size(), whole.size());
    for (int page = 0; page < whole.size(); ++page) {
      EXPECT_EQ(parted[page].toStdString(), whole[page].toStdString()) << "page " << page + 1;
    }
  }
}

// The rows of the last page of a PDF drawn at 30 DPI in grey, above the bottom margin where
// the page's number stands: some dark pixel when the page shows anything but its number.
bool LastPageShowsMoreThanItsNumber(const QString& pdf, int pages, const QString& image) {
  const QString page = QString::number(pages);
  logtest::PdfToolOutput(
      QStringLiteral("pdftoppm"),
      {QStringLiteral("-f"), page, QStringLiteral("-l"), page, QStringLiteral("-r"),
       QStringLiteral("30"), QStringLiteral("-gray"), QStringLiteral("-singlefile"), pdf, image});
  QFile file(image + QStringLiteral(".pgm"));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray pgm = file.readAll();
  // "P5\n<width> <height>\n255\n" and then a byte a pixel.
  const QList<QByteArray> head = pgm.left(32).split('\n');
  if (head.size() < 4 || head[0] != "P5") return false;
  const QList<QByteArray> size = head[1].split(' ');
  const int width = size.value(0).toInt();
  const int height = size.value(1).toInt();
  const int start = head[0].size() + head[1].size() + head[2].size() + 3;
  const int margin = 30 * 2 / 2.54;  // 2 cm
  for (int y = 0; y < height - margin; ++y) {
    for (int x = 0; x < width; ++x) {
      if (static_cast<unsigned char>(pgm[start + y * width + x]) < 128) return true;
    }
  }
  return false;
}

// The closing breaks of an entry that fall past the foot of its last page start no page of
// their own: for one device of 1 to 90 tests, the last page shows more than its number.
TEST_F(PdfExportTest, NoPdfEndsOnAPageOfItsNumberAlone) {
  QStringList blank;
  for (int tests = 1; tests <= 90; ++tests) {
    Export(EntryWithTests(tests));
    ASSERT_EQ(dialogs_, "LOG_SAVED_HEADER/LOG_SAVED_OK ") << tests;
    const int pages = Text().count(QLatin1Char('\f'));
    ASSERT_GT(pages, 0);
    if (!LastPageShowsMoreThanItsNumber(path_, pages, dir_ + QStringLiteral("/last"))) {
      blank << QString::number(tests);
    }
  }
  EXPECT_TRUE(blank.isEmpty()) << blank.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
