#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <string>
#include <vector>

#include "TemplateEntry.h"
#include "core/KavriGuiExport.h"

// Template entries as a two-level tree, module rows over their test rows, for lists that
// only show. A row's text is translated when a view first asks for it, so a template of many
// thousand lines costs only the rows on screen.
class KAVRI_GUI_EXPORT TemplateEntriesModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit TemplateEntriesModel(QObject* parent = nullptr);
  ~TemplateEntriesModel() override;

  // Appends the entries as module rows, in order, in one insertion.
  void Append(const std::vector<TemplateEntry>& entries);
  void Clear();
  // The untranslated module or test name of a row.
  const std::string& name(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // The row of a module's own text in texts_; its tests' texts follow it.
  size_t TextRow(const QModelIndex& index) const;
  const QString& Text(const QModelIndex& index) const;

  std::vector<TemplateEntry> modules_;
  std::vector<size_t> first_text_;
  // Texts shown, one per row in tree order, null until a view first asks for them (a
  // translation is never null).
  mutable std::vector<QString> texts_;
};
