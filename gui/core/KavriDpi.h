#pragma once

#include <QPaintDevice>
#include <QRect>
#include <QSize>
#include <QString>

#include "KavriGuiExport.h"

class QWidget;

// Maps the screen's resolution to one of four DPI buckets (96, 120, 144, 192) and scales
// sizes by it. The window is designed at 800 x 600 pixels at 96 DPI.
//
// This is a plain process-wide object, not a widget: a hidden static widget would outlive
// the application object, and its non-resolution metrics would not be those of the widget
// that asks. Widgets that answer their resolution metrics with the bucket therefore call
// Metric(m, QWidget::metric(m)) and keep every other metric their own.
class KAVRI_GUI_EXPORT KavriDpi {
 public:
  static constexpr int kMinimumWidth = 800;
  static constexpr int kMinimumHeight = 600;

  static KavriDpi* Instance();

  static double ScaleFactor();
  static double PointScaleFactor();
  // The value for the bucket, given `a` at 96 DPI and `b` at 192 DPI (linear between).
  static double ScaleValue(double a, double b);
  // The bucket for the four resolution metrics, `widget_value` for any other metric.
  static int Metric(QPaintDevice::PaintDeviceMetric m, int widget_value);
  static bool IsResolutionMetric(QPaintDevice::PaintDeviceMetric m);
  // Available desktop area of the screen that holds `w` (primary screen when null), each
  // side at least the minimum window size.
  static QSize AvailableSize(const QWidget* w);
  static QSize WindowSize(double factor, const QWidget* w);
  static QSize ScaledWindowSize(const QWidget* w);
  // A size designed for the 800 x 600 window, scaled to the window's size.
  static QSize ScaleSize(QSize design);

  // HTML for a text view of the program: the pixel font sizes of its style attributes and
  // style elements (written for 96 DPI, and for exported pages) scaled by the bucket, so
  // that they keep their size against the point sizes around them. The texts between tags
  // are left as they are. Unchanged at 96 DPI.
  static QString ScaleHtmlFontSizes(const QString& html);

  // The bucket of a physical horizontal resolution.
  static int BucketFor(double physical_dpi);
  // The desktop's physical vertical resolution as it is, for sizes that follow it
  // directly rather than through the bucket.
  static double PhysicalDpiY();

  // Test seams: a physical DPI to compute the bucket from (a value <= 0 goes back to the
  // screen's), and an available area to use for every screen (a null rectangle goes back
  // to the screens' own).
  static void SetPhysicalDpiForTesting(double physical_dpi);
  static void SetAvailableGeometryForTesting(const QRect& geometry);
  // Test seam: a physical vertical DPI for PhysicalDpiY (a value <= 0 goes back to the
  // screen's).
  static void SetPhysicalDpiYForTesting(double physical_dpi);

  int dpi() const { return dpi_; }

 private:
  KavriDpi();
  KavriDpi(const KavriDpi&) = delete;
  KavriDpi& operator=(const KavriDpi&) = delete;

  static double ScreenPhysicalDpi();
  static QRect AvailableGeometry(const QWidget* w);

  int dpi_;
};
