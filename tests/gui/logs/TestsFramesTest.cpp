// The frame of a tests table as it is drawn: in the log views and on the PDF's pages, read
// from the pixels.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QResource>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "LogTestSupport.h"
#include "PdfTools.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlGenerator.h"
#include "mordu_service/InputRequest.h"
#include "shell/LogTextEdit.h"
#include "support/TempFolder.h"
#include "support/TestTranslations.h"

namespace {

// The colour of the frame's border as the page writes it.
constexpr QRgb kFrameColour = 0xA7A7A7;
// A line down is at least this long: longer than a row's result code box, shorter than a row.
constexpr int kShortestDown = 30;

struct Line {
  int at;    // the row or column
  int from;  // where its longest run begins and ends along it
  int to;
};

// The lines of the frame's colour in `image`, across (at least a third of its width) or down.
std::vector<Line> LinesOf(const QImage& image, bool across) {
  const int count = across ? image.height() : image.width();
  const int length = across ? image.width() : image.height();
  const int shortest = across ? image.width() / 3 : kShortestDown;
  std::vector<Line> lines;
  for (int at = 0; at < count; ++at) {
    Line longest{at, 0, -1};
    int from = -1;
    for (int i = 0; i <= length; ++i) {
      const bool frame =
          i < length && (image.pixel(across ? i : at, across ? at : i) & 0xFFFFFF) == kFrameColour;
      if (frame && from < 0) from = i;
      if (!frame && from >= 0) {
        if (i - 1 - from > longest.to - longest.from) longest = {at, from, i - 1};
        from = -1;
      }
    }
    if (longest.to - longest.from + 1 < shortest) continue;
    // A line two pixels thick counts once.
    if (!lines.empty() && lines.back().at == at - 1) continue;
    lines.push_back(longest);
  }
  return lines;
}

// The sides of a frame that `image` shows, in the order "top bottom left right"; "line" for a
// line of the frame's colour that is none of them.
std::string FrameSides(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  const std::vector<Line> across = LinesOf(image, true);
  const std::vector<Line> down = LinesOf(image, false);
  int top = INT_MAX, bottom = INT_MIN, left = INT_MAX, right = INT_MIN;
  for (const Line& line : down) {
    top = std::min(top, line.from);
    bottom = std::max(bottom, line.to);
  }
  for (const Line& line : across) {
    left = std::min(left, line.from);
    right = std::max(right, line.to);
  }
  const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
  bool sides[4] = {false, false, false, false};
  int others = 0;
  for (const Line& line : across) {
    if (!down.empty() && near(line.at, top)) {
      sides[0] = true;
    } else if (!down.empty() && near(line.at, bottom)) {
      sides[1] = true;
    } else {
      ++others;
    }
  }
  for (size_t i = 0; i < down.size(); ++i) {
    const Line& line = down[i];
    // Without a line across, the part of a frame between two page breaks.
    if (across.empty() ? down.size() == 2 && i == 0 : near(line.at, left)) {
      sides[2] = true;
    } else if (across.empty() ? down.size() == 2 && i == 1 : near(line.at, right)) {
      sides[3] = true;
    } else {
      ++others;
    }
  }
  std::string text;
  const char* names[4] = {"top", "bottom", "left", "right"};
  for (int side = 0; side < 4; ++side) {
    if (sides[side]) text += std::string(text.empty() ? "" : " ") + names[side];
  }
  for (int i = 0; i < others; ++i) text += std::string(text.empty() ? "" : " ") + "line";
  return text;
}

// A group whose one device ran `tests` tests of `messages` messages each.
LogGroup GroupOfTests(int tests, int messages) {
  LogGroup group = logtest::SampleGroup();
  LogDevice& device = group.modules_[0].second.devices_[0].second;
  const LogTest sample = device.tests_[0];
  device.tests_.clear();
  for (int t = 0; t < tests; ++t) {
    LogTest test = sample;
    test.name_ = "TEST_" + std::to_string(t);
    test.messages_.resize(static_cast<size_t>(messages), sample.messages_[0]);
    device.tests_.push_back(test);
  }
  return group;
}

class TestsFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTestTranslations();
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
  }
  void TearDown() override {
    QResource::unregisterResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"));
  }

  // The frame's sides on each page of the PDF of `entry`, as pdftoppm draws them without
  // smoothing at the page's own 96 pixels to the inch.
  std::vector<std::string> PrintedSides(HtmlLogEntry& entry) {
    const QString folder = QString::fromStdString(temp_.path());
    pdf_ = folder + QStringLiteral("/entry.pdf");
    saved_ = false;
    HtmlGenerator generator;
    generator.ExportLogEntry(entry, 0, "harvel_diagnostics_log.html", "LOG_SAVED_HEADER",
                             "LOG_SAVED_OK", "ERROR", "LOG_SAVE_FAILED");
    if (!saved_) {
      ADD_FAILURE() << "the PDF was not written";
      return {};
    }
    QDir pages(folder + QStringLiteral("/pages"));
    pages.removeRecursively();
    QDir().mkpath(pages.path());
    logtest::PdfToolOutput(QStringLiteral("pdftoppm"),
                           {"-png", "-r", "96", "-aa", "no", "-aaVector", "no", pdf_,
                            pages.filePath(QStringLiteral("page"))},
                           60000);
    std::vector<std::string> sides;
    for (const QString& page :
         pages.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
      sides.push_back(FrameSides(QImage(pages.filePath(page))));
    }
    return sides;
  }

  harvel_test::TempFolder temp_;
  QString pdf_;
  bool saved_ = false;
  const logtest::ChosenPdf chosen_{&pdf_, [this](const mordu_service::InputRequest& request) {
                                     saved_ = request.type_ == mordu_service::REQUEST_INFORMATION;
                                   }};
};

