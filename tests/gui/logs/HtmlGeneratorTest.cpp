/*
 * Checks the HTML that HtmlGenerator makes from logged modules, tool plug-in reports, components
 * and BIOS data, and how a text view shows and copies such pages. Fragment builders such as Row,
 * Header and CodeCell spell out expected markup, and the tests compare it with a page character by
 * character or look for parts of it. Log data mostly starts as a SampleGroup, is changed, becomes
 * a whole page in ReadLogGroup, and is then cut and given word breaks by ShownHtml. The tests
 * share the default locale, the TZ variable, the DPI, the system root and the dialog hooks. SetUp
 * renews translations and locale; a test that changes one of the others sets it back at its end.
 */
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QLocale>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <type_traits>
#include <vector>

#include "LogTestSupport.h"
#include "core/KavriDpi.h"
#include "core/ShownBreak.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlEscape.h"
#include "logs/pages/HtmlGenerator.h"
#include "logs/pages/MessageTimes.h"
#include "logs/reading/LogStatusBit.h"
#include "mordu_service/InputRequest.h"
#include "shell/LogTextEdit.h"
#include "support/FakeModules.h"
#include "support/Files.h"
#include "support/QtFiles.h"
#include "support/TempFolder.h"
#include "support/TestTranslations.h"
#include "vantor/Settings.h"

// Reaches the generator's building blocks, whose exact output callers rely on.
class HtmlGeneratorTestAccess {
 public:
  // Keeps a reference and no copy, so the generator must outlive this object. A translation
  // context set on the generator before or after this call is the one the building blocks use.
  explicit HtmlGeneratorTestAccess(HtmlGenerator& g) : g_(g) {}
  QString RemovePontuaction(const std::string& text) { return g_.RemovePontuaction(text); }
  QString Time(qint64 t) { return g_.LocaleSafeTimeToString(t); }
  // The row colour is passed as #FFFFFF, but the rows that Row() expects hold no colour, so it
  // does not show up in the result. The HTML starts empty, so the result is exactly what one call
  // adds.
  QString Property(QString name, QString value, QString name_attributes, QString value_attributes) {
    QString html;
    g_.InsertProperty(html, name, value, QStringLiteral("#FFFFFF"), name_attributes,
                      value_attributes);
    return html;
  }
  // show_code decides whether the header ends in a result code cell. An empty code with show_code
  // set is not left blank but shown as "Invalid", as DeviceHeaderShowsInvalidCodeInRed checks.
  QString DeviceHeader(QString name, QString code, int flags, bool broken, bool show_code) {
    QString html;
    g_.InsertDeviceHeader(html, name, code, flags, broken, show_code);
    return html;
  }
  // The entry is both input and output: its broken_ is read and its status_ is written from the
  // flags, which is why it is taken by non-const reference.
  QString EntryHeader(HtmlLogEntry& entry, int flags) {
    return g_.CreateLogEntryHeader(entry, flags, true, QString(), QString());
  }

 private:
  HtmlGenerator& g_;
};

