#pragma once

#include <QImage>
#include <QSize>
#include <QSplashScreen>
#include <QString>

#include "core/KavriGuiExport.h"

// The product picture with title, version, revision and notice, drawn over it and scaled
// with the screen's DPI. Shown for the first seconds of the program; clicking it does not
// close it.
class KAVRI_GUI_EXPORT SplashScreen : public QSplashScreen {
  Q_OBJECT

 public:
  explicit SplashScreen(QWidget* parent);
  ~SplashScreen() override;

  void PlaceSplash();

  QString version_text() const { return version_text_; }
  QString revision_text() const { return revision_text_; }
  QString notice_text() const { return notice_text_; }
  QString title_text() const { return title_text_; }
  QSize splash_size() const { return size_; }

  // Where drawContents puts each text for a splash of `size`: the baselines of the
  // version, revision and title, and the notice's rectangle.
  struct TextPlaces {
    QPoint version;
    QPoint revision;
    QRect notice;
    QPoint title;
  };
  static TextPlaces PlacesFor(const QSize& size);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void drawContents(QPainter* painter) override;

  QString version_text_;
  QString revision_text_;
  QString notice_text_;
  QString title_text_;
  QImage background_;
  QSize size_;
};
