#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QWidget>
#include <string>

#include "core/KavriGuiExport.h"

class QLabel;
class QTimer;
class QVBoxLayout;
class TestWidget;
class TestsTableWidget;

// The box of one device on the execution page: a header with the device name and, once
// the device is done, its result code, above one row per planned test.
class KAVRI_GUI_EXPORT DiagnosticWidget : public QWidget {
  Q_OBJECT

 public:
  DiagnosticWidget(QString title, QWidget* parent);
  ~DiagnosticWidget() override;

  virtual void AddTest(int index, QString name);
  TestWidget& operator[](int index);
  int TestsCount() const { return rows_.size(); }
  // The row stored under index, or null when there is none.
  TestWidget* Row(int index) const { return rows_.value(index, nullptr); }
  const QMap<int, TestWidget*>& rows() const { return rows_; }
  // The sum of progress() over rows(), kept as the rows' progress is set, so that the
  // overall progress of a long page costs the same for every event.
  qint64 ProgressSum() const { return progress_sum_; }
  void set_unique_code(const std::string& code);
  void set_device_name(QString name);
  void ResetTestStatus();
  void AbortAll();
  void ChangeHeaderStyle();
  int GetWidth() const;
  QWidget* header() const { return header_; }
  QLabel* device_name_label() const { return device_name_label_; }
  QLabel* result_code_text_label() const { return result_code_text_label_; }
  QLabel* result_code_label() const { return result_code_label_; }
  TestsTableWidget* table() const { return table_; }
  // AdjustSizeToContents a moment later, once for any number of calls: a run adds messages
  // faster than a long box can be laid out again.
  void ScheduleAdjustSize();

 public slots:
  void AdjustSizeToContents();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  int metric(PaintDeviceMetric m) const override;

  QMap<int, TestWidget*> rows_;
  TestsTableWidget* table_;

 private:
  friend class TestWidget;

  QWidget* header_;
  QLabel* device_name_label_;
  QLabel* result_code_text_label_;
  QLabel* result_code_label_;
  QWidget* container_;
  QVBoxLayout* container_layout_;
  // What the table's resizeRowToContents gives a row, with the share of the hidden row header
  // (the same for every row, and most of the cost) measured once.
  int RowFitHeight(int row);
  int row_header_height_ = -1;
  // Rows whose height may have changed since the last adjustment (all of them when
  // `all_rows_dirty_`); only those are measured again, so a long box stays cheap to update.
  QHash<TestWidget*, int> positions_;
  QSet<int> dirty_rows_;
  bool all_rows_dirty_ = true;
  QTimer* adjust_timer_;
  // A row with its widgets that is never shown: it answers the sizes of the rows that have
  // none yet (rows make their widgets when they are first painted).
  TestWidget* measure_row_ = nullptr;
  qint64 progress_sum_ = 0;
};
