#include "LogsScreen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSpacerItem>
#include <QTableWidget>
#include <QThread>
#include <algorithm>
#include <iterator>
#include <ui_LogsScreen.h>  // generated from LogsScreen.ui
#include <vector>

#include "common/VisibleText.h"
#include "core/KavriDpi.h"
#include "core/KavriTranslator.h"
#include "logs/pages/HtmlGenerator.h"
#include "logs/pages/LogsReader.h"
#include "logs/pages/RecordedEntries.h"
#include "shell/ClickableQLabel.h"
#include "shell/KavriCalendar.h"
#include "shell/KavriController.h"
#include "shell/KavriLook.h"

namespace {

// An entry's name and date as a label's plain text: its control characters shown as the
// console and the pages show them, not as boxes.
QString EntryLabelText(const HtmlLogEntry& entry) {
  const QString text = entry.title_ + QStringLiteral(" - ") + entry.date_;
  return QString::fromStdString(VisibleText(text.toStdString(), KeptLineEnds::NONE));
}

const QDate kFirstDay(1970, 1, 1);
const QString kDefaultFileName = QStringLiteral("harvel_diagnostics_log.html");
const QString kSavedTitle = QStringLiteral("LOG_SAVED_HEADER");
const QString kSavedText = QStringLiteral("LOG_SAVED_OK");
const QString kFailedTitle = QStringLiteral("ERROR");
const QString kFailedText = QStringLiteral("LOG_SAVE_FAILED");

// By HtmlLogEntryStatus.
const char* const kStatusPixmaps[] = {
    ":/kavri/Resources/Images/Statuses/icn_OK16x16.png",
    ":/kavri/Resources/Images/Statuses/icn_Error16x16.png",
    ":/kavri/Resources/Images/Statuses/icn_Unsupported16x16.png",
    ":/kavri/Resources/Images/Statuses/icn_Aborted16x16.png",
    ":/kavri/Resources/Images/Statuses/icn_Warning16x16.png",
    ":/kavri/Resources/Images/Statuses/icn_Invalid_16x16.png",
    ":/kavri/Resources/Images/Statuses/icn_Broken_16x16.png",
};
constexpr int kStatusCount = sizeof(kStatusPixmaps) / sizeof(kStatusPixmaps[0]);

QPushButton* ActionButton(const char* name, const std::string& text, const std::string& tip) {
  QPushButton* button = KavriLook::ActionButton(text, tip, KavriLook::ACTION_MINIMUM_FONT);
  button->setObjectName(QLatin1String(name));
  return button;
}

// An action button is parentless while the screen is not current, and showing it then would
// make it a window of its own.
void SetShown(QWidget* widget, bool shown) {
  if (!shown) {
    widget->hide();
  } else if (widget->parentWidget() != nullptr) {
    widget->show();
  }
}

// The first widget of the focus chain after `widget` and its children.
QWidget* NextAfter(QWidget* widget) {
  QWidget* next = widget->nextInFocusChain();
  while (next != nullptr && next != widget && widget->isAncestorOf(next)) {
    next = next->nextInFocusChain();
  }
  return next == widget ? nullptr : next;
}

// The index line as wide as its widest text for a list of `n` entries: its column holds the
// paging buttons too, which would move whenever the numbers took another width.
void FitIndexLabel(QLabel* label, int n) {
  const QFontMetrics metrics(label->font());
  QChar widest_digit = QLatin1Char('0');
  for (char digit = '1'; digit <= '9'; ++digit) {
    if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest_digit))
      widest_digit = QLatin1Char(digit);
  }
  const QString number(QString::number(n).size(), widest_digit);
  const QString widest = KavriTranslate("ENTRY") + QStringLiteral(": ") + number +
                         QStringLiteral(" ") + KavriTranslate("OF") + QStringLiteral(" ") + number;
  const QMargins margins = label->contentsMargins();
  const int text =
      std::max(metrics.horizontalAdvance(widest), metrics.boundingRect(widest).width());
  label->setFixedWidth(text + margins.left() + margins.right() + 2 * label->margin());
}

}  // namespace

