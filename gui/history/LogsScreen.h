#pragma once

#include <QFont>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QVector>
#include <map>

#include "core/KavriGuiExport.h"
#include "logs/reading/HtmlLogEntry.h"
#include "logs/reading/LogEntryRecords.h"
#include "shell/KavriScreen.h"

class ClickableQLabel;
class LogsReader;
class QPushButton;
class QThread;

namespace Ui {
class LogsScreen;
}

// The log history: the runs of the service's default log that started between two chosen
// days, newest first, one row per module of a run; one entry at a time with paging; export
// of the entry shown (HTML or PDF) or of every entry found (HTML). Each search reads the
// log on a thread of its own.
class KAVRI_GUI_EXPORT LogsScreen : public KavriScreen {
  Q_OBJECT

 public:
  // Pages of the stacked widget.
  enum Page {
    EMPTY_PAGE = 0,
    LOADING_PAGE = 1,
    STATUS_PAGE = 2,
    RESULTS_PAGE = 3,
    LOG_ENTRIES_PAGE = 4,
  };

  explicit LogsScreen(KavriController* controller);
  ~LogsScreen() override;

  QPushButton* back_button() const { return back_button_; }
  QPushButton* back_to_results_button() const { return back_to_results_button_; }
  QPushButton* export_entry_button() const { return export_entry_button_; }
  QPushButton* export_all_button() const { return export_all_button_; }
  // The entries of the last search, without their HTML (see Entry).
  const QVector<HtmlLogEntry>& entries() const { return entries_; }
  // Entry i with its HTML, built from the records the search kept. It touches no widget, so an
  // export builds it on a thread of its own while the list stays as it is.
  HtmlLogEntry Entry(int i) const;
  // The same with its html_ as the entry view shows it.
  HtmlLogEntry ShownEntry(int i) const;
  int current_entry() const { return current_entry_; }

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void OnEntryClicked();
  void DateChanged();
  void GoToEntriesList();
  void DisplayLogEntry(int index);
  void DisplayNextEntry();
  void DisplayPreviousEntry();
  void DisplayLogSearchResults();
  void StartLogsRead();
  void NoLogsFoundOnInterval();
  void LogFileNotFound();
  void ExportAllEntries();
  void ExportCurrentEntry();
  void SetPageState(int page);
  void OnReadAborted();
  void OnSearchFinished();
  void AdjustSizeTableLog();
  void LogEntryFocusChange(ClickableQLabel* e);

 private:
  void FillSearchResults();
  // A row's widgets are made when the row comes into view (or the focus walks to it), and
  // dropped again when it is far out of view: a list of any length costs the rows shown.
  ClickableQLabel* MakeRow(int row);
  void DropRow(int row);
  void UpdateShownRows();
  void ClearResults();
  void SetSearchControlsEnabled(bool enabled);
  void SetDateLimits();
  void ApplyDpiSizes();

  QPushButton* back_button_;
  QPushButton* back_to_results_button_;
  QPushButton* export_entry_button_;
  QPushButton* export_all_button_;
  QVector<HtmlLogEntry> entries_;
  // The records each entry's HTML is built from, in step with entries_.
  LogEntryRecords records_;
  // The label of each row that has its widgets, to its row, and the other way round.
  QMap<ClickableQLabel*, int> entry_rows_;
  std::map<int, ClickableQLabel*> made_rows_;
  // What every row of the list shares, fixed when the list is built.
  QVector<QPixmap> status_pixmaps_;
  QFont number_font_;
  int number_width_ = 0;
  // The focus chain's widgets before and after the table.
  QPointer<QWidget> before_table_;
  QPointer<QWidget> after_table_;
  int current_entry_;
  bool reading_;
  bool stop_requested_;
  // The running search's reader; deleted when its thread ends.
  LogsReader* reader_;
  // The running search's thread, until it has deleted itself.
  QPointer<QThread> thread_;
  Ui::LogsScreen* ui_;
};