namespace {

// Tool plug-ins hand in any 32-bit status; every one must be a valid value of the type.
static_assert(std::is_same<std::underlying_type_t<HtmlLogEntryStatus>, int32_t>::value,
              "HtmlLogEntryStatus needs a fixed 32-bit type");

// The font list as it stands inside the style attributes of code cells and test results. It holds
// no quotes, as it is put between single quotes there.
const QString kFont = QStringLiteral("Segoe UI, Liberation Sans, sans-serif");

// A shown page without the places to break its long words.
QString Unbroken(QString shown) { return shown.remove(SHOWN_BREAK_HTML); }
using logtest::kNoon;
using logtest::SampleGroup;
// The text of 1714564800 seconds since 1970 in UTC, with the 12-hour format of the locale SetUp
// chooses. The exact page comparisons hold only with that zone and that locale.
const QString kNoonText = QStringLiteral("5/1/2024 12:00:00 PM");

// Base of the tests that need translated texts or a fixed time format. HtmlEscaped needs neither,
// so its test is a plain TEST.
class HtmlGeneratorTest : public ::testing::Test {
 protected:
  // Two tests make the system's locale the default and leave it so. Without the renewed locale
  // here, a later test in the same process would see other date and time texts than kNoonText.
  void SetUp() override {
    InstallTestTranslations();
    UseNonSystemLocale();
  }
};

// The fixed fragments, spelled out once here as a page must contain them.
QString Table() { return QStringLiteral("<table  width='100%' cellspacing='0' cellpadding='2'>"); }
// Name and value go in as they are, so the caller passes them escaped and the name with its colon.
// Empty attributes still leave the blank before them, as in "pre-wrap;' ><b>", and the exact
// comparisons need that blank.
QString Row(const QString& name, const QString& value, const QString& na = "width='40%'",
            const QString& va = "width='60%'") {
  return "<tr><td style='white-space:pre-wrap;' " + na + "><b>" + name +
         "</b></td><td style='padding-left: 35px; white-space:pre-wrap;' " + va + ">" + value +
         "</td></tr>";
}
// Opens two tables: an outer one of a single cell that draws the frame, and the inner one that
// takes the test rows. TestsTableEnd closes both, so the two must be used as a pair.
QString TestsTableBegin() {
  return QStringLiteral(
      "<table width='100%' cellspacing='0' cellpadding='0' border='1' style='background-color: "
      "#A7A7A7;border-color:#A7A7A7;border-collapse: collapse;border-spacing: 0;'>"
      "<tr><td><table width ='100%' cellspacing='0' cellpadding='5'>");
}
QString TestsTableEnd() { return QStringLiteral("</table></td></tr></table>"); }
// With three empty arguments this gives the layout alone, with "<img src=''": what a header
// without any result flag looks like.
QString Header(const QString& image, const QString& title, const QString& subtitle) {
  return "<table cellspacing='0' cellpadding='5'><tr><td width='0%' height='0%'><b><img src='" +
         image +
         "' height='50' width='50'></b></td><td width='100%' valign='bottom' "
         "style='font-size:14px'>"
         "<span style='font-size:18px;font-weight:bold'>" +
         title + "</span><br>" + subtitle + "</td></tr></table>";
}
// The code cell stands after the name. A header without a code has an empty cell before the name
// instead, so tests of that form write out the whole markup rather than call this with an empty
// cell.
QString DeviceHead(const QString& icon, const QString& name, const QString& code_cell) {
  return "<table cellspacing='0' cellpadding='3' style='margin: 5px 0px 0px;'><tr>"
         "<td width='100%' style='vertical-align: bottom;'><img src='" +
         icon + "'><b style='vertical-align: bottom;font-size:14px'> " + name + "</b></td>" +
         code_cell + "</tr></table><hr>";
}
// The background tells a usable code from an invalid one: #F2F2F2 goes with the logged "0",
// #CE4E34 with the word "Invalid". The code must come in escaped.
QString CodeCell(const QString& background, const QString& code) {
  return "<td width='0%' style=' border: 1px solid #999; white-space: nowrap; background:" +
         background + ";'><pre style='font-family:" + kFont +
         ";font-size:14px;'><span style='font-weight: bold;'>Result code</span>:" + code +
         "</pre></td>";
}

// Walks one sample group through ReadLogGroup with number 0 and "ALL", which keeps the module's
// whole content. The expected page is put together in the order the page has: result header,
// device header, properties, device messages, tests table.
TEST_F(HtmlGeneratorTest, LogGroupBecomesOneEntryPerModuleWithTheExactPage) {
  HtmlGenerator generator;
  const LogGroup group = SampleGroup();
  QVector<HtmlLogEntry> entries;
  ASSERT_TRUE(generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL")));
  ASSERT_EQ(entries.size(), 1);
  const HtmlLogEntry& entry = entries[0];
  EXPECT_EQ(entry.title_, QStringLiteral("Test module"));
  EXPECT_EQ(entry.date_, kNoonText);
  // The id is the group's number written in decimal, not a position in the list.
  EXPECT_EQ(entry.id_, QStringLiteral("1714564800"));
  EXPECT_EQ(entry.status_, ENTRY_FAILED);
  EXPECT_FALSE(entry.broken_);
  // After reading, no translation context may stay set, as it would decide how the next text given
  // to the same generator is looked up.
  EXPECT_TRUE(generator.translation_context().isNull());

  const QString ok = QStringLiteral(":/kavri/Resources/Images/Statuses/icn_OK16x16.png");
  const QString error = QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Error16x16.png");
  // The large picture, title and subtitle sum up the whole module: one failed test is enough for
  // "Failed", although another test of the same device passed.
  QString expected = Header(QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Error_big.png"),
                            QStringLiteral("Failed"), QStringLiteral("At least one test failed"));
  // The device's picture shows the error while its code cell holds the logged "0" on the plain
  // background: the code does not follow from the test results.
  expected += DeviceHead(error, QStringLiteral("Disk"), CodeCell(QStringLiteral("#F2F2F2"), "0"));
  // Keys are looked up first, and what comes back is escaped.
  expected += Table() + Row("Device id:", "disk0") + Row("Maker:", "a &lt; b &amp; c") + "</table>";
  // A device message is a property row too, with its time in the name's place. The time gets no
  // colon and no width, and the message takes the full width.
  expected += Table() +
              Row(kNoonText, "Error Disk not found", QString(), QStringLiteral("width='100%'")) +
              "</table>";
  // Rows of the tests table alternate between #FFFFFF and #EEEEEE. A test's messages stand in
  // paragraphs inside the same cell as its time and name, not in rows of their own.
  expected += TestsTableBegin();
  expected += "<tr bgcolor='#FFFFFF'><td width='100%'>" + kNoonText + " - Quick test" +
              "<p style='margin:5px 0px;padding: 0px;'>5/1/2024 12:00:01 PM - <i><b>Message</b> "
              "Reading  sector  12 </i></p></td><td width='0%' valign='top'><img src='" +
              ok + "'></td><td width='100%' style='white-space:nowrap;' valign='top'>" +
              "<pre style='font-family: " + kFont + ";'>Passed (1.5s)</pre></td></tr>";
  // A test without messages has no paragraph at all. Durations appear without padding, so 1.5 and
  // 120.25 keep one and two decimals.
  expected +=
      "<tr bgcolor='#EEEEEE'><td width='100%'>5/1/2024 12:00:03 PM - SLOW</td>"
      "<td width='0%' valign='top'><img src='" +
      error + "'></td><td width='100%' style='white-space:nowrap;' valign='top'>" +
      "<pre style='font-family: " + kFont + ";'>Failed (120.25s)</pre></td></tr>";
  expected += TestsTableEnd() + "<br><br><br>";
  // Both sides are turned into std::string so that gtest prints readable pages when they differ.
  EXPECT_EQ(entry.html_.toStdString(), expected.toStdString());
}

// Puts markup into the places a module's text can enter the page (device name, result code,
// property name and value, message parameter, resource name and value, module name) and expects
// entities instead of tags.
TEST_F(HtmlGeneratorTest, LogTextsStayTextInThePage) {
  HtmlGenerator generator;
  LogGroup group = SampleGroup();
  // A reference into the group, so the changes below reach the page that is read from it.
  LogDevice& device = group.modules_[0].second.devices_[0].second;
  device.display_name_ = "<script>alert(1)</script>";
  device.result_code_ = "<b>";
  // The value holds a single quote because the page's attributes are written in single quotes:
  // left as it is, the quote could end an attribute and start a new one.
  device.properties_.emplace_back("<i>", "x' onload='y");
  device.tests_[0].messages_[0].parameters_ = {"<img src=x>"};
  device.resources_.push_back({"<IO>", {{0, {{"Base", "</td>"}}}}});
  // The name is stored twice, as the key of the module list and in the module itself, and both are
  // set so that they agree.
  group.modules_[0].first = group.modules_[0].second.name_ = "<Mod>";
  QVector<HtmlLogEntry> entries;
  generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
  const QString html = entries[0].html_;
  EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
  EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
  EXPECT_TRUE(html.contains(QStringLiteral("Result code</span>:&lt;b&gt;</pre>")));
  EXPECT_TRUE(html.contains(QStringLiteral("x&#39; onload=&#39;y")));
  EXPECT_TRUE(html.contains(QStringLiteral("&lt;img src=x&gt;")));
  EXPECT_TRUE(html.contains(QStringLiteral(">&lt;IO&gt;<")));
  EXPECT_TRUE(html.contains(QStringLiteral(">&lt;/td&gt;<")));
  // The title stays plain text for the screens and is escaped where it enters a page.
  EXPECT_EQ(entries[0].title_, QStringLiteral("<Mod>"));
  // A page's html_ is already escaped while its title_ is not, so joining has to escape the title
  // for the caption and leave the body alone. Escaping both would show the body's tags as text.
  const HtmlLogEntry joined = generator.CreateLogEntryAllModules(entries);
  EXPECT_TRUE(joined.html_.contains(QStringLiteral("<b>&lt;Mod&gt;</b></caption>")));
}

// The control characters of a text as "U+XXXX " each, but tab, LF and CR: none may be left in
// a page, as none is in a browser's or checker's eyes.
std::string RawControls(const QString& text) {
  std::string found;
  for (const QChar c : text) {
    const ushort u = c.unicode();
    // Covers 0x00 to 0x1F but for tab, LF and CR, then 0x7F to 0x9F. The no-break space 0xA0 is
    // just past the range and counts as text.
    if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || (u >= 0x7F && u <= 0x9F)) {
      // The number is padded to four hexadecimal digits, so an escape character is reported as
      // "U+001b ". An empty result means that none was found.
      found += QStringLiteral("U+%1 ").arg(u, 4, 16, QLatin1Char('0')).toStdString();
    }
  }
  return found;
}

// Control characters in what modules report show as the console shows them, in the page as
// built, as shown and joined under its module caption, and in the view's text; tabs stay.
TEST_F(HtmlGeneratorTest, ControlCharactersShowAsEscapes) {
  HtmlGenerator generator;
  const LogGroup group = logtest::ControlCharactersGroup();
  QVector<HtmlLogEntry> whole;
  QVector<HtmlLogEntry> shown;
  ASSERT_TRUE(generator.ReadLogGroup(whole, &group, 0, QStringLiteral("ALL")));
  // ReadShownLogGroup makes the page already cut and with its word breaks, while ReadLogGroup
  // keeps the logged length. Both have to escape alike.
  ASSERT_TRUE(generator.ReadShownLogGroup(shown, &group));
  ASSERT_EQ(whole.size(), 1);
  ASSERT_EQ(shown.size(), 1);
  const QString joined = generator.CreateLogEntryAllModules(whole).html_;
  QTextEdit view;
  // ShowShownPage takes a page that is ready for the screen. ShowPage, used further down, is given
  // the page as ReadLogGroup built it.
  HtmlGenerator::ShowShownPage(&view, shown[0].html_);
  // Word breaks could split one of the expected texts, so they are taken out of the shown page
  // before the search.
  const QString pages[] = {whole[0].html_, Unbroken(shown[0].html_), joined, view.toPlainText()};
  for (const QString& page : pages) {
    for (const char* text : logtest::kShownControlTexts) {
      EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << " in " << page.toStdString();
    }
    EXPECT_EQ(RawControls(page), "");
  }
  EXPECT_TRUE(joined.contains(QStringLiteral("<b>Test\\x1b[31mModule</b></caption>")));
  // The title is the module's name as logged, which the screens match modules by.
  EXPECT_EQ(whole[0].title_, QStringLiteral("Test\x1b[31mModule"));
}

TEST(HtmlEscaped, MarkupBecomesEntitiesAndControlsEscapes) {
  // A character outside the first 65536, held as two QChars. It checks that escaping, which looks
  // at control characters, leaves both halves untouched and in order.
  const QString pair = QString::fromUcs4(U"\U0001F600");
  // The cases sit on the borders of the escaped range: 0x80 and 0x9F become "\x80" and "\x9f",
  // while 0xA0 right after them stays. Tab, CR and LF stay as they are, and an empty text gives an
  // empty one.
  const struct {
    QString text;
    QString escaped;
  } cases[] = {
      {QStringLiteral("plain \u00e9 text"), QStringLiteral("plain \u00e9 text")},
      {QStringLiteral("<a href=\"x\">'&'</a>"),
       QStringLiteral("&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;")},
      {QStringLiteral("\x1b[31m\a\b\f\x7f\t\r\n"), QStringLiteral("\\x1b[31m\\x07\\x08\\x0c\\x7f\t\r\n")},
      {QString(QChar(0)) + QChar(0x80) + QChar(0x9B) + QChar(0x9F) + QChar(0xA0) + pair,
       QStringLiteral("\\x00\\x80\\x9b\\x9f") + QChar(0xA0) + pair},
      {QStringLiteral("a&b\x1b<"), QStringLiteral("a&amp;b\\x1b&lt;")},
      {QString(), QString()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HtmlEscaped(c.text).toStdString(), c.escaped.toStdString()) << c.text.toStdString();
  }
}

// The same module is read twice and only the asked number differs, so the difference between the
// pages comes from the number: 5 does not match the group, 3000000000 does.
TEST_F(HtmlGeneratorTest, ModuleOutsideTheFilterKeepsOnlyItsHeader) {
  HtmlGenerator generator;
  LogGroup group = SampleGroup();
  // Kept in 32 signed bits, 3000000000 would turn into -1294967296.
  group.number_ = 3000000000LL;  // beyond 31 bits: the id must not wrap negative
  QVector<HtmlLogEntry> entries;
  generator.ReadLogGroup(entries, &group, 5, QStringLiteral("testmodule"));
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].id_, QStringLiteral("3000000000"));
  EXPECT_TRUE(entries[0].date_.isEmpty());
  // A module that does not match still gets its entry with id and result header, so a list of logs
  // can show how it ended. Only the date and the device content are missing.
  EXPECT_EQ(entries[0].html_,
            Header(QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Error_big.png"),
                   QStringLiteral("Failed"), QStringLiteral("At least one test failed")));
  // Cleared so that entries[0] below can only come from the second call.
  entries.clear();
  generator.ReadLogGroup(entries, &group, 3000000000LL, QStringLiteral("testmodule"));
  EXPECT_FALSE(entries[0].date_.isEmpty());
  // Without a group the call reports false rather than reading through the null pointer.
  EXPECT_FALSE(generator.ReadLogGroup(entries, nullptr, 0, QStringLiteral("ALL")));
}

