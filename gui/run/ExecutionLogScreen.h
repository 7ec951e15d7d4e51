#pragma once

#include <QVector>

#include "ExecutionLogButtons.h"
#include "core/ConfigIniGlobals.h"
#include "core/KavriGuiExport.h"
#include "logs/reading/HtmlLogEntry.h"
#include "logs/reading/LogEntryRecords.h"
#include "shell/KavriScreen.h"

class LogReadAside;
class LogsReader;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTextEdit;

// The execution log screen's header and pages.
struct KAVRI_GUI_EXPORT ExecutionLogScreenForm {
  QLabel* title_label_ = nullptr;
  QPushButton* previous_iteration_button_ = nullptr;
  QLabel* iterations_label_ = nullptr;
  QPushButton* next_iteration_button_ = nullptr;
  QStackedWidget* iterations_stack_ = nullptr;
  QWidget* error_page_ = nullptr;
  QLabel* log_status_label_ = nullptr;
};

// The last screen of a diagnostic run: the service's log of the run read back, one page per
// iteration, with the page shown exported on request.
class KAVRI_GUI_EXPORT ExecutionLogScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit ExecutionLogScreen(KavriController* controller);
  ~ExecutionLogScreen() override;

  const ExecutionLogScreenForm* form() const { return ui_; }
  QPushButton* back_button() const { return back_button_; }
  QPushButton* export_button() const { return export_button_; }
  // The entries read, one page each, each html_ the page as shown (cut when it is long).
  const QVector<HtmlLogEntry>& entries() const { return entries_; }
  // Entry i with its whole page, as the export writes it; it touches no widget.
  HtmlLogEntry Entry(int i) const;

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 protected slots:
  virtual void ReadExecutionLog();
  virtual void ExportLogAction();

 private slots:
  void BuildLogEntries();
  void NoLogsFoundInInterval();
  void LogFileNotFound();
  void LogFileChanged();
  void ReadAborted();

 protected:
  QTextEdit* CreateTextEditAreaForSingleIteration();
  static ConfigIniGlobals Globals();
  void keyPressEvent(QKeyEvent* event) override;

  bool stop_requested_;
  LogsReader* reader_;
  QPushButton* back_button_;
  QPushButton* export_button_;
  ExecutionLogScreenForm* ui_;
  ExecutionLogButtons buttons_{};
  QVector<HtmlLogEntry> entries_;
  // What each entry's whole page is built from, in step with entries_.
  LogEntryRecords records_;

 private:
  void SetupForm();
  QTextEdit* AddPage();
  void ShowMessage(const std::string& key);

  // The last read ended with a message instead of the run, or gave a run that came out
  // broken: the next visit reads again.
  bool read_failed_ = false;
  // The read under way, while the screen waits for it.
  LogReadAside* aside_ = nullptr;
};
