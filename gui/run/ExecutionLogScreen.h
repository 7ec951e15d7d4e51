#pragma once

#include <QVector>

#include "ExecutionLogButtons.h"
#include "core/ConfigIniGlobals.h"
#include "core/KavriGuiExport.h"
#include "logs/reading/HtmlLogEntry.h"
#include "shell/KavriScreen.h"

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
  const QVector<HtmlLogEntry>& entries() const { return entries_; }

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

 private:
  void SetupForm();
  QTextEdit* AddPage();
  void ShowMessage(const std::string& key);

  // The last read ended with a message instead of the run, or gave a run that came out
  // broken: the next visit reads again.
  bool read_failed_ = false;
};