// Several result bits can be set at once, and the header shows one result. The table fixes which
// one wins and which picture, title and status go with it.
TEST_F(HtmlGeneratorTest, HeaderFollowsThePrecedenceOfResults) {
  HtmlGenerator generator;
  HtmlGeneratorTestAccess access(generator);
  // Of the bits set here the highest one wins: 0x24 holds 0x20 and 0x04 and gives "Failed", 0x1C
  // holds 0x10, 0x08 and 0x04 and gives "Warning", 0x07 gives "Passed". The broken mark is no bit
  // but comes from the entry, and it wins over 0x04.
  struct Case {
    int flags;
    bool broken;
    int status;
    const char* image;
    const char* title;
  } cases[] = {
      {0x24, false, ENTRY_FAILED, "icn_Error_big.png", "Failed"},
      {0x04, true, ENTRY_BROKEN, "icn_Broken_big.png", "Broken log"},
      {0x1C, false, ENTRY_WARNING, "icn_Warning_big.png", "Warning"},
      {0x0C, false, ENTRY_ABORTED, "icn_Aborted_big.png", "Aborted"},
      {0x07, false, ENTRY_SUCCESS, "icn_OK_big.png", "Passed"},
      {0x03, false, ENTRY_INVALID, "icn_Invalid_big.png", "Invalid"},
      {0x01, false, ENTRY_NOT_APPLICABLE, "icn_Unsupported_big.png", "Not applicable"},
  };
  for (const Case& c : cases) {
    // A new entry for each case, so that a status written by the case before cannot make this one
    // pass.
    HtmlLogEntry entry;
    entry.broken_ = c.broken;
    const QString header = access.EntryHeader(entry, c.flags);
    EXPECT_EQ(entry.status_, c.status) << c.flags;
    EXPECT_TRUE(header.contains(QString(":/kavri/Resources/Images/Statuses/") + c.image))
        << c.flags;
    EXPECT_TRUE(header.contains(QString(">") + c.title + "</span>")) << c.flags;
  }
  // With no bit set there is nothing to tell, so the status the entry already has must stay and
  // the header comes out without picture and texts.
  HtmlLogEntry none;
  none.status_ = ENTRY_WARNING;
  EXPECT_EQ(access.EntryHeader(none, 0), Header(QString(), QString(), QString()));
  EXPECT_EQ(none.status_, ENTRY_WARNING);
}

TEST_F(HtmlGeneratorTest, DeviceHeaderShowsInvalidCodeInRed) {
  HtmlGenerator generator;
  HtmlGeneratorTestAccess access(generator);
  // Flag 0x04 gives the OK picture, yet the missing code is still marked invalid in its cell:
  // picture and code are decided apart from each other.
  EXPECT_EQ(access.DeviceHeader("Disk", QString(), 0x04, false, true),
            DeviceHead(":/kavri/Resources/Images/Statuses/icn_OK16x16.png", "Disk",
                       CodeCell("#CE4E34", "Invalid")));
  // Flags of 0 leave the picture's source empty, but the img tag stays.
  EXPECT_EQ(
      access.DeviceHeader("Disk", QString(), 0, false, false),
      "<table cellspacing='0' cellpadding='3' style='margin: 5px 0px 0px;'><tr>"
      "<td  style='vertical-align: bottom; horizontal-align: right;'></td>"
      "<td width='100%' style='vertical-align: bottom;'><img src=''><b style='vertical-align: "
      "bottom;font-size:14px'> Disk</b></td></tr></table><hr>");
}

// RemovePontuaction looks up a sentence word by word. These cases fix what it does with the
// characters around a word.
TEST_F(HtmlGeneratorTest, SentencesTranslateWordByWord) {
  HtmlGenerator generator;
  // Words such as DISK are looked up in this context, so it has to be set before the first call.
  generator.set_translation_context(QStringLiteral("TestModule"));
  HtmlGeneratorTestAccess access(generator);
  // Each word in the result is followed by a blank, the last one too. Trailing marks are set aside
  // for the lookup and put back, so "DISK:," gives "Disk"-like handling only where a lookup
  // succeeds and here stays "DISK:, ". A bar inside a word is dropped first, so "DI|SK" is found
  // as DISK. Two blanks between words stay two.
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"READING DISK", "Reading Disk "},
      {"DISK.", "Disk. "},
      {"DI|SK", "Disk "},
      {"one two three", "one two three "},
      {"DISK:,", "DISK:, "},
      {"a  b", "a  b "},
      {"SECTOR?", "sector? "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(access.RemovePontuaction(c.text).toStdString(), c.result) << c.text;
  }
}

// A name may already end in a colon, and a translated one may end in the full-width colon U+FF1A.
// Both count, so that no second colon is added.
TEST_F(HtmlGeneratorTest, PropertyNameGetsOneColon) {
  HtmlGenerator generator;
  HtmlGeneratorTestAccess access(generator);
  EXPECT_EQ(access.Property("Vendor", "A", "width='40%'", "width='60%'"), Row("Vendor:", "A"));
  EXPECT_EQ(access.Property("Vendor:", "A", "width='40%'", "width='60%'"), Row("Vendor:", "A"));
  EXPECT_EQ(access.Property(QString("Name") + QChar(0xFF1A), "A", "width='40%'", "width='60%'"),
            Row(QString("Name") + QChar(0xFF1A), "A"));
  // An empty name stays empty and gets no colon. Such rows serve as blank lines between resource
  // records.
  EXPECT_EQ(access.Property(QString(), QString(), QString(), "width='100%'"),
            Row(QString(), QString(), QString(), "width='100%'"));
}

TEST_F(HtmlGeneratorTest, TimeFollowsTheDefaultLocale) {
  HtmlGenerator generator;
  HtmlGeneratorTestAccess access(generator);
  EXPECT_EQ(access.Time(kNoon), kNoonText);
  // While the default locale is the system's, the date takes the system's short format and the
  // time a fixed 24-hour form with seconds, so noon reads "12:00:00" whatever the system prefers.
  QLocale::setDefault(QLocale::system());
  // The date is taken from the same instant in local time, so the expected text stays right in a
  // time zone where this instant falls on another day.
  QDateTime noon;
  noon.setSecsSinceEpoch(kNoon);
  EXPECT_EQ(access.Time(kNoon),
            QLocale::system().toString(noon.date(), QLocale::ShortFormat) + " 12:00:00");
}

// The times of a page are those of the clock in the machine's time zone, daylight saving
// included, however many of them the page holds, as each time alone gives it.
TEST_F(HtmlGeneratorTest, PageTimesFollowTheTimeZoneWithItsDaylightSaving) {
  // Whether TZ was set is kept apart from its value, because qgetenv gives an empty array both for
  // an unset variable and for an empty one, and the two are put back differently.
  const bool had_zone = qEnvironmentVariableIsSet("TZ");
  const QByteArray zone = qgetenv("TZ");
  qputenv("TZ", "Europe/Berlin");
  // The C library reads TZ again here. Without this call it could go on converting with the zone
  // it read before.
  tzset();
  // Around the changes of 2024 (31 March and 27 October, 01:00 UTC), before 1970, and past
  // the end of 2037, where the clock's library does not convert.
  const std::vector<qint64> times = {kNoon,      1711846799, 1711846800, 1711850400, 1729990799,
                                     1729990800, 1729994400, 0,          -1,         -31536000,
                                     2145916799, 2145916800, 2219486400, kNoon};
  // Both ways of writing a time are checked. The system locale comes second because it stays the
  // default from then on.
  for (const bool system_locale : {false, true}) {
    if (system_locale) QLocale::setDefault(QLocale::system());
    // A fresh sample for each locale, whose first test then holds the listed times and no other
    // message.
    LogGroup group = SampleGroup();
    LogTest& test = group.modules_[0].second.devices_[0].second.tests_[0];
    test.messages_.clear();
    for (const qint64 time : times) {
      LogMessage message;
      message.time_ = time;
      message.kind_ = "MESSAGE";
      message.text_ = "TICK";
      test.messages_.push_back(message);
    }
    // Made after the locale is chosen and anew for each round, so that nothing a generator may
    // keep from one locale serves the other.
    HtmlGenerator generator;
    HtmlGeneratorTestAccess access(generator);
    QVector<HtmlLogEntry> entries;
    generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
    ASSERT_EQ(entries.size(), 1);
    // Position of the last match. Searching on from there checks the order as well, and makes the
    // second kNoon at the end of the list match its own paragraph instead of the first one.
    int at = 0;
    for (const qint64 time : times) {
      // The expected text comes from converting the one time alone. In Berlin 1711846799 is
      // 01:59:59 and the next second 03:00:00, while 1729990799 is 02:59:59 and the next second
      // 02:00:00 again, so an offset carried from one message to the next would show here.
      const QString expected =
          "<p style='margin:5px 0px;padding: 0px;'>" + access.Time(time) + " - ";
      at = entries[0].html_.indexOf(expected, at);
      ASSERT_GE(at, 0) << time << " " << expected.toStdString() << " system " << system_locale;
      // One step past the match, or the next search could find the same paragraph again.
      ++at;
    }
  }
  // A variable that was unset has to be unset again: an empty TZ is not the same as none.
  if (had_zone) {
    qputenv("TZ", zone);
  } else {
    qunsetenv("TZ");
  }
  // The library takes up the restored zone, which the UTC texts of other tests depend on.
  tzset();
}

TEST_F(HtmlGeneratorTest, TimeKeepsAll64Bits) {
  HtmlGenerator generator;
  HtmlGeneratorTestAccess access(generator);
  // The first time lies beyond the signed 32-bit limit of 2147483647 and the second before 1970.
  // The third is 2 to the power of 32 plus 43200, so cut to 32 bits it would read as noon of 1
  // January 1970.
  const struct {
    qint64 time;
    const char* text;
  } cases[] = {
      {2219486400LL, "5/1/2040 12:00:00 PM"},
      {-1, "12/31/1969 11:59:59 PM"},
      {4295010496LL, "2/7/2106 6:28:16 PM"},
  };
  for (const auto& c : cases) EXPECT_EQ(access.Time(c.time), QString(c.text)) << c.time;
}