LogsScreen::LogsScreen(KavriController* controller)
    : KavriScreen(controller),
      back_button_(nullptr),
      back_to_results_button_(nullptr),
      export_entry_button_(nullptr),
      export_all_button_(nullptr),
      current_entry_(0),
      reading_(false),
      stop_requested_(false),
      reader_(nullptr),
      ui_(new Ui::LogsScreen()) {
  // Every button of the bar has the same look, Back included, at every resolution.
  back_button_ = ActionButton("back_pushButton", "BACK", "BACK_TOOLTIP");
  back_to_results_button_ =
      ActionButton("back_to_results_pushButton", "BACK_TO_RESULTS", "BACK_TO_RESULTS_TOOLTIP");
  export_all_button_ = ActionButton("export_all_entries_pushButton", "EXPORT_ALL_ENTRIES",
                                    "EXPORT_ALL_ENTRIES_TOOLTIP");
  export_entry_button_ =
      ActionButton("export_entry_pushButton", "EXPORT_ENTRY", "EXPORT_ENTRY_TOOLTIP");

  ui_->setupUi(this);
  ui_->log_vizualization_frame->hide();
  KavriLook::FitStatusFrame(ui_->log_status_frame);
  // The index line keeps its margin beside its text only: above and below it, it would make
  // the row of the date labels taller whenever an entry opens, and the date row below drop.
  ui_->log_entry_index_label->setMargin(0);
  ui_->log_entry_index_label->setContentsMargins(5, 0, 5, 0);
  // Before any connection exists.
  const QDate today = QDate::currentDate();
  ui_->from_dateEdit->setDate(today);
  ui_->to_dateEdit->setDate(today);
  ui_->from_dateEdit->setCalendarWidget(new KavriCalendar(this));
  ui_->to_dateEdit->setCalendarWidget(new KavriCalendar(this));
  ui_->log_entry_navigator_container_widget->setFocusProxy(ui_->previous_entry_pushButton);

  connect(back_button_, &QPushButton::clicked, controller_,
          &KavriController::GoToBackgroundFlowScreen);
  connect(ui_->logs_stackedWidget, &QStackedWidget::currentChanged, this,
          &LogsScreen::SetPageState);
  connect(ui_->from_dateEdit, &QDateEdit::dateChanged, this, &LogsScreen::DateChanged);
  connect(ui_->to_dateEdit, &QDateEdit::dateChanged, this, &LogsScreen::DateChanged);
  connect(ui_->search_pushButton, &QPushButton::clicked, this, &LogsScreen::StartLogsRead);
  connect(ui_->previous_entry_pushButton, &QPushButton::clicked, this,
          &LogsScreen::DisplayPreviousEntry);
  connect(ui_->next_entry_pushButton, &QPushButton::clicked, this, &LogsScreen::DisplayNextEntry);
  connect(export_all_button_, &QPushButton::clicked, this, &LogsScreen::ExportAllEntries);
  connect(export_entry_button_, &QPushButton::clicked, this, &LogsScreen::ExportCurrentEntry);
  connect(back_to_results_button_, &QPushButton::clicked, this, &LogsScreen::GoToEntriesList);
  ui_->results_tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows get their widgets as they come into view.
  connect(ui_->results_tableWidget->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &LogsScreen::UpdateShownRows);
  ui_->results_tableWidget->viewport()->installEventFilter(this);

  SetDateLimits();
  ui_->search_pushButton->setEnabled(true);
}

LogsScreen::~LogsScreen() {
  if (thread_ != nullptr) {
    // The reader appends to entries_, which go with the screen: it is stopped and its thread
    // waited for. A blocking call it may be waiting in is taken back first, or the wait
    // would never end.
    if (reader_ != nullptr) {
      reader_->AbortRead();
      disconnect(reader_, nullptr, this, nullptr);
    }
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    thread_->quit();
    thread_->wait();
    delete thread_.data();
  }
  delete back_button_;
  delete back_to_results_button_;
  delete export_entry_button_;
  delete export_all_button_;
  delete ui_;
}

void LogsScreen::OnEnter() {
  controller_->AddActionWidget(back_to_results_button_);
  controller_->AddActionWidget(back_button_);
  controller_->AddActionWidget(export_all_button_);
  controller_->AddActionWidget(export_entry_button_);
  SetDateLimits();
  const QDate today = QDate::currentDate();
  ui_->to_dateEdit->setDate(today);
  ui_->from_dateEdit->setDate(today);
  if (ui_->logs_stackedWidget->currentIndex() != EMPTY_PAGE) {
    ui_->logs_stackedWidget->setCurrentIndex(EMPTY_PAGE);
  } else {
    SetPageState(EMPTY_PAGE);
  }
  controller_->ShowHomeButton();
  controller_->ShowActionBar();
  controller_->HideBreadcrumb();
  controller_->HideModuleName();
  ApplyDpiSizes();
  loaded_ = true;
}

