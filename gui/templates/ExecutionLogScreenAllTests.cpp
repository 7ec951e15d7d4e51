#include "ExecutionLogScreenAllTests.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTextDocument>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

#include "ContainerWidget.h"
#include "ModuleNameLess.h"
#include "NoWheelTextEdit.h"
#include "core/KavriConstants.h"
#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "logs/pages/HtmlGenerator.h"
#include "logs/pages/LogReadAside.h"
#include "logs/pages/LogsReader.h"
#include "logs/pages/RecordedEntries.h"
#include "shell/KavriController.h"
#include "shell/KavriLook.h"

using mordu_service::ModuleInterfaceView;

namespace {

// The context of the export's labels; module names are looked up in their own contexts.
const char* const kExportContext = "RUN_ALL_TESTS";

// A module's name as the log reader titles the module's entries: in the module's own
// context first. Another module may use the name as a key of its own (a resource type
// called like a module), which must not take the module's entries away from it.
QString ModuleTitle(ModuleInterfaceView* module) {
  const std::string name = module->name();
  const QString own = KavriTranslate(name, name);
  return own != QString::fromStdString(name) ? own : KavriTranslate(name);
}

}  // namespace

void ExecutionLogScreenAllTestsForm::Setup(QWidget* screen) {
  if (screen->objectName().isEmpty()) {
    screen->setObjectName(QStringLiteral("ExecutionLogScreenAllTests"));
  }
  screen->resize(453, 186);
  screen->setWindowTitle(QString());
  screen->setStyleSheet(QStringLiteral(
      "*[accessibleName=\"execution_header_widget\"] {\nborder: 1px solid #BDBDBD;\n}\n\n"
      "*[accessibleName=\"running_tests_header_widget\"]{\nborder: 1px solid #FFFFFF;\n}"));
  verticalLayout = new QVBoxLayout(screen);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 0);

  execution_screen_main_widget = new QWidget(screen);
  execution_screen_main_widget->setObjectName(QStringLiteral("execution_screen_main_widget"));
  execution_screen_main_widget->setAccessibleName(QStringLiteral("execution_header_widget"));
  verticalLayout_2 = new QVBoxLayout(execution_screen_main_widget);
  verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  verticalLayout_2->setSpacing(0);
  verticalLayout_2->setContentsMargins(1, 1, 1, 1);

  widget = new QWidget(execution_screen_main_widget);
  widget->setObjectName(QStringLiteral("widget"));
  widget->setAttribute(Qt::WA_StyledBackground, true);
  widget->setStyleSheet(QStringLiteral(".QWidget{%1}").arg(KavriLook::HeaderTitleLook()));
  horizontalLayout = new QHBoxLayout(widget);
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(0);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  execution_label = new QLabel(widget);
  execution_label->setObjectName(QStringLiteral("execution_label"));
  QFont bold = execution_label->font();
  bold.setPointSize(10);
  bold.setBold(true);
  execution_label->setFont(bold);
  execution_label->setStyleSheet(QStringLiteral(".QLabel{%1}").arg(KavriLook::HeaderTitleLook()));
  execution_label->setMargin(0);
  execution_label->setIndent(10);
  execution_label->setText(
      QCoreApplication::translate("ExecutionLogScreenAllTests", "EXECUTION_LOG"));
  horizontalLayout->addWidget(execution_label);
  horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  previous_iteration_pushButton = KavriLook::SmallArrowButton(
      widget, QStringLiteral("previous_iteration_pushButton"), QStringLiteral("<"));
  horizontalLayout->addWidget(previous_iteration_pushButton);
  iteration_label = new QLabel(widget);
  iteration_label->setObjectName(QStringLiteral("iteration_label"));
  iteration_label->setMinimumWidth(70);
  iteration_label->setStyleSheet(KavriLook::HeaderColours());
  iteration_label->setAlignment(Qt::AlignCenter);
  horizontalLayout->addWidget(iteration_label);
  next_iteration_pushButton = KavriLook::SmallArrowButton(
      widget, QStringLiteral("next_iteration_pushButton"), QStringLiteral(">"));
  horizontalLayout->addWidget(next_iteration_pushButton);
  verticalLayout_2->addWidget(widget);

  iterations_log_stackedWidget = new QStackedWidget(execution_screen_main_widget);
  iterations_log_stackedWidget->setObjectName(QStringLiteral("iterations_log_stackedWidget"));
  error_page = new QWidget();
  error_page->setObjectName(QStringLiteral("error_page"));
  verticalLayout_3 = new QVBoxLayout(error_page);
  verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
  log_status_frame = new QFrame(error_page);
  log_status_frame->setObjectName(QStringLiteral("log_status_frame"));
  KavriLook::FitStatusFrame(log_status_frame);
  log_status_frame->setStyleSheet(QStringLiteral("background-color: rgb(209, 209, 209);"));
  log_status_frame->setFrameShape(QFrame::NoFrame);
  horizontalLayout_3 = new QHBoxLayout(log_status_frame);
  horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
  horizontalLayout_3->addItem(
      new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  log_status_label = new QLabel(log_status_frame);
  log_status_label->setObjectName(QStringLiteral("log_status_label"));
  horizontalLayout_3->addWidget(log_status_label);
  horizontalLayout_3->addItem(
      new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  verticalLayout_3->addWidget(log_status_frame);
  iterations_log_stackedWidget->addWidget(error_page);
  verticalLayout_2->addWidget(iterations_log_stackedWidget);
  verticalLayout->addWidget(execution_screen_main_widget);
}

ExecutionLogScreenAllTests::ExecutionLogScreenAllTests(KavriController* controller)
    : KavriScreen(controller),
      hide_breadcrumb_(false),
      ui_(new ExecutionLogScreenAllTestsForm()),
      reader_(nullptr),
      back_button_(KavriLook::ActionButton(TranslationKeys::BACK, TranslationKeys::BACK_TOOLTIP,
                                           KavriLook::ACTION_MINIMUM)),
      export_button_(KavriLook::ActionButton(TranslationKeys::EXPORT_ENTRY,
                                             TranslationKeys::EXPORT_ENTRY_TOOLTIP,
                                             KavriLook::ACTION_MINIMUM)),
      stop_requested_(false) {
  ui_->Setup(this);
  ui_->verticalLayout_3->setAlignment(Qt::AlignTop);
  buttons_ = {back_button_,
              export_button_,
              ui_->previous_iteration_pushButton,
              ui_->next_iteration_pushButton,
              ui_->iteration_label,
              ui_->iterations_log_stackedWidget};
  buttons_.Wire(this, controller_, [this] { ExportLogAction(); });
  connect(ui_->iterations_log_stackedWidget, &QStackedWidget::currentChanged, this,
          &ExecutionLogScreenAllTests::AdjustSizelogsComponents);
}

ExecutionLogScreenAllTests::~ExecutionLogScreenAllTests() {
  // The read under way writes to the entries and uses the reader.
  if (aside_ != nullptr) aside_->Abandon();
  delete back_button_;
  delete export_button_;
  delete reader_;
  delete ui_;
}

void ExecutionLogScreenAllTests::set_used_modules(QVector<ModuleInterfaceView*> modules) {
  used_modules_ = modules;
}

int ExecutionLogScreenAllTests::IterationCount() const {
  KavriContext* context = controller_->execution_context();
  return context->run_times_ > 0 ? context->run_times_ : context->iteration_start_times_.size();
}

void ExecutionLogScreenAllTests::OnEnter() {
  buttons_.AddToActionBar(controller_);
  controller_->ShowActionBar();
  controller_->ShowModuleName();
  if (hide_breadcrumb_) {
    controller_->HideBreadcrumb();
  } else {
    controller_->ShowBreadcrumb();
  }
  // A read under way shows the page when it ends.
  if (aside_ != nullptr) return;
  KavriContext* context = controller_->execution_context();
  if (read_failed_) {
    // The log may be whole by now (it was being written anew, or was not there yet).
    RemoveIterationPages();
    delete reader_;
    reader_ = nullptr;
    loaded_ = false;
  }
  if (!loaded_) {
    buttons_.ShowPaging(false);
    export_button_->hide();
    entries_.clear();
    const QPointer<ExecutionLogScreenAllTests> alive(this);
    ReadExecutionLog();
    if (alive.isNull()) return;
    loaded_ = true;
    // A run that came out broken may have been read while another program wrote the log
    // anew; the next visit reads it again.
    if (AnyEntryBroken(entries_)) read_failed_ = true;
  } else if (IterationCount() > 1) {
    ui_->iterations_log_stackedWidget->setCurrentIndex(context->current_iteration_ + 1);
  }
}

void ExecutionLogScreenAllTests::OnExit() { buttons_.RemoveFromActionBar(controller_); }

bool ExecutionLogScreenAllTests::isBusy(QString&) { return false; }

void ExecutionLogScreenAllTests::Stop() {
  stop_requested_ = true;
  if (aside_ != nullptr) {
    // The read ends sooner; Stopped follows from its end.
    reader_->AbortRead();
    return;
  }
  emit Stopped(this);
}

void ExecutionLogScreenAllTests::Unload() {
  // A read under way writes to the entries: it goes first, and the next visit reads again.
  if (aside_ != nullptr) aside_->Abandon();
  entries_.clear();
  module_logs_.clear();
  module_entries_.clear();
  module_entry_rows_.clear();
  loaded_ = false;
}

void ExecutionLogScreenAllTests::RemoveIterationPages() {
  // The views first: those that got no page are the screen's own children.
  for (const auto& module : module_logs_) qDeleteAll(module.second);
  module_logs_.clear();
  module_entries_.clear();
  buttons_.RemovePages();
}

void ExecutionLogScreenAllTests::ReadExecutionLog() {
  if (reader_ != nullptr) return;
  read_failed_ = false;
  KavriContext* context = controller_->execution_context();
  if (context->iteration_start_times_.isEmpty()) {
    // No iteration started, so nothing of this run can be in the log.
    NoLogsFoundInInterval();
    return;
  }
  // The reader keeps seconds in 32 bits without sign, which lasts until 2106.
  reader_ = new LogsReader(static_cast<uint>(context->iteration_start_times_.first()),
                           static_cast<uint>(context->iteration_start_times_.last()), &entries_,
                           IterationCount(), false, false);
  // The run has ended: nothing appends to the log now, and a log that grows under the read is
  // being written anew.
  reader_->set_appends_expected(false);
  // Kept as records, as the log history keeps its entries: a page then costs what it shows.
  records_.Clear();
  reader_->set_records(&records_);
  LogsReader* reader = reader_;
  const auto wire = [this] {
    connect(reader_, &LogsReader::LogFileNotFound, this,
            &ExecutionLogScreenAllTests::LogFileNotFound);
    connect(reader_, &LogsReader::NoLogsFoundOnInterval, this,
            &ExecutionLogScreenAllTests::NoLogsFoundInInterval);
    connect(reader_, &LogsReader::LogResultsFound, this,
            &ExecutionLogScreenAllTests::BuildLogEntries);
    connect(reader_, &LogsReader::LogFileChanged, this,
            &ExecutionLogScreenAllTests::LogFileChanged);
    connect(reader_, &LogsReader::ReadAborted, this, &ExecutionLogScreenAllTests::ReadAborted);
  };
  // Read aside, so that the window keeps painting while a long log is read; the page waits
  // for it, and the user's input waits with it.
  const QPointer<ExecutionLogScreenAllTests> alive(this);
  LogReadAside aside(reader_);
  aside_ = &aside;
  const bool ended = aside.Run([reader] { reader->StartRead(); }, wire);
  if (alive.isNull()) return;
  aside_ = nullptr;
  // Ended from outside (the program quits, or the screen was unloaded): nothing is shown,
  // and the next visit reads again.
  if (!ended) ReadAborted();
}

void ExecutionLogScreenAllTests::GroupEntriesByModules() {
  // A long run's page is shown cut, as the log history shows it, so that the window keeps
  // answering; the entry then holds its page as shown, and an export builds it whole.
  QVector<bool> shown(entries_.size(), false);
  for (ModuleInterfaceView* module : used_modules_) {
    if (module == nullptr) continue;
    const QString title = ModuleTitle(module);
    QVector<NoWheelTextEdit*> views;
    QVector<HtmlLogEntry> entries;
    QVector<int> rows;
    for (int i = 0; i < entries_.size(); ++i) {
      HtmlLogEntry& entry = entries_[i];
      if (entry.title_ != title) continue;
      if (!shown[i]) {
        entry.html_ = ShownRecordedEntry(entries_, records_, i).html_;
        shown[i] = true;
      }
      NoWheelTextEdit* view = new NoWheelTextEdit(this);
      // Shown when it gets its page; one that gets none must not float over the screen.
      view->hide();
      view->setLineWrapMode(QTextEdit::WidgetWidth);
      view->setFrameShape(QFrame::NoFrame);
      HtmlGenerator::ShowShownPage(view, entry.html_);
      view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      view->setTextInteractionFlags(Qt::TextSelectableByMouse);
      view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
      views.append(view);
      entries.append(entry);
      rows.append(i);
    }
    if (views.isEmpty()) continue;
    module_logs_.append(qMakePair(module, views));
    module_entries_.append(entries);
    module_entry_rows_.append(rows);
  }
}

void ExecutionLogScreenAllTests::BuildLogContainer(QWidget* page, QString title,
                                                   NoWheelTextEdit* view) {
  QWidget* container = new QWidget(this);
  ContainerWidget form;
  form.Setup(container);
  form.module_name_label->setText(title);
  form.test_container_layout->addWidget(view);
  form.test_container_layout->setContentsMargins(1, 0, 1, 1);
  view->show();
  QMargins margins = page->layout()->contentsMargins();
  margins.setRight(1);
  page->layout()->setContentsMargins(margins);
  page->layout()->addWidget(container);
}

void ExecutionLogScreenAllTests::BuildLogEntries() {
  setFocus(Qt::ActiveWindowFocusReason);
  KavriContext* context = controller_->execution_context();
  const int started = context->iteration_start_times_.size();
  const int iterations = IterationCount();
  if (iterations > 1) buttons_.ShowPaging(true);
  GroupEntriesByModules();
  std::stable_sort(module_logs_.begin(), module_logs_.end(),
                   [](const QPair<ModuleInterfaceView*, QVector<NoWheelTextEdit*>>& a,
                      const QPair<ModuleInterfaceView*, QVector<NoWheelTextEdit*>>& b) {
                     return ModuleNameLess(a.first, b.first);
                   });
  for (int i = 0; i < iterations; ++i) {
    QWidget* page = new QWidget(this);
    page->setObjectName(QStringLiteral("execution_log_iteration_widgets"));
    page->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignTop);
    layout->setSpacing(10);
    page->setStyleSheet(
        QStringLiteral("QWidget#execution_log_iteration_widgets{ background-color: 'white';}"));
    for (const auto& module : module_logs_) {
      // A module that logged fewer iterations than the run had gets no box on the rest.
      if (i >= module.second.size()) continue;
      BuildLogContainer(page, ModuleTitle(module.first), module.second[i]);
    }
    page->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    QScrollArea* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    ui_->iterations_log_stackedWidget->addWidget(scroll);
    AddAditionalLogInformation(page);
  }
  ui_->iterations_log_stackedWidget->setCurrentIndex(context->current_iteration_ + 1);
  ui_->iteration_label->setText(QString::number(context->current_iteration_ + 1) +
                                QLatin1Char(' ') + KavriTranslate(TranslationKeys::OF) +
                                QLatin1Char(' ') + QString::number(started));
  export_button_->show();
  if (stop_requested_) emit Stopped(this);
}

