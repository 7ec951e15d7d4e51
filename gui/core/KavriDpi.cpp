#include "KavriDpi.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// Test overrides. Only touched by tests before widgets are laid out, on the GUI thread.
double g_dpi_override = 0.0;
double g_dpi_y_override = 0.0;
QRect g_geometry_override;

}  // namespace

KavriDpi::KavriDpi() : dpi_(BucketFor(ScreenPhysicalDpi())) {}

KavriDpi* KavriDpi::Instance() {
  static KavriDpi instance;
  return &instance;
}

int KavriDpi::BucketFor(double physical_dpi) {
  // Compared as whole dots per inch, rounded as Qt rounds a widget's physical DPI.
  const int dpi = qRound(physical_dpi);
  if (dpi < 120) return 96;
  if (dpi < 144) return 120;
  if (dpi < 192) return 144;
  return 192;
}

double KavriDpi::ScreenPhysicalDpi() {
  if (g_dpi_override > 0.0) return g_dpi_override;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return 96.0;
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->physicalDotsPerInchX() : 96.0;
}

double KavriDpi::PhysicalDpiY() {
  if (g_dpi_y_override > 0.0) return g_dpi_y_override;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return 96.0;
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->physicalDotsPerInchY() : 96.0;
}

void KavriDpi::SetPhysicalDpiYForTesting(double physical_dpi) {
  g_dpi_y_override = physical_dpi > 0.0 ? physical_dpi : 0.0;
}

void KavriDpi::SetPhysicalDpiForTesting(double physical_dpi) {
  g_dpi_override = physical_dpi > 0.0 ? physical_dpi : 0.0;
  Instance()->dpi_ = BucketFor(ScreenPhysicalDpi());
}

void KavriDpi::SetAvailableGeometryForTesting(const QRect& geometry) {
  g_geometry_override = geometry;
}

double KavriDpi::ScaleFactor() { return Instance()->dpi_ / 96.0; }

double KavriDpi::PointScaleFactor() { return Instance()->dpi_ / 72.0; }

double KavriDpi::ScaleValue(double a, double b) { return ScaleFactor() * (b - a) + (2 * a - b); }

bool KavriDpi::IsResolutionMetric(QPaintDevice::PaintDeviceMetric m) {
  return m == QPaintDevice::PdmDpiX || m == QPaintDevice::PdmDpiY ||
         m == QPaintDevice::PdmPhysicalDpiX || m == QPaintDevice::PdmPhysicalDpiY;
}

int KavriDpi::Metric(QPaintDevice::PaintDeviceMetric m, int widget_value) {
  return IsResolutionMetric(m) ? Instance()->dpi_ : widget_value;
}

QRect KavriDpi::AvailableGeometry(const QWidget* w) {
  if (!g_geometry_override.isNull()) return g_geometry_override;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return QRect();
  QScreen* screen = w != nullptr ? w->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

QSize KavriDpi::AvailableSize(const QWidget* w) {
  // QRect's width and height already count both edges.
  const QRect area = AvailableGeometry(w);
  return QSize(std::max(area.width(), kMinimumWidth), std::max(area.height(), kMinimumHeight));
}

QSize KavriDpi::WindowSize(double factor, const QWidget* w) {
  const QSize available = AvailableSize(w);
  const double target = kMinimumWidth * factor;
  const int width = available.width() >= target ? static_cast<int>(target) : available.width();
  const double ratio = static_cast<double>(kMinimumHeight) / kMinimumWidth;
  const int height = std::min(static_cast<int>(width * ratio), available.height());
  return QSize(width, height);
}

QSize KavriDpi::ScaledWindowSize(const QWidget* w) { return WindowSize(ScaleFactor(), w); }

QSize KavriDpi::ScaleSize(QSize design) {
  const QSize window = WindowSize(ScaleFactor(), nullptr);
  return QSize(
      static_cast<int>(design.width() / static_cast<double>(kMinimumWidth) * window.width()),
      static_cast<int>(design.height() / static_cast<double>(kMinimumHeight) * window.height()));
}

QString KavriDpi::ScaleHtmlFontSizes(const QString& html) {
  const double factor = ScaleFactor();
  if (factor == 1.0) return html;
  static const QRegularExpression size(QStringLiteral("(font-size:\\s*)(\\d+)px"));
  QString scaled;
  int from = 0;
  for (auto it = size.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    scaled += html.midRef(from, match.capturedStart() - from);
    scaled += match.captured(1) + QString::number(qRound(match.captured(2).toInt() * factor)) +
              QStringLiteral("px");
    from = match.capturedEnd();
  }
  scaled += html.midRef(from);
  return scaled;
}
