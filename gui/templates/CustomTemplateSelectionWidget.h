#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "TemplateEntry.h"
#include "core/KavriGuiExport.h"

class CustomTemplateCheckBox;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TemplateEntriesModel;
class TemplateEntriesView;

// The widgets of a template selection, by object name.
struct CustomTemplateSelectionWidgetForm {
  QVBoxLayout* verticalLayout = nullptr;
  CustomTemplateCheckBox* select_all_checkBox = nullptr;
  QTreeWidget* selection_treeWidget = nullptr;
  // Read-only rows: drawn from a model over the entries, in the tree's look.
  TemplateEntriesView* read_only_treeView = nullptr;
  void Setup(QWidget* widget);
};

// A select-all row above a tree of module rows, each with its test rows. Filled with
// read-only rows it only lists; otherwise the checked rows become template entries.
class KAVRI_GUI_EXPORT CustomTemplateSelectionWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CustomTemplateSelectionWidget(QWidget* parent = nullptr);
  ~CustomTemplateSelectionWidget() override;

  void AddModule(std::string module, std::vector<std::string> tests, bool read_only);
  // The same as AddModule(read only) for each entry in order, in one step: a list of many
  // thousand modules fills in linear time.
  void AddReadOnlyModules(std::vector<TemplateEntry> entries);
  bool HasModule(std::string name) const;
  // Per checked module, in the order added, its checked tests in order.
  std::vector<TemplateEntry> SelectedEntries() const;
  bool HasSelection() const;
  // Whether a test row is checked: a module row without tests alone gives nothing to save.
  bool HasSelectedTest() const;
  void HideSelectAll();
  void Clear();

  const CustomTemplateSelectionWidgetForm* form() const { return ui_; }
  CustomTemplateCheckBox* select_all() const;
  // The module rows that can be ticked, in the order added.
  std::vector<CustomTemplateCheckBox*> module_rows() const;
  // The read-only module rows in the order added, each as "module(test test)" of the texts
  // shown, folded or not.
  std::vector<std::string> ReadOnlyRows() const;
  // The read-only modules with their tests, in the order added.
  const std::vector<TemplateEntry>& read_only_entries() const;

 signals:
  void Toggled();

 private:
  void ExpandAdded(QTreeWidgetItem* module_item);
  // Shows the read-only list while it has rows, the tree of ticked rows otherwise.
  void ShowFilledList();

  CustomTemplateSelectionWidgetForm* ui_;
  TemplateEntriesModel* read_only_model_;
  // The user folded a module: the next module added expands the whole tree again.
  bool folded_ = false;
};
