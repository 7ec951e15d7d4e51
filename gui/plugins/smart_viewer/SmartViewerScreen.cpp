/*
 * Runs a tool of the selected module through the executor and shows its result as one attribute
 * table per drive and an HTML report. A click on the run button queues the work to the executor
 * with the addresses of module, tool and result; the queued finish signal comes back to
 * OnToolFinished, which resets the buttons and fills the page. running_ ties this together: it is
 * set before the work is queued and cleared at the finish, and while it is set the result belongs
 * to the run. Aborts are repeated by a timer until that finish, which also answers a pending
 * Stop().
 */
#include "SmartViewerScreen.h"

#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdint>
#include <string>

#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/MorduServiceExecutor.h"
#include "core/ToolAbortContext.h"
#include "core/ToolExecuteContext.h"
#include "logs/pages/HtmlGenerator.h"
#include "logs/reading/ToolExecutionLog.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "mordu_service/ToolView.h"
#include "shell/KavriController.h"
#include "shell/KavriLook.h"

namespace {

// The translation context of this plug-in's own texts.
const char* const CONTEXT = "SMART_VIEWER_GUI";
// Both the translation key of the title and the name sought among the module's tools when none is
// selected.
const char* const TOOL_NAME = "SMART_VIEWER";

QString Text(const char* key) { return KavriTranslate(CONTEXT, key); }

// The order must match cells[] in ShowReadings, which also counts on five columns.
const char* const COLUMNS[] = {"ATTRIBUTE", "VALUE", "WORST", "THRESHOLD", "RAW_VALUE"};

// A drive reports an attribute failing when its normalised value falls to its threshold.
bool Failing(const mordu_service::ToolAttribute& attribute) {
  // A threshold of 0 marks an attribute that cannot fail, even at value 0. With a threshold of 36,
  // a value of 36 fails and 37 does not.
  return attribute.threshold > 0 && attribute.value <= attribute.threshold;
}

}  // namespace