void LogsScreen::OnExit() {
  controller_->RemoveAndHideActionWidget(back_button_);
  controller_->RemoveAndHideActionWidget(export_all_button_);
  controller_->RemoveAndHideActionWidget(export_entry_button_);
  controller_->RemoveAndHideActionWidget(back_to_results_button_);
  ClearResults();
}

bool LogsScreen::isBusy(QString&) { return reading_; }

void LogsScreen::Stop() {
  stop_requested_ = true;
  if (reading_ && reader_ != nullptr) {
    // Stopped follows from whichever end the search reports.
    reader_->AbortRead();
    return;
  }
  emit Stopped(this);
}

void LogsScreen::Unload() {
  ClearResults();
  loaded_ = false;
}

void LogsScreen::resizeEvent(QResizeEvent* event) {
  KavriScreen::resizeEvent(event);
  AdjustSizeTableLog();
}

void LogsScreen::SetDateLimits() {
  const QDate today = QDate::currentDate();
  ui_->to_dateEdit->setMaximumDate(today);
  ui_->from_dateEdit->setMaximumDate(today);
  ui_->to_dateEdit->setMinimumDate(kFirstDay);
  ui_->from_dateEdit->setMinimumDate(kFirstDay);
}

void LogsScreen::ApplyDpiSizes() {
  const int dpi = qRound(KavriDpi::PhysicalDpiY());
  int width = 100;
  int edit_height = -1;
  int button_height = -1;
  if (dpi >= 192) {
    width = 180;
    edit_height = 40;
    button_height = 41;
  } else if (dpi >= 144) {
    width = 130;
    edit_height = 40;
    button_height = 41;
  } else if (dpi >= 120) {
    width = 115;
    edit_height = 33;
    button_height = 34;
  }
  for (QDateEdit* edit : {ui_->from_dateEdit, ui_->to_dateEdit}) {
    edit->setMinimumWidth(width);
    if (edit_height > 0) {
      edit->setMinimumHeight(edit_height);
      edit->setMaximumHeight(std::max(edit->maximumHeight(), edit_height));
    }
  }
  if (button_height > 0) {
    ui_->search_pushButton->setMinimumHeight(button_height);
    ui_->search_pushButton->setMaximumHeight(
        std::max(ui_->search_pushButton->maximumHeight(), button_height));
  }
}

void LogsScreen::SetPageState(int page) {
  const bool parked = controller_->HasBackgroundFlowScreen();
  bool back = false;
  bool navigator = false;
  bool export_all = false;
  switch (page) {
    case EMPTY_PAGE:
    case STATUS_PAGE:
      back = parked;
      break;
    case LOADING_PAGE:
      break;
    case RESULTS_PAGE:
      back = parked;
      export_all = true;
      break;
    case LOG_ENTRIES_PAGE:
      navigator = true;
      break;
    default:
      return;
  }
  SetShown(back_button_, back);
  ui_->log_entry_navigator_container_widget->setVisible(navigator);
  ui_->log_entry_index_label->setVisible(navigator);
  SetShown(export_entry_button_, navigator);
  SetShown(export_all_button_, export_all);
  SetShown(back_to_results_button_, navigator);
}

void LogsScreen::DateChanged() {
  const QDate from = ui_->from_dateEdit->date();
  const QDate to = ui_->to_dateEdit->date();
  if (from > to) {
    ui_->to_dateEdit->setDate(from);
    ui_->from_dateEdit->setDate(to);
  }
}

void LogsScreen::ClearResults() {
  ui_->results_tableWidget->clearContents();
  ui_->results_tableWidget->setRowCount(0);
  // Their memory too, which clear() would keep for the next list.
  QVector<HtmlLogEntry>().swap(entries_);
  records_.Clear();
  entry_rows_.clear();
  made_rows_.clear();
}

void LogsScreen::SetSearchControlsEnabled(bool enabled) {
  ui_->search_pushButton->setEnabled(enabled);
  ui_->from_dateEdit->setEnabled(enabled);
  ui_->to_dateEdit->setEnabled(enabled);
}

