#include "DiagnosticWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "TestWidget.h"
#include "TestsTableWidget.h"
#include "core/KavriDpi.h"
#include "shell/KavriLook.h"

namespace {

// The header's bevel of a module's boxes, and the line below it of the run-all boxes.
constexpr QLatin1String kBevelledHeader = KavriLatin1(
    "QWidget[accessibleName=\"device_header_widget\"] { border: 2px solid; border-top-color: "
    "#BDBDBD; border-left-color: #BDBDBD; border-bottom-color: #FFFFFF; border-right-color: "
    "#FFFFFF; } ");
constexpr QLatin1String kLinedHeader = KavriLatin1(
    "QWidget[accessibleName=\"device_header_widget\"] { border: none; border-bottom: 1px "
    "solid #BDBDBD; } ");
// The result code on light grey, open at the top towards the device name, whatever the
// header around it.
constexpr QLatin1String kResultCodeLook = KavriLatin1(
    "QLabel[accessibleName=\"result_code_label\"] { background-color: #EEEEEE; border-left: "
    "1px solid #BDBDBD; border-right: 1px solid #BDBDBD; border-bottom: 1px solid #BDBDBD; "
    "border-top: none; } ");
constexpr QLatin1String kPlainContainer =
    KavriLatin1("QWidget[accessibleName=\"test_container_widget\"] { border: none; }");

QFont BoldFont(const QFont& base, bool bold) {
  QFont font = base;
  font.setPointSize(9);
  font.setBold(bold);
  return font;
}

}  // namespace

DiagnosticWidget::DiagnosticWidget(QString title, QWidget* parent)
    : QWidget(parent), adjust_timer_(new QTimer(this)) {
  adjust_timer_->setSingleShot(true);
  adjust_timer_->setInterval(40);
  connect(adjust_timer_, &QTimer::timeout, this, &DiagnosticWidget::AdjustSizeToContents);
  if (objectName().isEmpty()) setObjectName(QStringLiteral("DiagnosticWidget"));
  setWindowTitle(QStringLiteral("DeviceProgressWidget"));
  resize(519, 247);
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  setStyleSheet(QString(kBevelledHeader) + kResultCodeLook + kPlainContainer);

  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setSpacing(0);
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->setContentsMargins(0, 0, 0, 0);

  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("device_header_widget"));
  header_->setAccessibleName(QStringLiteral("device_header_widget"));
  header_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  header_->setAttribute(Qt::WA_StyledBackground, true);
  header_->setStyleSheet(QStringLiteral("#device_header_widget { color: black; ") +
                         KavriLook::HEADER_GRADIENT +
                         QStringLiteral(" } QLabel { color: black; background: transparent; }"));
  QHBoxLayout* header_layout = new QHBoxLayout(header_);
  header_layout->setObjectName(QStringLiteral("horizontalLayout"));
  header_layout->setSpacing(2);
  header_layout->setContentsMargins(2, 2, 2, 2);

  device_name_label_ = new QLabel(header_);
  device_name_label_->setObjectName(QStringLiteral("device_name_label"));
  device_name_label_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  device_name_label_->setFont(BoldFont(font(), true));
  device_name_label_->setFrameShape(QFrame::Box);
  device_name_label_->setLineWidth(0);
  device_name_label_->setIndent(10);
  device_name_label_->setText(QStringLiteral("DEVICE NAME"));
  header_layout->addWidget(device_name_label_);

  result_code_text_label_ = new QLabel(header_);
  result_code_text_label_->setObjectName(QStringLiteral("result_code_text_label"));
  result_code_text_label_->setFont(BoldFont(font(), true));
  result_code_text_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  result_code_text_label_->setText(QCoreApplication::translate("DiagnosticWidget", "RESULT_CODE"));
  header_layout->addWidget(result_code_text_label_);

  result_code_label_ = new QLabel(header_);
  result_code_label_->setObjectName(QStringLiteral("result_code_label"));
  result_code_label_->setAccessibleName(QStringLiteral("result_code_label"));
  result_code_label_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  result_code_label_->setFont(BoldFont(font(), false));
  result_code_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  result_code_label_->setMargin(0);
  result_code_label_->setIndent(10);
  header_layout->addWidget(result_code_label_);
  layout->addWidget(header_);

  container_ = new QWidget(this);
  container_->setObjectName(QStringLiteral("test_container_widget"));
  container_->setAccessibleName(QStringLiteral("test_container_widget"));
  container_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
  container_layout_ = new QVBoxLayout(container_);
  container_layout_->setObjectName(QStringLiteral("test_container_layout"));
  container_layout_->setSpacing(0);
  container_layout_->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(container_);

  table_ = new TestsTableWidget(this);
  table_->setColumnCount(1);
  container_layout_->addWidget(table_);
  device_name_label_->setText(title);
  result_code_text_label_->hide();
  result_code_text_label_->setText(result_code_text_label_->text() + QStringLiteral(":"));
}

DiagnosticWidget::~DiagnosticWidget() = default;

