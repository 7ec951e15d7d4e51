#pragma once

#include <QVector>
#include <QWidget>
#include <string>

#include "core/KavriGuiExport.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;

// The widgets of a selection row, by object name.
struct CustomTemplateCheckBoxForm {
  QHBoxLayout* horizontalLayout = nullptr;
  QCheckBox* checkBox = nullptr;
  QLabel* label = nullptr;
  void Setup(QWidget* row);
};

// One row of a template selection: a check box with a word-wrapping translated label.
// Checking a row checks its children; a child's change sets its parent to checked, partly
// checked or unchecked. Read-only rows show no box and pass nothing on.
class KAVRI_GUI_EXPORT CustomTemplateCheckBox : public QWidget {
  Q_OBJECT

 public:
  CustomTemplateCheckBox(std::string name, bool check_box_hidden, QWidget* parent = nullptr);
  explicit CustomTemplateCheckBox(QWidget* parent = nullptr);
  ~CustomTemplateCheckBox() override;

  void SetText(QString text);
  void AddChild(CustomTemplateCheckBox* child);
  // Forgets every child row (their widgets belong to the tree that shows them).
  void ClearChildren();
  QVector<CustomTemplateCheckBox*> children() const { return children_; }
  std::string name() const { return name_; }
  Qt::CheckState checkState() const;
  const CustomTemplateCheckBoxForm* form() const { return ui_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void stateChanged(int state);

 public slots:
  void SetChildrenCheckState(int state);
  void UpdateCheckState();

 private:
  void Build(bool connect_box);
  // Whether a point of the label lies on its text.
  bool OnLabelText(const QPoint& position) const;

  CustomTemplateCheckBoxForm* ui_;
  std::string name_;
  QVector<CustomTemplateCheckBox*> children_;
  bool check_box_hidden_;
  bool label_pressed_;
};
