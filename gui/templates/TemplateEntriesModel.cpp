#include "TemplateEntriesModel.h"

#include <algorithm>

#include "core/KavriTranslator.h"

namespace {

// A module's own texts come first: another context may hold the same key with another
// meaning (a device row called like the module, for instance).
QString RowText(const std::string& module, const std::string& key) {
  const QString text = KavriTranslate(module, key);
  return text != QString::fromStdString(key) ? text : KavriTranslate(key);
}

}  // namespace

TemplateEntriesModel::TemplateEntriesModel(QObject* parent) : QAbstractListModel(parent) {}

TemplateEntriesModel::~TemplateEntriesModel() = default;

void TemplateEntriesModel::Append(std::vector<TemplateEntry> entries) {
  for (size_t module = 0; module < modules_.size(); ++module) {
    if (folded_[module]) SetFolded(module, false);
  }
  if (entries.empty()) return;
  size_t added = 0;
  for (const TemplateEntry& entry : entries) added += 1 + entry.tests_ref().size();
  beginInsertRows(QModelIndex(), static_cast<int>(rows_), static_cast<int>(rows_ + added - 1));
  const size_t first = modules_.size();
  if (modules_.empty()) {
    modules_ = std::move(entries);
  } else {
    modules_.insert(modules_.end(), entries.begin(), entries.end());
  }
  first_row_.reserve(modules_.size());
  for (size_t module = first; module < modules_.size(); ++module) {
    first_row_.push_back(rows_);
    rows_ += 1 + modules_[module].tests_ref().size();
  }
  folded_.resize(modules_.size(), false);
  endInsertRows();
}

void TemplateEntriesModel::Clear() {
  beginResetModel();
  modules_.clear();
  first_row_.clear();
  folded_.clear();
  rows_ = 0;
  texts_.clear();
  endResetModel();
}

TemplateEntriesModel::Row TemplateEntriesModel::RowAt(int row) const {
  const size_t at = static_cast<size_t>(row);
  const size_t module =
      static_cast<size_t>(std::upper_bound(first_row_.begin(), first_row_.end(), at) -
                          first_row_.begin()) -
      1;
  return Row{module, static_cast<int>(at - first_row_[module]) - 1};
}

void TemplateEntriesModel::SetFolded(size_t module, bool folded) {
  if (folded_[module] == folded) return;
  const size_t tests = modules_[module].tests_ref().size();
  folded_[module] = folded;
  if (tests == 0) return;
  const int first = ModuleRow(module) + 1;
  const int last = first + static_cast<int>(tests) - 1;
  if (folded) {
    beginRemoveRows(QModelIndex(), first, last);
  } else {
    beginInsertRows(QModelIndex(), first, last);
  }
  for (size_t later = module + 1; later < modules_.size(); ++later) {
    first_row_[later] = folded ? first_row_[later] - tests : first_row_[later] + tests;
  }
  rows_ = folded ? rows_ - tests : rows_ + tests;
  if (folded) {
    endRemoveRows();
  } else {
    endInsertRows();
  }
}

const std::string& TemplateEntriesModel::name(const QModelIndex& index) const {
  const Row row = RowAt(index.row());
  const TemplateEntry& entry = modules_[row.module];
  return row.test == kModuleRow ? entry.name_ref()
                                : entry.tests_ref()[static_cast<size_t>(row.test)];
}

const QString& TemplateEntriesModel::Text(const Row& row) const {
  QString& text = texts_[qMakePair(static_cast<quint64>(row.module), row.test)];
  if (text.isNull()) {
    const TemplateEntry& entry = modules_[row.module];
    text = RowText(entry.name_ref(), row.test == kModuleRow
                                         ? entry.name_ref()
                                         : entry.tests_ref()[static_cast<size_t>(row.test)]);
  }
  return text;
}

int TemplateEntriesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_);
}

QVariant TemplateEntriesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  switch (role) {
    case Qt::DisplayRole:
      return Text(RowAt(index.row()));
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
  // Saying so spares a view the search for children on every row.
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}
