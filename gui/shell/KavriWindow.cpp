/*
 * Runs the frameless main window: builds the form, turns button clicks into signals, and replaces
 * the system's frame with grips, an outline mask and its own maximizing. Maximizing is a flag, a
 * saved geometry and a resize to the work area, so maximized_, the window buttons and the grips
 * must change together. A size change needs a new mask, set by an event filter the window puts on
 * itself, or by resizeEvent while that filter is off.
 */
#include "KavriWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "GripHandler.h"
#include "KavriMenuPositioner.h"
#include "KavriWindowForm.h"
#include "core/KavriDpi.h"
#include "core/TranslationKeys.h"

KavriWindow::KavriWindow(QString title, QWidget* parent)
    : QMainWindow(parent),
      refit_pending_(false),
      maximized_(false),
      accept_close_(true),
      size_grip_(nullptr),
      form_(nullptr),
      restore_geometry_(),
      help_menu_(nullptr) {
  // The grip objects are children of the window, which deletes them. Their filters can be
  // installed once setupUi has made the grip widgets.
  size_grip_ = new QSizeGrip(this);
  top_handler_ = new GripHandler(GRIP_TOP, this);
  bottom_handler_ = new GripHandler(GRIP_BOTTOM, this);
  right_handler_ = new GripHandler(GRIP_RIGHT, this);
  left_handler_ = new GripHandler(GRIP_LEFT, this);
  top_right_handler_ = new GripHandler(GRIP_TOP_RIGHT, this);
  top_left_handler_ = new GripHandler(GRIP_TOP_LEFT, this);
  bottom_right_handler_ = new GripHandler(GRIP_BOTTOM_RIGHT, this);
  bottom_left_handler_ = new GripHandler(GRIP_BOTTOM_LEFT, this);
  move_handler_ = new GripHandler(GRIP_MOVE, this);

  form_ = new KavriWindowForm;
  form_->setupUi(this);

  // Some widgets share a handler: the logo splits the top edge into two grips, and both lower
  // corners are built from two pieces.
  form_->top_grip_left->installEventFilter(top_handler_);
  form_->top_grip_right->installEventFilter(top_handler_);
  form_->bottom_grip->installEventFilter(bottom_handler_);
  form_->left_grip->installEventFilter(left_handler_);
  form_->right_grip->installEventFilter(right_handler_);
  form_->top_right_grip->installEventFilter(top_right_handler_);
  form_->top_left_grip->installEventFilter(top_left_handler_);
  form_->bottom_right_grip->installEventFilter(bottom_right_handler_);
  form_->bottom_rightmost_grip->installEventFilter(bottom_right_handler_);
  form_->bottom_left_grip->installEventFilter(bottom_left_handler_);
  form_->bottom_leftmost_grip->installEventFilter(bottom_left_handler_);
  form_->top_frame->installEventFilter(move_handler_);

  size_grip_->setStyleSheet(KavriWindowForm::SizeGripStyleSheet());
  form_->grip_frame_layout->addWidget(size_grip_, 0, Qt::AlignRight | Qt::AlignBottom);

  // Every screen's work area, not only the first one's: the window may sit on any.
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (int i = 0; i < screens.size(); ++i) {
    connect(screens[i], &QScreen::availableGeometryChanged, this,
            [this, i](const QRect&) { onWorkAreaResized(i); });
  }
  connect(form_->maximize_pushButton, &QPushButton::clicked, this, &KavriWindow::Maximize);
  connect(form_->restore_pushButton, &QPushButton::clicked, this, &KavriWindow::Restore);
  connect(form_->minimize_pushButton, &QPushButton::clicked, this, &QWidget::showMinimized);

  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
  // X11 chooses the window's visual when the native window is made, so the translucent
  // background has to be asked for before the first show.
  setAttribute(Qt::WA_TranslucentBackground);

  connect(form_->close_pushButton, &QPushButton::clicked, this, &KavriWindow::CloseClicked);
  connect(form_->log_pushButton, &QPushButton::clicked, this, &KavriWindow::LogClicked);
  connect(form_->sysinfo_pushButton, &QPushButton::clicked, this, &KavriWindow::SystemInfoClicked);
  connect(form_->custom_pushButton, &QPushButton::clicked, this,
          &KavriWindow::CustomTemplateClicked);

  form_->restore_pushButton->hide();
  form_->kavri_icon->setAttribute(Qt::WA_StaticContents);

  help_menu_ = new QMenu(this);
  KavriMenuPositioner* positioner = new KavriMenuPositioner(form_->help_pushButton);
  positioner->setParent(help_menu_);
  help_menu_->installEventFilter(positioner);
  help_menu_->setStyleSheet(KavriWindowForm::HelpMenuStyleSheet());
  form_->help_pushButton->setMenu(help_menu_);
  // The open menu takes the mouse, so the button never hears that the pointer left it and
  // would stay highlighted: once the menu is gone its hover follows the pointer again.
  connect(help_menu_, &QMenu::aboutToHide, this, [this] {
    // aboutToHide comes before the menu is gone, so the check waits for a later turn of the event
    // loop.
    QTimer::singleShot(0, this, [this] {
      QPushButton* help = form_->help_pushButton;
      const bool under = help->rect().contains(help->mapFromGlobal(QCursor::pos()));
      help->setAttribute(Qt::WA_UnderMouse, under);
      help->update();
    });
  });
  QAction* about =
      new QAction(QCoreApplication::translate(TranslationKeys::TRANSLATIONS_CONTEXT.c_str(),
                                              TranslationKeys::ABOUT.c_str()),
                  help_menu_);
  help_menu_->addAction(about);
  connect(about, &QAction::triggered, this, &KavriWindow::AboutClicked);

  // These two calls come after setupUi, which sets a title and an 800 by 600 minimum of its own.
  setWindowTitle(title);
  CenterOnScreen();
}

