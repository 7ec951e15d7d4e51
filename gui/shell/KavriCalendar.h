#pragma once

#include <QCalendarWidget>
#include <QString>

#include "core/KavriGuiExport.h"

// The program's date picker: a dark navigation bar, a style whose widths follow the
// screen's resolution, and day cells of its own (white days of the shown month, grey other
// days and days after the maximum, a green selected day with a green frame).
class KAVRI_GUI_EXPORT KavriCalendar : public QCalendarWidget {
  Q_OBJECT

 public:
  explicit KavriCalendar(QWidget* parent);
  ~KavriCalendar() override;

  // The four widths of the style for a physical vertical resolution: month button, year
  // field, month menu and menu item.
  static QStringList StyleWidthsFor(double physical_dpi);
  static QString StyleSheetFor(double physical_dpi);

 public slots:
  void SelectionChange();

 protected:
  void paintCell(QPainter* painter, const QRect& rect, const QDate& date) const override;
};

extern KAVRI_GUI_EXPORT const QString CALENDAR_STYLE_TEMPLATE;