SmartViewerScreen::SmartViewerScreen(KavriController* controller)
    : KavriScreen(controller),
      layout_(new QVBoxLayout(this)),
      title_label_(new QLabel(this)),
      purpose_label_(new QLabel(this)),
      status_label_(new QLabel(this)),
      readings_area_(new QScrollArea(this)),
      readings_layout_(nullptr),
      report_view_(nullptr),
      run_button_(KavriLook::ActionButton(KavriLook::ACTION_MINIMUM)),
      abort_button_(KavriLook::ActionButton(KavriLook::ACTION_MINIMUM)),
      abort_timer_(new QTimer(this)),
      running_(false),
      aborted_(false),
      stop_requested_(false),
      result_(nullptr) {
  qRegisterMetaType<ToolExecuteContext>("ToolExecuteContext");
  setObjectName(QStringLiteral("SmartViewerScreen"));
  set_step(KavriTranslate(TOOL_NAME));
  // The rules select by accessible name, so a label gets its look only through setAccessibleName;
  // the report's heading reuses "drive_label" for that reason.
  setStyleSheet(QStringLiteral(
      "*[accessibleName=\"screen_label\"]{ font-weight: bold; font-size: 12pt; }\n"
      "*[accessibleName=\"test_description\"]{ font-size: 9pt; }\n"
      "*[accessibleName=\"test_hint\"]{ color: rgb(140, 140, 140); font-style: italic; font-size: "
      "9pt; }\n"
      "*[accessibleName=\"drive_label\"]{ font-weight: bold; font-size: 10pt; margin-top: 6px; }"));
  layout_->setContentsMargins(0, 10, 0, 0);
  layout_->setSpacing(8);
  title_label_->setObjectName(QStringLiteral("title_label"));
  purpose_label_->setObjectName(QStringLiteral("purpose_label"));
  status_label_->setObjectName(QStringLiteral("status_label"));
  run_button_->setObjectName(QStringLiteral("smart_viewer_run_button"));
  abort_button_->setObjectName(QStringLiteral("smart_viewer_abort_button"));
  title_label_->setAccessibleName(QStringLiteral("screen_label"));
  purpose_label_->setAccessibleName(QStringLiteral("test_description"));
  purpose_label_->setWordWrap(true);
  status_label_->setAccessibleName(QStringLiteral("test_hint"));
  status_label_->setWordWrap(true);
  layout_->addWidget(title_label_);
  layout_->addWidget(purpose_label_);
  layout_->addWidget(status_label_);
  readings_area_->setObjectName(QStringLiteral("readings_area"));
  readings_area_->setWidgetResizable(true);
  readings_area_->setFrameShape(QFrame::NoFrame);
  QWidget* readings = new QWidget(readings_area_);
  readings->setObjectName(QStringLiteral("readings_widget"));
  readings_layout_ = new QVBoxLayout(readings);
  readings_layout_->setContentsMargins(0, 0, 0, 0);
  readings_layout_->setSpacing(6);
  // This stretch stays the last item: ShowReadings inserts in front of it and, when clearing,
  // stops at it.
  readings_layout_->addStretch(1);
  readings_area_->setWidget(readings);
  readings_area_->hide();
  layout_->addWidget(readings_area_, 1);
  layout_->addStretch(0);
  // Sets how late a repeated abort can reach a run that starts after the click: with the first
  // abort at 0 ms and a start at 250 ms, the tick at about 300 ms is the first to meet it.
  abort_timer_->setInterval(100);
  connect(abort_timer_, &QTimer::timeout, this, &SmartViewerScreen::SendAbort);
  connect(run_button_, &QPushButton::clicked, this, &SmartViewerScreen::OnRunClicked);
  connect(abort_button_, &QPushButton::clicked, this, &SmartViewerScreen::OnAbortClicked);
  MorduServiceExecutor* executor = controller_->execution_context()->executor_;
  if (executor != nullptr) {
    // Queued, so that the slot runs from this screen's own event loop whichever thread emits the
    // signal; it touches widgets, which only the GUI thread may do.
    connect(executor, &MorduServiceExecutor::ExecuteToolFinished, this,
            &SmartViewerScreen::OnToolFinished, Qt::QueuedConnection);
  }
}

SmartViewerScreen::~SmartViewerScreen() {
  // The buttons were created without this screen as parent, so its clean-up of children is not
  // relied on for them.
  delete run_button_;
  delete abort_button_;
  // A run still going may yet fill the result: it is left to it then.
  if (!running_) delete result_;
}

void SmartViewerScreen::OnEnter() {
  // Texts are read on entry: the translations are those installed at that moment.
  title_label_->setText(KavriTranslate(TOOL_NAME));
  purpose_label_->setText(Text("SMART_VIEWER_PURPOSE"));
  run_button_->setText(Text("RUN_TOOL"));
  run_button_->setToolTip(Text("RUN_TOOL_TOOLTIP"));
  abort_button_->setText(Text("ABORT_TOOL"));
  // On a return during a run the status line keeps what the run last showed. After a finished run
  // it goes back to ready, while the readings stay on the page.
  if (!running_) ShowStatus("TOOL_READY");
  run_button_->setEnabled(!running_);
  abort_button_->setEnabled(running_);
  controller_->AddAndShowActionWidget(abort_button_);
  controller_->AddAndShowActionWidget(run_button_);
  controller_->ShowActionBar();
  controller_->ShowBreadcrumb();
  controller_->ShowModuleName();
  loaded_ = true;
}

// Leaving only withdraws the buttons; a run goes on, and its finish is still handled while the
// screen exists.
void SmartViewerScreen::OnExit() {
  controller_->RemoveAndHideActionWidget(run_button_);
  controller_->RemoveAndHideActionWidget(abort_button_);
}

bool SmartViewerScreen::isBusy(QString&) { return running_; }

// When idle, Stopped is emitted before this call returns, so a listener has to be connected
// beforehand; during a run it comes later, from OnToolFinished.
void SmartViewerScreen::Stop() {
  if (!running_) {
    emit Stopped(this);
    return;
  }
  // The finish of the aborted run reports the stop.
  stop_requested_ = true;
  Abort();
}