KavriWindow::~KavriWindow() {
  // The form has no parent and is deleted by hand; the widgets it points to belong to the window.
  delete form_;
  form_ = nullptr;
}

// Turns the button into bits, which the two single-button actions then cut down.
// ALL_GLOBAL_BUTTONS gives 1 | 2 | 4 = 7, and SHOW_LOG_HISTORY_BUTTON leaves 7 & 1 = 1 of it; for
// SYSTEM_INFORMATION_BUTTON it leaves 2 & 1 = 0, so nothing is touched.
int KavriWindow::GlobalButtonsAffected(GlobalButtonAction action, GlobalButton button) {
  int chosen = 0;
  switch (button) {
    case LOG_HISTORY_BUTTON:
      chosen = LOG_BIT;
      break;
    case SYSTEM_INFORMATION_BUTTON:
      chosen = SYSTEM_INFORMATION_BIT;
      break;
    case CUSTOM_TEMPLATE_BUTTON:
      chosen = CUSTOM_TEMPLATE_BIT;
      break;
    case ALL_GLOBAL_BUTTONS:
      chosen = LOG_BIT | SYSTEM_INFORMATION_BIT | CUSTOM_TEMPLATE_BIT;
      break;
  }
  switch (action) {
    case SHOW_LOG_HISTORY_BUTTON:
      return chosen & LOG_BIT;
    case HIDE_SYSTEM_INFO_BUTTON:
      return chosen & SYSTEM_INFORMATION_BIT;
    default:
      return chosen;
  }
}

// Applies the action to the buttons whose bit is set. Another global button would need an entry in
// this table and a bit in GlobalButtonsAffected.
void KavriWindow::ApplyGlobalButtons(GlobalButtonAction action, GlobalButton button) {
  const int affected = GlobalButtonsAffected(action, button);
  const struct {
    int bit;
    QPushButton* button;
  } buttons[] = {{LOG_BIT, form_->log_pushButton},
                 {SYSTEM_INFORMATION_BIT, form_->sysinfo_pushButton},
                 {CUSTOM_TEMPLATE_BIT, form_->custom_pushButton}};
  for (const auto& entry : buttons) {
    if ((affected & entry.bit) == 0) continue;
    switch (action) {
      case HIDE_BUTTONS:
      case HIDE_SYSTEM_INFO_BUTTON:
        entry.button->hide();
        break;
      case SHOW_BUTTONS:
      case SHOW_LOG_HISTORY_BUTTON:
        entry.button->show();
        break;
      case DISABLE_BUTTONS:
        entry.button->setEnabled(false);
        break;
      case ENABLE_BUTTONS:
        entry.button->setEnabled(true);
        break;
    }
  }
}

void KavriWindow::HideGlobalButtons(GlobalButton button) {
  ApplyGlobalButtons(HIDE_BUTTONS, button);
}
void KavriWindow::HideGlobalButtons() { HideGlobalButtons(ALL_GLOBAL_BUTTONS); }
void KavriWindow::ShowGlobalButtons(GlobalButton button) {
  ApplyGlobalButtons(SHOW_BUTTONS, button);
}
void KavriWindow::ShowGlobalButtons() { ShowGlobalButtons(ALL_GLOBAL_BUTTONS); }
void KavriWindow::ShowLogHistoryButton(GlobalButton button) {
  ApplyGlobalButtons(SHOW_LOG_HISTORY_BUTTON, button);
}
void KavriWindow::ShowLogHistoryButton() { ShowLogHistoryButton(ALL_GLOBAL_BUTTONS); }
void KavriWindow::HideSystemInfoButton(GlobalButton button) {
  ApplyGlobalButtons(HIDE_SYSTEM_INFO_BUTTON, button);
}
void KavriWindow::HideSystemInfoButton() { HideSystemInfoButton(ALL_GLOBAL_BUTTONS); }
void KavriWindow::DisableGlobalButton(GlobalButton button) {
  ApplyGlobalButtons(DISABLE_BUTTONS, button);
}
void KavriWindow::DisableGlobalButton() { DisableGlobalButton(ALL_GLOBAL_BUTTONS); }
void KavriWindow::EnableGlobalButton(GlobalButton button) {
  ApplyGlobalButtons(ENABLE_BUTTONS, button);
}
void KavriWindow::EnableGlobalButton() { EnableGlobalButton(ALL_GLOBAL_BUTTONS); }