// The joined entry takes its title and status from the first module: the second one failed, yet
// the result stays ENTRY_WARNING. Callers that need the worst status cannot read it from here.
TEST_F(HtmlGeneratorTest, AllModulesEntryJoinsBodiesUnderCaptions) {
  HtmlGenerator generator;
  HtmlLogEntry first;
  first.title_ = "One";
  first.date_ = "d1";
  first.id_ = "1";
  first.status_ = ENTRY_WARNING;
  first.html_ = "<p>1</p>";
  HtmlLogEntry second = first;
  second.title_ = "Two";
  second.status_ = ENTRY_FAILED;
  second.html_ = "<p>2</p>";
  const HtmlLogEntry joined = generator.CreateLogEntryAllModules({first, second});
  // The start of a module's part in the joined page. The body follows directly, and
  // "</table></td></tr><br>" ends the part in exactly this order of closing tags.
  auto caption = [](const QString& name) {
    return "<table cellspacing='10' cellpadding='3' style='margin: 5px 0px 0px; border: 1px solid  "
           "#D8D8D8;' width='100%'><caption style='background-color: #D8D8D8; padding: 5px; "
           "font-family: Segoe UI, Liberation Sans, sans-serif; font-size:18px; text-align:left;' "
           "width= '100%' "
           "height='20px'><b>" +
           name + "</b></caption><tr><td>";
  };
  EXPECT_EQ(joined.title_, "One");
  EXPECT_EQ(joined.status_, ENTRY_WARNING);
  EXPECT_EQ(joined.html_, caption("One") + "<p>1</p></table></td></tr><br>" + caption("Two") +
                              "<p>2</p></table></td></tr><br>");
  // An empty list gives an entry without a page, and no first module is read.
  EXPECT_TRUE(generator.CreateLogEntryAllModules({}).html_.isEmpty());
}

// `length` characters of text in cells of a value's length, that spend as much of a shown page.
QString TextOfLength(int length) {
  QString html;
  // Stays within the limit of a single value in each cell, so that only the page's limit can cut
  // the result. For SHOWN_VALUE_LENGTH + 5 this gives one full cell and one of 5 characters; for 0
  // it gives nothing.
  for (; length > 0; length -= SHOWN_VALUE_LENGTH) {
    html += "<td>" + QString(std::min(length, SHOWN_VALUE_LENGTH), QLatin1Char('a')) + "</td>";
  }
  return html;
}

// The shown page keeps every text as logged up to its cut: one limit holds for each text and
// one for the whole page, and a run of combining marks is cut like a text that reaches it.
TEST_F(HtmlGeneratorTest, ShownPageKeepsItsTextsAsLoggedUpToTheirCut) {
  auto n = [](const QString& unit, int count) { return unit.repeated(count); };
  // The number in the mark counts characters as a reader sees them, so an entity, an escape or a
  // surrogate pair adds 1.
  auto cut = [](int not_shown) { return "<i>" + SHOWN_TEXT_CUT_MARK.arg(not_shown) + "</i>"; };
  const QString smile = QString::fromUcs4(U"\U0001F600");
  const QString acute(QChar(0x301));
  const QString joiner(QChar(0x200D));
  const int page = SHOWN_PAGE_LENGTH;
  const int value = SHOWN_VALUE_LENGTH;
  const int short_text = SHOWN_SHORT_TEXT_LENGTH;
  const int marks = SHOWN_MARKS_IN_A_ROW;
  // Leaves exactly one character of the page's limit. The next text longer than that shows one
  // character and then the mark.
  const QString spent = TextOfLength(page - 1);
  // The expected texts show how the limits meet. After `spent`, a text of short_text + 1
  // characters shows one and counts short_text as cut. Once the limit is reached, a text of up to
  // short_text characters is still whole, and a longer one leaves just a mark with its full
  // length. In the case of marks the cut takes the one mark too many and the "c" behind it, hence
  // 2.
  struct Case {
    const char* what;
    QString html;
    QString shown;
  } cases[] = {
      {"a long word and blanks stay as logged",
       "<td>" + n("a", 3000) + " \n " + n("b", 3000) + "</td>",
       "<td>" + n("a", 3000) + " \n " + n("b", 3000) + "</td>"},
      {"tags, attributes and style sheets are no text",
       "<td title='" + n("x", page) + "' alt=\"a>" + n("y", page) + "\"><style>" + n("z", page) +
           "</style>",
       "<td title='" + n("x", page) + "' alt=\"a>" + n("y", page) + "\"><style>" + n("z", page) +
           "</style>"},
      {"a text of a value's limit is whole, a longer one is cut there and the next shown",
       "<td>" + n("a", value) + "</td><td>" + n("b", value + 5) + "</td><td>c</td>",
       "<td>" + n("a", value) + "</td><td>" + n("b", value) + cut(5) + "</td><td>c</td>"},
      {"a value's limit counts an entity as one character",
       "<td>" + n("&amp;", value + 1) + "</td>", "<td>" + n("&amp;", value) + cut(1) + "</td>"},
      {"texts of the page's limit are whole", TextOfLength(page), TextOfLength(page)},
      {"the text that reaches the limit is cut there",
       TextOfLength(page - 10) + "<td>" + n("b", 300) + "</td>",
       TextOfLength(page - 10) + "<td>" + n("b", 10) + cut(290) + "</td>"},
      {"after it a short text is whole and a longer one the mark alone",
       spent + "<td>" + n("b", short_text + 1) + "</td><td>" + n("c", short_text) + "</td><td>" +
           n("d", short_text + 1) + "</td>",
       spent + "<td>b" + cut(short_text) + "</td><td>" + n("c", short_text) + "</td><td>" +
           cut(short_text + 1) + "</td>"},
      {"the escape of a control character is one character and stays whole",
       "<td>" + n("a", value - 1) + n("\\x1b", 3) + "</td>",
       "<td>" + n("a", value - 1) + "\\x1b" + cut(2) + "</td>"},
      {"an entity is one character and stays whole",
       spent + "<td>&amp;&#39;" + n("x", short_text) + "</td>",
       spent + "<td>&amp;" + cut(short_text + 1) + "</td>"},
      {"a surrogate pair stays whole", spent + n(smile, short_text),
       spent + smile + cut(short_text - 1)},
      {"marks on one character are cut past the limit",
       "<td>a" + n(acute, marks) + "b" + n(acute, marks + 1) + "c</td>",
       "<td>a" + n(acute, marks) + "b" + n(acute, marks) + cut(2) + "</td>"},
      {"joiners count with the marks", "e" + n(joiner + acute, marks / 2 + 1),
       "e" + n(joiner + acute, marks / 2) + cut(2)},
  };
  for (const Case& c : cases) {
    // The breaks are taken out because they are put into long words on purpose and have a test of
    // their own. What is left must match exactly.
    EXPECT_EQ(Unbroken(HtmlGenerator::ShownHtml(c.html)).toStdString(), c.shown.toStdString())
        << c.what;
  }
}

// Only a word the view cannot break gets places to break, one after every SHOWN_BREAK_SPACING
// characters, and never inside a character.
TEST_F(HtmlGeneratorTest, OnlyALongWordGetsPlacesToBreak) {
  auto n = [](const QString& unit, int count) { return unit.repeated(count); };
  const int w = LONG_WORD_LENGTH;
  // The border is between w and w + 1 characters without a place to break. A tag ends the word, so
  // two words of w in neighbouring texts need no help. In the last case each repeat counts as two
  // characters, 2 * (w / 2 + 1) in all, which is more than w only if the entity does not end the
  // word.
  struct Case {
    const char* what;
    QString html;
    bool holds;
  } cases[] = {
      {"a word of the limit", "<td>" + n("a", w) + "</td>", false},
      {"a longer word", "<td>b " + n("a", w + 1) + "</td>", true},
      {"many words", n(n("a", w - 1) + " ", 10), false},
      {"ideographs break between each other", n(QString(QChar(0x4E00)), 3 * w), false},
      {"words apart in two texts", n("a", w) + "<b>" + n("a", w) + "</b>", false},
      {"an attribute is no text", "<td title='" + n("x", 3 * w) + "'>", false},
      {"an entity breaks no line", n("1&lt;", w / 2 + 1), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HtmlGenerator::ShownHtml(c.html).contains(SHOWN_BREAK_HTML), c.holds) << c.what;
  }

  const int every = SHOWN_BREAK_SPACING;
  // A single word of two letters: the change from "a" to "b" makes visible that the spacing runs
  // on through the word and does not start anew.
  const QString cut_by_breaks = HtmlGenerator::ShownHtml(n("a", 3 * every + 1) + n("b", w));
  // After three full parts one "a" is left over, so the fourth part takes every - 1 of the "b"s
  // before its break.
  EXPECT_TRUE(cut_by_breaks.startsWith(n(n("a", every) + SHOWN_BREAK_HTML, 3) + "a" +
                                       n("b", every - 1) + SHOWN_BREAK_HTML + n("b", every)))
      << cut_by_breaks.left(300).toStdString();
  // One is taken off the word's length because no break follows its last character. With a spacing
  // of 10, a word of 50 characters would get 4 breaks and one of 51 would get 5.
  EXPECT_EQ(cut_by_breaks.count(SHOWN_BREAK_HTML), (3 * every + 1 + w - 1) / every);
  // A mark on the letter, a letter of two halves and an entity each stay with what they belong to.
  const QString acute(QChar(0x301));
  // One letter outside the first 65536 characters, so two QChars. A break between the halves would
  // leave two invalid ones.
  const QString bold_a = QString::fromUcs4(U"\U0001D400");
  // Each text places its special character exactly where a break is due. The break has to move
  // behind the whole character, so the first part ends with its mark, its second half or its
  // closing semicolon.
  const struct {
    QString logged;
    QString first_part;
  } whole[] = {
      {n("a", every - 1) + "e" + acute + n("a", w), n("a", every - 1) + "e" + acute},
      {n("a", every - 1) + bold_a + n("a", w), n("a", every - 1) + bold_a},
      {n("a", every - 1) + "&amp;" + n("a", w), n("a", every - 1) + "&amp;"},
  };
  for (const auto& c : whole) {
    const QString shown = HtmlGenerator::ShownHtml(c.logged);
    EXPECT_EQ(shown.left(shown.indexOf(SHOWN_BREAK_HTML)), c.first_part);
    // Taking the breaks out has to give back the input, so nothing else in a text below the limits
    // may change.
    EXPECT_EQ(Unbroken(shown), c.logged);
  }
  // A zero-width space the log holds is set apart from the breaks.
  EXPECT_EQ(HtmlGenerator::ShownHtml("<td>a" + QString(QChar(0x200B)) + "b</td>"),
            "<td>a" + SHOWN_LOGGED_ZERO_WIDTH_SPACE_HTML + "b</td>");
}