// Asks a run to end but does not wait for it: running_ stays set until the finish arrives.
void SmartViewerScreen::Unload() {
  if (running_) Abort();
  loaded_ = false;
}

void SmartViewerScreen::OnRunClicked() {
  KavriContext* context = controller_->execution_context();
  MorduServiceExecutor* executor = context->executor_;
  if (running_ || executor == nullptr || context->selected_module_ == nullptr) return;
  ToolExecuteContext run;
  // The context carries addresses as plain integers, which keep nothing alive: module, tool and
  // result must all exist until the run ends.
  run.module_ = reinterpret_cast<uint64_t>(context->selected_module_);
  mordu_service::ToolView* tool = context->selected_tool_;
  // A selected tool is taken as it is, without a look at its name. Otherwise the list is searched
  // by name, skipping null entries; the loop does not break, so the last of several equal names
  // wins.
  if (tool == nullptr) {
    for (mordu_service::ToolView* candidate : *context->selected_module_->tools()) {
      if (candidate != nullptr && candidate->name() == TOOL_NAME) tool = candidate;
    }
  }
  if (tool == nullptr) return;
  run.tool_ = reinterpret_cast<uint64_t>(tool);
  // No run is going here, so nothing still fills the old result, and the page holds copies of its
  // values. A fresh object also keeps old drives out of the new readings.
  delete result_;
  result_ = new mordu_service::ToolResult();
  run.values_ = {mordu_service::TOOL_RESULT_TAG, reinterpret_cast<uint64_t>(result_)};
  // Set before the work is queued, since OnToolFinished drops a finish that finds it false.
  // aborted_ is cleared too, or an earlier abort would hide this run's readings.
  running_ = true;
  aborted_ = false;
  run_button_->setEnabled(false);
  abort_button_->setEnabled(true);
  ShowStatus("TOOL_RUNNING");
  // Returns at once; the lambda runs in the executor's thread, after this function's locals are
  // gone, and therefore holds its own copy of the context.
  QMetaObject::invokeMethod(
      executor, [executor, run] { executor->ExecuteTool(run); }, Qt::QueuedConnection);
}

void SmartViewerScreen::OnAbortClicked() {
  if (running_) Abort();
}

// Reached from the button, Stop() and Unload(), each time with a run going. A repeated call does
// no more than send another abort and restart the timer's interval.
void SmartViewerScreen::Abort() {
  aborted_ = true;
  abort_button_->setEnabled(false);
  ShowStatus("TOOL_ABORTING");
  SendAbort();
  // The run may still wait behind other work of the worker thread, and the service forgets
  // an abort that comes before the run has started: it is sent again until the run ends.
  abort_timer_->start();
}

void SmartViewerScreen::SendAbort() {
  // A direct call: the worker thread is busy with the run it stops.
  MorduServiceExecutor* executor = controller_->execution_context()->executor_;
  if (executor != nullptr) executor->AbortTool(ToolAbortContext());
}

void SmartViewerScreen::OnToolFinished() {
  // Ignores a finish that arrives while this screen has no run of its own going.
  if (!running_) return;
  running_ = false;
  abort_timer_->stop();
  run_button_->setEnabled(true);
  abort_button_->setEnabled(false);
  ShowStatus(aborted_ ? "TOOL_ABORTED" : "TOOL_FINISHED");
  // An aborted run may have filled the result only in part, so it is not shown; readings of an
  // earlier run stay as they were.
  if (!aborted_ && result_ != nullptr) ShowReadings(*result_);
  // Emitted last, so that a listener finds the screen idle and its page up to date.
  if (stop_requested_) emit Stopped(this);
}

