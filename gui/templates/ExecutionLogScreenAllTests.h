#pragma once

#include <QList>
#include <QPair>
#include <QVector>

#include "core/KavriGuiExport.h"
#include "logs/reading/HtmlLogEntry.h"
#include "logs/reading/LogEntryRecords.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "run/ExecutionLogButtons.h"
#include "shell/KavriScreen.h"

class LogReadAside;
class LogsReader;
class NoWheelTextEdit;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The widgets of the run-all log screen, by object name.
struct ExecutionLogScreenAllTestsForm {
  QVBoxLayout* verticalLayout = nullptr;
  QWidget* execution_screen_main_widget = nullptr;
  QVBoxLayout* verticalLayout_2 = nullptr;
  QWidget* widget = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QLabel* execution_label = nullptr;
  QPushButton* previous_iteration_pushButton = nullptr;
  QLabel* iteration_label = nullptr;
  QPushButton* next_iteration_pushButton = nullptr;
  QStackedWidget* iterations_log_stackedWidget = nullptr;
  QWidget* error_page = nullptr;
  QVBoxLayout* verticalLayout_3 = nullptr;
  QFrame* log_status_frame = nullptr;
  QHBoxLayout* horizontalLayout_3 = nullptr;
  QLabel* log_status_label = nullptr;
  void Setup(QWidget* screen);
};

// The last screen of a run over several modules: the service's default log of the run read
// back once, one page per iteration with a titled box per module holding that module's log
// of the iteration, and the shown iteration of all modules exported as one document.
// Template runs derive from it and add to every page and to the export.
class KAVRI_GUI_EXPORT ExecutionLogScreenAllTests : public KavriScreen {
  Q_OBJECT

 public:
  explicit ExecutionLogScreenAllTests(KavriController* controller);
  ~ExecutionLogScreenAllTests() override;

  void set_used_modules(QVector<mordu_service::ModuleInterfaceView*> modules);

  const ExecutionLogScreenAllTestsForm* form() const { return ui_; }
  QPushButton* back_button() const { return back_button_; }
  QPushButton* export_button() const { return export_button_; }
  const QVector<HtmlLogEntry>& entries() const { return entries_; }
  const QList<QPair<mordu_service::ModuleInterfaceView*, QVector<NoWheelTextEdit*>>>& module_logs()
      const {
    return module_logs_;
  }
  const QList<QVector<HtmlLogEntry>>& module_entries() const { return module_entries_; }

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 protected slots:
  virtual void ReadExecutionLog();
  virtual void ExportLogAction();
  // Adds to an iteration page once its module boxes are in (nothing here).
  virtual void AddAditionalLogInformation(QWidget* page);
  // Adds to the joined body of an export just before it is written (nothing here). Called on
  // the window's thread while the export's progress window shows; the body is joined on the
  // export's thread, which waits meanwhile.
  virtual void ExportAditionalLogInformation(QString* html);

 private slots:
  void BuildLogEntries();
  void NoLogsFoundInInterval();
  void LogFileNotFound();
  void LogFileChanged();
  void ReadAborted();
  void AdjustSizelogsComponents(int index);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

  bool hide_breadcrumb_;

 private:
  // Iterations the run had: its run count, or the iterations that started when the run
  // was until stopped.
  int IterationCount() const;
  void GroupEntriesByModules();
  void BuildLogContainer(QWidget* page, QString title, NoWheelTextEdit* view);
  void ShowMessage(const std::string& key);
  // Deletes the iteration pages and the module views of the last read.
  void RemoveIterationPages();

  ExecutionLogScreenAllTestsForm* ui_;
  LogsReader* reader_;
  QPushButton* back_button_;
  QPushButton* export_button_;
  ExecutionLogButtons buttons_{};
  bool stop_requested_;
  QVector<HtmlLogEntry> entries_;
  QVector<mordu_service::ModuleInterfaceView*> used_modules_;
  QList<QPair<mordu_service::ModuleInterfaceView*, QVector<NoWheelTextEdit*>>> module_logs_;
  QList<QVector<HtmlLogEntry>> module_entries_;
  // Of each module of module_entries_, the row of entries_ each of its entries is.
  QList<QVector<int>> module_entry_rows_;
  // What each entry's whole page is built from, in step with entries_.
  LogEntryRecords records_;
  // The last read ended with a message instead of the run, or gave a run that came out
  // broken: the next visit reads again.
  bool read_failed_ = false;
  // The read under way, while the screen waits for it.
  LogReadAside* aside_ = nullptr;
};
