#include "TemplateEntriesView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include "TemplateEntriesModel.h"

namespace {

// Test rows stand one step in from their module's row.
class TestIndentDelegate : public QStyledItemDelegate {
 public:
  TestIndentDelegate(const TemplateEntriesView* view, QObject* parent)
      : QStyledItemDelegate(parent), view_(view) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const TemplateEntriesModel* model = view_->entries_model();
    if (model == nullptr || model->RowAt(index.row()).test == TemplateEntriesModel::kModuleRow) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem indented(option);
    indented.rect.setLeft(option.rect.left() + view_->indentation());
    QStyledItemDelegate::paint(painter, indented, index);
  }

 private:
  const TemplateEntriesView* view_;
};

}  // namespace

TemplateEntriesView::TemplateEntriesView(QWidget* parent) : QTreeView(parent) {
  setItemDelegate(new TestIndentDelegate(this, this));
}

void TemplateEntriesView::SetEntriesModel(TemplateEntriesModel* model) {
  model_ = model;
  setModel(model);
}

void TemplateEntriesView::drawBranches(QPainter* painter, const QRect& rect,
                                       const QModelIndex& index) const {
  if (model_ == nullptr) return;
  const TemplateEntriesModel::Row row = model_->RowAt(index.row());
  QStyleOptionViewItem option = viewOptions();
  QStyle::State shared = QStyle::State_None;
  if (isEnabled()) shared |= QStyle::State_Enabled;
  if (hasFocus()) shared |= QStyle::State_HasFocus;
  if (window()->isActiveWindow()) shared |= QStyle::State_Active;
  const bool later_module = row.module + 1 < model_->module_count();
  option.rect = QRect(rect.left(), rect.top(), indentation(), rect.height());
  if (row.test == TemplateEntriesModel::kModuleRow) {
    option.state = shared | QStyle::State_Item | QStyle::State_Children;
    if (later_module) option.state |= QStyle::State_Sibling;
    if (!model_->IsFolded(row.module)) option.state |= QStyle::State_Open;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
    return;
  }
  // A test row: its module's branch, then its own one step in.
  option.state = shared;
  if (later_module) option.state |= QStyle::State_Sibling;
  style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
  option.rect.translate(indentation(), 0);
  option.state = shared | QStyle::State_Item;
  const size_t tests = model_->module(row.module).tests_ref().size();
  if (static_cast<size_t>(row.test) + 1 < tests) option.state |= QStyle::State_Sibling;
  style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
}

int TemplateEntriesView::ModuleArrowAt(const QPoint& point) const {
  if (model_ == nullptr) return -1;
  const QModelIndex index = indexAt(point);
  if (!index.isValid()) return -1;
  const TemplateEntriesModel::Row row = model_->RowAt(index.row());
  if (row.test != TemplateEntriesModel::kModuleRow) return -1;
  if (model_->module(row.module).tests_ref().empty()) return -1;
  // The branch area left of the row's text, as the style places the arrow in it.
  const QRect cell = visualRect(index);
  QStyleOption option;
  option.initFrom(this);
  option.rect = QRect(cell.left() - indentation(), cell.top(), indentation(), cell.height());
  const QRect arrow = style()->subElementRect(QStyle::SE_TreeViewDisclosureItem, &option, this);
  return arrow.contains(point) ? static_cast<int>(row.module) : -1;
}

void TemplateEntriesView::Fold(size_t module, bool folded) {
  const QModelIndex current = currentIndex();
  bool inside = false;
  if (folded && current.isValid()) {
    const TemplateEntriesModel::Row row = model_->RowAt(current.row());
    inside = row.module == module && row.test != TemplateEntriesModel::kModuleRow;
  }
  model_->SetFolded(module, folded);
  if (inside) {
    selectionModel()->setCurrentIndex(model_->index(model_->ModuleRow(module)),
                                      QItemSelectionModel::NoUpdate);
  }
}

bool TemplateEntriesView::OnArrow(const QMouseEvent* event) {
  const int module = ModuleArrowAt(event->pos());
  if (module < 0) return false;
  // The press or the release folds, whichever the style names, as in a tree.
  if (style()->styleHint(QStyle::SH_ListViewExpand_SelectMouseType, nullptr, this) ==
      event->type()) {
    Fold(static_cast<size_t>(module), !model_->IsFolded(static_cast<size_t>(module)));
  }
  return true;
}

void TemplateEntriesView::mousePressEvent(QMouseEvent* event) {
  if (!OnArrow(event)) QTreeView::mousePressEvent(event);
}

void TemplateEntriesView::mouseReleaseEvent(QMouseEvent* event) {
  if (!OnArrow(event)) QTreeView::mouseReleaseEvent(event);
}

void TemplateEntriesView::mouseDoubleClickEvent(QMouseEvent* event) {
  // On an arrow a double click is only its two clicks, as in a tree.
  if (ModuleArrowAt(event->pos()) < 0) QTreeView::mouseDoubleClickEvent(event);
}

void TemplateEntriesView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  if (model_ == nullptr || !current.isValid()) {
    QTreeView::keyPressEvent(event);
    return;
  }
  const TemplateEntriesModel::Row row = model_->RowAt(current.row());
  const bool module_row = row.test == TemplateEntriesModel::kModuleRow;
  const bool folded = model_->IsFolded(row.module);
  // As in a tree: Left folds a module, Right unfolds it, and where the style has the arrows
  // move between a module and its tests, they do; anything else (Plus, Minus and the asterisk
  // too, for the search by typed text) goes on to the list's own handling.
  const bool arrows_move =
      style()->styleHint(QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren, nullptr, this);
  switch (event->key()) {
    case Qt::Key_Left:
      if (module_row && !folded) {
        Fold(row.module, true);
        return;
      }
      if (!module_row && arrows_move) {
        setCurrentIndex(model_->index(model_->ModuleRow(row.module)));
        return;
      }
      break;
    case Qt::Key_Right:
      if (module_row && folded) {
        Fold(row.module, false);
        return;
      }
      if (module_row && arrows_move) {
        setCurrentIndex(model_->index(current.row() + 1));
        return;
      }
      break;
    case Qt::Key_Plus:
    case Qt::Key_Asterisk:
      if (module_row && folded) Fold(row.module, false);
      break;
    case Qt::Key_Minus:
      if (module_row && !folded) Fold(row.module, true);
      break;
    default:
      break;
  }
  QTreeView::keyPressEvent(event);
}