void ExecutionLogScreenAllTests::ShowMessage(const std::string& key) {
  read_failed_ = true;
  ui_->iterations_log_stackedWidget->setCurrentIndex(0);
  ui_->log_status_label->setText(KavriTranslate(key));
  if (stop_requested_) emit Stopped(this);
}

void ExecutionLogScreenAllTests::NoLogsFoundInInterval() {
  ShowMessage(TranslationKeys::NO_LOGS_FOUND_ON_INTERVAL);
}

void ExecutionLogScreenAllTests::LogFileNotFound() {
  ShowMessage(TranslationKeys::LOG_FILE_NOT_FOUND);
}

void ExecutionLogScreenAllTests::LogFileChanged() {
  ShowMessage(TranslationKeys::LOG_FILE_CHANGED_VIEW_AGAIN);
}

void ExecutionLogScreenAllTests::ReadAborted() {
  read_failed_ = true;
  if (stop_requested_) emit Stopped(this);
}

void ExecutionLogScreenAllTests::AdjustSizelogsComponents(int index) {
  if (index <= 0) return;
  for (const auto& module : module_logs_) {
    if (index - 1 >= module.second.size()) continue;
    NoWheelTextEdit* view = module.second[index - 1];
    QTextDocument* document = view->document();
    const qreal height = document->size().height();
    view->setMinimumHeight(static_cast<int>(height + 1.0));
    document->setPageSize(QSizeF(view->width(), height));
  }
}

