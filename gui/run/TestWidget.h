#pragma once

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWidget>
#include <cstdint>

#include "core/KavriGuiExport.h"

class DiagnosticWidget;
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

  QSize sizeHint() const override;

  virtual void set_status(KavriTestStatus status);
  virtual int test_status();

  void set_progress(int progress);
  int progress() const { return progress_; }
  void AddTestMessage(QString message, QString context);
  void ClearMessages();
  void AdjustSizeToContents();
  int total_height() const { return row_height_; }
  // These make the row's widgets when it has none yet.
  QLabel* UiTestStatusLabel() const;
  QLabel* UiTestNameLabel() const;
  QLabel* UiTestMessagesLabel() const;
  QLabel* UiProgressLabel() const;
  QLabel* UiImageLabel() const;
  QProgressBar* UiProgressBar() const;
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
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  int metric(PaintDeviceMetric m) const override;

  QMovie* movie_;
  QString name_;
  QVector<QString> messages_;
  int max_messages_;
  int test_status_;
  int progress_;
  int row_height_;

 private:
  friend class DiagnosticWidget;

  // What the row's widgets show. A row of a device box makes its widgets only when it is
  // first painted or asked for them; until then its look is kept here, and given to the
  // widgets when they are made.
  struct Look {
    QString status_text;
    bool labels_enabled = true;
    bool progress_label_shown = false;
    bool image_shown = true;
    bool picture_set = false;
    QString picture_path;  // loaded when the widgets are made
    QPixmap picture;
    bool bar_shown = true;
    int bar_value = 0;
    bool bar_completed = false;
    bool loading_shown = false;
    bool movie_running = false;
    bool messages_shown = false;
    int status_min_width = -1;
  };

  // A row of a device box whose widgets are made later; `measure` answers its size
  // questions until then (a row of the same box that has its widgets).
  TestWidget(QString name, int index, QWidget* parent, TestWidget* measure);
  void Init(int index);
  void EnsureForm();
  void SetupForm();
  void ApplyLook();
  void SetStatusText(const QString& text);
  void FinishedLook(const QString& picture_path, const QPixmap& picture);
  QString MessagesText() const;
  int MessageLineSpacing();
  // On the measuring row: gives its widgets the state of `row` and answers the size that
  // `row` has once it has its widgets. Sizes are kept by state.
  void PrepareForMeasuring();
  QSize MeasuredSizeHint(const TestWidget& row);

  Look look_;
  // The box that keeps the sum of its rows' progress, while this row is one of them.
  DiagnosticWidget* progress_box_ = nullptr;
  QPointer<TestWidget> measure_;
  bool form_built_ = false;
  int message_line_spacing_ = -1;
  QHash<QString, QSize> measured_sizes_;
  QFrame* texts_frame_ = nullptr;
  QLabel* name_label_ = nullptr;
  QLabel* messages_label_ = nullptr;
  QWidget* progress_area_ = nullptr;
  QLabel* loading_label_ = nullptr;
  QLabel* progress_label_ = nullptr;
  QLabel* image_label_ = nullptr;
  QLabel* status_label_ = nullptr;
  QProgressBar* bar_ = nullptr;
};
