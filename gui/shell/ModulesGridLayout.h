#pragma once

#include <QLayout>
#include <QList>

#include "core/KavriGuiExport.h"

// A flow layout: items left to right, wrapping to the next row when the width runs out.
// One spacing serves between columns and between rows; the layout's own margins and
// QLayout::spacing() play no part.
class KAVRI_GUI_EXPORT ModulesGridLayout : public QLayout {
 public:
  explicit ModulesGridLayout(QWidget* parent);
  ~ModulesGridLayout() override;

  // Values of 0 and below are ignored.
  void set_spacing(int spacing);
  int grid_spacing() const { return spacing_; }

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override;

  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 private:
  int spacing_;
  QList<QLayoutItem*> items_;
};
