#include "ExecutionLogScreen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ExecutionScreen.h"
#include "core/KavriConstants.h"
#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "logs/pages/HtmlGenerator.h"
#include "logs/pages/LogReadAside.h"
#include "logs/pages/LogsReader.h"
#include "logs/pages/RecordedEntries.h"
#include "shell/KavriController.h"
#include "shell/KavriDialog.h"
#include "shell/KavriLook.h"
#include "shell/NoZoomTextEdit.h"

ExecutionLogScreen::ExecutionLogScreen(KavriController* controller)
    : KavriScreen(controller),
      stop_requested_(false),
      reader_(nullptr),
      back_button_(KavriLook::ActionButton(TranslationKeys::BACK, TranslationKeys::BACK_TOOLTIP)),
      export_button_(KavriLook::ActionButton(TranslationKeys::EXPORT_ENTRY,
                                             TranslationKeys::EXPORT_ENTRY_TOOLTIP)),
      ui_(new ExecutionLogScreenForm()) {
  SetupForm();
  buttons_ = {back_button_,
              export_button_,
              ui_->previous_iteration_button_,
              ui_->next_iteration_button_,
              ui_->iterations_label_,
              ui_->iterations_stack_};
  buttons_.Wire(this, controller_, [this] { ExportLogAction(); });
}

ExecutionLogScreen::~ExecutionLogScreen() {
  // The read under way writes to the entries and uses the reader.
  if (aside_ != nullptr) aside_->Abandon();
  delete back_button_;
  delete export_button_;
  delete reader_;
  delete ui_;
}

