/*
 * Draws a frameless splash from a picture and four texts, all laid out from one height.
 * PlaceSplash works out that height, stores the resulting size in size_, shapes the window and
 * positions it. Painting scales the picture to size_ and then calls drawContents, which takes its
 * text positions from PlacesFor. The texts are filled in after the window is placed, since placing
 * does not need them.
 */
#include "SplashScreen.h"

#include <QApplication>
#include <QBitmap>
#include <QColor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "core/AboutConstants.h"
#include "core/KavriDpi.h"

namespace {

constexpr int kMajor = 4;
constexpr int kMinor = 7;
constexpr int kPatch = 0;
constexpr int kRevision = 8081;
constexpr int kNoticeYear = 2015;
constexpr double kDesignHeight = 415.0;
// Height over width of the picture (415 / 320).
constexpr double kAspect = 1.296875;

// A size in pixels ties the text to the splash's height. Fractions are dropped: 10 * f with f =
// 1.25 is 12.5 and gives 12.
QFont SizedFont(int point_size, double pixel_size) {
  QFont font(QApplication::font().family());
  if (point_size > 0) font.setPointSize(point_size);
  font.setPixelSize(static_cast<int>(pixel_size));
  return font;
}

}  // namespace

SplashScreen::SplashScreen(QWidget* parent)
    : QSplashScreen(QPixmap(), Qt::WindowFlags()), size_(-1, -1) {
  if (parent != nullptr) setParent(parent, Qt::FramelessWindowHint);
  setWindowFlags(Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  background_.load(AboutConstants::SPLASH_IMAGE);
  PlaceSplash();
  version_text_ = AboutConstants::VERSION_FORMAT.arg(kMajor).arg(kMinor).arg(kPatch);
  revision_text_ = AboutConstants::REVISION_FORMAT.arg(kRevision);
  notice_text_ = AboutConstants::ABOUT_NOTICE_FORMAT.arg(kNoticeYear);
  title_text_ = AboutConstants::PRODUCT_TITLE;
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::PlaceSplash() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  const QRect available = primary == nullptr ? QRect(0, 0, 800, 600) : primary->availableGeometry();
  const int height = KavriDpi::ScaleSize(QSize(0, static_cast<int>(kDesignHeight))).height();
  // At a height of 415 this gives 415 / 1.296875 = 320.
  const int width = static_cast<int>(height / kAspect);
  size_ = QSize(width, height);
  const QPixmap mask = QPixmap(AboutConstants::SPLASH_MASK_IMAGE)
                           .scaled(size_, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  // A mask picture that fails to load stays null, and the window then keeps its rectangular shape.
  if (!mask.isNull()) setMask(mask.mask());
  setGeometry(QRect(static_cast<int>(available.width() * 0.5 - width * 0.5),
                    static_cast<int>(available.height() * 0.5 - height * 0.5), width, height));
}

// Vertical offsets count up from the bottom edge and scale with the height. At 415 the version
// starts at (193, 208); at 830, where f is 2, it starts at (386, 416).
SplashScreen::TextPlaces SplashScreen::PlacesFor(const QSize& size) {
  const double f = size.height() / kDesignHeight;
  const double h = size.height();
  TextPlaces places;
  places.version = QPoint(static_cast<int>(193 * f), static_cast<int>(h - 207 * f));
  places.revision = QPoint(static_cast<int>(6 * f), static_cast<int>(h - 38 * f));
  places.notice = QRect(static_cast<int>(6 * f), static_cast<int>(h - 88 * f), size.width(), 150);
  places.title = QPoint(static_cast<int>(6 * f), static_cast<int>(h - 208 * f));
  return places;
}

// QSplashScreen hides itself on a press, so its handler is deliberately not called.
void SplashScreen::mousePressEvent(QMouseEvent* e) { e->accept(); }

void SplashScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Each paint scales the loaded picture afresh, so placing the splash again does not degrade it.
  painter.drawImage(QPoint(0, 0),
                    background_.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  drawContents(&painter);
}

void SplashScreen::drawContents(QPainter* p) {
  const double f = size_.height() / kDesignHeight;
  const TextPlaces places = PlacesFor(size_);
  p->setFont(SizedFont(0, 32 * f));
  p->setPen(QColor(AboutConstants::VERSION_COLOR));
  p->drawText(places.version, version_text_);
  p->setFont(SizedFont(0, 10 * f));
  p->setPen(QColor(AboutConstants::REVISION_COLOR));
  p->drawText(places.revision, revision_text_);
  p->setFont(SizedFont(10, 10 * f));
  p->setPen(QColor(AboutConstants::NOTICE_COLOR));
  p->drawText(places.notice, Qt::TextWordWrap, notice_text_);
  p->setFont(SizedFont(20, 20 * f));
  p->setPen(QColor(AboutConstants::TITLE_COLOR));
  p->drawText(places.title, title_text_);
}
