#include "KavriProgressDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMoveEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "KavriDialog.h"
#include "KavriWindow.h"
#include "KavriWindowForm.h"
#include "core/KavriDpi.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"

namespace {

// What a user does to a window: kept from every window but this one while it shows.
bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// A press, move or release of the mouse: what drags a window by its title bar.
bool IsDrag(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
         type == QEvent::MouseButtonRelease;
}

// Whether `target` is the main window's title bar or a frame, text or picture on it. Those
// pass the mouse on to the title bar, whose grip moves the window; a button or a resize grip
// on it would act itself.
bool OnTitleBar(const KavriWindowForm& form, const QWidget* target) {
  for (const QWidget* w = target; w != nullptr; w = w->parentWidget()) {
    if (w == form.top_frame) return true;
    const QMetaObject* kind = w->metaObject();
    if (kind != &QFrame::staticMetaObject && kind != &QLabel::staticMetaObject) return false;
  }
  return false;
}

// `ms` as the window shows how long it has been up: minutes and seconds, hours from the first.
QString UpTime(qint64 ms) {
  const qint64 seconds = std::max<qint64>(0, ms) / 1000;
  const QChar zero = QLatin1Char('0');
  const QString rest = QStringLiteral("%1").arg(seconds % 60, 2, 10, zero);
  if (seconds < 3600) return QStringLiteral("%1:%2").arg(seconds / 60).arg(rest);
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600)
      .arg(seconds / 60 % 60, 2, 10, zero)
      .arg(rest);
}

}  // namespace

KavriProgressDialog::KavriProgressDialog(const QString& title, QWidget* parent)
    : QDialog(parent), frame_(this, DialogFrame::Mask::STRETCHED) {
  setObjectName(QStringLiteral("KavriProgressDialog"));
  frame_.SetUpWindow();
  // Qt's modality would also drop the system's close of the window below, which must still
  // reach the close confirmation: the window holds the input back itself (eventFilter).
  setWindowModality(Qt::NonModal);
  frame_.BuildHeader(form_, KavriDpi::ScaleSize(KavriDialog::BASE_SIZE).width(),
                     DialogFrame::TITLE_STYLE);
  form_.header_label->setText(title);
  form_.header_icon_label->setPixmap(
      QPixmap(KavriDialog::IconFor(mordu_service::REQUEST_INFORMATION)));
  connect(form_.close_pushButton, &QPushButton::clicked, this, &KavriProgressDialog::RequestCancel);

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
  QWidget* buttons = new QWidget(body);
  buttons->setObjectName(QStringLiteral("buttons_widget"));
  // The dialogs' white-button look, whatever window the progress window stands over.
  buttons->setStyleSheet(KavriDialog::WHITE_BUTTON_STYLE);
  QHBoxLayout* buttons_layout = new QHBoxLayout(buttons);
  buttons_layout->setObjectName(QStringLiteral("buttons_layout"));
  buttons_layout->setContentsMargins(0, 0, 0, 0);
  cancel_button_ = KavriLook::DialogButton(TranslationKeys::CANCEL, buttons);
  cancel_button_->setObjectName(QStringLiteral("cancel_pushButton"));
  connect(cancel_button_, &QPushButton::clicked, this, &KavriProgressDialog::RequestCancel);
  buttons_layout->addStretch();
  buttons_layout->addWidget(cancel_button_);
  buttons_layout->addStretch();
  layout->addWidget(buttons);
  form_.dialog_layout->addWidget(body);
  // As wide as the message box, whatever the text.
  const int width = KavriDpi::ScaleSize(KavriDialog::BASE_SIZE).width();
  body->setFixedWidth(width);
  form_.header_widget->setFixedWidth(width);
  up_.start();
  clock_.setSingleShot(true);
  connect(&clock_, &QTimer::timeout, this, &KavriProgressDialog::ShowLine);
  SetProgress(QString(), 0, 0);
}

KavriProgressDialog::~KavriProgressDialog() = default;

void KavriProgressDialog::SetProgress(const QString& text, int done, int all) {
  text_ = text;
  ShowLine();
  bar_->setRange(0, std::max(all, 0));
  bar_->setValue(all > 0 ? std::min(std::max(done, 0), all) : 0);
  const bool completed = all > 0 && done >= all;
  if (completed != completed_) {
    completed_ = completed;
    bar_->setStyleSheet(KavriLook::ProgressBarStyle(completed));
  }
}

void KavriProgressDialog::ShowLine() {
  const qint64 ms = up_.elapsed();
  const QString time = UpTime(ms);
  const QString with_time = KavriTranslate(TranslationKeys::PROGRESS_UP_TIME);
  // A translation without its markers shows the work's text alone.
  QString line = text_;
  if (text_.isEmpty()) {
    line = time;
  } else if (with_time.contains(QStringLiteral("%2"))) {
    line = with_time.arg(text_, time);
  }
  if (text_label_->text() != line) text_label_->setText(line);
  // Woken just after the shown second ends; woken late, it still shows the time as it is.
  if (isVisible()) clock_.start(static_cast<int>(1000 - ms % 1000) + 5);
}

void KavriProgressDialog::Finish() {
  finished_ = true;
  close();
}

