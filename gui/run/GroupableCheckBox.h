#pragma once

#include <QCheckBox>
#include <QList>
#include <QString>

#include "core/KavriGuiExport.h"

// A check box that can head a group of child boxes, so that trees of boxes (select all,
// device, diagnostic, test) keep consistent tri-state marks. Its label is elided at the
// right to the box's width. The children are not owned.
class KAVRI_GUI_EXPORT GroupableCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit GroupableCheckBox(QWidget* parent = 0);
  GroupableCheckBox(const QString& text, QWidget* parent);
  ~GroupableCheckBox() override;

  bool AddChild(GroupableCheckBox* child);
  bool RemoveChild(GroupableCheckBox* child);
  void RemoveAll();
  // Sets the state the children give, without telling anybody.
  void UpdateCheckState();
  bool HasChildren();
  QList<GroupableCheckBox*> Children() const;
  QString elided_text() const { return elided_text_; }

 signals:
  void HasAtLeastOneChecked(bool checked);
  void MouseEnter(QWidget* widget);
  void MouseLeave();

 protected slots:
  void OnChildChanged();
  void OnParentChanged();
  void OnParentClicked();
  void OnStateChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool AllChecked();
  bool PartiallyChecked();
  Qt::CheckState GroupState() const;
  void ElideText();

  QList<GroupableCheckBox*> children_;
  QString elided_text_;
  // The text the elision was made from: a label set after the last resize (rows get their
  // text after they are placed) is elided again when painted, instead of painting nothing.
  QString elided_from_;
};
