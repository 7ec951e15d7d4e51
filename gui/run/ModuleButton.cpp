/*
 * Paints a module's button by hand instead of using the push button's own label and icon, and
 * sends the module along with its clicked signal. The constructor reads name, version and icon
 * from the module once, so later changes there do not show. paintEvent stacks icon, name and a
 * bottom line chosen by the enabled, hover and focus state, while the event handlers decide when
 * the click is sent and whether the button can take focus.
 */
#include "ModuleButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <cmath>

#include "core/KavriDpi.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"

using mordu_service::ModuleInterfaceView;

namespace {

const int kMaximumNameLines = 2;

const char* const kButtonStyle =
    "ModuleButton{    border: 1px solid transparent;    padding: 5px;\tborder-radius: 2px;}"
    "ModuleButton:hover {\tborder: 1px solid #6ebfff;\tbackground-color: #dbfeff;}"
    "ModuleButton:pressed {\tborder: 1px solid #6ebfff;\tbackground-color: #dbfeff;}"
    "ModuleButton:focus {\tborder: 1px solid #6ebfff;\tbackground-color: #dbfeff;}";

}  // namespace

ModuleButton::ModuleButton(ModuleInterfaceView* module, QWidget* parent)
    : QPushButton(parent),
      name_font_(QApplication::font().family(), 9, 75, false),
      version_font_(QApplication::font().family(), 8, -1, false),
      module_(module) {
  // A null module is accepted and leaves the button with an empty name and no version.
  const std::string name = module != nullptr ? module->name() : std::string();
  const QString lower = QString::fromStdString(name).toLower();
  icon_ = QPixmap(QStringLiteral(":%1/resources/icon/icon.png").arg(lower));
  setContentsMargins(5, 5, 5, 5);
  setStyleSheet(QLatin1String(kButtonStyle));
  const int dpi = KavriDpi::Instance()->dpi();
  // Sizes follow the resolution: at 96 dpi the side is 133.9968 rounded up to 134 pixels, and the
  // icon below is scaled to a height of 78.
  const int side = static_cast<int>(std::ceil(dpi * 1.3958));
  setFixedSize(side, side);
  if (!icon_.isNull()) {
    icon_ = icon_.scaledToHeight(static_cast<int>(dpi * 0.8125), Qt::SmoothTransformation);
  }
  name_ = KavriTranslate(name, name);
  if (module != nullptr && module->version() != nullptr) {
    const mordu_service::ProductVersion* version = module->version();
    version_ = QStringLiteral("v%1.%2.%3.%4")
                   .arg(version->major())
                   .arg(version->minor())
                   .arg(version->patch())
                   .arg(version->revision());
  }
}

ModuleButton::~ModuleButton() = default;

// Fonts that are given this widget as paint device turn points into pixels by its metrics, so the
// value returned here also affects where the name wraps.
int ModuleButton::metric(PaintDeviceMetric m) const {
  return KavriDpi::Metric(m, QPushButton::metric(m));
}

// Repeats the line breaking of paintEvent. Font, width, wrap mode and line limit must stay the
// same in both, or the result no longer matches what is painted. Text beyond the second line is
// dropped without an ellipsis.
QStringList ModuleButton::NameLines() const {
  const QRect contents = contentsRect();
  QTextLayout layout(name_, name_font_, const_cast<ModuleButton*>(this));
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (int i = 0; i < kMaximumNameLines; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(contents.width());
    lines << name_.mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  return lines;
}

void ModuleButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Set before anything is drawn, so that frame, icon and text all fade on a disabled button.
  painter.setOpacity(isEnabled() ? 1.0 : 0.4);
  QStyleOptionButton option;
  initStyleOption(&option);
  style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

  const QRect contents = contentsRect();
  const QMargins margins = contentsMargins();
  const int icon_x = margins.left() + (contents.width() - icon_.width()) / 2;
  painter.drawPixmap(icon_x, margins.top(), icon_);

  // The layout is made with the font of the button's own resolution, so the lines are
  // those that are painted.
  QTextLayout layout(name_, name_font_, this);
  QTextOption text_option(Qt::AlignHCenter);
  text_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(text_option);
  const QFontMetricsF name_metrics(name_font_, this);
  qreal y = icon_.height() + 10;
  layout.beginLayout();
  // These are handles into layout, which therefore has to outlive the drawing below.
  QVector<QTextLine> lines;
  for (int i = 0; i < kMaximumNameLines; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(contents.width());
    line.setPosition(QPointF(0, 0));
    lines.append(line);
  }
  layout.endLayout();
  painter.setPen(palette().color(QPalette::ButtonText));
  for (const QTextLine& line : lines) {
    line.draw(&painter, QPointF(contents.left(), y + name_metrics.leading()));
    y += name_metrics.leading() + line.height();
  }

  QString bottom;
  if (isEnabled()) {
    if (underMouse() || hasFocus()) bottom = version_;
  } else {
    bottom = KavriTranslate(TranslationKeys::NOT_AVAILABLE);
  }
  if (!bottom.isEmpty()) {
    painter.setFont(version_font_);
    const QFontMetrics version_metrics(version_font_, this);
    painter.drawText(
        QRect(contents.left(), static_cast<int>(y), contents.width(), version_metrics.height()),
        Qt::AlignHCenter, bottom);
  }
}

// Only a left button released inside the button counts as a click. Dropping the focus keeps
// highlight and version from lingering once the pointer has left; as this happens after the
// signal, a directly connected slot must not delete the button.
void ModuleButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->pos())) emit clicked(module_);
  clearFocus();
}

void ModuleButton::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    emit clicked(module_);
    return;
  }
  QAbstractButton::keyReleaseEvent(event);
}

// Cursor and focus policy follow each change of the enabled state; NoFocus takes a disabled button
// out of the tab order.
void ModuleButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    if (isEnabled()) {
      setCursor(Qt::PointingHandCursor);
      setFocusPolicy(Qt::StrongFocus);
    } else {
      setCursor(Qt::ArrowCursor);
      setFocusPolicy(Qt::NoFocus);
    }
  }
}
