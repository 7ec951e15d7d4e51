#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QString>
#include <QTimer>

#include "DialogFrame.h"
#include "KavriLook.h"
#include "core/KavriGuiExport.h"

class QLabel;
class QProgressBar;
class QPushButton;

// A window in the program's dialog look that shows how far a piece of work done elsewhere has
// got: the title in its header, a line of text, a bar and CANCEL. While it shows it takes the
// program's input and the keyboard, as a modal window would, but lets the main window's close,
// its minimise button and its move by the title bar through, so that the program can still be
// asked to close and put aside; it moves with the main window. CANCEL, Esc (also one held back
// from another window) and its own close only ask the work to stop (CancelRequested); the work
// closes the window with Finish() when it has ended. Its line ends with the time the window has
// been up, "(1:23)", which it keeps counting itself: a step that tells nothing for a while
// still shows that the work goes on.
class KAVRI_GUI_EXPORT KavriProgressDialog : public QDialog {
  Q_OBJECT

 public:
  KavriProgressDialog(const QString& title, QWidget* parent);
  ~KavriProgressDialog() override;

  // `text`, with the time the window has been up, above a bar at `done` of `all`; a bar
  // without an end while `all` is 0.
  void SetProgress(const QString& text, int done, int all);
  // Lets the window close, and closes it.
  void Finish();
  bool cancel_requested() const { return cancel_requested_; }

  QLabel* text_label() const { return text_label_; }
  QProgressBar* progress_bar() const { return bar_; }
  QPushButton* cancel_button() const { return cancel_button_; }

 signals:
  // Once, at the first CANCEL, Esc or close of the window.
  void CancelRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  int metric(PaintDeviceMetric m) const override;

 private:
  void RequestCancel();
  // The line: the work's text and the time the window has been up.
  void ShowLine();
  // Whether an input event of `type` for `target` is kept from it while the window shows.
  bool HeldBack(const QWidget* target, QEvent::Type type) const;
  // Raises the window and gives it the keyboard.
  void ComeForward();
  // Keeps the window over the window below it as that one moves or is activated.
  void FollowWindowBelow(QObject* watched, QEvent* event);

  KavriDialogHeaderForm form_;
  QLabel* text_label_;
  QProgressBar* bar_;
  QPushButton* cancel_button_;
  DialogFrame frame_;
  QString text_;
  QElapsedTimer up_;
  // Wakes the window when the shown time is to move on by a second.
  QTimer clock_;
  bool completed_ = false;
  bool finished_ = false;
  bool cancel_requested_ = false;
  bool holding_input_ = false;
  // The window is to take the keyboard once it is on the screen.
  bool activation_pending_ = false;
};
