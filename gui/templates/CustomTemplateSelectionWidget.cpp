#include "CustomTemplateSelectionWidget.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "CustomTemplateCheckBox.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"

namespace {

// A module's own texts come first: another context may hold the same key with another
// meaning (a device row called like the module, for instance).
QString RowText(const std::string& module, const std::string& key) {
  const QString text = KavriTranslate(module, key);
  return text != QString::fromStdString(key) ? text : KavriTranslate(key);
}

void ShowModuleText(CustomTemplateCheckBox* row, const std::string& module,
                    const std::string& key) {
  const QString text = KavriTranslate(module, key);
  if (text != QString::fromStdString(key)) row->SetText(text);
}

}  // namespace

void CustomTemplateSelectionWidgetForm::Setup(QWidget* widget) {
  if (widget->objectName().isEmpty()) {
    widget->setObjectName(QStringLiteral("CustomTemplateSelectionWidget"));
  }
  widget->resize(400, 300);
  verticalLayout = new QVBoxLayout(widget);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  select_all_checkBox = new CustomTemplateCheckBox(widget);
  select_all_checkBox->setObjectName(QStringLiteral("select_all_checkBox"));
  verticalLayout->addWidget(select_all_checkBox);
  selection_treeWidget = new QTreeWidget(widget);
  selection_treeWidget->setObjectName(QStringLiteral("selection_treeWidget"));
  selection_treeWidget->setStyleSheet(
      QStringLiteral(".QTreeWidget {\n\tbackground-color: white;\n}"));
  selection_treeWidget->setFrameShape(QFrame::NoFrame);
  selection_treeWidget->setFrameShadow(QFrame::Plain);
  selection_treeWidget->setLineWidth(0);
  selection_treeWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  selection_treeWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
  selection_treeWidget->setDropIndicatorShown(false);
  selection_treeWidget->setSelectionMode(QAbstractItemView::NoSelection);
  selection_treeWidget->setExpandsOnDoubleClick(false);
  selection_treeWidget->setHeaderHidden(true);
  selection_treeWidget->setColumnCount(1);
  // Read-only rows are the tree's own items; their names wrap as a row's label does.
  selection_treeWidget->setWordWrap(true);
  verticalLayout->addWidget(selection_treeWidget);
}

CustomTemplateSelectionWidget::CustomTemplateSelectionWidget(QWidget* parent)
    : QWidget(parent), ui_(new CustomTemplateSelectionWidgetForm()) {
  ui_->Setup(this);
  connect(ui_->select_all_checkBox, &CustomTemplateCheckBox::stateChanged, this,
          &CustomTemplateSelectionWidget::Toggled);
  ui_->select_all_checkBox->SetText(KavriTranslate(TranslationKeys::SELECT_ALL));
  connect(ui_->selection_treeWidget, &QTreeWidget::itemCollapsed, this, [this] { folded_ = true; });
}

CustomTemplateSelectionWidget::~CustomTemplateSelectionWidget() { delete ui_; }

CustomTemplateCheckBox* CustomTemplateSelectionWidget::select_all() const {
  return ui_->select_all_checkBox;
}

void CustomTemplateSelectionWidget::AddModule(std::string module, std::vector<std::string> tests,
                                              bool read_only) {
  QTreeWidget* tree = ui_->selection_treeWidget;
  if (read_only) {
    AddReadOnlyModule(module, tests);
    return;
  }
  CustomTemplateCheckBox* module_row = new CustomTemplateCheckBox(module, read_only);
  ShowModuleText(module_row, module, module);
  connect(module_row, &CustomTemplateCheckBox::stateChanged, this,
          &CustomTemplateSelectionWidget::Toggled);
  ui_->select_all_checkBox->AddChild(module_row);
  QTreeWidgetItem* module_item = new QTreeWidgetItem(tree);
  module_item->setData(0, Qt::UserRole, QString::fromStdString(module));
  tree->setItemWidget(module_item, 0, module_row);
  for (const std::string& test : tests) {
    CustomTemplateCheckBox* test_row = new CustomTemplateCheckBox(test, read_only);
    ShowModuleText(test_row, module, test);
    connect(test_row, &CustomTemplateCheckBox::stateChanged, this,
            &CustomTemplateSelectionWidget::Toggled);
    module_row->AddChild(test_row);
    QTreeWidgetItem* test_item = new QTreeWidgetItem(module_item);
    tree->setItemWidget(test_item, 0, test_row);
  }
  ExpandAdded(module_item);
}

