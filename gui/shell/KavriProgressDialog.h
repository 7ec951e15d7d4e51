#pragma once

#include <QDialog>
#include <QString>

#include "DialogFrame.h"
#include "KavriLook.h"
#include "core/KavriGuiExport.h"

class QLabel;
class QProgressBar;

// A modal window in the program's dialog look that shows how far a piece of work done
// elsewhere has got: the title in its header, a line of text and a bar. It takes the
// program's input while it shows, and neither its user nor a close request ends it: the work
// does, with Finish(), when it is done.
class KAVRI_GUI_EXPORT KavriProgressDialog : public QDialog {
  Q_OBJECT

 public:
  KavriProgressDialog(const QString& title, QWidget* parent);
  ~KavriProgressDialog() override;

  // `text` above a bar at `done` of `all`; a bar without an end while `all` is 0.
  void SetProgress(const QString& text, int done, int all);
  // Lets the window close, and closes it.
  void Finish();

  QLabel* text_label() const { return text_label_; }
  QProgressBar* progress_bar() const { return bar_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  int metric(PaintDeviceMetric m) const override;

 private:
  KavriDialogHeaderForm form_;
  QLabel* text_label_;
  QProgressBar* bar_;
  DialogFrame frame_;
  bool completed_ = false;
  bool finished_ = false;
};