// An entry logged with a value of megabytes, or with many long values: the screens show it
// cut as one page, an exported page keeps it as logged.
TEST_F(HtmlGeneratorTest, LongValuesAreShownCutButExportedWhole) {
  // A value of 1048576 hexadecimal digits. It holds nothing that gets escaped, so the logged text
  // can be searched for in the page as it is.
  std::string value;
  for (int i = 0; i < 1024 * 1024; ++i) value += "0123456789ABCDEF"[i % 16];
  LogGroup group = SampleGroup();
  auto& properties = group.modules_[0].second.devices_[0].second.properties_;
  // The order matters below: DUMP comes first and is cut at the value's limit, and the 20 PART
  // rows after it use up the rest of the page.
  properties.emplace_back("DUMP", value);
  for (int i = 0; i < 20; ++i) properties.emplace_back("PART", value.substr(0, 149000));
  HtmlGenerator generator;
  QVector<HtmlLogEntry> entries;
  generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
  ASSERT_EQ(entries.size(), 1);
  HtmlLogEntry& entry = entries[0];
  const QString logged = QString::fromStdString(value);
  // The page built from the log holds the value in one piece. The cuts come from ShownHtml alone,
  // so the export can start from the same entry.
  ASSERT_TRUE(entry.html_.contains(">" + logged + "<"));

  const QString broken = HtmlGenerator::ShownHtml(entry.html_);
  EXPECT_TRUE(broken.contains(SHOWN_BREAK_HTML));
  const QString shown = Unbroken(broken);
  // What stands before the value is unchanged by the cut, so its position in the whole page is
  // also its position in the shown one.
  const int value_at = entry.html_.indexOf(logged);
  const QString before = entry.html_.left(value_at);
  ASSERT_TRUE(shown.startsWith(before));
  const int mark_at = shown.indexOf(QStringLiteral("<i>"), value_at);
  const int shown_length = mark_at - value_at;
  EXPECT_EQ(shown_length, SHOWN_VALUE_LENGTH);
  EXPECT_EQ(shown.mid(value_at, shown_length), logged.left(shown_length));
  // The mark has to follow the last shown digit directly and name the rest, here 1048576 less
  // SHOWN_VALUE_LENGTH.
  EXPECT_TRUE(shown.mid(mark_at).startsWith(
      "<i>" + SHOWN_TEXT_CUT_MARK.arg(logged.size() - shown_length) + "</i></td>"));
  // The parts after it are shown cut as it is while the page lasts: the one that reaches the
  // page's limit is cut there, and the rows after that are counted.
  const int parts = shown.count(QStringLiteral("<b>PART:</b>"));
  // A lower bound: each part costs at most a value's length and the price of a block, and the text
  // before them is counted by its full length, tags included.
  EXPECT_GE(parts, (SHOWN_PAGE_LENGTH - before.size()) / (SHOWN_VALUE_LENGTH + SHOWN_BLOCK_COST));
  // All shown parts but the last are cut at the value's limit and so carry the same number. The
  // last one meets the page's limit and shows a different one.
  EXPECT_EQ(shown.count(SHOWN_TEXT_CUT_MARK.arg(149000 - SHOWN_VALUE_LENGTH)), parts - 1);
  // Shown and counted rows must add up to the 20 that were logged.
  EXPECT_TRUE(shown.contains(SHOWN_LIST_CUT_MARK.arg(SHOWN_ROWS.arg(20 - parts))));
  // The bound is the page without its long values, plus the text limit, plus 100 characters for
  // the markup of each of the 21 long rows.
  EXPECT_LT(shown.size(),
            entry.html_.size() - logged.size() - 20 * 149000 + SHOWN_PAGE_LENGTH + 21 * 100);
  // Ordinary headers and names stay free of breaks, which only the long values need.
  EXPECT_FALSE(HtmlGenerator::ShownHtml(before).contains(SHOWN_BREAK_HTML));
  // The markup behind the last cell has to survive the cut, or the tables would stay open.
  EXPECT_TRUE(shown.endsWith(entry.html_.mid(entry.html_.lastIndexOf(QStringLiteral("</td>")))));

  harvel_test::TempFolder temp;
  const QString page = QString::fromStdString(temp / "long.html");
  // The hooks stand in for the dialogs, which would wait for a user. This one also sets the
  // filter, through a pointer that may be null, and it refers to the local `page`, so it must be
  // taken out before the test ends.
  ReportDialogs::SetSaveFileChooserForTesting(
      [&](QWidget*, const QString&, const QString&, const QString&, QString* selected) {
        if (selected != nullptr) *selected = QStringLiteral("HTML files (*.html)");
        return page;
      });
  ReportDialogs::SetResultDialogForTesting([](QWidget*, mordu_service::InputRequest& request) {
    request.answer_ = mordu_service::ANSWER_OK;
  });
  // The entry goes in with its whole html_. That the shown version was made from it before has not
  // changed it, as ShownHtml returns a new text.
  generator.ExportLogEntry(entry, 0, "harvel_diagnostics_log.html", "LOG_SAVED_HEADER",
                           "LOG_SAVED_OK", "ERROR", "LOG_SAVE_FAILED");
  ReportDialogs::SetSaveFileChooserForTesting(nullptr);
  ReportDialogs::SetResultDialogForTesting(nullptr);
  const QString exported = harvel_test::ReadText(page);
  EXPECT_TRUE(exported.contains(">" + logged + "<"));
  // Counts only the PART rows: the DUMP value starts with the same 149000 digits but goes on with
  // another digit instead of "<".
  EXPECT_EQ(exported.count(">" + logged.left(149000) + "<"), 20);
  EXPECT_FALSE(exported.contains("value cut"));
}

