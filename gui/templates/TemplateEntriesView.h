#pragma once

#include <QTreeView>

#include "core/KavriGuiExport.h"

class TemplateEntriesModel;

// The read-only list of a template's entries, drawn as a tree: each module row with its
// arrow, its test rows one step in. The user folds a module as in any tree, with a click on
// its arrow or with the keys (Left or Minus folds, Right or Plus unfolds, Left on a test goes
// to its module). The rows are one flat list of the model, so the view keeps no state per
// module and a template of many thousand modules shows at once.
class KAVRI_GUI_EXPORT TemplateEntriesView : public QTreeView {
  Q_OBJECT

 public:
  explicit TemplateEntriesView(QWidget* parent = nullptr);

  void SetEntriesModel(TemplateEntriesModel* model);
  TemplateEntriesModel* entries_model() const { return model_; }

 protected:
  void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The module whose arrow lies under the point, or -1.
  int ModuleArrowAt(const QPoint& point) const;
  // Whether a press or release is on a module's arrow, where it folds or unfolds the module
  // and goes no further.
  bool OnArrow(const QMouseEvent* event);
  // Folds or unfolds a module; a test row that was current gives way to its module's row.
  void Fold(size_t module, bool folded);

  TemplateEntriesModel* model_ = nullptr;
};
