/*
 * Turns the screen's resolution into one of four steps (96, 120, 144 or 192) and derives scale
 * factors, window sizes and HTML font sizes from it. The step is held by the single instance, so
 * the static methods go through Instance(), while screen geometry and vertical resolution are read
 * afresh at each call. Test overrides come before what the screen reports, and 96 stands in when
 * there is no GUI application or screen.
 */
#include "KavriDpi.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "HtmlTags.h"

namespace {

// Test overrides. Only touched by tests before widgets are laid out, on the GUI thread.
double g_dpi_override = 0.0;
// Zero means no override, here and for the horizontal value.
double g_dpi_y_override = 0.0;
QRect g_geometry_override;

// Declarations or a style sheet with every pixel font size scaled.
void AppendScaledStyle(QString& scaled, const QStringRef& style, double factor) {
  // Only whole pixel sizes match; points, percentages and the rest of the style are copied as they
  // are.
  static const QRegularExpression size(QStringLiteral("(font-size:\\s*)(\\d+)px"),
                                       QRegularExpression::CaseInsensitiveOption);
  int from = 0;
  for (auto it = size.globalMatch(style); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    scaled += style.mid(from, match.capturedStart() - from);
    scaled += match.capturedRef(1);
    // At a factor of 1.25, 12px becomes 15px and 13px becomes 16px, rounded from 16.25.
    scaled += QString::number(qRound(match.capturedRef(2).toInt() * factor));
    scaled += QStringLiteral("px");
    from = match.capturedEnd();
  }
  scaled += style.mid(from);
}

bool IsNameEnd(QChar c) {
  return c.isSpace() || c == QLatin1Char('=') || c == QLatin1Char('>') || c == QLatin1Char('/');
}

// The tag with the font sizes of its style attribute scaled, and every other attribute as
// it is.
void AppendScaledTag(QString& scaled, const QStringRef& tag, double factor) {
  static const QString kFontSize = QStringLiteral("font-size");
  // Most of the parsing below is needless for a tag without a font size, so it is copied whole.
  if (!tag.contains(kFontSize, Qt::CaseInsensitive)) {
    scaled += tag;
    return;
  }
  const int n = tag.size();
  int i = 1;
  while (i < n && !IsNameEnd(tag.at(i))) ++i;  // the element's name
  // Everything before this index is already in the output; it moves only when a style value has
  // been rewritten.
  int copied = 0;
  while (i < n) {
    while (i < n && (tag.at(i).isSpace() || tag.at(i) == QLatin1Char('/'))) ++i;
    const int name_start = i;
    while (i < n && !IsNameEnd(tag.at(i))) ++i;
    const QStringRef name = tag.mid(name_start, i - name_start);
    if (name.isEmpty()) {
      ++i;  // a stray '=' or the closing '>'
      continue;
    }
    int j = i;
    while (j < n && tag.at(j).isSpace()) ++j;
    // The index i still stands right after the name, so the next round starts with the following
    // attribute.
    if (j >= n || tag.at(j) != QLatin1Char('=')) continue;  // an attribute without a value
    ++j;
    while (j < n && tag.at(j).isSpace()) ++j;
    int value_start = j;
    int value_end = j;
    if (j < n && (tag.at(j) == QLatin1Char('\'') || tag.at(j) == QLatin1Char('"'))) {
      const QChar quote = tag.at(j);
      value_start = j + 1;
      // A '>' or a space inside the quotes belongs to the value; without a closing quote the value
      // runs to the tag's end.
      value_end = tag.indexOf(quote, value_start);
      if (value_end < 0) value_end = n;
      i = std::min(value_end + 1, n);
    } else {
      while (value_end < n && !tag.at(value_end).isSpace() && tag.at(value_end) != QLatin1Char('>'))
        ++value_end;
      i = value_end;
    }
    if (name.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0) {
      // This copy takes in the opening quote; the closing one goes out with the next copy, since
      // copied stops at value_end.
      scaled += tag.mid(copied, value_start - copied);
      AppendScaledStyle(scaled, tag.mid(value_start, value_end - value_start), factor);
      copied = value_end;
    }
  }
  scaled += tag.mid(copied);
}

}  // namespace

// The step is worked out once, at the first call of Instance().
KavriDpi::KavriDpi() : dpi_(BucketFor(ScreenPhysicalDpi())) {}

KavriDpi* KavriDpi::Instance() {
  static KavriDpi instance;
  return &instance;
}

