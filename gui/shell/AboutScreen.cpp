/*
 * Turns the splash picture into an application-modal window with a close button of its own and a
 * handler, installed as an event filter, that moves it. The destructor takes the filter off before
 * deleting it.
 */
#include "AboutScreen.h"

#include <QKeyEvent>
#include <QPushButton>

#include "GripHandler.h"

AboutScreen::AboutScreen(QWidget* parent) : SplashScreen(parent) {
  move_handler_ = new GripHandler(GRIP_MOVE, nullptr);
  close_button_ = new QPushButton(this);
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowModality(Qt::ApplicationModal);
  installEventFilter(move_handler_);
  SetupCloseButton();
  // Replaces the window flags set earlier; CustomizeWindowHint leaves out the default title-bar
  // hints.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint);
}

AboutScreen::~AboutScreen() {
  removeEventFilter(move_handler_);
  delete move_handler_;
  move_handler_ = nullptr;
  delete close_button_;
  close_button_ = nullptr;
}

void AboutScreen::SetupCloseButton() {
  connect(close_button_, &QPushButton::clicked, this, &QWidget::close);
  const QString folder = QStringLiteral(":/kavri/Resources/Images/Buttons/");
  close_button_->setStyleSheet(QStringLiteral(".QPushButton{ border:none; }\n") +
                               QStringLiteral(".QPushButton:enabled{ background-image: url(") +
                               folder + QStringLiteral("btnCloseNormalSmall.png); }\n") +
                               QStringLiteral(".QPushButton:disabled{ background-image: url(") +
                               folder + QStringLiteral("btnCloseDisabledSmall.png); }\n") +
                               QStringLiteral(".QPushButton:hover{ background-image: url(") +
                               folder + QStringLiteral("btnCloseOverSmall.png); }\n") +
                               QStringLiteral(".QPushButton:pressed{ background-image: url(") +
                               folder + QStringLiteral("btnCloseClickSmall.png); }\n"));
  close_button_->setGeometry(QRect(QPoint(286, 21), QPoint(315, 40)));
  // Positions are laid out for a picture 415 high and scaled to the real one; the button keeps its
  // 30 by 20 size. At a height of 830 the factor is 2, so y goes from 21 to 42 and the gap at the
  // right edge from 4 to 8.
  const double f = size_.height() / 415.0;
  close_button_->move(static_cast<int>(size_.width() - close_button_->width() - 4 * f),
                      static_cast<int>(close_button_->y() * f));
}

void AboutScreen::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) close();
}
