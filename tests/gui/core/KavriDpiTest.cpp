/*
 * Checks how a physical DPI is turned into one of four buckets (96, 120, 144 or 192) and how
 * values, window sizes, screen metrics and HTML font sizes follow that bucket. Tests set the DPI,
 * and where needed the desktop area, through static overrides and then compare results with
 * numbers worked out by hand. Sizes are designed for an 800 x 600 window at 96 DPI, so at that
 * bucket they stay as written.
 */
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/KavriDpi.h"
#include "shell/KavriScreen.h"

namespace {

// Puts the DPI and the available area back to the screen's after each case.
class KavriDpiTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The overrides sit behind static functions, so without this reset they would carry over into
    // the next test.
    KavriDpi::SetPhysicalDpiForTesting(0);
    KavriDpi::SetAvailableGeometryForTesting(QRect());
  }
  static void Use(int physical_dpi, int width, int height) {
    KavriDpi::SetPhysicalDpiForTesting(physical_dpi);
    KavriDpi::SetAvailableGeometryForTesting(QRect(0, 0, width, height));
  }
};

// The smallest concrete screen: it is never busy, and Stop reports Stopped at once instead of
// waiting for any work.
class TestScreen : public KavriScreen {
 public:
  TestScreen() : KavriScreen(nullptr) {}
  bool isBusy(QString&) override { return false; }
  void Stop() override { emit Stopped(this); }
  void Unload() override { loaded_ = false; }
};

TEST_F(KavriDpiTest, PhysicalDpiMapsToFourBuckets) {
  // A bucket holds until the next one is reached, so 143 still gives 120. The fractions behave as
  // if rounded first: 119.4 stays at 96 and 119.6 reaches 120. Values below 96 are raised to it,
  // and values above 192 are held there.
  const struct {
    double physical;
    int bucket;
  } cases[] = {{72, 96},   {100, 96},  {119, 96},  {119.4, 96}, {119.6, 120}, {120, 120},
               {143, 120}, {144, 144}, {191, 144}, {192, 192},  {400, 192}};
  for (const auto& c : cases) {
    KavriDpi::SetPhysicalDpiForTesting(c.physical);
    EXPECT_EQ(KavriDpi::Instance()->dpi(), c.bucket) << "physical dpi " << c.physical;
    EXPECT_DOUBLE_EQ(KavriDpi::ScaleFactor(), c.bucket / 96.0);
    // Points are 1/72 inch, so this factor is not 1 at the base bucket: 96 gives 1.333 and 144
    // gives 2.
    EXPECT_DOUBLE_EQ(KavriDpi::PointScaleFactor(), c.bucket / 72.0);
  }
}

TEST_F(KavriDpiTest, ScaleValueIsLinearBetweenDesignValues) {
  const struct {
    int physical;
    double expected;
  } cases[] = {{96, 8}, {120, 9}, {144, 10}, {192, 12}};
  // The first argument applies at 96 and the second at 192. At 120, a quarter of the way, the
  // result is 8 + 4 * 0.25 = 9.
  for (const auto& c : cases) {
    KavriDpi::SetPhysicalDpiForTesting(c.physical);
    EXPECT_DOUBLE_EQ(KavriDpi::ScaleValue(8, 12), c.expected) << "dpi " << c.physical;
  }
  KavriDpi::SetPhysicalDpiForTesting(120);
  // The second value may be the smaller one: 9 - 2 * 0.25 = 8.5.
  EXPECT_DOUBLE_EQ(KavriDpi::ScaleValue(9, 7), 8.5);
}

TEST_F(KavriDpiTest, ScaledWindowSizeFollowsBucketAndIsCappedByDesktop) {
  const struct {
    int physical, width, height;
    QSize expected;
  } cases[] = {
      {96, 1920, 1080, QSize(800, 600)},
      {144, 1920, 1080, QSize(1200, 900)},
      {192, 1366, 768, QSize(1366, 768)},
      {120, 1920, 1080, QSize(1000, 750)},
      // A desktop below the minimum counts as 800 x 600.
      {192, 640, 480, QSize(800, 600)},
  };
  for (const auto& c : cases) {
    Use(c.physical, c.width, c.height);
    // The window is 800 x 600 times bucket / 96, with each side capped on its own. At 192 that is
    // 1600 x 1200, which a 1366 x 768 desktop cuts to 1366 x 768, so the 4:3 shape is not kept.
    EXPECT_EQ(KavriDpi::ScaledWindowSize(nullptr), c.expected)
        << c.physical << " dpi on " << c.width << "x" << c.height;
  }
}

TEST_F(KavriDpiTest, AvailableSizeIsRaisedToTheMinimum) {
  Use(96, 640, 480);
  EXPECT_EQ(KavriDpi::AvailableSize(nullptr), QSize(800, 600));
  // Each side is raised separately: the width of 1024 stays and only the height goes from 500 to
  // 600.
  Use(96, 1024, 500);
  EXPECT_EQ(KavriDpi::AvailableSize(nullptr), QSize(1024, 600));
}

TEST_F(KavriDpiTest, ScaleSizeScalesDesignSizeToWindow) {
  Use(96, 1920, 1080);
  EXPECT_EQ(KavriDpi::ScaleSize(QSize(400, 300)), QSize(400, 300));
  Use(144, 1920, 1080);
  // The window is 1200 x 900 here, so 400 / 800 * 1200 = 600 and 300 / 600 * 900 = 450.
  EXPECT_EQ(KavriDpi::ScaleSize(QSize(400, 300)), QSize(600, 450));
  Use(192, 1366, 768);
  // 1366 x 768 window: 100/800*1366 = 170.75, 100/600*768 = 128.
  EXPECT_EQ(KavriDpi::ScaleSize(QSize(100, 100)), QSize(170, 128));
}