void LogsScreen::StartLogsRead() {
  ClearResults();
  // Groups are keyed by their numbers, the runs' start times, whatever the run count: with
  // counted keys no group could ever meet the date bounds.
  reader_ = new LogsReader(ui_->from_dateEdit->date(), ui_->to_dateEdit->date(), &entries_, 1, true,
                           true);
  // The list keeps its entries' records and builds an entry's HTML when it is shown.
  reader_->set_records(&records_);
  QThread* thread = new QThread();
  thread->setObjectName(QStringLiteral("KavriLogSearch"));
  reader_->moveToThread(thread);
  // The screen's handlers come first, so that reader_ is cleared before the thread ends and
  // deletes the reader.
  connect(reader_, &LogsReader::NoLogsFoundOnInterval, this, &LogsScreen::NoLogsFoundOnInterval);
  connect(reader_, &LogsReader::LogFileNotFound, this, &LogsScreen::LogFileNotFound);
  // The log kept changing while it was read: nothing is listed; OnSearchFinished follows.
  connect(reader_, &LogsReader::LogFileChanged, this, [this] {
    ClearResults();
    ui_->log_status_label->setText(KavriTranslate("LOG_FILE_CHANGED"));
    ui_->logs_stackedWidget->setCurrentIndex(STATUS_PAGE);
  });
  // The reader waits until the list is built: it shares entries_ without a lock.
  connect(reader_, &LogsReader::LogResultsFound, this, &LogsScreen::DisplayLogSearchResults,
          Qt::BlockingQueuedConnection);
  connect(reader_, &LogsReader::ReadAborted, this, &LogsScreen::OnReadAborted);
  connect(reader_, &LogsReader::ReadFinished, this, &LogsScreen::OnSearchFinished);
  connect(reader_, &LogsReader::LogFileNotFound, thread, &QThread::quit);
  connect(reader_, &LogsReader::ReadFinished, thread, &QThread::quit);
  connect(reader_, &LogsReader::ReadAborted, thread, &QThread::quit);
  connect(thread, &QThread::started, reader_, qOverload<>(&LogsReader::StartRead));
  connect(thread, &QThread::finished, reader_, &QObject::deleteLater);
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread_ = thread;

  SetSearchControlsEnabled(false);
  ui_->logs_stackedWidget->setCurrentIndex(LOADING_PAGE);
  ui_->logs_stackedWidget->setVisible(true);
  QScrollBar* bar = ui_->results_tableWidget->verticalScrollBar();
  bar->setValue(bar->minimum());
  controller_->HideHomeButton();
  controller_->HideGlobalButtons();
  reading_ = true;
  thread->start(QThread::InheritPriority);
}

void LogsScreen::DisplayLogSearchResults() {
  setFocus(Qt::ActiveWindowFocusReason);
  ui_->logs_stackedWidget->setCurrentIndex(RESULTS_PAGE);
  ui_->results_label->setText(QString::number(entries_.size()) + QStringLiteral(" ") +
                              KavriTranslate("RESULT(S)"));
  FillSearchResults();
}