void KavriProgressDialog::RequestCancel() {
  if (cancel_requested_ || finished_) return;
  cancel_requested_ = true;
  // Asked once: the window stays until the work has stopped, which takes a moment.
  cancel_button_->setEnabled(false);
  form_.close_pushButton->setEnabled(false);
  emit CancelRequested();
}

bool KavriProgressDialog::HeldBack(const QWidget* target, QEvent::Type type) const {
  const QWidget* top = target->window();
  if (top == this) return false;
  // The main window's close button asks for the close confirmation, as its system close does.
  // An export may take minutes: the window can still be minimised, and moved by its title bar.
  if (const auto* main_window = qobject_cast<const KavriWindow*>(top)) {
    if (const KavriWindowForm* form = main_window->form()) {
      if (target == form->close_pushButton || target == form->minimize_pushButton) return false;
      if (IsDrag(type) && OnTitleBar(*form, target)) return false;
    }
  }
  // A modal window opened over this one (the close confirmation) takes the input itself;
  // Qt keeps it from the others.
  if (top->windowModality() == Qt::NonModal) return true;
  for (const QWidget* below = parentWidget(); below != nullptr; below = below->parentWidget()) {
    if (below == top) return true;
  }
  return false;
}

void KavriProgressDialog::ComeForward() {
  // A modal window over this one (the close confirmation) keeps the keyboard. The main window
  // below is modal itself and does not count.
  const QWidget* modal = QApplication::activeModalWidget();
  for (const QWidget* below = parentWidget(); below != nullptr; below = below->parentWidget()) {
    if (below == modal) modal = nullptr;
  }
  if (modal != nullptr) return;
  raise();
  if (isActiveWindow()) return;
  // A window that is not on the screen (still being mapped, or put aside with the window
  // below it) cannot take the keyboard: it takes it when it shows again.
  if (windowHandle() == nullptr || !windowHandle()->isExposed()) {
    activation_pending_ = true;
    return;
  }
  activation_pending_ = false;
  activateWindow();
}

void KavriProgressDialog::FollowWindowBelow(QObject* watched, QEvent* event) {
  if (parentWidget() == nullptr || watched != parentWidget()->window()) return;
  switch (event->type()) {
    case QEvent::Move: {
      // Moved by its title bar, the window takes this one along, so that it stays over it.
      const auto* move = static_cast<QMoveEvent*>(event);
      this->move(pos() + move->pos() - move->oldPos());
      break;
    }
    case QEvent::ActivationChange:
      // As a modal window does, this one takes the keyboard whenever the window below would:
      // after a click on its title bar, or when it comes back from the task bar.
      if (parentWidget()->window()->isActiveWindow()) ComeForward();
      break;
    default:
      break;
  }
}

bool KavriProgressDialog::eventFilter(QObject* watched, QEvent* event) {
  if (!holding_input_) return false;
  const QEvent::Type type = event->type();
  if (type == QEvent::Expose && activation_pending_ &&
      watched == static_cast<QObject*>(windowHandle())) {
    // After the window's own handling, which tells whether it is on the screen now.
    QTimer::singleShot(0, this, [this] {
      if (activation_pending_ && isVisible()) ComeForward();
    });
  }
  if (!watched->isWidgetType()) return false;
  if (!IsInput(type)) {
    FollowWindowBelow(watched, event);
    return false;
  }
  if (!HeldBack(static_cast<QWidget*>(watched), type)) return false;
  // A press elsewhere brings the window forward, as a modal window comes forward.
  if (type == QEvent::MouseButtonPress) ComeForward();
  // Keys go to the window under the pointer where no window manager gives the keyboard to
  // this one: an Esc held back from another window of the program still stops the work.
  if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    RequestCancel();
  }
  return true;
}

void KavriProgressDialog::showEvent(QShowEvent* event) {
  if (!holding_input_) {
    holding_input_ = true;
    qApp->installEventFilter(this);
  }
  QDialog::showEvent(event);
  // It takes the keyboard as it shows, as a modal window does.
  ComeForward();
  ShowLine();
}

void KavriProgressDialog::hideEvent(QHideEvent* event) {
  if (holding_input_) {
    holding_input_ = false;
    qApp->removeEventFilter(this);
  }
  clock_.stop();
  QDialog::hideEvent(event);
}

void KavriProgressDialog::closeEvent(QCloseEvent* event) {
  if (!finished_) {
    RequestCancel();
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void KavriProgressDialog::keyPressEvent(QKeyEvent* event) {
  // Esc cancels as CANCEL does; no other key closes or answers the window.
  if (event->key() == Qt::Key_Escape) RequestCancel();
  event->accept();
}

void KavriProgressDialog::mousePressEvent(QMouseEvent* event) { frame_.MousePress(event); }

void KavriProgressDialog::mouseMoveEvent(QMouseEvent* event) { frame_.MouseMove(event); }

void KavriProgressDialog::mouseReleaseEvent(QMouseEvent*) { frame_.MouseRelease(); }

void KavriProgressDialog::resizeEvent(QResizeEvent*) { frame_.Reshape(); }

int KavriProgressDialog::metric(PaintDeviceMetric m) const {
  return KavriDpi::Metric(m, QWidget::metric(m));
}
