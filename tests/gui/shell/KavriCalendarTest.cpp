#include <QImage>
#include <QPainter>
#include <QTableView>
#include <QTextCharFormat>
#include <gtest/gtest.h>

#include "shell/KavriCalendar.h"

namespace {

// Paints single cells where the test can look at them.
class CalendarProbe : public KavriCalendar {
 public:
  CalendarProbe() : KavriCalendar(nullptr) {}
  using KavriCalendar::paintCell;

  // One cell of 40 x 30 painted at (10, 10) on grey, so that the shared borders show.
  QImage Cell(const QDate& date) const {
    QImage image(60, 50, QImage::Format_ARGB32);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    paintCell(&painter, QRect(10, 10, 40, 30), date);
    return image;
  }
};

bool HasPixel(const QImage& image, const QColor& colour, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) == colour) return true;
    }
  }
  return false;
}

class KavriCalendarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calendar_.setFirstDayOfWeek(Qt::Monday);
    calendar_.setCurrentPage(2026, 12);
    calendar_.setMaximumDate(QDate(2026, 12, 20));
    calendar_.setSelectedDate(QDate(2026, 12, 9));  // a Wednesday
  }
  CalendarProbe calendar_;
};

TEST_F(KavriCalendarTest, CellColoursByKindOfDay) {
  struct Case {
    const char* what;
    QDate date;
    QColor fill;
    QColor frame;
    QColor number;
  } cases[] = {
      {"after the maximum", QDate(2026, 12, 22), QColor("#efefef"), QColor("#d8d8d8"),
       QColor("#d8d8d8")},
      {"selected", QDate(2026, 12, 9), QColor("#b7e133"), QColor("#78a41f"), QColor("#78a41f")},
      {"weekday of the month", QDate(2026, 12, 15), QColor("#ffffff"), QColor("#d8d8d8"),
       QColor("#191919")},
      {"Sunday of the month", QDate(2026, 12, 13), QColor("#ffffff"), QColor("#d8d8d8"),
       QColor("#1e73dc")},
      {"other month", QDate(2026, 11, 30), QColor("#efefef"), QColor("#d8d8d8"), QColor("#696969")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage cell = calendar_.Cell(c.date);
    const bool first_column = c.date.dayOfWeek() == Qt::Monday;
    const int left = first_column ? 10 : 9;  // moved up, and left unless in the first column
    EXPECT_EQ(cell.pixelColor(left + 3, 12), c.fill);
    EXPECT_EQ(cell.pixelColor(left, 20), c.frame);
    EXPECT_EQ(cell.pixelColor(left + 20, 9), c.frame);
    EXPECT_TRUE(HasPixel(cell, c.number, QRect(left + 8, 12, 24, 24)));
  }
}

TEST_F(KavriCalendarTest, NeighboursDrawTheSelectedFrameBack) {
  const QColor green("#78a41f");
  // The day after, in the same row: its left edge.
  EXPECT_EQ(calendar_.Cell(QDate(2026, 12, 10)).pixelColor(9, 25), green);
  // The day below: its top edge.
  EXPECT_EQ(calendar_.Cell(QDate(2026, 12, 16)).pixelColor(25, 9), green);
  // The day below and right: its top-left corner only.
  const QImage diagonal = calendar_.Cell(QDate(2026, 12, 17));
  EXPECT_EQ(diagonal.pixelColor(9, 9), green);
  EXPECT_NE(diagonal.pixelColor(9, 25), green);

  // A selected day in the last column: its right neighbour opens the next row and draws none.
  calendar_.setSelectedDate(QDate(2026, 12, 13));
  EXPECT_NE(calendar_.Cell(QDate(2026, 12, 14)).pixelColor(10, 25), green);
}

TEST_F(KavriCalendarTest, DaysHaveTwoDigits) {
  // "07" is wider than "7": the two digits are there.
  const QImage single = calendar_.Cell(QDate(2026, 12, 7));
  int dark_columns = 0;
  for (int x = 10; x < 50; ++x) {
    for (int y = 12; y < 38; ++y) {
      if (single.pixelColor(x, y).lightness() < 100) {
        ++dark_columns;
        break;
      }
    }
  }
  EXPECT_GE(dark_columns, 9);
}

// The whole calendar, rendered: after a new selection no trace of the old one is left.
TEST_F(KavriCalendarTest, ChangingTheSelectionLeavesNoGreenBehind) {
  calendar_.resize(300, 220);
  calendar_.show();
  auto count = [&](const QColor& colour) {
    const QImage image = calendar_.grab().toImage();
    int n = 0;
    QRect where;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) == colour) {
          ++n;
          where |= QRect(x, y, 1, 1);
        }
      }
    }
    return std::make_pair(n, where);
  };
  const auto before = count(QColor("#b7e133"));
  ASSERT_GT(before.first, 100);
  calendar_.setSelectedDate(QDate(2026, 12, 18));
  const auto after = count(QColor("#b7e133"));
  EXPECT_GT(after.first, 100);
  EXPECT_FALSE(before.second.intersects(after.second));
  const auto frame = count(QColor("#78a41f"));
  EXPECT_TRUE(after.second.adjusted(-3, -3, 3, 3).contains(frame.second));
}

TEST(KavriCalendarStyle, WidthsFollowThePhysicalResolution) {
  struct Case {
    double dpi;
    QStringList widths;
  } cases[] = {
      {96, {"95", "55", "98", "99"}},
      {119, {"95", "55", "98", "99"}},
      {119.4, {"95", "55", "98", "99"}},
      {120, {"115", "60", "108", "109"}},
      {143, {"115", "60", "108", "109"}},
      {144, {"125", "65", "118", "119"}},
      {191, {"125", "65", "118", "119"}},
      {192, {"160", "90", "138", "139"}},
      {300, {"160", "90", "138", "139"}},
      // Rounded as the DPI buckets round it, not truncated.
      {119.6, {"115", "60", "108", "109"}},
      {143.5, {"125", "65", "118", "119"}},
      {191.5, {"160", "90", "138", "139"}},
  };
  for (const Case& c : cases) EXPECT_EQ(KavriCalendar::StyleWidthsFor(c.dpi), c.widths) << c.dpi;
  const QString style = KavriCalendar::StyleSheetFor(120);
  EXPECT_TRUE(style.contains(QStringLiteral("min-width: 115px;")));
  EXPECT_TRUE(style.contains(QStringLiteral("width: 60px;")));
  EXPECT_FALSE(style.contains(QLatin1Char('%')));
}

TEST(KavriCalendarStyle, NoWeekNumbersNoGridWhiteWeekendNames) {
  KavriCalendar calendar(nullptr);
  EXPECT_EQ(calendar.verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
  EXPECT_FALSE(calendar.isGridVisible());
  EXPECT_EQ(calendar.weekdayTextFormat(Qt::Sunday).foreground().color(), QColor(Qt::white));
  EXPECT_EQ(calendar.weekdayTextFormat(Qt::Saturday).foreground().color(), QColor(Qt::white));
}

}  // namespace
