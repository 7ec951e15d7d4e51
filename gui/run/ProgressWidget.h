/*
 * Declares a panel that shows progress as a number, a text and a bar, all driven by SetProgress,
 * with setters to replace the two texts separately.
 */
#pragma once

#include <QString>
#include <QWidget>

#include "core/KavriGuiExport.h"

class QLabel;
class QProgressBar;

// The overall progress of one iteration: percentage, status text and bar.
class KAVRI_GUI_EXPORT ProgressWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressWidget(QWidget* parent = nullptr);
  ~ProgressWidget() override;

  void SetProgress(int progress);
  void SetStatusText(QString text);
  void SetInfoText(QString text);
  QLabel* progress_label() const { return progress_label_; }
  QLabel* status_label() const { return status_label_; }
  QLabel* info_label() const { return info_label_; }
  QProgressBar* progress_bar() const { return bar_; }

 protected:
  int metric(PaintDeviceMetric m) const override;

 private:
  // The labels and the bar are owned by the widget's inner frame through Qt's parent chain, so
  // nothing deletes them by hand.
  QLabel* progress_label_;
  QLabel* status_label_;
  QLabel* info_label_;
  QProgressBar* bar_;
};
