#include "TestsTableWidget.h"

#include <QHeaderView>
#include <QWheelEvent>

#include "core/KavriDpi.h"

TestsTableWidget::TestsTableWidget(QWidget* parent) : QTableWidget(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalHeader()->hide();
  horizontalHeader()->hide();
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  setAlternatingRowColors(true);
  setShowGrid(false);
  setFrameShape(QFrame::Box);
  setStyleSheet(QStringLiteral(
      "QTableWidget { border: 0px;  border-bottom: 1px solid #BDBDBD; } QTableWidget::item {  "
      "border-top: 1px #BDBDBD; border-bottom: 1px solid #BDBDBD; border-left: 1px solid "
      "#BDBDBD; border-right: 1px solid #BDBDBD;} "));
}

TestsTableWidget::~TestsTableWidget() = default;

void TestsTableWidget::wheelEvent(QWheelEvent* event) { event->ignore(); }

int TestsTableWidget::metric(PaintDeviceMetric m) const {
  return KavriDpi::Metric(m, QTableWidget::metric(m));
}
