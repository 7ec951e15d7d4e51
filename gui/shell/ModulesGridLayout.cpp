/*
 * Places items in wrapping rows at their size hints, and predicts the height those rows need.
 * setGeometry and heightForWidth walk the list with the same steps, so a change to wrapping or
 * spacing in one belongs in the other too. The list owns its items until takeAt hands one to the
 * caller.
 */
#include "ModulesGridLayout.h"

#include <QWidget>
#include <algorithm>

ModulesGridLayout::ModulesGridLayout(QWidget* parent) : QLayout(parent), spacing_(0) {}

ModulesGridLayout::~ModulesGridLayout() {
  while (!items_.isEmpty()) {
    // Deleting a widget's layout item leaves the widget itself alive.
    QLayoutItem* item = items_.takeFirst();
    if (item == nullptr) break;
    delete item;
  }
}

void ModulesGridLayout::set_spacing(int spacing) {
  if (spacing > 0) spacing_ = spacing;
}

void ModulesGridLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* ModulesGridLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* ModulesGridLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int ModulesGridLayout::count() const { return items_.size(); }

QSize ModulesGridLayout::minimumSize() const {
  // Width and height grow separately: 40x10 and 20x30 give 40x30. With no items the result stays
  // the invalid size (-1, -1).
  QSize size(-1, -1);
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  return size;
}

QSize ModulesGridLayout::sizeHint() const { return minimumSize(); }

bool ModulesGridLayout::hasHeightForWidth() const { return true; }

void ModulesGridLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  int x = rect.x();
  int y = rect.y();
  int row_height = 0;
  for (QLayoutItem* item : items_) {
    const QSize hint = item->sizeHint();
    // The first item is tested too, so one wider than the rectangle starts a row lower.
    if (x + hint.width() > rect.right()) {
      x = rect.x();
      // With three 40x20 items, spacing 10 and a 100 wide rectangle at 0,0, the third would end at
      // 140, so it moves to y = 30.
      y = y + row_height + spacing_;
    }
    item->setGeometry(QRect(QPoint(x, y), hint));
    // The tallest item so far sets every later row's height as well.
    row_height = std::max(row_height, hint.height());
    x = x + hint.width() + spacing_;
  }
}

int ModulesGridLayout::heightForWidth(int width) const {
  int x = 0;
  int total = 0;
  int row_height = 0;
  for (QLayoutItem* item : items_) {
    const QSize hint = item->sizeHint();
    // Compared with the width itself, one pixel more than setGeometry allows.
    if (x + hint.width() > width) {
      x = 0;
      total = total + row_height + spacing_;
    }
    row_height = std::max(row_height, hint.height());
    x = x + hint.width() + spacing_;
  }
  // Wrapping adds only finished rows, so the last is added here; an empty layout gives 0.
  return total + row_height;
}