// The page shown as a tests table without its frame table, and the page of all modules,
// where the tests table keeps its frame table in a module table's cell.
TEST_F(TestsFramesTest, ViewsDrawTheFrameOnItsFourSides) {
  LogTextEdit view(nullptr);
  view.setReadOnly(true);
  view.resize(780, 400);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const LogGroup group = GroupOfTests(4, 1);
  HtmlGenerator generator;
  QVector<HtmlLogEntry> shown;
  ASSERT_TRUE(generator.ReadShownLogGroup(shown, &group));
  QVector<HtmlLogEntry> whole;
  ASSERT_TRUE(generator.ReadLogGroup(whole, &group, 0, QStringLiteral("ALL")));
  ASSERT_EQ(shown.size(), 1);
  ASSERT_EQ(whole.size(), 1);
  struct Case {
    const char* name;
    std::function<void()> show;
  };
  const Case cases[] = {
      {"a device's page", [&] { HtmlGenerator::ShowShownPage(&view, shown[0].html_); }},
      {"a page of all modules",
       [&] { HtmlGenerator::ShowPage(&view, generator.CreateLogEntryAllModules(whole).html_); }},
  };
  for (const Case& c : cases) {
    c.show();
    // All of the page in sight.
    view.resize(780, static_cast<int>(view.document()->size().height()) + 20);
    QTest::qWait(0);
    EXPECT_FALSE(view.verticalScrollBar()->isVisible()) << c.name;
    EXPECT_EQ(FrameSides(view.viewport()->grab().toImage()), "top bottom left right") << c.name;
  }
}

// A tests table that keeps its frame table, on one page and over a page break, and a long one
// taken out of its frame table over many pages. At a page break only the sides go on, as a
// browser prints them.
TEST_F(TestsFramesTest, PdfDrawsTheFrameOnItsFourSidesAndItsSidesOverPageBreaks) {
  struct Case {
    const char* name;
    int tests;
    int messages;
    size_t pages;  // at least
  };
  const Case cases[] = {
      {"on one page", 4, 1, 1},
      {"over a page break", 30, 1, 2},
      {"taken out of its frame", 30, 20, 5},
  };
  for (const Case& c : cases) {
    const LogGroup group = GroupOfTests(c.tests, c.messages);
    HtmlGenerator generator;
    QVector<HtmlLogEntry> entries;
    ASSERT_TRUE(generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL")));
    ASSERT_EQ(entries.size(), 1);
    const std::vector<std::string> sides = PrintedSides(entries[0]);
    ASSERT_GE(sides.size(), c.pages) << c.name;
    std::vector<std::string> expected(sides.size(), "left right");
    if (sides.size() == 1) {
      expected[0] = "top bottom left right";
    } else {
      expected.front() = "top left right";
      expected.back() = "bottom left right";
    }
    EXPECT_EQ(sides, expected) << c.name;
  }
}

}  // namespace