void KavriWindow::AcceptClose() { accept_close_ = true; }
void KavriWindow::IgnoreClose() { accept_close_ = false; }

// Expects one call after the label has got its translated text, as the colon is appended to what
// is there.
void KavriWindow::SetBiosSerial(QString serial) {
  form_->bios_label->setText(form_->bios_label->text() + QStringLiteral(": "));
  form_->bios_value_label->setText(serial);
}

void KavriWindow::AddScreenWidget(QWidget* widget) { form_->screens_layout->addWidget(widget); }

void KavriWindow::ApplyWindowMask() {
  setAttribute(Qt::WA_TranslucentBackground);
  setMask(WindowMaskRegion(size()));
}

// Joins two rectangles and two circles. The rectangles leave a 26 by 26 notch at the top left,
// which the 54-pixel circle rounds off. The other circle keeps the logo visible above the top
// edge: at width 800 with a 74-pixel logo it starts at x = 591 and is 76 wide, a pixel more than
// the logo on either side, as the form's fixed widths put the logo's left edge 74 + 130 + 4 = 208
// pixels from the right.
QRegion KavriWindow::MaskRegion(QSize size, QSize logo) {
  const int w = size.width();
  const int h = size.height();
  QRegion region(QRect(26, 32, w, h - 32));
  region += QRegion(QRect(0, 58, w, h - 58));
  region += QRegion(QRect(-2, 30, 54, 54), QRegion::Ellipse);
  region += QRegion(QRect(w - 209, -2, logo.width() + 2, logo.height() + 2), QRegion::Ellipse);
  return region;
}

QRegion KavriWindow::WindowMaskRegion(QSize size) const {
  return MaskRegion(size, form_->kavri_icon->size());
}

QRect KavriWindow::WorkArea() const {
  const QScreen* current = screen();
  if (current == nullptr) current = QGuiApplication::primaryScreen();
  return current == nullptr ? QRect() : current->availableGeometry();
}

QRect KavriWindow::PrimaryWorkArea() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  return primary == nullptr ? QRect() : primary->availableGeometry();
}

// Makes the scaled size both the minimum and the current size. With 1920 by 1040 available and a
// minimum of 800 by 600, x is 960 - 400 = 560 and y is 520 - 300 = 220.
void KavriWindow::CenterOnScreen() {
  setMinimumSize(KavriDpi::ScaledWindowSize(this));
  const QSize available = KavriDpi::AvailableSize(this);
  const QSize minimum = minimumSize();
  setGeometry(QRect(available.width() / 2 - minimum.width() / 2,
                    available.height() / 2 - minimum.height() / 2, minimum.width(),
                    minimum.height()));
}

void KavriWindow::SetGripsEnabled(bool enabled) {
  size_grip_->setEnabled(enabled);
  QWidget* grips[] = {
      form_->top_grip_left,        form_->top_grip_right,    form_->left_grip,
      form_->right_grip,           form_->bottom_grip,       form_->bottom_left_grip,
      form_->bottom_leftmost_grip, form_->bottom_right_grip, form_->bottom_rightmost_grip};
  for (QWidget* grip : grips) grip->setEnabled(enabled);
  GripHandler* handlers[] = {top_handler_,          bottom_handler_,     right_handler_,
                             left_handler_,         top_right_handler_,  top_left_handler_,
                             bottom_right_handler_, bottom_left_handler_};
  for (GripHandler* handler : handlers) handler->SetEnabled(enabled);
}

void KavriWindow::MaximizeUiState() {
  maximized_ = true;
  form_->restore_pushButton->show();
  form_->maximize_pushButton->hide();
  SetGripsEnabled(false);
}

void KavriWindow::RestoreUiState() {
  maximized_ = false;
  form_->restore_pushButton->hide();
  form_->maximize_pushButton->show();
  SetGripsEnabled(true);
}

// Sets maximized_ first, so that the resize that follows sees it, and saves the geometry before
// overwriting it; Restore relies on that copy. The system's own maximized state is not used.
void KavriWindow::Maximize() {
  MaximizeUiState();
  form_->top_frame->removeEventFilter(move_handler_);
  restore_geometry_ = geometry();
  setGeometry(WorkArea());
}

