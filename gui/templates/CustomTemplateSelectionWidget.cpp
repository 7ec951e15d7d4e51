#include "CustomTemplateSelectionWidget.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "CustomTemplateCheckBox.h"
#include "TemplateEntriesModel.h"
#include "TemplateEntriesView.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"

namespace {

void ShowModuleText(CustomTemplateCheckBox* row, const std::string& module,
                    const std::string& key) {
  // A module's own texts come first: another context may hold the same key with another
  // meaning (a device row called like the module, for instance).
  const QString text = KavriTranslate(module, key);
  if (text != QString::fromStdString(key)) row->SetText(text);
}

// The settings both lists share, so that read-only rows look as the tree's own.
void SetUpTree(QTreeView* tree) {
  tree->setFrameShape(QFrame::NoFrame);
  tree->setFrameShadow(QFrame::Plain);
  tree->setLineWidth(0);
  tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setDropIndicatorShown(false);
  tree->setSelectionMode(QAbstractItemView::NoSelection);
  tree->setExpandsOnDoubleClick(false);
  tree->setHeaderHidden(true);
  // Read-only names wrap as a row's label does.
  tree->setWordWrap(true);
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
  SetUpTree(selection_treeWidget);
  selection_treeWidget->setColumnCount(1);
  verticalLayout->addWidget(selection_treeWidget);
  read_only_treeView = new TemplateEntriesView(widget);
  read_only_treeView->setObjectName(QStringLiteral("read_only_treeView"));
  read_only_treeView->setStyleSheet(QStringLiteral(".QTreeView {\n\tbackground-color: white;\n}"));
  SetUpTree(read_only_treeView);
  read_only_treeView->hide();
  verticalLayout->addWidget(read_only_treeView);
}

CustomTemplateSelectionWidget::CustomTemplateSelectionWidget(QWidget* parent)
    : QWidget(parent),
      ui_(new CustomTemplateSelectionWidgetForm()),
      read_only_model_(new TemplateEntriesModel(this)) {
  ui_->Setup(this);
  ui_->read_only_treeView->SetEntriesModel(read_only_model_);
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
  if (read_only) {
    AddReadOnlyModules({TemplateEntry(std::move(module), std::move(tests))});
    return;
  }
  QTreeWidget* tree = ui_->selection_treeWidget;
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
  ShowFilledList();
}

void CustomTemplateSelectionWidget::AddReadOnlyModules(std::vector<TemplateEntry> entries) {
  // A list that only shows may hold every line of a large template: its rows come from a
  // model and are translated when drawn, since an item or a widget per row makes opening
  // such a template crawl. They look like read-only rows: the translated name, wrapped, no
  // box. The model shows the whole list unfolded again.
  read_only_model_->Append(std::move(entries));
  ShowFilledList();
}

void CustomTemplateSelectionWidget::ShowFilledList() {
  const bool read_only = read_only_model_->rowCount() > 0;
  ui_->read_only_treeView->setVisible(read_only);
  ui_->selection_treeWidget->setVisible(!read_only ||
                                        ui_->selection_treeWidget->topLevelItemCount() > 0);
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
  for (size_t i = 0; i < read_only_model_->module_count(); ++i) {
    if (read_only_model_->module(i).name_ref() == name) return true;
  }
  const QTreeWidget* tree = ui_->selection_treeWidget;
  const QString wanted = QString::fromStdString(name);
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == wanted) return true;
  }
  return false;
}

std::vector<std::string> CustomTemplateSelectionWidget::ReadOnlyRows() const {
  std::vector<std::string> rows;
  const TemplateEntriesModel* model = read_only_model_;
  for (size_t i = 0; i < model->module_count(); ++i) {
    std::string row = model->Text({i, TemplateEntriesModel::kModuleRow}).toStdString() + "(";
    const int tests = static_cast<int>(model->module(i).tests_ref().size());
    for (int j = 0; j < tests; ++j) {
      row += (j == 0 ? "" : " ") + model->Text({i, j}).toStdString();
    }
    rows.push_back(row + ")");
  }
  return rows;
}

const std::vector<TemplateEntry>& CustomTemplateSelectionWidget::read_only_entries() const {
  return read_only_model_->modules();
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
  read_only_model_->Clear();
  ShowFilledList();
}