TEST_F(KavriDpiTest, ScreensAnswerResolutionMetricsWithTheBucket) {
  // One value from each bucket: these give 96, 120, 144 and 192.
  for (int physical : {100, 130, 150, 200}) {
    KavriDpi::SetPhysicalDpiForTesting(physical);
    TestScreen screen;
    const int bucket = KavriDpi::Instance()->dpi();
    EXPECT_EQ(screen.logicalDpiX(), bucket);
    EXPECT_EQ(screen.logicalDpiY(), bucket);
    EXPECT_EQ(screen.physicalDpiX(), bucket);
    EXPECT_EQ(screen.physicalDpiY(), bucket);
  }
}

TEST_F(KavriDpiTest, OtherMetricsOfAScreenAreItsOwn) {
  // At 192 the factor is 2, so a metric that was scaled by mistake would differ from the plain
  // widget's.
  KavriDpi::SetPhysicalDpiForTesting(192);
  TestScreen screen;
  QWidget plain;
  // Two sizes are tried so that a fixed or remembered answer cannot pass for both.
  for (const QSize size : {QSize(321, 123), QSize(642, 246)}) {
    screen.resize(size);
    plain.resize(size);
    // Through QPaintDevice, so the answer comes from metric(), as a painter asks it.
    const QPaintDevice& device = screen;
    const QPaintDevice& reference = plain;
    EXPECT_EQ(device.width(), size.width());
    EXPECT_EQ(device.height(), size.height());
    EXPECT_EQ(device.widthMM(), reference.widthMM());
    EXPECT_EQ(device.heightMM(), reference.heightMM());
    EXPECT_EQ(device.depth(), reference.depth());
    EXPECT_EQ(device.devicePixelRatio(), reference.devicePixelRatio());
  }
}

TEST(KavriScreenTest, NewScreenHasNoStepAndIsNotLoaded) {
  TestScreen screen;
  EXPECT_FALSE(screen.HasStep());
  EXPECT_FALSE(screen.IsLoaded());
  EXPECT_TRUE(screen.step().isEmpty());
  EXPECT_TRUE(screen.step_selected_option().isNull());
  screen.set_step(QStringLiteral("DEVICE_STEP"));
  EXPECT_TRUE(screen.HasStep());
  // Setting a null string removes the step again.
  screen.set_step(QString());
  EXPECT_FALSE(screen.HasStep());
}

// The log pages' headline sizes are pixels; they follow the bucket like the point sizes of
// the rows under them, and stay as written at 96 DPI.
TEST_F(KavriDpiTest, HtmlPixelFontSizesFollowTheBucket) {
  const QString html = QStringLiteral(
      "<td style='font-size:14px'><span style='font-size:18px;font-weight:bold'>T</span>"
      "<pre style='font-family:F;font-size: 14px;'>C</pre><img width='50'></td>");
  KavriDpi::SetPhysicalDpiForTesting(96);
  EXPECT_EQ(KavriDpi::ScaleHtmlFontSizes(html), html);
  KavriDpi::SetPhysicalDpiForTesting(192);
  EXPECT_EQ(
      KavriDpi::ScaleHtmlFontSizes(html),
      QStringLiteral("<td style='font-size:28px'><span style='font-size:36px;font-weight:bold'>"
                     "T</span><pre style='font-family:F;font-size: 28px;'>C</pre>"
                     "<img width='50'></td>"));
  KavriDpi::SetPhysicalDpiForTesting(120);
  // 14 * 1.25 = 17.5, which is rounded up to 18, unlike the sizes from ScaleSize, which are cut.
  EXPECT_TRUE(KavriDpi::ScaleHtmlFontSizes(html).startsWith("<td style='font-size:18px'>"));
}

// Only the styles of the page's own tags scale: a text between tags, even one that reads
// like a style, and any other attribute are shown as they are.
TEST_F(KavriDpiTest, HtmlFontSizesScaleOnlyInStyles) {
  // The cases cover double, single and missing quotes, upper case, and a > inside a quoted
  // attribute, which must not end the tag. A style element scales too, and so does a tag that is
  // never closed. Escaped markup, data-style, title and alt keep their numbers.
  const struct {
    const char* html;
    const char* scaled;
  } cases[] = {
      {"<td style='font-size:14px'>font-size:10px</td>",
       "<td style='font-size:28px'>font-size:10px</td>"},
      {"<p style=\"color:red; FONT-SIZE: 9px\" title='font-size:10px'>a font-size:10px b</p>",
       "<p style=\"color:red; FONT-SIZE: 18px\" title='font-size:10px'>a font-size:10px b</p>"},
      {"<img alt='x>y font-size:10px' style='font-size:5px'>&lt;b style=&#39;font-size:10px&#39;",
       "<img alt='x>y font-size:10px' style='font-size:10px'>&lt;b style=&#39;font-size:10px&#39;"},
      {"<span data-style='font-size:10px' style=font-size:7px>",
       "<span data-style='font-size:10px' style=font-size:14px>"},
      {"<style>td{font-size:12px}</style>font-size:10px",
       "<style>td{font-size:24px}</style>font-size:10px"},
      {"font-size:10px", "font-size:10px"},
      {"<b style='font-size:3px'", "<b style='font-size:6px'"},
  };
  // The factor is exactly 2 here, so each scaled size is double the written one and rounding plays
  // no part.
  KavriDpi::SetPhysicalDpiForTesting(192);
  for (const auto& c : cases) {
    EXPECT_EQ(KavriDpi::ScaleHtmlFontSizes(QString::fromUtf8(c.html)).toStdString(), c.scaled)
        << c.html;
  }
}

}  // namespace
