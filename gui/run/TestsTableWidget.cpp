#include "TestsTableWidget.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include "core/KavriDpi.h"

// Places the rows in their cells as the default delegate does, which asks the style each
// time, for every row, whenever the table lays its rows out; under style sheets that is most
// of what a long table costs to update. For a cell without contents of its own the answer
// depends only on the cell's size and state, so it is kept by those.
class CellWidgetDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override {
    if (editor == nullptr) return;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.showDecorationSelected = true;
    const QWidget* view = opt.widget;
    QStyle* style = view != nullptr ? view->style() : QApplication::style();
    const bool plain = opt.text.isEmpty() && opt.icon.isNull() &&
                       !opt.features.testFlag(QStyleOptionViewItem::HasCheckIndicator);
    if (!plain) {
      editor->setGeometry(style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view));
      return;
    }
    const Key key{opt.rect.size(), static_cast<int>(opt.state), static_cast<int>(opt.features),
                  static_cast<int>(opt.viewItemPosition), static_cast<int>(opt.direction)};
    auto found = places_.constFind(key);
    if (found == places_.constEnd()) {
      const QRect place = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
      found = places_.insert(key, place.translated(-opt.rect.topLeft()));
    }
    editor->setGeometry(found.value().translated(opt.rect.topLeft()));
  }

  void Forget() { places_.clear(); }

 private:
  struct Key {
    QSize size;
    int state;
    int features;
    int position;
    int direction;
    bool operator==(const Key& other) const {
      return size == other.size && state == other.state && features == other.features &&
             position == other.position && direction == other.direction;
    }
  };
  friend uint qHash(const Key& key, uint seed) {
    return qHash(key.size.width(), seed) ^ qHash(key.size.height(), seed + 1) ^
           qHash(key.state, seed + 2) ^ qHash(key.features, seed + 3) ^
           qHash(key.position * 2 + key.direction, seed + 4);
  }
  mutable QHash<Key, QRect> places_;
};

TestsTableWidget::TestsTableWidget(QWidget* parent)
    : QTableWidget(parent), delegate_(new CellWidgetDelegate(this)) {
  setItemDelegate(delegate_);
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

void TestsTableWidget::changeEvent(QEvent* event) {
  // The places kept belong to the style they were asked of.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
    delegate_->Forget();
  }
  QTableWidget::changeEvent(event);
}

int TestsTableWidget::metric(PaintDeviceMetric m) const {
  return KavriDpi::Metric(m, QTableWidget::metric(m));
}
