#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QPair>
#include <QString>
#include <string>
#include <vector>

#include "TemplateEntry.h"
#include "core/KavriGuiExport.h"

// Template entries as one list of rows for lists that only show: each module's row, then
// its test rows unless the module is folded. A row's text is translated when a view first
// asks for it, so a template of many thousand lines costs only the rows on screen, and the
// rows are one flat list, so that a view keeps no state per module (TemplateEntriesView
// draws them as a tree).
class KAVRI_GUI_EXPORT TemplateEntriesModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // Which entry a row shows, and which of its tests (kModuleRow: the module's own row).
  struct Row {
    size_t module = 0;
    int test = 0;
  };
  static constexpr int kModuleRow = -1;

  explicit TemplateEntriesModel(QObject* parent = nullptr);
  ~TemplateEntriesModel() override;

  // Appends the entries as modules, in order, in one insertion (taking them over when the
  // list is empty); every module is unfolded first, as the whole list is shown unfolded.
  void Append(std::vector<TemplateEntry> entries);
  void Clear();

  const std::vector<TemplateEntry>& modules() const { return modules_; }
  size_t module_count() const { return modules_.size(); }
  const TemplateEntry& module(size_t module) const { return modules_[module]; }
  Row RowAt(int row) const;
  // The row of a module's own line.
  int ModuleRow(size_t module) const { return static_cast<int>(first_row_[module]); }
  bool IsFolded(size_t module) const { return folded_[module]; }
  // Hides or shows the module's test rows.
  void SetFolded(size_t module, bool folded);
  // The untranslated module or test name of a row.
  const std::string& name(const QModelIndex& index) const;
  // The text a row shows (or would show, when folded).
  const QString& Text(const Row& row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::vector<TemplateEntry> modules_;
  // Per module: the row of its own line.
  std::vector<size_t> first_row_;
  std::vector<bool> folded_;
  size_t rows_ = 0;
  // Texts shown so far, by module and test: only the rows drawn are looked up.
  mutable QHash<QPair<quint64, int>, QString> texts_;
};