int KavriDpi::BucketFor(double physical_dpi) {
  // Compared as whole dots per inch, rounded as Qt rounds a widget's physical DPI.
  const int dpi = qRound(physical_dpi);
  // A screen of 119.6 dots per inch rounds to 120 and so gets the step 120, not 96.
  if (dpi < 120) return 96;
  if (dpi < 144) return 120;
  if (dpi < 192) return 144;
  return 192;
}

double KavriDpi::ScreenPhysicalDpi() {
  if (g_dpi_override > 0.0) return g_dpi_override;
  // Screens can be asked for only once a QGuiApplication exists; a plain core application, or
  // none, gives 96.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return 96.0;
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->physicalDotsPerInchX() : 96.0;
}

// Unlike the horizontal value, this one is returned as measured, without being put into a step.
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
  // The stored step must be worked out again, as the instance may have been made before the
  // override; zero or less brings the screen's own value back.
  Instance()->dpi_ = BucketFor(ScreenPhysicalDpi());
}

void KavriDpi::SetAvailableGeometryForTesting(const QRect& geometry) {
  g_geometry_override = geometry;
}

// The four steps give 1, 1.25, 1.5 and 2.
double KavriDpi::ScaleFactor() { return Instance()->dpi_ / 96.0; }

// Pixels per point, a point being 1/72 inch: at step 96, 12 points make 16 pixels.
double KavriDpi::PointScaleFactor() { return Instance()->dpi_ / 72.0; }

double KavriDpi::ScaleValue(double a, double b) { return ScaleFactor() * (b - a) + (2 * a - b); }

bool KavriDpi::IsResolutionMetric(QPaintDevice::PaintDeviceMetric m) {
  return m == QPaintDevice::PdmDpiX || m == QPaintDevice::PdmDpiY ||
         m == QPaintDevice::PdmPhysicalDpiX || m == QPaintDevice::PdmPhysicalDpiY;
}

// Logical and physical resolution both answer with the step, so the two agree; other metrics pass
// through.
int KavriDpi::Metric(QPaintDevice::PaintDeviceMetric m, int widget_value) {
  return IsResolutionMetric(m) ? Instance()->dpi_ : widget_value;
}

QRect KavriDpi::AvailableGeometry(const QWidget* w) {
  // A null rectangle means no override, so setting QRect() removes it.
  if (!g_geometry_override.isNull()) return g_geometry_override;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return QRect();
  QScreen* screen = w != nullptr ? w->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

QSize KavriDpi::AvailableSize(const QWidget* w) {
  // QRect's width and height already count both edges.
  const QRect area = AvailableGeometry(w);
  // The minimum wins over a smaller screen, and also stands in for the null rectangle of a missing
  // one.
  return QSize(std::max(area.width(), kMinimumWidth), std::max(area.height(), kMinimumHeight));
}

QSize KavriDpi::WindowSize(double factor, const QWidget* w) {
  const QSize available = AvailableSize(w);
  // The width is the scaled minimum, or the available width if that is less. The height follows in
  // the minimum size's proportions and is then cut to the available height, so on a low screen the
  // proportions are lost.
  const double target = kMinimumWidth * factor;
  const int width = available.width() >= target ? static_cast<int>(target) : available.width();
  const double ratio = static_cast<double>(kMinimumHeight) / kMinimumWidth;
  const int height = std::min(static_cast<int>(width * ratio), available.height());
  return QSize(width, height);
}

QSize KavriDpi::ScaledWindowSize(const QWidget* w) { return WindowSize(ScaleFactor(), w); }

QSize KavriDpi::ScaleSize(QSize design) {
  // Measured against the real window rather than the factor, so a design half the minimum width
  // fills half the window even where the screen limited it. Without a widget, the primary screen
  // counts.
  const QSize window = WindowSize(ScaleFactor(), nullptr);
  return QSize(
      static_cast<int>(design.width() / static_cast<double>(kMinimumWidth) * window.width()),
      static_cast<int>(design.height() / static_cast<double>(kMinimumHeight) * window.height()));
}

QString KavriDpi::ScaleHtmlFontSizes(const QString& html) {
  const double factor = ScaleFactor();
  // The exact comparison holds, since 96 / 96.0 is exactly 1.
  if (factor == 1.0) return html;
  // Only the page's own styles: the texts between its tags are logged or translated ones,
  // shown as they are even when they read like a style.
  QString scaled;
  scaled.reserve(html.size() + 16);
  // The callbacks append the parts in page order, so whatever is not a font size comes out
  // unchanged.
  ForEachHtmlPart(
      html, [&](const QStringRef& text) { scaled += text; },
      [&](const QStringRef& tag) { AppendScaledTag(scaled, tag, factor); },
      [&](const QStringRef& style) { AppendScaledStyle(scaled, style, factor); });
  return scaled;
}