void DiagnosticWidget::AddTest(int index, QString name) {
  const int position = rows_.size();
  if (measure_row_ == nullptr) {
    measure_row_ = new TestWidget(QString(), 0, table_->viewport());
    measure_row_->PrepareForMeasuring();
  }
  // Made in the table's viewport, where the table puts its cell widgets anyway: moved there
  // later, the row would be styled a second time. Its labels and bars are made when it is
  // first painted, so that a long page costs only the rows on screen.
  TestWidget* row = new TestWidget(name, position, table_->viewport(), measure_row_);
  row->set_status(ROW_WAITING);
  row->AdjustSizeToContents();
  connect(row, &TestWidget::TestMessageAdded, this, [this, row]() {
    dirty_rows_.insert(positions_.value(row));
    ScheduleAdjustSize();
  });
  // A row stored again under the same index no longer counts towards the box's progress.
  if (TestWidget* replaced = rows_.value(index, nullptr)) {
    progress_sum_ -= replaced->progress();
    replaced->progress_box_ = nullptr;
  }
  rows_.insert(index, row);
  row->progress_box_ = this;
  progress_sum_ += row->progress();
  positions_.insert(row, position);
  table_->setRowCount(position + 1);
  table_->setCellWidget(position, 0, row);
  // The rows before it keep their contents, so only the new one is measured.
  table_->setRowHeight(position, RowFitHeight(position));
}

int DiagnosticWidget::RowFitHeight(int row) {
  if (row_header_height_ < 0) row_header_height_ = table_->verticalHeader()->sectionSizeHint(row);
  return qMax(table_->RowContentsHeight(row), row_header_height_);
}

TestWidget& DiagnosticWidget::operator[](int index) { return *rows_.value(index); }

void DiagnosticWidget::set_unique_code(const std::string& code) {
  result_code_text_label_->show();
  result_code_label_->setText(QString::fromStdString(code));
}

void DiagnosticWidget::set_device_name(QString name) { device_name_label_->setText(name); }

void DiagnosticWidget::ResetTestStatus() {
  for (auto it = rows_.begin(); it != rows_.end(); ++it) {
    it.value()->ClearMessages();
    it.value()->set_status(ROW_WAITING);
    // The box's sum starts again too: a row that kept the last iteration's figure would
    // count as done until its test starts and then drag the overall figure down.
    it.value()->set_progress(0);
  }
  result_code_text_label_->hide();
  result_code_label_->clear();
  all_rows_dirty_ = true;
  AdjustSizeToContents();
}

void DiagnosticWidget::AbortAll() {
  for (TestWidget* row : rows_) {
    if (row->progress() != 100) row->set_status(ROW_ABORTED);
  }
}

void DiagnosticWidget::ChangeHeaderStyle() {
  header_->setStyleSheet(QStringLiteral(" QWidge{background-color: #FFFAFA}"));
  device_name_label_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 8pt;"));
  result_code_text_label_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 8pt;"));
  setStyleSheet(QString(kLinedHeader) + kResultCodeLook);
}

void DiagnosticWidget::ScheduleAdjustSize() {
  if (!adjust_timer_->isActive()) adjust_timer_->start();
}

int DiagnosticWidget::GetWidth() const { return header_->width(); }

void DiagnosticWidget::AdjustSizeToContents() {
  adjust_timer_->stop();
  if (all_rows_dirty_) {
    // As resizeRowsToContents, which keeps every row within the header's section sizes.
    const QHeaderView* header = table_->verticalHeader();
    for (int row = 0; row < table_->rowCount(); ++row) {
      table_->setRowHeight(row, qBound(header->minimumSectionSize(), RowFitHeight(row),
                                       header->maximumSectionSize()));
    }
  } else {
    for (int row : dirty_rows_) {
      if (row >= 0 && row < table_->rowCount()) table_->setRowHeight(row, RowFitHeight(row));
    }
  }
  all_rows_dirty_ = false;
  dirty_rows_.clear();
  // The rows' heights as the table has just been told them. Their widgets take them only
  // when the table next lays them out: a box measured by those came back here from its own
  // resize with other heights, and was left with bounds of two different measures, which
  // put it over the next box until its next adjustment.
  int height = header_->height();
  for (int row = 0; row < table_->rowCount(); ++row) height += table_->rowHeight(row);
  setFixedHeight(height);
  table_->setColumnWidth(0, header_->width());
}

void DiagnosticWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A row's height comes from its size hint, which its width does not change.
  AdjustSizeToContents();
}

void DiagnosticWidget::changeEvent(QEvent* event) {
  // Another style or font (a new parent, a new style sheet) can change every row's height.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
    all_rows_dirty_ = true;
    row_header_height_ = -1;
  }
  QWidget::changeEvent(event);
}

void DiagnosticWidget::wheelEvent(QWheelEvent* event) { event->ignore(); }

int DiagnosticWidget::metric(PaintDeviceMetric m) const {
  return KavriDpi::Metric(m, QWidget::metric(m));
}