void LogsScreen::FillSearchResults() {
  QTableWidget* table = ui_->results_tableWidget;
  const int n = entries_.size();
  entry_rows_.clear();
  made_rows_.clear();
  table->setColumnCount(1);
  table->setRowCount(0);
  if (n == 0) return;
  before_table_ = table->previousInFocusChain();
  after_table_ = NextAfter(table);

  status_pixmaps_.clear();
  for (const char* path : kStatusPixmaps) status_pixmaps_.append(QPixmap(QLatin1String(path)));

  number_font_ = QFont(QApplication::font().family());
  number_font_.setWeight(75);
  number_font_.setPixelSize(static_cast<int>(14 * KavriDpi::ScaleFactor()));
  // The widest number and the widest row decide the column. Texts are first measured the
  // cheap way, as the sum of their characters' advances (module titles once each); the few
  // that come within a pixel of the widest are then measured whole, the rows made once to
  // measure them as the list shows them (with and without a status picture apart).
  const QFontMetricsF number_metrics(number_font_);
  QHash<QChar, qreal> number_chars;
  auto char_sum = [](const QFontMetricsF& metrics, QHash<QChar, qreal>& widths,
                     const QString& text) {
    qreal sum = 0;
    for (const QChar c : text) {
      auto known = widths.find(c);
      if (known == widths.end()) known = widths.insert(c, metrics.horizontalAdvance(c));
      sum += known.value();
    }
    return sum;
  };
  QVector<qreal> number_widths(n);
  qreal widest_number = 0;
  for (int i = 0; i < n; ++i) {
    number_widths[i] =
        char_sum(number_metrics, number_chars, QString::number(i + 1) + QStringLiteral(". "));
    widest_number = std::max(widest_number, number_widths[i]);
  }
  const QFontMetrics number_whole(number_font_);
  number_width_ = 0;
  QSet<qreal> measured_numbers;
  for (int i = n - 1; i >= 0; --i) {
    if (number_widths[i] + 1 < widest_number || measured_numbers.contains(number_widths[i]))
      continue;
    measured_numbers.insert(number_widths[i]);
    number_width_ = std::max(number_width_, number_whole.horizontalAdvance(QString::number(i + 1) +
                                                                           QStringLiteral(". ")));
  }

  QFont link_font;
  {
    ClickableQLabel probe(QString(), nullptr);
    link_font = probe.font();
  }
  const QFontMetricsF link_metrics(link_font);
  QHash<QChar, qreal> link_chars;
  QHash<QString, qreal> titles;
  QVector<qreal> advances(n);
  qreal widest_text[2] = {-1, -1};
  for (int i = 0; i < n; ++i) {
    const HtmlLogEntry& entry = entries_[i];
    auto title = titles.find(entry.title_);
    if (title == titles.end())
      title = titles.insert(entry.title_, link_metrics.horizontalAdvance(entry.title_));
    advances[i] =
        title.value() + char_sum(link_metrics, link_chars, QStringLiteral(" - ") + entry.date_);
    const bool pictured = entry.status_ >= 0 && entry.status_ < kStatusCount;
    widest_text[pictured] = std::max(widest_text[pictured], advances[i]);
  }
  // Texts of the same cheap width are taken to be as wide as each other.
  QSet<qreal> measured[2];
  int widest_rest = 0;
  for (int i = 0; i < n; ++i) {
    const bool pictured = entries_[i].status_ >= 0 && entries_[i].status_ < kStatusCount;
    if (advances[i] + 1 < widest_text[pictured] || measured[pictured].contains(advances[i]))
      continue;
    measured[pictured].insert(advances[i]);
    ClickableQLabel* label = MakeRow(i);  // not in the table yet: only measured
    QWidget* container = label->parentWidget();
    container->ensurePolished();
    widest_rest = std::max(widest_rest, container->layout()->sizeHint().width() - number_width_);
    entry_rows_.remove(label);
    made_rows_.erase(i);
    delete container;
  }

  // Every row is as high as the first, which is made first and measured as the table would.
  table->setRowCount(1);
  table->setColumnWidth(0, widest_rest + number_width_ + 1);
  ClickableQLabel* first = MakeRow(0);
  table->resizeRowToContents(0);
  table->verticalHeader()->setDefaultSectionSize(table->rowHeight(0));
  table->setRowCount(n);
  table->setFocusProxy(first);
  ClickableQLabel* last = n > 1 ? MakeRow(n - 1) : first;
  if (after_table_ != nullptr) QWidget::setTabOrder(last, after_table_);
  UpdateShownRows();
}

ClickableQLabel* LogsScreen::MakeRow(int row) {
  QTableWidget* table = ui_->results_tableWidget;
  const HtmlLogEntry& entry = entries_[row];
  // Made in the viewport, where the table keeps its cell widgets: moved there later, the
  // row would be styled twice.
  QWidget* container = new QWidget(table->viewport());
  QHBoxLayout* layout = new QHBoxLayout(container);
  layout->setSpacing(5);
  layout->setContentsMargins(0, 0, 0, 0);

  QLabel* number = new QLabel(QString::number(row + 1) + QStringLiteral(". "), container);
  number->setFont(number_font_);
  number->setFixedWidth(number_width_);

  QLabel* status = new QLabel(container);
  if (entry.status_ >= 0 && entry.status_ < status_pixmaps_.size())
    status->setPixmap(status_pixmaps_[entry.status_]);

  ClickableQLabel* link = new ClickableQLabel(EntryLabelText(entry), container);
  // Module names come from the log: text, never markup.
  link->setTextFormat(Qt::PlainText);
  link->setCursor(Qt::PointingHandCursor);
  link->setFocusPolicy(Qt::StrongFocus);
  link->installEventFilter(this);
  entry_rows_[link] = row;
  connect(link, &ClickableQLabel::clicked, this, &LogsScreen::OnEntryClicked);
  connect(link, &ClickableQLabel::aquiredFocus, this, &LogsScreen::LogEntryFocusChange);

  layout->addWidget(number);
  layout->addWidget(status);
  layout->addWidget(link);
  layout->addItem(new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));

  // In the focus chain right after the made row before it, and so before the one after it:
  // Tab walks the list in order.
  auto next = made_rows_.lower_bound(row);
  QWidget* before = next != made_rows_.begin() ? std::prev(next)->second : before_table_.data();
  made_rows_[row] = link;
  if (before != nullptr) QWidget::setTabOrder(before, link);
  if (row < table->rowCount()) table->setCellWidget(row, 0, container);
  return link;
}

