/*
 * Paints a texture over its whole area, holds at most one widget in a grid and turns a left click
 * beside that widget into the Clicked() signal. SetCentralWidget swaps the widget without deleting
 * the old one, so whoever takes it out must own it. The two mouse handlers share pressed_, and the
 * release compares its position with central_widget_, which SetCentralWidget keeps in step with
 * the layout.
 */
#include "OverlayForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>

const QString OverlayForm::TEXTURE_IMAGE =
    QStringLiteral(":/kavri/Resources/Images/General/bg.png");

OverlayForm::OverlayForm(QWidget* parent)
    : QWidget(parent), form_(new Form), pressed_(false), central_widget_(nullptr) {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("OverlayForm"));
  resize(583, 260);
  setWindowTitle(QString());
  setAccessibleName(QStringLiteral("Overlay"));
  setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("background: transparent;"));

  form_->gridLayout = new QGridLayout(this);
  form_->gridLayout->setObjectName(QStringLiteral("gridLayout"));
  form_->gridLayout->setSpacing(0);
  form_->gridLayout->setContentsMargins(70, 70, 70, 70);
  form_->gridLayout->addItem(new QSpacerItem(212, 20, QSizePolicy::Preferred, QSizePolicy::Minimum),
                             0, 0, 1, 1);
  form_->widget_layout = new QHBoxLayout();
  form_->widget_layout->setObjectName(QStringLiteral("widget_layout"));
  form_->widget_layout->setSpacing(0);
  form_->gridLayout->addLayout(form_->widget_layout, 0, 1, 1, 2);
  form_->gridLayout->addItem(new QSpacerItem(211, 20, QSizePolicy::Preferred, QSizePolicy::Minimum),
                             0, 3, 1, 1);
  // This second row takes the height left over, which pushes the held widget towards the top.
  form_->gridLayout->addItem(
      new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding), 1, 1, 1, 1);
}

OverlayForm::~OverlayForm() {
  // The pop-up belongs to the screen that shows it, not to the overlay.
  SetCentralWidget(nullptr);
  delete form_;
}

void OverlayForm::SetCentralWidget(QWidget* widget) {
  // Deleting a layout item leaves its widget alive. Un-parenting the widget is what keeps the
  // overlay from deleting it later as a child.
  while (QLayoutItem* item = form_->widget_layout->takeAt(0)) {
    if (item->widget() != nullptr) item->widget()->setParent(nullptr);
    delete item;
  }
  if (widget != nullptr) {
    form_->widget_layout->addWidget(widget);
    central_widget_ = widget;
  } else {
    central_widget_ = nullptr;
  }
  form_->widget_layout->update();
}

void OverlayForm::mousePressEvent(QMouseEvent* event) {
  // Any other button clears the flag, so a right press during a left one cancels the click.
  pressed_ = event->button() == Qt::LeftButton;
}

void OverlayForm::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_ || event->button() != Qt::LeftButton) return;
  pressed_ = false;
  // Where the button went up decides: on the overlay, and not on its central widget. The
  // window system's under-the-mouse state lags behind a release after a drag.
  const bool on_overlay = rect().contains(event->pos());
  const bool on_central = central_widget_ != nullptr && central_widget_->isVisible() &&
                          central_widget_->geometry().contains(event->pos());
  if (on_overlay && !on_central) emit Clicked();
}

void OverlayForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A pixmap brush repeats the picture over the area instead of stretching it.
  painter.setBrush(QBrush(QPixmap(TEXTURE_IMAGE)));
  painter.drawRect(rect());
}
