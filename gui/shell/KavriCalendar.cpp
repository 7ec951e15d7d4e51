/*
 * Restyles Qt's calendar widget and paints its day cells itself. At construction the primary
 * screen's resolution picks a row of pixel widths, which StyleSheetFor() puts into the style
 * template for the navigation bar and month menu. The day cells take nothing from that sheet:
 * paintCell() chooses their colours from the date, the selection, the shown month and the maximum
 * date. Because cells share borders, a change of selection repaints the whole calendar.
 */
#include "KavriCalendar.h"

#include <QApplication>
#include <QBrush>
#include <QPainter>
#include <QScreen>
#include <QTextCharFormat>

#include "core/KavriDpi.h"

// The object names starting with qt_calendar_ are those Qt gives the parts of QCalendarWidget, so
// the rules depend on them. The placeholders are pixel widths: %1 the month button, used for both
// minimum and maximum to fix it, %2 the year editor, %3 the month menu and %4 its items.
const QString CALENDAR_STYLE_TEMPLATE = QStringLiteral(
    "QWidget#qt_calendar_navigationbar {\n"
    "\theight: 22px;\n"
    "\tfont-weight: bold;\n"
    "\tbackground-color: #555555;\n"
    "\tborder: 1px solid #4f4f4f;\n"
    "}\n"
    "QAbstractItemView {\n"
    "\tselection-color: #2e6900;\n"
    "\tselection-background-color: #b7e133;\n"
    "\tbackground-color: #ffffff;\n"
    "}\n"
    "QWidget#qt_calendar_calendarview {\n"
    "\tfont-weight: bold;\n"
    "\tfont-size: 7pt;\n"
    "\tcolor: #ffffff;\n"
    "\talternate-background-color: #1e73dc;\n"
    "}\n"
    "QWidget#qt_calendar_prevmonth {\n"
    "\tbackground-image: url(:/kavri/Resources/Images/General/img_ArrowMonthLeft.png);\n"
    "\tbackground-position: center;\n"
    "\tbackground-repeat: no-repeat;\n"
    "\tqproperty-icon: none;\n"
    "\tborder-style: no-border;\n"
    "\theight: 22px;\n"
    "\twidth: 22px;\n"
    "}\n"
    "QWidget#qt_calendar_nextmonth {\n"
    "\tbackground-image: url(:/kavri/Resources/Images/General/img_ArrowMonthRight.png);\n"
    "\tbackground-position: center;\n"
    "\tbackground-repeat: no-repeat;\n"
    "\tqproperty-icon: none;\n"
    "\tborder-style: no-border;\n"
    "\theight: 22px;\n"
    "\twidth: 22px;\n"
    "}\n"
    "QToolButton#qt_calendar_monthbutton {\n"
    "\tbackground-color: transparent;\n"
    "\ttext-transform: uppercase;\n"
    "\tmax-height: 17px;\n"
    "\tmin-width: %1px;\n"
    "\tmax-width: %1px;\n"
    "}\n"
    "QToolButton#qt_calendar_monthbutton:hover, QToolButton#qt_calendar_monthbutton:pressed {\n"
    "\tbackground-color: #ffffff;\n"
    "\tcolor: #000000;\n"
    "}\n"
    "QToolButton#qt_calendar_monthbutton::menu-indicator {\n"
    "\tsubcontrol-origin: padding;\n"
    "\tsubcontrol-position: right center;\n"
    "\ttop: 1px;\n"
    "\tleft: 0px;\n"
    "}\n"
    "QToolButton#qt_calendar_yearbutton {\n"
    "\tmax-height: 17px;\n"
    "\tmin-width: 48px;\n"
    "\tbackground-color: transparent;\n"
    "\tcolor: #ffffff;\n"
    "}\n"
    "QToolButton#qt_calendar_yearbutton:hover {\n"
    "\tbackground-color: #ffffff;\n"
    "\tcolor: #000000;\n"
    "}\n"
    "QSpinBox#qt_calendar_yearedit {\n"
    "\twidth: %2px;\n"
    "\tmax-height: 17px;\n"
    "\tcolor: #000000;\n"
    "\tbackground-color: #ffffff;\n"
    "\tselection-color: #ffffff;\n"
    "\tselection-background-color: #1e73dc;\n"
    "}\n"
    "QSpinBox#qt_calendar_yearedit::down-arrow {\n"
    "\timage: url(:/kavri/Resources/Images/General/imgSmallDownArrowCalendar_black.png);\n"
    "}\n"
    "QSpinBox#qt_calendar_yearedit::up-arrow {\n"
    "\timage: url(:/kavri/Resources/Images/General/imgSmallUpArrowCalendar_black.png);\n"
    "}\n"
    "QSpinBox#qt_calendar_yearedit::up-button {\n"
    "\timage: none;\n"
    "\tbackground-color: #ffffff;\n"
    "\theight: 8px;\n"
    "}\n"
    "QSpinBox#qt_calendar_yearedit::down-button {\n"
    "\timage: none;\n"
    "\tborder-image: none;\n"
    "\tbackground-color: #ffffff;\n"
    "\theight: 8px;\n"
    "}\n"
    "QMenu {\n"
    "\tcolor: #000000;\n"
    "\tbackground-color: #ffffff;\n"
    "\tborder: 1px solid #1e1e1e;\n"
    "\tmargin: 0px;\n"
    "\tmax-width: %3px;\n"
    "\ttext-transform: uppercase;\n"
    "\tfont-weight: bold;\n"
    "}\n"
    "QMenu::item {\n"
    "\theight: 17px;\n"
    "\twidth: %4px;\n"
    "\tpadding-left: 2px;\n"
    "\tborder: none;\n"
    "}\n"
    "QMenu::item:selected:enabled {\n"
    "\tcolor: #ffffff;\n"
    "\tbackground-color: #1e73dc;\n"
    "}\n"
    "QMenu::item:disabled {\n"
    "\tcolor: gray;\n"
    "}\n");

