/*
 * Lays out a percentage, a status text, a caption and a bar in a two-row panel and keeps them in
 * step. The constructor sets the waiting state, and SetProgress then moves the bar and derives the
 * status text and bar style from the value the bar holds.
 */
#include "ProgressWidget.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSpacerItem>

#include "core/KavriDpi.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "shell/KavriLook.h"

namespace {

QFont BoldFont(const QFont& base, int points) {
  QFont font = base;
  font.setPointSize(points);
  font.setBold(true);
  return font;
}

}  // namespace

ProgressWidget::ProgressWidget(QWidget* parent) : QWidget(parent) {
  setFont(QApplication::font());
  if (objectName().isEmpty()) setObjectName(QStringLiteral("ProgressWidget"));
  resize(540, 66);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // A QWidget subclass paints a style sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground, true);
  // The selector goes by the object name set above, so the grey background and rounded corners
  // apply to this widget and not to its children.
  setStyleSheet(QStringLiteral(
      "#ProgressWidget { background-color: rgb(230, 230, 230); border-radius: 4px; }"));
  QHBoxLayout* layout = new QHBoxLayout(this);
  layout->setObjectName(QStringLiteral("horizontalLayout"));
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  QFrame* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("content_frame"));
  frame->setFrameShape(QFrame::NoFrame);
  frame->setFrameShadow(QFrame::Plain);
  frame->setLineWidth(0);
  layout->addWidget(frame);
  QGridLayout* grid = new QGridLayout(frame);
  grid->setObjectName(QStringLiteral("gridLayout"));
  grid->setSpacing(0);
  grid->setContentsMargins(10, 5, 10, 5);

  progress_label_ = new QLabel(frame);
  progress_label_->setObjectName(QStringLiteral("progress_label"));
  progress_label_->setMinimumHeight(25);
  progress_label_->setMaximumWidth(200);
  progress_label_->setFont(BoldFont(font(), 16));
  progress_label_->setText(QStringLiteral("0%"));
  progress_label_->setAlignment(Qt::AlignCenter);
  grid->addWidget(progress_label_, 0, 0);
  grid->addItem(new QSpacerItem(15, 0), 0, 1);
  status_label_ = new QLabel(frame);
  status_label_->setObjectName(QStringLiteral("status_label"));
  status_label_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  status_label_->setFont(BoldFont(font(), 11));
  status_label_->setAlignment(Qt::AlignCenter);
  grid->addWidget(status_label_, 0, 2);
  info_label_ = new QLabel(frame);
  info_label_->setObjectName(QStringLiteral("info_label"));
  info_label_->setMinimumHeight(20);
  info_label_->setMaximumWidth(200);
  info_label_->setFont(BoldFont(font(), 9));
  info_label_->setAlignment(Qt::AlignCenter);
  info_label_->setText(QCoreApplication::translate("ProgressWidget", "OVERALL_STATUS"));
  // Rows 1 and 2 stay empty and, with zero spacing, take no height, so this row sits directly
  // below the first.
  grid->addWidget(info_label_, 3, 0);
  grid->addItem(new QSpacerItem(15, 0), 3, 1);
  bar_ = new QProgressBar(frame);
  bar_->setObjectName(QStringLiteral("progressBar"));
  bar_->setFixedHeight(12);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  bar_->setFormat(QStringLiteral("%p%"));
  bar_->setStyleSheet(KavriLook::ProgressBarStyle(false));
  grid->addWidget(bar_, 3, 2);

  bar_->setRange(0, 100);
  setWindowFlags(Qt::FramelessWindowHint);
  status_label_->setText(KavriTranslate("Translations", TranslationKeys::WAITING));
}

ProgressWidget::~ProgressWidget() = default;

// Expects 0 to 100, because QProgressBar ignores a value outside its range while the label prints
// the argument as it stands. A 0 leaves the status text alone, so the waiting text survives it; 45
// shows the in-progress text, and 100 shows the finished text and switches the bar's style.
void ProgressWidget::SetProgress(int progress) {
  bar_->setValue(progress);
  if (bar_->value() != 0) {
    if (bar_->value() == 100) {
      status_label_->setText(KavriTranslate("Translations", TranslationKeys::FINISHED));
      bar_->setStyleSheet(KavriLook::ProgressBarStyle(true));
    } else {
      status_label_->setText(KavriTranslate("Translations", TranslationKeys::IN_PROGRESS));
    }
  }
  progress_label_->setText(QString::number(progress) + QStringLiteral("%"));
}

// The text lasts until the next SetProgress call that leaves the bar at a value other than 0,
// which writes its own status.
void ProgressWidget::SetStatusText(QString text) { status_label_->setText(text); }

void ProgressWidget::SetInfoText(QString text) { info_label_->setText(text); }

// Qt asks this virtual method for the widget's size and resolution figures, so the adjustment by
// KavriDpi reaches whatever reads them through it.
int ProgressWidget::metric(PaintDeviceMetric m) const {
  return KavriDpi::Metric(m, QWidget::metric(m));
}