void ExecutionLogScreen::SetupForm() {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("ExecutionLogScreen"));
  resize(400, 336);
  setWindowTitle(QString());
  setStyleSheet(QStringLiteral(
      "*[accessibleName=\"execution_log_main_widget\"] { border: 1px solid #BDBDBD; } "
      "*[accessibleName=\"execution_log_header_widget\"] { border: 1px solid #FFFFFF; }"));
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setContentsMargins(0, 0, 0, 0);
  QWidget* main_widget = new QWidget(this);
  main_widget->setObjectName(QStringLiteral("execution_log_screen_main_widget"));
  main_widget->setAccessibleName(QStringLiteral("execution_log_main_widget"));
  layout->addWidget(main_widget);
  QVBoxLayout* main_layout = new QVBoxLayout(main_widget);
  main_layout->setObjectName(QStringLiteral("verticalLayout_2"));
  main_layout->setSpacing(0);
  main_layout->setContentsMargins(1, 1, 1, 1);

  QWidget* header = new QWidget(main_widget);
  header->setObjectName(QStringLiteral("widget"));
  header->setAttribute(Qt::WA_StyledBackground, true);
  const QString look = KavriLook::HeaderTitleLook();
  header->setStyleSheet(QStringLiteral(".QWidget{%1}").arg(look));
  QHBoxLayout* header_layout = new QHBoxLayout(header);
  header_layout->setObjectName(QStringLiteral("horizontalLayout"));
  header_layout->setSpacing(0);
  header_layout->setContentsMargins(0, 0, 0, 0);
  ui_->title_label_ = new QLabel(header);
  ui_->title_label_->setObjectName(QStringLiteral("execution_log_label"));
  QFont bold = font();
  bold.setPointSize(10);
  bold.setBold(true);
  ui_->title_label_->setFont(bold);
  ui_->title_label_->setStyleSheet(QStringLiteral(".QLabel{%1}").arg(look));
  ui_->title_label_->setMargin(0);
  ui_->title_label_->setIndent(10);
  ui_->title_label_->setText(tr("EXECUTION_LOG"));
  header_layout->addWidget(ui_->title_label_);
  header_layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  ui_->previous_iteration_button_ = KavriLook::SmallArrowButton(
      header, QStringLiteral("previous_iteration_pushButton"), QStringLiteral("<"));
  header_layout->addWidget(ui_->previous_iteration_button_);
  ui_->iterations_label_ = new QLabel(header);
  ui_->iterations_label_->setObjectName(QStringLiteral("iterations_label"));
  ui_->iterations_label_->setMinimumWidth(70);
  ui_->iterations_label_->setStyleSheet(KavriLook::HeaderColours());
  ui_->iterations_label_->setAlignment(Qt::AlignCenter);
  header_layout->addWidget(ui_->iterations_label_);
  ui_->next_iteration_button_ = KavriLook::SmallArrowButton(
      header, QStringLiteral("next_iteration_pushButton"), QStringLiteral(">"));
  header_layout->addWidget(ui_->next_iteration_button_);
  main_layout->addWidget(header);

  ui_->iterations_stack_ = new QStackedWidget(main_widget);
  ui_->iterations_stack_->setObjectName(QStringLiteral("iterations_stackedWidget"));
  main_layout->addWidget(ui_->iterations_stack_);
  ui_->error_page_ = new QWidget();
  ui_->error_page_->setObjectName(QStringLiteral("error_page"));
  QVBoxLayout* error_layout = new QVBoxLayout(ui_->error_page_);
  error_layout->setObjectName(QStringLiteral("verticalLayout_3"));
  error_layout->setAlignment(Qt::AlignTop);
  QFrame* frame = new QFrame(ui_->error_page_);
  frame->setObjectName(QStringLiteral("log_status_frame"));
  KavriLook::FitStatusFrame(frame);
  frame->setStyleSheet(QStringLiteral("background-color: rgb(209, 209, 209);"));
  frame->setFrameShape(QFrame::NoFrame);
  frame->setFrameShadow(QFrame::Plain);
  QHBoxLayout* frame_layout = new QHBoxLayout(frame);
  frame_layout->setObjectName(QStringLiteral("horizontalLayout_3"));
  frame_layout->addItem(new QSpacerItem(161, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  ui_->log_status_label_ = new QLabel(frame);
  ui_->log_status_label_->setObjectName(QStringLiteral("log_status_label"));
  frame_layout->addWidget(ui_->log_status_label_);
  frame_layout->addItem(new QSpacerItem(161, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  error_layout->addWidget(frame);
  ui_->iterations_stack_->addWidget(ui_->error_page_);
}

ConfigIniGlobals ExecutionLogScreen::Globals() { return ExecutionScreen::Globals(); }

void ExecutionLogScreen::OnEnter() {
  buttons_.AddToActionBar(controller_);
  controller_->ShowActionBar();
  controller_->ShowModuleName();
  controller_->ShowBreadcrumb();
  // A read under way shows the page when it ends.
  if (aside_ != nullptr) return;
  KavriContext* context = controller_->execution_context();
  if (read_failed_) {
    // The log may be whole by now (it was being written anew, or was not there yet).
    buttons_.RemovePages();
    delete reader_;
    reader_ = nullptr;
    loaded_ = false;
  }
  if (loaded_) {
    if (context->run_times_ > 1)
      ui_->iterations_stack_->setCurrentIndex(context->current_iteration_ + 1);
    return;
  }
  buttons_.ShowPaging(false);
  export_button_->hide();
  entries_.clear();
  const QPointer<ExecutionLogScreen> alive(this);
  ReadExecutionLog();
  if (alive.isNull()) return;
  loaded_ = true;
  // A run that came out broken may have been read while another program wrote the log anew;
  // the next visit reads it again.
  if (AnyEntryBroken(entries_)) read_failed_ = true;
}

void ExecutionLogScreen::OnExit() { buttons_.RemoveFromActionBar(controller_); }

bool ExecutionLogScreen::isBusy(QString&) { return false; }

void ExecutionLogScreen::Stop() {
  stop_requested_ = true;
  if (aside_ != nullptr) {
    // The read ends sooner; Stopped follows from its end.
    reader_->AbortRead();
    return;
  }
  emit Stopped(this);
}

void ExecutionLogScreen::Unload() {
  // A read under way writes to the entries: it goes first.
  if (aside_ != nullptr) aside_->Abandon();
  // A reused screen reads the next run's log afresh instead of showing the old pages.
  entries_.clear();
  buttons_.RemovePages();
  delete reader_;
  reader_ = nullptr;
  loaded_ = false;
}

void ExecutionLogScreen::ReadExecutionLog() {
  if (reader_ != nullptr) return;
  read_failed_ = false;
  KavriContext* context = controller_->execution_context();
  if (context->iteration_start_times_.isEmpty()) {
    // Nothing was run, so nothing of this run can be in the log.
    NoLogsFoundInInterval();
    return;
  }
  reader_ = new LogsReader(static_cast<uint>(context->iteration_start_times_.first()),
                           static_cast<uint>(context->iteration_start_times_.last()), &entries_,
                           context->run_times_, false, false);
  // The run has ended: nothing appends to the log now, and a log that grows under the read is
  // being written anew.
  reader_->set_appends_expected(false);
  // Kept as records, as the log history keeps its entries: a page then costs what it shows.
  records_.Clear();
  reader_->set_records(&records_);
  const ConfigIniGlobals globals = Globals();
  LogsReader* reader = reader_;
  const auto read = [reader, &globals] {
    if (globals.HasLogFileName()) {
      reader->StartRead(globals.log_file_folder(), globals.log_file_name());
    } else {
      reader->StartRead();
    }
  };
  const auto wire = [this] {
    connect(reader_, &LogsReader::LogFileNotFound, this, &ExecutionLogScreen::LogFileNotFound);
    connect(reader_, &LogsReader::NoLogsFoundOnInterval, this,
            &ExecutionLogScreen::NoLogsFoundInInterval);
    connect(reader_, &LogsReader::LogResultsFound, this, &ExecutionLogScreen::BuildLogEntries);
    connect(reader_, &LogsReader::LogFileChanged, this, &ExecutionLogScreen::LogFileChanged);
    connect(reader_, &LogsReader::ReadAborted, this, &ExecutionLogScreen::ReadAborted);
  };
  // Read aside, so that the window keeps painting while a long log is read; the page waits
  // for it, and the user's input waits with it.
  const QPointer<ExecutionLogScreen> alive(this);
  LogReadAside aside(reader_);
  aside_ = &aside;
  const bool ended = aside.Run(read, wire);
  if (alive.isNull()) return;
  aside_ = nullptr;
  // Ended from outside (the program quits, or the screen was unloaded): nothing is shown,
  // and the next visit reads again.
  if (!ended) ReadAborted();
}

QTextEdit* ExecutionLogScreen::AddPage() {
  NoZoomTextEdit* page = new NoZoomTextEdit(ui_->iterations_stack_);
  page->setLineWrapMode(QTextEdit::WidgetWidth);
  page->setFrameShape(QFrame::NoFrame);
  page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  page->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  page->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ui_->iterations_stack_->addWidget(page);
  return page;
}

void ExecutionLogScreen::BuildLogEntries() {
  setFocus(Qt::ActiveWindowFocusReason);
  KavriContext* context = controller_->execution_context();
  if (entries_.size() > 1) buttons_.ShowPaging(true);
  for (int i = 0; i < entries_.size(); ++i) {
    // A long run's page is shown cut, as the log history shows it, so that the window keeps
    // answering; the entry then holds its page as shown, and an export builds it whole.
    entries_[i].html_ = ShownRecordedEntry(entries_, records_, i).html_;
    HtmlGenerator::ShowShownPage(AddPage(), entries_[i].html_);
  }
  ui_->iterations_stack_->setCurrentIndex(context->current_iteration_ + 1);
  ui_->iterations_label_->setText(QString::number(context->current_iteration_ + 1) +
                                  QLatin1Char(' ') + KavriTranslate(TranslationKeys::OF) +
                                  QLatin1Char(' ') +
                                  QString::number(context->iteration_start_times_.size()));
  export_button_->show();
  if (stop_requested_) emit Stopped(this);
}

void ExecutionLogScreen::ShowMessage(const std::string& key) {
  read_failed_ = true;
  ui_->log_status_label_->setText(KavriTranslate(key));
  ui_->iterations_stack_->setCurrentIndex(0);
  if (stop_requested_) emit Stopped(this);
}

void ExecutionLogScreen::NoLogsFoundInInterval() {
  ShowMessage(TranslationKeys::NO_LOGS_FOUND_ON_INTERVAL);
}

void ExecutionLogScreen::LogFileNotFound() { ShowMessage(TranslationKeys::LOG_FILE_NOT_FOUND); }

void ExecutionLogScreen::LogFileChanged() {
  ShowMessage(TranslationKeys::LOG_FILE_CHANGED_VIEW_AGAIN);
}

void ExecutionLogScreen::ReadAborted() {
  read_failed_ = true;
  if (stop_requested_) emit Stopped(this);
}

void ExecutionLogScreen::ExportLogAction() {
  KavriContext* context = controller_->execution_context();
  const int index = context->current_iteration_;
  if (index < 0 || index >= entries_.size()) {
    // Fewer log entries than iterations: say the export failed instead of reading past
    // the end of the list.
    mordu_service::InputRequest request(TranslationKeys::ERROR, TranslationKeys::LOG_SAVE_FAILED,
                                        mordu_service::REQUEST_ERROR, mordu_service::BUTTONS_OK);
    KavriDialog dialog(&request, window());
    dialog.exec();
    return;
  }
  HtmlGenerator generator;
  if (context->selected_module_ != nullptr) {
    generator.set_translation_context(QString::fromStdString(context->selected_module_->name()));
  }
  // Built whole once the file is chosen, on the export's thread.
  generator.ExportLogEntry([this, index] { return Entry(index); }, index, DEFAULT_LOG_EXPORT_FILE,
                           QString::fromStdString(TranslationKeys::LOG_SAVED_HEADER),
                           QString::fromStdString(TranslationKeys::LOG_SAVED_OK),
                           QString::fromStdString(TranslationKeys::ERROR),
                           QString::fromStdString(TranslationKeys::LOG_SAVE_FAILED));
}

HtmlLogEntry ExecutionLogScreen::Entry(int i) const {
  return WholeRecordedEntry(entries_, records_, i);
}

QTextEdit* ExecutionLogScreen::CreateTextEditAreaForSingleIteration() {
  buttons_.ShowPaging(false);
  QTextEdit* page = AddPage();
  ui_->iterations_stack_->setCurrentWidget(page);
  export_button_->show();
  return page;
}

void ExecutionLogScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) controller_->GoToPreviousScreen();
  event->accept();
}