namespace {

double DesktopPhysicalDpiY() {
  QScreen* screen = QGuiApplication::primaryScreen();
  // 96 stands in when there is no primary screen, which selects the smallest row of widths.
  return screen != nullptr ? screen->physicalDotsPerInchY() : 96.0;
}

}  // namespace

// Returns the widths in the order of the placeholders %1 to %4, as strings because they go
// straight into arg().
QStringList KavriCalendar::StyleWidthsFor(double physical_dpi) {
  // The rows are the DPI buckets, so the resolution is rounded as the buckets round it: a
  // screen of 119.6 DPI gets the widths of the 120 bucket it is laid out in.
  switch (KavriDpi::BucketFor(physical_dpi)) {
    case 96:
      return {"95", "55", "98", "99"};
    case 120:
      return {"115", "60", "108", "109"};
    case 144:
      return {"125", "65", "118", "119"};
    // Takes every other bucket, so a resolution without a row of its own gets the widest values.
    default:
      return {"160", "90", "138", "139"};
  }
}

QString KavriCalendar::StyleSheetFor(double physical_dpi) {
  const QStringList widths = StyleWidthsFor(physical_dpi);
  // The four-argument arg() replaces all placeholders in one pass and each one wherever it occurs.
  // In the 96 bucket the month button gets 95px as both minimum and maximum, and the year editor
  // 55px.
  return CALENDAR_STYLE_TEMPLATE.arg(widths.at(0), widths.at(1), widths.at(2), widths.at(3));
}

