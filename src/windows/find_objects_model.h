// The find dialog's grid as a model over FindList: the view asks only for
// the rows it paints, so ten thousand objects open at once.
#pragma once

#include <QAbstractTableModel>

#include "windows/find_list.h"

namespace orvanta {

class FindObjectsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  FindObjectsModel(FindList list, QObject* parent);

  // With nothing to list the grid keeps one empty row.
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

  void SetFilter(const QString& text);
  // The object shown in a row, or nothing for the empty row.
  const FindRow* RowAt(int row) const;
  // The row showing that object, or -1.
  int RowOf(std::int32_t type, std::int32_t id) const;

 private:
  FindList list_;
};

}  // namespace orvanta