// Past the page's limit, rows, tables and paragraphs are shown only while they hold a status
// picture; the others in a row leave one mark of how many are not shown. A long list shows its
// first items, and what follows it shows as usual.
TEST_F(HtmlGeneratorTest, ShownPageCutsLongListsButKeepsTheirHeaders) {
  auto n = [](const QString& unit, int count) { return unit.repeated(count); };
  // Inside a table the mark has to be a row, with a cell across three columns. Between tables and
  // in a cell it is a paragraph.
  auto rows = [](const QString& what) {
    return "<tr><td colspan='3'><i>" + SHOWN_LIST_CUT_MARK.arg(what) + "</i></td></tr>";
  };
  auto paragraph = [](const QString& what) {
    return "<p><i>" + SHOWN_LIST_CUT_MARK.arg(what) + "</i></p>";
  };
  // Uses up the whole limit, so the first item after it is already past it.
  const QString spent = TextOfLength(SHOWN_PAGE_LENGTH);
  const QString row = "<tr><td>name</td><td>value</td></tr>";
  const QString picture = "<img src='s.png'>";
  // The picture makes the row one that stays. Its messages hold none and go, while its short texts
  // are still shown.
  const QString test_row =
      "<tr><td>test" + n("<p>message</p>", 3) + "</td><td>" + picture + "</td><td>PASSED</td></tr>";
  // Counts follow the rows a reader sees: a row that merely holds a nested table of two rows adds
  // 2 and not 3, and a row of empty cells adds nothing. Left-out items with just lines, breaks or
  // indents between them share one mark, but a kept row ends the count and a new one starts after
  // it. A list longer than SHOWN_LIST_ITEMS is cut even while the page has room.
  struct Case {
    const char* what;
    QString html;
    QString shown;
  } cases[] = {
      {"rows are shown while the limit lasts", "<table>" + n(row, 3) + "</table>",
       "<table>" + n(row, 3) + "</table>"},
      {"later rows leave one row of mark",
       spent + "<table><tr><td>" + picture + "</td></tr>" + n(row, 3) + "</table>",
       spent + "<table><tr><td>" + picture + "</td></tr>" + rows(SHOWN_ROWS.arg(3)) + "</table>"},
      {"a test row stays, its messages go", spent + "<table>" + test_row + "</table>",
       spent + "<table><tr><td>test" + paragraph(SHOWN_MESSAGES.arg(3)) + "</td><td>" + picture +
           "</td><td>PASSED</td></tr></table>"},
      {"a table without a picture goes whole, counting the rows a user sees",
       spent + "<table><tr><td><table>" + n(row, 2) + "</table></td></tr></table>" + "<p>m</p>",
       spent + paragraph(SHOWN_ROWS.arg(2) + ", " + SHOWN_ONE_MESSAGE)},
      {"lines, breaks and indents between left-out items keep one mark",
       spent + "<table>" + row + "</table><hr><br><blockquote><blockquote><table>" + n(row, 2) +
           "</table></blockquote></blockquote><br><table>" + row + "</table>",
       spent + paragraph(SHOWN_ROWS.arg(4))},
      {"a blank row is seen by nobody",
       spent + "<table>" + row + "<tr><td><b></b></td><td></td></tr>" + row + "</table>",
       spent + paragraph(SHOWN_ROWS.arg(2))},
      {"a long list is cut within itself and what follows it shows",
       "<table>" + n(row, SHOWN_LIST_ITEMS + 3) + "</table><table><tr><td>" +
           n("<p>message</p>", SHOWN_LIST_ITEMS + 1) + "</td></tr>" + row + "</table>",
       "<table>" + n(row, SHOWN_LIST_ITEMS) + rows(SHOWN_ROWS.arg(3)) + "</table><table><tr><td>" +
           n("<p>message</p>", SHOWN_LIST_ITEMS) + paragraph(SHOWN_ONE_MESSAGE) + "</td></tr>" +
           row + "</table>"},
      {"an empty table leaves no mark", spent + "<table></table><br>", spent + "<br>"},
      {"rows after a kept one are counted apart",
       spent + "<table>" + row + "<tr><td>" + picture + "</td></tr>" + row + "</table>",
       spent + "<table>" + rows(SHOWN_ONE_ROW) + "<tr><td>" + picture + "</td></tr>" +
           rows(SHOWN_ONE_ROW) + "</table>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Unbroken(HtmlGenerator::ShownHtml(c.html)).toStdString(), c.shown.toStdString())
        << c.what;
  }

  // Kept items have a limit of their own: here a table and its row each, while a table of
  // pictures has its reserve left; what follows the first one left out is counted with it.
  const int kept = (SHOWN_PAGE_LENGTH - SHOWN_KEPT_RESERVE - 1) / (2 * SHOWN_BLOCK_COST) + 1;
  // `kept` above rounds up, because a table is still shown whole when any of the limit is left as
  // it starts: with 100 left and 30 per table, 99 / 30 + 1 gives 4. Two more tables are passed in,
  // and the mark has to count exactly those two although they hold pictures.
  const QString headers = HtmlGenerator::ShownHtml(
      spent + n("<table><tr><td>" + picture + "</td></tr></table>", kept + 2));
  EXPECT_EQ(headers.count(picture), kept);
  EXPECT_TRUE(headers.endsWith(paragraph(SHOWN_ROWS.arg(2))));
}

// A test that logged thousands of messages: the page shows the first ones, the mark with how
// many are left out, and every test and device after them; an export keeps them all.
TEST_F(HtmlGeneratorTest, ThousandsOfMessagesAreShownCutButExportedWhole) {
  LogGroup group = SampleGroup();
  // A copy, changed step by step and inserted twice below. The sample's own device stays as the
  // last one and shows whether the page is complete to its end.
  LogDevice device = group.modules_[0].second.devices_[0].second;
  device.messages_.clear();
  LogTest test;
  test.name_ = "PATTERN";
  test.status_ = "FAILED";
  // The address makes each message different, so counting the common start of the text counts
  // messages.
  for (int i = 0; i < 10000; ++i) {
    LogMessage message;
    message.kind_ = "ERROR";
    message.text_ = "Data mismatch at address " + std::to_string(4096 + 8 * i);
    test.messages_.push_back(message);
  }
  device.tests_ = {test};
  // The same object serves as a second test: it keeps the status FAILED but has no messages, so
  // its header has to show up behind the long list.
  test.name_ = "WALKING_ONES";
  test.messages_.clear();
  device.tests_.push_back(test);
  for (int i = 0; i < 20000; ++i) device.properties_.emplace_back("ROW", std::to_string(i));
  auto& devices = group.modules_[0].second.devices_;
  devices.insert(devices.begin(), {"dimm0", device});
  // Changed after the first insertion, which copied the device, so the two differ in their shown
  // name only.
  device.display_name_ = "SECOND_DIMM";
  devices.insert(devices.begin() + 1, {"dimm1", device});
  HtmlGenerator generator;
  QVector<HtmlLogEntry> entries;
  generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
  ASSERT_EQ(entries.size(), 1);
  const QString& logged = entries[0].html_;
  const QString shown = HtmlGenerator::ShownHtml(logged);

  // Each device shows the first rows of its list; the messages are shown while the page lasts,
  // and every message is either shown or counted by a mark.
  // (after the UDI and the vendor).
  EXPECT_EQ(shown.count(QStringLiteral("<b>ROW:</b>")), 2 * (SHOWN_LIST_ITEMS - 2));
  // Each device has 20002 rows, the 20000 added ones and the two before them. The mark counts what
  // is left after the first SHOWN_LIST_ITEMS.
  EXPECT_EQ(shown.count(SHOWN_LIST_CUT_MARK.arg(SHOWN_ROWS.arg(20002 - SHOWN_LIST_ITEMS))), 2);
  // Sums up what the marks name. The shown messages and this sum have to give 2 * 10000, so none
  // is lost without a trace.
  int counted = 0;
  const QRegularExpression marks(QStringLiteral("list cut: (\\d+) messages"));
  for (auto found = marks.globalMatch(shown); found.hasNext();) {
    counted += found.next().captured(1).toInt();
  }
  EXPECT_EQ(shown.count(QStringLiteral("Data mismatch")) + counted, 20000);
  // An upper bound, since the page's limit may end a list before its own limit does.
  EXPECT_LE(shown.count(QStringLiteral("Data mismatch")), 2 * SHOWN_LIST_ITEMS);
  for (const QString& kept :
       {QStringLiteral("SECOND_DIMM"), QStringLiteral("PATTERN"), QStringLiteral("WALKING_ONES")}) {
    EXPECT_EQ(shown.count(kept), logged.count(kept)) << kept.toStdString();
  }
  // Pictures carry the results of tests and devices, so the cut must not take a single one away.
  EXPECT_EQ(shown.count(QStringLiteral("<img")), logged.count(QStringLiteral("<img")));
  EXPECT_LT(shown.size(), 2 * SHOWN_PAGE_LENGTH + 100000);
  // The entry's own page still has every message, which is what an export writes.
  EXPECT_EQ(logged.count(QStringLiteral("Data mismatch")), 20000);
}

// What a user copies from a shown page is what the log holds: a long value as logged, a cut
// one up to its cut with the mark's text, as it shows. Every page wraps between words; a long
// word breaks at the places the page gives it, which the copy leaves out.
TEST_F(HtmlGeneratorTest, CopyingFromAShownPageGivesTheLoggedText) {
  std::string value;
  // A fixed seed gives the same text in each run. The unsigned type wraps on overflow by
  // definition, which the generator formula relies on.
  quint32 state = 11;
  for (int i = 0; i < 300000; ++i) {
    state = state * 1103515245u + 12345u;
    // The upper bits are used because the low bits of such a generator repeat quickly. The set
    // holds "&" and "<", so the copy also shows whether entities come back as single characters.
    value += "0123456789abcdefghijklmnopqrstuvwxyz&<"[(state >> 16) % 38];
  }
  const QString logged = QString::fromStdString(value);
  LogTextEdit view(nullptr);
  view.setReadOnly(true);
  view.setTextInteractionFlags(Qt::TextSelectableByMouse);
  view.resize(780, 430);
  view.show();
  // The keys below are sent to the view as to a window a user has in front, so it is shown first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // Selects the text of the view's block that starts with `start` and copies it with Ctrl+C.
  auto copy = [&view](const QString& start, QString* html = nullptr) {
    // find() returns the match as a selection. The cursor is set to its start and then drawn to
    // the end of the block, so the copy holds the whole value and not just the searched words.
    QTextCursor cursor = view.document()->find(start);
    if (cursor.isNull()) return QStringLiteral("(not shown)");
    cursor.setPosition(cursor.selectionStart());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
    // Emptied first, or the result of an earlier copy could pass for this one.
    QApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    if (html != nullptr) *html = QApplication::clipboard()->mimeData()->html();
    return QApplication::clipboard()->text();
  };
  // One value exactly at the limit, which must come back whole, and one beyond it, which must come
  // back with its mark.
  for (const int length : {SHOWN_VALUE_LENGTH, 300000}) {
    LogGroup group = SampleGroup();
    group.modules_[0].second.devices_[0].second.properties_.emplace_back(
        "DUMP", value.substr(0, static_cast<size_t>(length)));
    HtmlGenerator generator;
    QVector<HtmlLogEntry> entries;
    generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
    ASSERT_EQ(entries.size(), 1);
    // Shows the page as logged: ShowPage applies the cut and the breaks itself.
    HtmlGenerator::ShowPage(&view, entries[0].html_);
    EXPECT_EQ(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QString html;
    const QString copied = copy(logged.left(12), &html);
    // The copied HTML is checked apart from the plain text, as the clipboard holds both forms and
    // the breaks have to be missing from each.
    EXPECT_FALSE(html.contains(QChar(0x200B))) << length;
    if (length <= SHOWN_VALUE_LENGTH) {
      EXPECT_EQ(copied, logged.left(length)) << length;
    } else {
      // An escaped character of the log is one of the value's characters.
      const int shown = copied.indexOf(SHOWN_TEXT_CUT_MARK.left(9));
      EXPECT_EQ(shown, SHOWN_VALUE_LENGTH) << length;
      EXPECT_EQ(copied, logged.left(shown) + SHOWN_TEXT_CUT_MARK.arg(length - shown)) << length;
    }
  }
  // A zero-width space the log holds is copied.
  const QString spaced = logged.left(100).toHtmlEscaped() + QChar(0x200B) + " word";
  // Here U+200B is part of the log. It must be told apart from the breaks, which a copy leaves
  // out.
  HtmlGenerator::ShowPage(&view, "<p>" + spaced + "</p>");
  EXPECT_EQ(copy(logged.left(12)), logged.left(100) + QChar(0x200B) + " word");

  // The status pictures are no text of the log: the copied text leaves them out, the copied
  // page keeps them, and an object mark the log holds is copied.
  LogGroup group = SampleGroup();
  // The literal is split because a "b" right after \xBC would be read as another hexadecimal
  // digit. The three bytes are U+FFFC in UTF-8, the character a text document also uses for a
  // picture.
  group.modules_[0].second.devices_[0].second.properties_.emplace_back("MARK",
                                                                       "a\xEF\xBF\xBC"
                                                                       "b");
  HtmlGenerator generator;
  QVector<HtmlLogEntry> entries;
  generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
  ASSERT_EQ(entries.size(), 1);
  HtmlGenerator::ShowPage(&view, entries[0].html_);
  view.selectAll();
  QApplication::clipboard()->clear();
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  const QString text = QApplication::clipboard()->text();
  EXPECT_TRUE(text.contains(QStringLiteral("Quick test"))) << text.toStdString();
  // The page has several status pictures, each standing as U+FFFC in the document, so a count of 1
  // means that the logged one alone was copied.
  EXPECT_EQ(text.count(QChar(0xFFFC)), 1) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("a") + QChar(0xFFFC) + QStringLiteral("b")));
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->html().contains(QStringLiteral("<img")));
}