KavriCalendar::KavriCalendar(QWidget* parent) : QCalendarWidget(parent) {
  // Worked out once here, so the widths stay the same if the window later moves to a screen with
  // another resolution.
  setStyleSheet(StyleSheetFor(DesktopPhysicalDpiY()));
  setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  QTextCharFormat format;
  // 0 is QFont::MixedCase, which shows the day names as the locale writes them.
  format.setProperty(QTextFormat::FontCapitalization, 0);
  format.setForeground(QBrush(Qt::white));
  setHeaderTextFormat(format);
  // Weekend names stay white like the other days' names.
  setWeekdayTextFormat(Qt::Saturday, format);
  setWeekdayTextFormat(Qt::Sunday, format);
  setGridVisible(false);
  connect(this, &QCalendarWidget::selectionChanged, this, &KavriCalendar::SelectionChange);
}

KavriCalendar::~KavriCalendar() = default;

// The selected day's frame is partly drawn by the cells to its right and below. Repainting only
// the old and new day would leave stale edges there.
void KavriCalendar::SelectionChange() { repaint(); }

// Replaces the base class's painting entirely, so background, frame and number all have to be
// drawn here.
void KavriCalendar::paintCell(QPainter* painter, const QRect& rect, const QDate& date) const {
  // Neighbouring cells share their one-pixel borders.
  QRect r = rect.translated(0, -1);
  // drawRect() reaches one pixel past the rectangle's width and height. A 30 by 20 cell at (60,
  // 40) is shifted to (59, 39) and its frame covers x 59 to 89, so its left line falls on the
  // right line of the cell before it. The first column is not shifted sideways, which keeps its
  // left line inside the view.
  const bool first_column = date.dayOfWeek() == firstDayOfWeek();
  if (!first_column) r.translate(-1, 0);

  QColor fill;
  QColor frame;
  QColor number;
  // The order of the tests matters: a day past the maximum is grey even if it is selected or in
  // the shown month, and a selected day keeps its green even in a neighbouring month.
  if (date > maximumDate()) {
    fill = QColor("#efefef");
    frame = QColor("#d8d8d8");
    number = QColor("#d8d8d8");
  } else if (date == selectedDate()) {
    fill = QColor("#b7e133");
    frame = QColor("#78a41f");
    number = QColor("#78a41f");
  } else if (date.month() == monthShown()) {
    fill = QColor("#ffffff");
    frame = QColor("#d8d8d8");
    // QDate counts Monday as 1, so 7 is Sunday, which gets a blue number.
    number = date.dayOfWeek() == 7 ? QColor("#1e73dc") : QColor("#191919");
  } else {
    fill = QColor("#efefef");
    frame = QColor("#d8d8d8");
    number = QColor("#696969");
  }
  painter->setBrush(QBrush(fill));
  painter->setPen(frame);
  painter->drawRect(r);

  // The cells right of and below the selected day draw over its frame; draw it back.
  const QDate selected = selectedDate();
  const QColor selected_frame("#78a41f");
  // With the 10th selected, the 11th redraws the shared side line, the 17th the shared bottom line
  // and the 18th the corner pixel. A next day in the first column starts a new row and does not
  // touch the selected cell, hence the column test.
  if (date == selected.addDays(1) && !first_column) {
    painter->save();
    painter->setPen(selected_frame);
    // QRect::bottom() is top + height - 1 while the frame ends one pixel lower, so the + 1 closes
    // the line at the corner.
    painter->drawLine(r.left(), r.top(), r.left(), r.bottom() + 1);
    painter->restore();
  } else if (date == selected.addDays(7)) {
    // Seven days later is the same column one row down, so no column test is needed.
    painter->save();
    painter->setPen(selected_frame);
    painter->drawLine(r.left(), r.top(), r.right() + 1, r.top());
    painter->restore();
  } else if (date == selected.addDays(8) && !first_column) {
    painter->save();
    painter->setPen(selected_frame);
    painter->drawPoint(r.left(), r.top());
    painter->restore();
  }

  // 75 is bold on Qt 5's weight scale. The font is set for each cell, so the size from the style
  // sheet does not reach the day numbers.
  QFont font(QApplication::font().family(), 8, 75, false);
  painter->setFont(font);
  painter->setPen(number);
  // "dd" pads to two digits, so the 5th shows as 05.
  painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, date.toString(QStringLiteral("dd")));
}