void LogsScreen::DropRow(int row) {
  const auto made = made_rows_.find(row);
  if (made == made_rows_.end()) return;
  entry_rows_.remove(made->second);
  // Hidden at once, so that the focus chain passes over it until it is gone.
  made->second->parentWidget()->hide();
  made_rows_.erase(made);
  ui_->results_tableWidget->removeCellWidget(row, 0);
}

void LogsScreen::UpdateShownRows() {
  QTableWidget* table = ui_->results_tableWidget;
  const int n = table->rowCount();
  if (n == 0 || made_rows_.empty()) return;
  const int height = table->viewport()->height();
  int first = table->rowAt(0);
  int last = table->rowAt(std::max(0, height - 1));
  if (first < 0) first = 0;
  if (last < 0) last = n - 1;
  // A page either way is made ahead, so that scrolling by a page shows made rows; rows two
  // pages away are dropped.
  const int page = last - first + 1;
  const int keep_from = std::max(0, first - 2 * page);
  const int keep_to = std::min(n - 1, last + 2 * page);
  const ClickableQLabel* focused = qobject_cast<ClickableQLabel*>(QApplication::focusWidget());
  std::vector<int> far;
  for (const auto& made : made_rows_) {
    if (made.first >= keep_from && made.first <= keep_to) continue;
    if (made.first == 0 || made.first == n - 1 || made.second == focused) continue;
    far.push_back(made.first);
  }
  for (int row : far) DropRow(row);
  for (int row = std::max(0, first - page); row <= std::min(n - 1, last + page); ++row) {
    if (made_rows_.find(row) == made_rows_.end()) MakeRow(row);
  }
}

bool LogsScreen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto row = entry_rows_.constFind(qobject_cast<ClickableQLabel*>(watched));
    if (row != entry_rows_.constEnd()) {
      // Tab goes on to the next row of the list, which is made first when it has no widgets.
      const int key = static_cast<QKeyEvent*>(event)->key();
      const int next = key == Qt::Key_Tab       ? row.value() + 1
                       : key == Qt::Key_Backtab ? row.value() - 1
                                                : -1;
      if (next >= 0 && next < entries_.size() && made_rows_.find(next) == made_rows_.end()) {
        MakeRow(next);
      }
    }
  } else if (watched == ui_->results_tableWidget->viewport() && event->type() == QEvent::Resize) {
    UpdateShownRows();
  }
  return KavriScreen::eventFilter(watched, event);
}

HtmlLogEntry LogsScreen::Entry(int i) const { return WholeRecordedEntry(entries_, records_, i); }

HtmlLogEntry LogsScreen::ShownEntry(int i) const {
  // Built as shown, so that opening an entry costs what it shows, not what it holds.
  return ShownRecordedEntry(entries_, records_, i);
}

void LogsScreen::NoLogsFoundOnInterval() {
  ui_->log_status_label->setText(KavriTranslate("NO_LOGS_FOUND_ON_INTERVAL"));
  ui_->logs_stackedWidget->setCurrentIndex(STATUS_PAGE);
  ClearResults();
  reading_ = false;
  reader_ = nullptr;
}

void LogsScreen::OnSearchFinished() {
  SetSearchControlsEnabled(true);
  controller_->ShowHomeButton();
  controller_->ShowGlobalButtons();
  reading_ = false;
  reader_ = nullptr;
  AdjustSizeTableLog();
  if (stop_requested_) emit Stopped(this);
}

void LogsScreen::LogFileNotFound() {
  ClearResults();
  ui_->log_status_label->setText(KavriTranslate("LOG_FILE_NOT_FOUND"));
  ui_->logs_stackedWidget->setCurrentIndex(STATUS_PAGE);
  SetSearchControlsEnabled(true);
  controller_->ShowHomeButton();
  controller_->ShowGlobalButtons();
  reading_ = false;
  reader_ = nullptr;
  if (stop_requested_) emit Stopped(this);
}