void ExecutionLogScreenAllTests::ExportLogAction() {
  HtmlGenerator generator;
  generator.set_translation_context(QLatin1String(kExportContext));
  const int index = controller_->execution_context()->current_iteration_;
  // The rows of entries_ (and records_) that the iteration's modules export.
  QVector<int> rows;
  for (const QVector<int>& module : module_entry_rows_) {
    rows.append(index >= 0 && index < module.size() ? module[index] : -1);
  }
  // Built whole and joined once the file is chosen, on the export's thread (a long run's
  // entries are long); the screen's own text is added on the window's thread, where the
  // screen lives.
  const HtmlGenerator joiner = generator;
  const auto join = [this, joiner, rows] {
    QVector<HtmlLogEntry> entries;
    for (const int row : rows) entries.append(WholeRecordedEntry(entries_, records_, row));
    HtmlGenerator own = joiner;
    HtmlLogEntry joined = own.CreateLogEntryAllModules(entries);
    const auto add = [this, &joined] { ExportAditionalLogInformation(&joined.html_); };
    if (QThread::currentThread() == thread()) {
      add();
    } else {
      QMetaObject::invokeMethod(this, add, Qt::BlockingQueuedConnection);
    }
    return joined;
  };
  generator.ExportLogEntry(join, index, DEFAULT_LOG_EXPORT_FILE,
                           QString::fromStdString(TranslationKeys::LOG_SAVED_HEADER),
                           QString::fromStdString(TranslationKeys::LOG_SAVED_OK),
                           QString::fromStdString(TranslationKeys::ERROR),
                           QString::fromStdString(TranslationKeys::LOG_SAVE_FAILED));
}

void ExecutionLogScreenAllTests::AddAditionalLogInformation(QWidget*) {}

void ExecutionLogScreenAllTests::ExportAditionalLogInformation(QString*) {}

void ExecutionLogScreenAllTests::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) controller_->GoToPreviousScreen();
  event->accept();
}

void ExecutionLogScreenAllTests::resizeEvent(QResizeEvent* event) {
  KavriScreen::resizeEvent(event);
  AdjustSizelogsComponents(ui_->iterations_log_stackedWidget->currentIndex());
}

void ExecutionLogScreenAllTests::showEvent(QShowEvent* event) {
  KavriScreen::showEvent(event);
  AdjustSizelogsComponents(ui_->iterations_log_stackedWidget->currentIndex());
}
