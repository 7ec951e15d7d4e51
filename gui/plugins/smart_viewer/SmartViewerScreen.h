#pragma once

#include <QString>
#include <QVector>
#include <memory>

#include "mordu_service/ToolResult.h"
#include "shell/KavriScreen.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTextBrowser;
class QTimer;
class QVBoxLayout;

// The SMART viewer's screen: says what the tool is for and runs it through the service
// bridge on the worker thread, with an abort while it runs.
class SmartViewerScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit SmartViewerScreen(KavriController* controller);
  ~SmartViewerScreen() override;

  QLabel* title_label() const { return title_label_; }
  QLabel* purpose_label() const { return purpose_label_; }
  QLabel* status_label() const { return status_label_; }
  QPushButton* run_button() const { return run_button_; }
  QPushButton* abort_button() const { return abort_button_; }
  bool running() const { return running_; }
  // One table per drive of the last run that was read to its end, and the run's report.
  const QVector<QTableWidget*>& tables() const { return tables_; }
  QTextBrowser* report_view() const { return report_view_; }

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 protected slots:
  void OnRunClicked();
  void OnAbortClicked();
  void OnToolFinished();
  void SendAbort();

 private:
  void ShowStatus(const char* key);
  void Abort();
  // Replaces the tables and the report with what `result` holds.
  void ShowReadings(const mordu_service::ToolResult& result);

  QVBoxLayout* layout_;
  QLabel* title_label_;
  QLabel* purpose_label_;
  QLabel* status_label_;
  QScrollArea* readings_area_;
  QVBoxLayout* readings_layout_;
  QVector<QTableWidget*> tables_;
  QTextBrowser* report_view_;
  // Action-bar buttons: owned here, shown by the controller while the screen is current.
  QPushButton* run_button_;
  QPushButton* abort_button_;
  QTimer* abort_timer_;
  bool running_;
  bool aborted_;
  bool stop_requested_;
  // What the service fills during a run; a new one per run, so that a run still going when
  // the screen is destroyed writes into memory left to it.
  mordu_service::ToolResult* result_;
};
