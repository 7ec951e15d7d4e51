#pragma once

#include <cstdint>

#include <QString>
#include <QVector>
#include <QWidget>

#include "core/KavriGuiExport.h"

class QFrame;
class QImage;
class QLabel;
class QMovie;
class QProgressBar;

// State of one row of the execution page. Fixed type: a state made from an unknown test
// status is still a valid value.
enum KavriTestStatus : int32_t {
  ROW_WAITING = 0,
  ROW_RUNNING = 1,
  ROW_SUCCESS = 2,
  ROW_FAILED = 3,
  ROW_NOT_APPLICABLE = 4,
  ROW_ABORTED = 5,
  ROW_WARNING = 6,
  ROW_INVALID = 7,
};

// One planned test on the execution page: its name, state, progress, the last messages and
// the result icon.
class KAVRI_GUI_EXPORT TestWidget : public QWidget {
  Q_OBJECT

 public:
  TestWidget(QString name, int index, QWidget* parent);
  ~TestWidget() override;

  virtual void set_status(KavriTestStatus status);
  virtual int test_status();

  void set_progress(int progress);
  int progress() const { return progress_; }
  void AddTestMessage(QString message, QString context);
  void ClearMessages();
  void AdjustSizeToContents();
  int total_height() const { return row_height_; }
  QLabel* UiTestStatusLabel() const { return status_label_; }
  QLabel* UiTestNameLabel() const { return name_label_; }
  QLabel* UiTestMessagesLabel() const { return messages_label_; }
  QLabel* UiProgressLabel() const { return progress_label_; }
  QLabel* UiImageLabel() const { return image_label_; }
  QProgressBar* UiProgressBar() const { return bar_; }
  const QVector<QString>& messages() const { return messages_; }

 signals:
  void TestMessageAdded();

 protected:
  QString HandleMessageTranslation(QString message, QString context);
  void UpdateProgressBar();
  void SetCompletedProgressBarStyle();
  void UiWhenTestWaiting();
  void UiWhenTestRunning();
  void UiWhenFinishedTest(QImage* image);
  void resizeEvent(QResizeEvent* event) override;
  int metric(PaintDeviceMetric m) const override;

  QMovie* movie_;
  QString name_;
  QVector<QString> messages_;
  int max_messages_;
  int test_status_;
  int progress_;
  int row_height_;

 private:
  void SetupForm();
  void FinishedLook(const QPixmap& picture);

  QFrame* texts_frame_;
  QLabel* name_label_;
  QLabel* messages_label_;
  QWidget* progress_area_;
  QLabel* loading_label_;
  QLabel* progress_label_;
  QLabel* image_label_;
  QLabel* status_label_;
  QProgressBar* bar_;
};