void SmartViewerScreen::ShowReadings(const mordu_service::ToolResult& result) {
  // The drive and attribute names are keys of the module's own translations.
  mordu_service::ModuleInterfaceView* selected = controller_->execution_context()->selected_module_;
  const std::string module_name = selected != nullptr ? selected->name() : std::string();
  const QString module = QString::fromStdString(module_name);
  // Empties the layout from the front down to the closing stretch. Deleting a layout item does not
  // delete its widget, so both are deleted.
  while (readings_layout_->count() > 1) {
    QLayoutItem* item = readings_layout_->takeAt(0);
    delete item->widget();
    delete item;
  }
  // These still point to the widgets just deleted and must be reset before anything uses them.
  tables_.clear();
  report_view_ = nullptr;
  ToolExecutionLog_ log;
  for (const mordu_service::ToolDriveReading& drive : result.drives) {
    QLabel* heading = new QLabel(KavriTranslate(module_name, drive.name));
    heading->setAccessibleName(QStringLiteral("drive_label"));
    QTableWidget* table = new QTableWidget(static_cast<int>(drive.attributes.size()), 5);
    table->setObjectName(QStringLiteral("attributes_table"));
    QStringList headers;
    for (const char* column : COLUMNS) headers << Text(column);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ToolExecutionLogEntry_ entry;
    // Left as an untranslated key: the generator is given the module's name as its translation
    // context below.
    entry.title = drive.name;
    int failing = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
      const mordu_service::ToolAttribute& attribute = drive.attributes[static_cast<size_t>(row)];
      const QString cells[] = {KavriTranslate(module_name, attribute.name),
                               QString::number(attribute.value), QString::number(attribute.worst),
                               QString::number(attribute.threshold),
                               QString::fromStdString(attribute.raw)};
      for (int column = 0; column < 5; ++column) {
        QTableWidgetItem* item = new QTableWidgetItem(cells[column]);
        if (column > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column, item);
      }
      if (Failing(attribute)) ++failing;
    }
    for (int column = 1; column < 5; ++column) {
      table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // Row heights must be final before they are summed. The table is fixed at its full height so
    // that the outer area scrolls, not each table: a header of 24, a frame of 1 and three rows of
    // 20 give 24 + 2 + 60 = 86.
    table->resizeRowsToContents();
    int height = table->horizontalHeader()->height() + 2 * table->frameWidth();
    for (int row = 0; row < table->rowCount(); ++row) height += table->rowHeight(row);
    table->setFixedHeight(height);
    readings_layout_->insertWidget(readings_layout_->count() - 1, heading);
    readings_layout_->insertWidget(readings_layout_->count() - 1, table);
    tables_.append(table);

    // One failing attribute fails its drive, and one failing drive fails the whole report; a
    // healthy drive after it does not set the report back.
    entry.status = failing > 0 ? ENTRY_FAILED : ENTRY_SUCCESS;
    // Properties and message are shown unchanged by the report, so they are translated here,
    // unlike the title.
    entry.properties.push_back(
        {Text("ATTRIBUTES_READ").toStdString(), std::to_string(drive.attributes.size())});
    entry.properties.push_back({Text("ATTRIBUTES_FAILING").toStdString(), std::to_string(failing)});
    entry.message = Text(failing > 0 ? "DRIVE_FAILING" : "DRIVE_HEALTHY").toStdString();
    if (failing > 0) log.status = ENTRY_FAILED;
    log.entries.push_back(entry);
  }
  QLabel* report_heading = new QLabel(Text("REPORT"));
  report_heading->setAccessibleName(QStringLiteral("drive_label"));
  report_view_ = new QTextBrowser();
  report_view_->setObjectName(QStringLiteral("report_view"));
  report_view_->setMinimumHeight(240);
  HtmlGenerator generator;
  generator.set_translation_context(module);
  QString html;
  generator.ReadToolExecutionLog(html, &log);
  report_view_->setHtml(html);
  // After two drives the layout holds four widgets and the stretch, five items: the heading goes
  // in at 4, the report at 5, and the stretch moves to 6.
  readings_layout_->insertWidget(readings_layout_->count() - 1, report_heading);
  readings_layout_->insertWidget(readings_layout_->count() - 1, report_view_);
  // Hidden since construction, the area appears with the first readings; a result without drives
  // shows the report alone.
  readings_area_->show();
}

void SmartViewerScreen::ShowStatus(const char* key) { status_label_->setText(Text(key)); }