// The rows of a shown tests table are no table inside a table's cell (each such cell is laid
// out twice for each time its table is), yet the page shows the same text in the same blocks,
// as tall, with the frame's lines drawn by frames around the rows; the view's scroll bar stays
// as needed.
TEST_F(HtmlGeneratorTest, ShownTestsTablesAreNoNestedTablesAndShowTheSameText) {
  // The texts of a document's blocks as the view lays them out, hidden ones left out, and
  // without the line breaks after a table (the view lays the first out on the table's line).
  auto shown_blocks = [](const QTextDocument& document) {
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      // QTextBlock::text() holds a line break within a block as U+2028. A block left empty without
      // them is skipped, so the two documents may differ in such blocks.
      const QString text = block.text().remove(QChar::LineSeparator);
      if (block.isVisible() && !text.isEmpty()) blocks << text;
    }
    return blocks.join(QLatin1Char('\n')).toStdString();
  };
  // Tables in a table's cell; the tests tables' frames.
  auto nested_tables = [](QTextDocument& document) {
    // Walks the frame tree with a list of its own instead of recursion. A table counts when its
    // direct parent frame is a table; one that stands in a plain frame does not.
    int nested = 0;
    std::vector<QTextFrame*> walked = {document.rootFrame()};
    while (!walked.empty()) {
      QTextFrame* frame = walked.back();
      walked.pop_back();
      for (QTextFrame* child : frame->childFrames()) {
        if (qobject_cast<QTextTable*>(child) != nullptr && qobject_cast<QTextTable*>(frame)) {
          ++nested;
        }
        walked.push_back(child);
      }
    }
    return nested;
  };
  struct Case {
    const char* name;
    int tests;     // of the sample's device; 0: none
    int messages;  // of each
  };
  // -1 keeps the sample's own tests. 400 tests of 3 messages each are enough to make the page cut
  // its lists, so the frames are checked around marks as well.
  const Case cases[] = {{"sample", -1, 0}, {"no tests", 0, 0}, {"cut tests", 400, 3}};
  LogTextEdit view(nullptr);
  LogTextEdit as_written_view(nullptr);  // the page set as written, for its height
  // Both views get the same size and wrapping, since their heights are compared later.
  for (LogTextEdit* v : {&view, &as_written_view}) {
    v->setReadOnly(true);
    v->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    v->resize(780, 430);
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
  }
  // The same text and marks, with `nested` tables in table cells (-1: as many as written),
  // laid out as tall but for a pixel.
  auto expect_as_written = [&](const QString& html, int nested, const char* name) {
    // A plain document without any view shows what the markup itself says, as the measure for text
    // and nesting.
    QTextDocument as_written;
    as_written.setHtml(html);
    HtmlGenerator::ShowShownPage(&view, html);
    EXPECT_EQ(shown_blocks(*view.document()), shown_blocks(as_written)) << name;
    EXPECT_EQ(nested_tables(*view.document()), nested < 0 ? nested_tables(as_written) : nested)
        << name;
    // With the device's messages' times as every view draws them: the heights compare the
    // frames.
    QTextDocument* written = as_written_view.document();
    const QSizeF page = written->pageSize();
    // The page size is taken away while the text and its times go in and is put back before the
    // height is read. The height depends on where lines wrap, and so on the view's width.
    written->setPageSize(QSizeF(0, 0));
    as_written_view.setHtml(html);
    KeepMessageTimesOnOneLine(&as_written_view);
    written->setPageSize(page);
    // One pixel of difference is allowed, for the frames drawn instead of the outer table.
    EXPECT_NEAR(view.document()->size().height(), as_written_view.document()->size().height(), 1)
        << name;
  };
  QVector<HtmlLogEntry> modules;
  for (const Case& c : cases) {
    LogGroup group = SampleGroup();
    LogDevice& device = group.modules_[0].second.devices_[0].second;
    if (c.tests >= 0) {
      device.tests_.clear();
      for (int t = 0; t < c.tests; ++t) {
        LogTest test = SampleGroup().modules_[0].second.devices_[0].second.tests_[0];
        test.name_ = "TEST_" + std::to_string(t);
        // The sample's test has a single message, so growing the list to 3 fills it with two
        // copies of the first.
        test.messages_.resize(static_cast<size_t>(c.messages), test.messages_[0]);
        device.tests_.push_back(test);
      }
    }
    HtmlGenerator generator;
    QVector<HtmlLogEntry> entries;
    generator.ReadShownLogGroup(entries, &group);
    ASSERT_EQ(entries.size(), 1);
    QTextDocument as_written;
    as_written.setHtml(entries[0].html_);
    // Makes sure the markup really nests a table when there are tests. Otherwise the check for
    // none in the view would pass without showing anything.
    EXPECT_EQ(nested_tables(as_written), c.tests == 0 ? 0 : 1) << c.name;
    expect_as_written(entries[0].html_, 0, c.name);
    modules.append(entries[0]);
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded) << c.name;
    // Under the policy "as needed" the bar must be there exactly when the page is taller than the
    // viewport.
    EXPECT_EQ(view.verticalScrollBar()->isVisible(),
              view.document()->size().height() > view.viewport()->height())
        << c.name;
  }
  // In a page of all modules the tests tables stand in module tables' cells, where they keep
  // their frame tables.
  HtmlGenerator generator;
  expect_as_written(generator.CreateLogEntryAllModules(modules).html_, -1, "all modules");
  HtmlGenerator::ShowShownPage(&view, modules.last().html_);
  // A page copied whole keeps its text.
  view.selectAll();
  QApplication::clipboard()->clear();
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  // TEST_199 lies deep among the 400 tests, far below what the view shows at once, so finding it
  // means that the copy is not limited to the visible part.
  EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("TEST_199")));
}

// Words wrap between words on every page, also beside a word too long for a line.
TEST_F(HtmlGeneratorTest, WordsWrapBetweenWordsBesideALongWord) {
  QString note;
  // The phrase has 23 characters and ends in a blank, so 27 of them, 621 characters, make the
  // note. It fills several lines at either resolution.
  for (int i = 0; note.size() < 600; ++i) note += QStringLiteral("could drive pass after ");
  LogGroup group = SampleGroup();
  auto& properties = group.modules_[0].second.devices_[0].second.properties_;
  properties.emplace_back("DUMP", std::string(5000, 'F'));
  properties.emplace_back("NOTE", note.toStdString());
  HtmlGenerator generator;
  QVector<HtmlLogEntry> entries;
  generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
  ASSERT_EQ(entries.size(), 1);
  for (const int dpi : {96, 192}) {
    // Set before the view is made and the page is shown, so that both take up the same resolution.
    KavriDpi::SetPhysicalDpiForTesting(dpi);
    LogTextEdit view(nullptr);
    view.resize(780, 430);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    HtmlGenerator::ShowPage(&view, entries[0].html_);
    const QTextBlock block = view.document()->find(note.left(30)).block();
    ASSERT_TRUE(block.isValid());
    const QTextLayout* layout = block.layout();
    // At least three lines, so the loop below, which leaves out the last one, has something to
    // check.
    ASSERT_GT(layout->lineCount(), 2) << dpi;
    for (int i = 0; i + 1 < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      // A line broken between words keeps the blank before the break as its last character. Any
      // other character there means that a word was split.
      const QChar last = block.text().at(line.textStart() + line.textLength() - 1);
      EXPECT_EQ(last, QLatin1Char(' ')) << "line " << i << " at " << dpi << " DPI";
    }
    const QTextBlock dump = view.document()->find(QStringLiteral("FFFFFFFFFF")).block();
    // The long value must still break within the view. On a single line it would run far past the
    // right edge.
    EXPECT_GT(dump.layout()->lineCount(), 20) << dpi;
  }
  // The override outlives the test, so it is taken back here for the tests after it.
  KavriDpi::SetPhysicalDpiForTesting(0);
}

// At 192 DPI the page's own pixel sizes double; a logged text that reads like a style is
// shown as logged.
TEST_F(HtmlGeneratorTest, ShownPageScalesOnlyItsOwnFontSizes) {
  LogGroup group = SampleGroup();
  group.modules_[0].second.devices_[0].second.properties_.emplace_back(
      "STYLE", "<b style='font-size:10px'>font-size:10px</b>");
  HtmlGenerator generator;
  QVector<HtmlLogEntry> entries;
  generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
  ASSERT_EQ(entries.size(), 1);
  KavriDpi::SetPhysicalDpiForTesting(192);
  // The order in which a page is shown: cut first, then scaled. The scaling sees the logged style
  // in its escaped form and has to tell it from the page's own attributes.
  const QString shown = KavriDpi::ScaleHtmlFontSizes(HtmlGenerator::ShownHtml(entries[0].html_));
  KavriDpi::SetPhysicalDpiForTesting(0);
  EXPECT_TRUE(shown.contains(">&lt;b style=&#39;font-size:10px&#39;&gt;font-size:10px&lt;/b&gt;<"))
      << shown.toStdString();
  // The title's 18 pixels become 36, and the 14 of the code cell below become 28.
  EXPECT_TRUE(shown.contains("<span style='font-size:36px;font-weight:bold'>"));
  EXPECT_TRUE(shown.contains(";font-size:28px;'>"));
  EXPECT_FALSE(shown.contains("font-size:14px"));
  // 20px would be the logged 10px doubled, that is, a changed log text.
  EXPECT_FALSE(shown.contains("font-size:20px"));
}