void LogsScreen::OnReadAborted() {
  // Only on the way to closing: the page and the controls stay as they are.
  reader_ = nullptr;
  reading_ = false;
  if (stop_requested_) emit Stopped(this);
}

void LogsScreen::OnEntryClicked() {
  ClickableQLabel* label = qobject_cast<ClickableQLabel*>(sender());
  if (label == nullptr) return;
  const auto row = entry_rows_.constFind(label);
  if (row == entry_rows_.constEnd()) return;
  current_entry_ = row.value();
  DisplayLogEntry(current_entry_);
}

void LogsScreen::DisplayLogEntry(int index) {
  const int n = entries_.size();
  if (index < 0 || index >= n) return;
  const HtmlLogEntry entry = ShownEntry(index);
  ui_->logs_stackedWidget->setCurrentIndex(LOG_ENTRIES_PAGE);
  ui_->log_entry_navigator_container_widget->show();
  ui_->log_entry_header_label->setText(EntryLabelText(entry));
  FitIndexLabel(ui_->log_entry_index_label, n);
  ui_->log_entry_index_label->setText(
      KavriTranslate("ENTRY") + QStringLiteral(": ") + QString::number(index + 1) +
      QStringLiteral(" ") + KavriTranslate("OF") + QStringLiteral(" ") + QString::number(n));
  HtmlGenerator::ShowShownPage(ui_->log_entry_textEdit, entry.html_);
  ui_->previous_entry_pushButton->setEnabled(index != 0);
  ui_->next_entry_pushButton->setEnabled(index != n - 1);
  ui_->log_entry_textEdit->setEnabled(true);
}

void LogsScreen::DisplayNextEntry() {
  if (current_entry_ < entries_.size() - 1) DisplayLogEntry(++current_entry_);
}

void LogsScreen::DisplayPreviousEntry() {
  if (current_entry_ > 0) DisplayLogEntry(--current_entry_);
}

void LogsScreen::GoToEntriesList() {
  ui_->logs_stackedWidget->setCurrentIndex(RESULTS_PAGE);
  UpdateShownRows();
}

void LogsScreen::LogEntryFocusChange(ClickableQLabel* e) {
  const auto row = entry_rows_.constFind(e);
  if (row == entry_rows_.constEnd()) return;
  QTableWidget* table = ui_->results_tableWidget;
  table->scrollTo(table->model()->index(row.value(), 0), QAbstractItemView::EnsureVisible);
}

void LogsScreen::AdjustSizeTableLog() {
  QTableWidget* table = ui_->results_tableWidget;
  const QRegion visible = table->visibleRegion();
  if (visible.isEmpty() || table->rowCount() == 0) return;
  const int row_height = table->rowHeight(0);
  if (row_height <= 0) return;
  const int target = visible.boundingRect().height() / row_height * row_height;
  if (table->height() == target) return;
  QScrollBar* bar = table->verticalScrollBar();
  const bool at_end = bar->value() == bar->maximum();
  table->resize(table->width(), target);
  // The bar counts rows: at its end again, the last rows show whole.
  if (at_end) bar->setValue(bar->maximum());
}

void LogsScreen::ExportCurrentEntry() {
  if (current_entry_ < 0 || current_entry_ >= entries_.size()) return;
  HtmlGenerator generator;
  // Built once the file is chosen, on the export's thread: the list and its records stay as
  // they are while the export's window takes the program's input.
  const int index = current_entry_;
  generator.ExportLogEntry([this, index] { return Entry(index); }, index, kDefaultFileName,
                           kSavedTitle, kSavedText, kFailedTitle, kFailedText);
  ui_->results_frame->setFocus(Qt::OtherFocusReason);
}

void LogsScreen::ExportAllEntries() {
  HtmlGenerator generator;
  // Each page's HTML is built when the page is written, on the export's thread; its records'
  // length tells the window how much of the whole work it is.
  QVector<qint64> sizes;
  for (int n = 0; n < records_.size(); ++n) {
    sizes.append(static_cast<qint64>(records_.packed_size(n)));
  }
  generator.ExportAllLogEntries(
      entries_, [this](int n) { return Entry(n).html_; }, sizes, kDefaultFileName, kSavedTitle,
      kSavedText, kFailedTitle, kFailedText);
  ui_->results_frame->setFocus(Qt::OtherFocusReason);
}
