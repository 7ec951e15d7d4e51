#pragma once

#include <QTableWidget>

#include "core/KavriGuiExport.h"

// The one-column table that holds the rows of a device box. The wheel scrolls the page
// around it, never the table.
class CellWidgetDelegate;

class KAVRI_GUI_EXPORT TestsTableWidget : public QTableWidget {
  Q_OBJECT

 public:
  explicit TestsTableWidget(QWidget* parent);
  ~TestsTableWidget() override;

  // The height resizeRowToContents takes from the cells of `row`.
  int RowContentsHeight(int row) const { return sizeHintForRow(row); }

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;
  int metric(PaintDeviceMetric m) const override;

 private:
  CellWidgetDelegate* delegate_;
};