// Reads a component without resources and then one with two records, to show that the empty row
// stands between records and not behind the last one.
TEST_F(HtmlGeneratorTest, ComponentInformationSeparatesResourcesOnlyBetweenRecords) {
  HtmlGenerator generator;
  generator.set_translation_context("TestModule");
  harvel_test::FakeDevice component;
  component.information_.name = "DISK";
  // One detail whose name is a key with a translation in this context, and one that already ends
  // in a colon and must not get a second.
  component.information_.details = {{"MODEL", "<WD>"}, {"Size:", "1 TB"}};
  QString html;
  EXPECT_TRUE(generator.ReadSystemComponentInformation(html, &component, true));
  EXPECT_EQ(html, generator.GenerateDeviceHeader("Disk") + Table() +
                      Row("Disk model:", "&lt;WD&gt;") + Row("Size:", "1 TB") + "</table><br>");

  component.resources_ = {{{{"Base", "0x10"}}, "IO"}, {{{"Line", "14"}}, "IRQ"}};
  // The page is added to the text passed in, so it starts empty for the second reading.
  html.clear();
  generator.ReadSystemComponentInformation(html, &component, false);
  // The heading is a table of its own, and the records follow in one table inside three indents.
  // Each record starts with its type, then its own values.
  const QString resources =
      Table() + Row("Resources:", QString(), "width='100%'", "width='0%'") + "</table>" +
      "<blockquote style='margin: 0px 0px 0px 5px'>"
      "<blockquote style='margin: 0px 0px 0px 5px'>"
      "<blockquote style='margin: 0px 0px 0px 5px'>" +
      Table() + Row("Type:", "IO", QString(), "width='100%'") + Row("Base:", "0x10") +
      Row(QString(), QString(), QString(), "width='100%'") +
      Row("Type:", "IRQ", QString(), "width='100%'") + Row("Line:", "14") + "</table>" +
      "</blockquote></blockquote></blockquote>";
  EXPECT_TRUE(html.endsWith(resources)) << html.toStdString();
}

// Builds a small tree of DMI files in a temporary folder and lets the BIOS table be read from
// there, so the result does not depend on the machine.
TEST_F(HtmlGeneratorTest, BiosTableShowsTheAskedRowsAndRefusesShortLabels) {
  harvel_test::TempFolder temp;
  const std::string root = temp.path();
  ASSERT_TRUE(harvel_test::MakeFolders(root + "/sys/class/dmi/id"));
  const std::string dmi = root + "/sys/class/dmi/id/";
  // The files end in a line feed as the kernel's do, and it must not reach the page. The vendor
  // holds markup to show that file content is escaped.
  harvel_test::WriteFile(dmi + "sys_vendor", "Harvel <Inc>\n");
  harvel_test::WriteFile(dmi + "board_vendor", "Board Co\n");
  harvel_test::WriteFile(dmi + "product_name", "H1\n");
  vantor::SetSystemRootForTesting(root);
  HtmlGenerator generator;
  generator.set_translation_context("TestModule");
  // The labels are taken by position, so their order is part of the call. The last argument
  // decides which rows are asked for.
  std::vector<std::string> labels = {
      "MODEL",        "SYSTEM_SERIAL_NUMBER", "SYSTEM_VENDOR",         "SYSTEM_MANUFACTURER",
      "BIOS_VERSION", "PROCESSOR_LABEL",      "PROCESSOR_MANUFACTURER"};
  QString html;
  // Without the extra rows the table has the board's vendor and the system's manufacturer, though
  // a product name was written too. That one appears as "Model:" in the call with true.
  ASSERT_TRUE(generator.ReadBiosInformation(html, labels, false));
  // Labels are translated in the default contexts, not the module's ("Model", not "Disk model").
  EXPECT_EQ(html, Table() + Row("Vendor:", "Board Co") +
                      Row("Manufacturer:", "Harvel &lt;Inc&gt;") + "</table>");
  // The labels are looked up outside the module's context, so this context has to be in place
  // again afterwards.
  EXPECT_EQ(generator.translation_context(), QStringLiteral("TestModule"));
  html.clear();
  ASSERT_TRUE(generator.ReadBiosInformation(html, labels, true));
  EXPECT_TRUE(html.startsWith(Table() + Row("Model:", "H1")));

  // Four labels are enough for the short table but not for the full one, which has to be refused
  // instead of reading past the end of the list.
  std::vector<std::string> four(labels.begin(), labels.begin() + 4);
  html = "kept";
  EXPECT_TRUE(generator.ReadBiosInformation(html, four, false));
  html = "kept";
  EXPECT_FALSE(generator.ReadBiosInformation(html, four, true));
  // A refused call leaves the caller's text as it was, so a page under construction is not
  // damaged.
  EXPECT_EQ(html, "kept");

  // A folder that does not exist gives no BIOS data. The call fails and again leaves the text
  // alone.
  vantor::SetSystemRootForTesting(root + "/nowhere");
  EXPECT_FALSE(generator.ReadBiosInformation(html, labels, true));
  EXPECT_EQ(html, "kept");
  // The root stays set beyond this test, and the temporary folder is about to go, so it is set
  // back.
  vantor::SetSystemRootForTesting("");
}

TEST_F(HtmlGeneratorTest, ToolReportUsesPlugInTextsAsTheyAre) {
  HtmlGenerator generator;
  ToolExecutionLog_ log;
  log.status = ENTRY_BROKEN;  // a tool report never shows the broken header
  ToolExecutionLogEntry_ plain;
  plain.title = "TOOL_TITLE";
  // A plain number as a plug-in may hand it in. The entry shows the picture for invalid results.
  plain.status = 9;
  log.entries.push_back(plain);
  QString html;
  ASSERT_TRUE(generator.ReadToolExecutionLog(html, &log));
  // The title goes through the translations, so TOOL_TITLE reads "Tool title". An entry has no
  // result code, so its header has the empty cell before the name.
  EXPECT_EQ(html, Header(":/kavri/Resources/Images/Statuses/icn_Invalid_big.png", "Invalid",
                         "The results are not valid") +
                      "<table cellspacing='0' cellpadding='3' style='margin: 5px 0px 0px;'><tr>"
                      "<td  style='vertical-align: bottom; horizontal-align: right;'></td>"
                      "<td width='100%' style='vertical-align: bottom;'><img src='" +
                      QString(":/kavri/Resources/Images/Statuses/icn_Invalid_16x16.png") +
                      "'><b style='vertical-align: bottom;font-size:14px'> Tool title</b></td>"
                      "</tr></table><hr><br><br><br>");

  ToolExecutionLogEntry_ entry;
  entry.title = "T";
  entry.properties = {{"<b>Key</b>", "value"}};
  // One task with two details: the first has a status and a text, the second a text alone. Status
  // 5 has no picture, so the expected img has an empty source while the word "Passed" still shows.
  entry.tasks.push_back({"DONE", {{HtmlLogEntryStatus(5), "SUCCESS"}, {"DONE now"}}});
  entry.start_time = kNoon;
  // The task's row shows the start time and the detail below it the end time, 60 seconds later, so
  // the two cannot be mixed up unnoticed.
  entry.end_time = kNoon + 60;
  ToolExecutionLogEntry_ grandchild;
  grandchild.title = "G";
  ToolExecutionLogEntry_ child;
  child.title = "C";
  // Built from the inside out: push_back copies, so a child must be complete before it is added to
  // its parent.
  child.children.push_back(grandchild);
  entry.children.push_back(child);
  log.entries = {entry};
  log.title = "Own title";
  html.clear();
  generator.ReadToolExecutionLog(html, &log);
  EXPECT_TRUE(html.contains("Own title</span>"));
  EXPECT_TRUE(html.contains(Row("&lt;b&gt;Key&lt;/b&gt;:", "value")));
  EXPECT_TRUE(html.contains("<td width='100%'>" + kNoonText +
                            " - Done</td><td width='100%' >"
                            "<img src=''></td><td width='0%' nowrap='nowrap'>Passed</td></tr>"));
  EXPECT_TRUE(
      html.contains("<tr bgcolor='#FFFFFF'><td width='100%'>5/1/2024 12:01:00 PM - Done now"
                    "</td><td></td><td></td></tr>"));
  // One indent for the child and one for the grandchild. The top entry has none.
  EXPECT_EQ(html.count("<blockquote style='margin: 0px 0px 0px 15px'>"), 2);
  EXPECT_FALSE(generator.ReadToolExecutionLog(html, nullptr));
}

TEST_F(HtmlGeneratorTest, ToolReportEscapesEveryTextOfThePlugIn) {
  // Holds each of the characters that become entities and an escape character, so one count of the
  // escaped form covers all of them.
  const std::string markup = "<script>alert('x')</script>&\"\x1b[2J";
  const QString escaped = "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;&quot;\\x1b[2J";
  ToolExecutionLog_ log;
  log.title = markup;
  log.description = markup;
  ToolExecutionLogEntry_ entry;
  entry.title = markup;
  entry.properties = {{markup, markup}};
  entry.tasks.push_back({markup, {{ENTRY_SUCCESS, markup}, {markup}}});
  entry.message = markup;
  // Copied before it is added, so the child has the same texts but no children of its own. That
  // keeps the report at two entries.
  ToolExecutionLogEntry_ child = entry;
  entry.children.push_back(child);
  log.entries = {entry};
  HtmlGenerator generator;
  QString html;
  ASSERT_TRUE(generator.ReadToolExecutionLog(html, &log));
  EXPECT_FALSE(html.contains("<script>")) << html.toStdString();
  // Title and subtitle, then per entry its heading, key, value, task, status, detail and
  // message.
  EXPECT_EQ(html.count(escaped), 2 + 2 * 7) << html.toStdString();
}

}  // namespace
