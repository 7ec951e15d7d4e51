#include "TemplateEntriesModel.h"

#include "core/KavriTranslator.h"

namespace {

// A top-level row has the id 0; a test row the number of its module row plus one.
quintptr ModuleId(int module_row) { return static_cast<quintptr>(module_row) + 1; }

// A module's own texts come first: another context may hold the same key with another
// meaning (a device row called like the module, for instance).
QString RowText(const std::string& module, const std::string& key) {
  const QString text = KavriTranslate(module, key);
  return text != QString::fromStdString(key) ? text : KavriTranslate(key);
}

}  // namespace

TemplateEntriesModel::TemplateEntriesModel(QObject* parent) : QAbstractItemModel(parent) {}

TemplateEntriesModel::~TemplateEntriesModel() = default;

void TemplateEntriesModel::Append(const std::vector<TemplateEntry>& entries) {
  if (entries.empty()) return;
  const int first = static_cast<int>(modules_.size());
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(entries.size()) - 1);
  modules_.insert(modules_.end(), entries.begin(), entries.end());
  size_t rows = texts_.size();
  first_text_.reserve(modules_.size());
  for (const TemplateEntry& entry : entries) {
    first_text_.push_back(rows);
    rows += 1 + entry.tests_ref().size();
  }
  texts_.resize(rows);
  endInsertRows();
}

void TemplateEntriesModel::Clear() {
  beginResetModel();
  modules_.clear();
  first_text_.clear();
  texts_.clear();
  endResetModel();
}

const std::string& TemplateEntriesModel::name(const QModelIndex& index) const {
  if (index.internalId() == 0) return modules_[static_cast<size_t>(index.row())].name_ref();
  const TemplateEntry& module = modules_[static_cast<size_t>(index.internalId() - 1)];
  return module.tests_ref()[static_cast<size_t>(index.row())];
}

size_t TemplateEntriesModel::TextRow(const QModelIndex& index) const {
  if (index.internalId() == 0) return first_text_[static_cast<size_t>(index.row())];
  return first_text_[static_cast<size_t>(index.internalId() - 1)] + 1 +
         static_cast<size_t>(index.row());
}

const QString& TemplateEntriesModel::Text(const QModelIndex& index) const {
  QString& text = texts_[TextRow(index)];
  if (text.isNull()) {
    const size_t module = static_cast<size_t>(
        index.internalId() == 0 ? static_cast<quintptr>(index.row()) : index.internalId() - 1);
    text = RowText(modules_[module].name_ref(), name(index));
  }
  return text;
}

QModelIndex TemplateEntriesModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return QModelIndex();
  if (!parent.isValid()) {
    if (row >= static_cast<int>(modules_.size())) return QModelIndex();
    return createIndex(row, 0, quintptr(0));
  }
  if (parent.internalId() != 0) return QModelIndex();
  const TemplateEntry& module = modules_[static_cast<size_t>(parent.row())];
  if (row >= static_cast<int>(module.tests_ref().size())) return QModelIndex();
  return createIndex(row, 0, ModuleId(parent.row()));
}

QModelIndex TemplateEntriesModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == 0) return QModelIndex();
  return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int TemplateEntriesModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(modules_.size());
  if (parent.column() != 0 || parent.internalId() != 0) return 0;
  return static_cast<int>(modules_[static_cast<size_t>(parent.row())].tests_ref().size());
}

int TemplateEntriesModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TemplateEntriesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  switch (role) {
    case Qt::DisplayRole:
      return Text(index);
    case Qt::TextAlignmentRole:
      return static_cast<int>(Qt::AlignJustify | Qt::AlignVCenter);
    case Qt::UserRole:
      return QString::fromStdString(name(index));
    default:
      return QVariant();
  }
}

Qt::ItemFlags TemplateEntriesModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