void CustomTemplateSelectionWidget::AddReadOnlyModule(const std::string& module,
                                                      const std::vector<std::string>& tests) {
  // A list that only shows may hold every line of a large template: its rows are the tree's
  // own items, drawn by the tree, since a widget per row makes the window crawl once there
  // are thousands. They look like read-only rows: the translated name, wrapped, no box.
  const auto row = [&module](const std::string& name) {
    QTreeWidgetItem* item = new QTreeWidgetItem(QStringList(RowText(module, name)));
    item->setTextAlignment(0, Qt::AlignJustify | Qt::AlignVCenter);
    item->setData(0, Qt::UserRole, QString::fromStdString(name));
    return item;
  };
  QTreeWidgetItem* module_item = row(module);
  QList<QTreeWidgetItem*> test_items;
  test_items.reserve(static_cast<int>(tests.size()));
  for (const std::string& test : tests) test_items.append(row(test));
  module_item->addChildren(test_items);
  ui_->selection_treeWidget->addTopLevelItem(module_item);
  ExpandAdded(module_item);
}

void CustomTemplateSelectionWidget::ExpandAdded(QTreeWidgetItem* module_item) {
  // The whole tree is shown expanded. Expanding everything again for every module made
  // filling the tree quadratic, so only a tree the user has folded is expanded whole.
  if (folded_) {
    ui_->selection_treeWidget->expandAll();
    folded_ = false;
  } else {
    module_item->setExpanded(true);
  }
}

std::vector<CustomTemplateCheckBox*> CustomTemplateSelectionWidget::module_rows() const {
  std::vector<CustomTemplateCheckBox*> rows;
  const QTreeWidget* tree = ui_->selection_treeWidget;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QWidget* row = tree->itemWidget(tree->topLevelItem(i), 0);
    if (row != nullptr) rows.push_back(static_cast<CustomTemplateCheckBox*>(row));
  }
  return rows;
}

bool CustomTemplateSelectionWidget::HasModule(std::string name) const {
  const QTreeWidget* tree = ui_->selection_treeWidget;
  const QString wanted = QString::fromStdString(name);
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == wanted) return true;
  }
  return false;
}

std::vector<std::string> CustomTemplateSelectionWidget::ReadOnlyRows() const {
  std::vector<std::string> rows;
  const QTreeWidget* tree = ui_->selection_treeWidget;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* module = tree->topLevelItem(i);
    if (tree->itemWidget(const_cast<QTreeWidgetItem*>(module), 0) != nullptr) continue;
    std::string row = module->text(0).toStdString() + "(";
    for (int j = 0; j < module->childCount(); ++j) {
      row += (j == 0 ? "" : " ") + module->child(j)->text(0).toStdString();
    }
    rows.push_back(row + ")");
  }
  return rows;
}

std::vector<TemplateEntry> CustomTemplateSelectionWidget::SelectedEntries() const {
  std::vector<TemplateEntry> entries;
  for (CustomTemplateCheckBox* row : module_rows()) {
    if (row->checkState() == Qt::Unchecked) continue;
    std::vector<std::string> tests;
    for (CustomTemplateCheckBox* test : row->children()) {
      if (test->checkState() != Qt::Unchecked) tests.push_back(test->name());
    }
    entries.emplace_back(row->name(), tests);
  }
  return entries;
}

bool CustomTemplateSelectionWidget::HasSelection() const {
  return ui_->select_all_checkBox->checkState() != Qt::Unchecked;
}

bool CustomTemplateSelectionWidget::HasSelectedTest() const {
  // A module row with test rows is unchecked exactly when none of them is checked.
  for (CustomTemplateCheckBox* row : module_rows()) {
    if (!row->children().isEmpty() && row->checkState() != Qt::Unchecked) return true;
  }
  return false;
}

void CustomTemplateSelectionWidget::HideSelectAll() { ui_->select_all_checkBox->hide(); }

void CustomTemplateSelectionWidget::Clear() {
  // The select-all row forgets its children before their widgets go with the items.
  ui_->select_all_checkBox->ClearChildren();
  ui_->selection_treeWidget->clear();
}