// The saved geometry goes on last, after the state change and showNormal, so that it has the final
// word.
void KavriWindow::Restore() {
  RestoreUiState();
  form_->top_frame->installEventFilter(move_handler_);
  setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | Qt::WindowActive);
  showNormal();
  setGeometry(restore_geometry_);
}

// Sees the window's own events before its handlers do; returning true keeps a resize from
// resizeEvent. A size that reaches the minimum just gets its mask.
bool KavriWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != this || event->type() != QEvent::Resize) return false;
  QResizeEvent* resize_event = static_cast<QResizeEvent*>(event);
  const QSize minimum = minimumSize();
  if (width() >= minimum.width() && height() >= minimum.height()) {
    setMask(WindowMaskRegion(resize_event->size()));
    return true;
  }
  // With the filter off, the corrected resize reaches resizeEvent, which installs the filter
  // again. expandedTo takes the larger value per side: 700 by 650 against a minimum of 800 by 600
  // becomes 800 by 650.
  removeEventFilter(this);
  QSize target = size();
  if (maximized_) target = PrimaryWorkArea().size();
  resize(target.expandedTo(minimum));
  return true;
}

// Runs while the filter is off, as for the first resize. A size up to 10 pixels under the minimum
// still gets a mask, such as 790 by 590 for 800 by 600.
void KavriWindow::resizeEvent(QResizeEvent* e) {
  const QSize minimum = minimumSize();
  if (e->size().width() >= minimum.width() - 10 && e->size().height() >= minimum.height() - 10) {
    setMask(WindowMaskRegion(e->size()));
  }
  // Installing again moves the filter to the front; it is not called twice.
  installEventFilter(this);
}

void KavriWindow::mousePressEvent(QMouseEvent*) {}
void KavriWindow::mouseReleaseEvent(QMouseEvent*) {}
void KavriWindow::mouseMoveEvent(QMouseEvent*) {}

// A double-click that no child takes travels up to the window, so underMouse tells whether it fell
// in the title area.
void KavriWindow::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !form_->top_frame->underMouse()) return;
  if (maximized_) {
    Restore();
  } else {
    Maximize();
  }
}

void KavriWindow::keyPressEvent(QKeyEvent* e) { emit KeyPressed(e); }

// Acts when the window comes down from above to exactly y = 1. QRect's bottom edge is inclusive,
// hence the - 1: from top 1 with 1040 available, the bottom is 1040.
void KavriWindow::moveEvent(QMoveEvent* e) {
  if (e->pos().y() != 1 || e->oldPos().y() >= 1) return;
  const QRect available = PrimaryWorkArea();
  if (height() > available.height()) {
    QRect area = geometry();
    area.setBottom(area.top() + available.height() - 1);
    setGeometry(area);
  }
}

// While closing is refused, the request goes out as CloseClicked, like the title bar's button. A
// directly connected slot may call AcceptClose during the emit, so the flag is read again
// afterwards.
void KavriWindow::closeEvent(QCloseEvent* event) {
  if (!accept_close_) {
    emit CloseClicked();
    if (!accept_close_) {
      event->ignore();
      return;
    }
  }
  QWidget::closeEvent(event);
}

// Asks for another layout pass; the low priority puts it behind waiting events of normal priority.
void KavriWindow::showEvent(QShowEvent* e) {
  QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest), Qt::LowEventPriority);
  QWidget::showEvent(e);
}

// The argument is not used: the window's current screen counts. A maximized window follows the
// work area; a normal one changes when it no longer fits.
void KavriWindow::onWorkAreaResized(int) {
  const QRect available = WorkArea();
  if (geometry() == available) {
    if (maximized_) return;
  } else if (maximized_) {
    setGeometry(available);
    return;
  }
  QRect area = available;
  // Too wide: takes the area's position and width but keeps its height, so 1200 by 700 on a 1024
  // by 728 area asks for 1024 by 700. The minimum is renewed first, because setGeometry cannot go
  // below it.
  if (area.width() < width()) {
    area.setBottom(area.top() + height() - 1);
    setMinimumSize(KavriDpi::ScaledWindowSize(this));
    setGeometry(area);
  }
  if (area.height() < height()) {
    area.setRight(area.left() + width() - 1);
    setMinimumSize(KavriDpi::ScaledWindowSize(this));
    setGeometry(area);
  }
}

// Leaving the minimized state marks a refit, which is done at the next activation change.
void KavriWindow::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowStateChange) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(e);
    if (change->oldState() & Qt::WindowMinimized) refit_pending_ = true;
  } else if (e->type() == QEvent::ActivationChange && refit_pending_) {
    onWorkAreaResized(0);
    refit_pending_ = false;
  }
}
