#include "KavriProgressDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "KavriDialog.h"
#include "core/KavriDpi.h"

KavriProgressDialog::KavriProgressDialog(const QString& title, QWidget* parent)
    : QDialog(parent), frame_(this, DialogFrame::Mask::STRETCHED) {
  setObjectName(QStringLiteral("KavriProgressDialog"));
  frame_.SetUpWindow();
  frame_.BuildHeader(form_, KavriDpi::ScaleSize(KavriDialog::BASE_SIZE).width(),
                     DialogFrame::TITLE_STYLE);
  form_.header_label->setText(title);
  form_.header_icon_label->setPixmap(
      QPixmap(KavriDialog::IconFor(mordu_service::REQUEST_INFORMATION)));
  // Nothing closes it but the end of the work.
  form_.close_pushButton->hide();

  QWidget* body = KavriLook::DialogBody(this, QSizePolicy::Preferred);
  QVBoxLayout* layout = new QVBoxLayout(body);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setSpacing(10);
  layout->setContentsMargins(20, 20, 20, 20);
  text_label_ = new QLabel(body);
  text_label_->setObjectName(QStringLiteral("text_label"));
  text_label_->setAlignment(Qt::AlignCenter);
  text_label_->setWordWrap(true);
  layout->addWidget(text_label_);
  bar_ = new QProgressBar(body);
  bar_->setObjectName(QStringLiteral("progress_bar"));
  bar_->setFixedHeight(12);
  bar_->setTextVisible(false);
  bar_->setStyleSheet(KavriLook::ProgressBarStyle(false));
  layout->addWidget(bar_);
  form_.dialog_layout->addWidget(body);
  // As wide as the message box, whatever the text.
  const int width = KavriDpi::ScaleSize(KavriDialog::BASE_SIZE).width();
  body->setFixedWidth(width);
  form_.header_widget->setFixedWidth(width);
  SetProgress(QString(), 0, 0);
}

KavriProgressDialog::~KavriProgressDialog() = default;

void KavriProgressDialog::SetProgress(const QString& text, int done, int all) {
  text_label_->setText(text);
  bar_->setRange(0, std::max(all, 0));
  bar_->setValue(all > 0 ? std::min(std::max(done, 0), all) : 0);
  const bool completed = all > 0 && done >= all;
  if (completed != completed_) {
    completed_ = completed;
    bar_->setStyleSheet(KavriLook::ProgressBarStyle(completed));
  }
}

void KavriProgressDialog::Finish() {
  finished_ = true;
  close();
}

void KavriProgressDialog::closeEvent(QCloseEvent* event) {
  if (!finished_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void KavriProgressDialog::keyPressEvent(QKeyEvent* event) {
  // Esc would reject the dialog: the work goes on, so the key does nothing.
  event->accept();
}

void KavriProgressDialog::mousePressEvent(QMouseEvent* event) { frame_.MousePress(event); }

void KavriProgressDialog::mouseMoveEvent(QMouseEvent* event) { frame_.MouseMove(event); }

void KavriProgressDialog::mouseReleaseEvent(QMouseEvent*) { frame_.MouseRelease(); }

void KavriProgressDialog::resizeEvent(QResizeEvent*) { frame_.Reshape(); }

int KavriProgressDialog::metric(PaintDeviceMetric m) const {
  return KavriDpi::Metric(m, QWidget::metric(m));
}
