/*
 * Presents a FindList to a Qt view as a table of text, turning view rows into shown rows of the
 * list. Sorting and filtering are handed to the list inside a model reset, after which the view
 * asks for its rows afresh.
 */
#include "windows/find_objects_model.h"

#include "platform/qt_text.h"

namespace orvanta {

FindObjectsModel::FindObjectsModel(FindList list, QObject* parent)
    : QAbstractTableModel(parent), list_(std::move(list)) {}

int FindObjectsModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return std::max<int>(1, static_cast<int>(list_.size()));
}

int FindObjectsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant FindObjectsModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole) return {};
  const FindRow* row = RowAt(index.row());
  if (!row) return QString();
  switch (index.column()) {
    case 0: return toQString(row->description);
    case 1: return toQString(row->typeText);
    case 2: return toQString(row->idText);
    default: return {};
  }
}

QVariant FindObjectsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const headings[] = {"Description", "TYPE ", "ID "};
  return section >= 0 && section < 3 ? QString(headings[section]) : QVariant();
}

void FindObjectsModel::sort(int column, Qt::SortOrder order) {
  // A reset makes the view drop its selection and current row, so a caller that wants to keep a
  // choice must look it up again with RowOf.
  beginResetModel();
  list_.Sort(column, order == Qt::AscendingOrder);
  endResetModel();
}

void FindObjectsModel::SetFilter(const QString& text) {
  beginResetModel();
  list_.SetFilter(fromQString(text));
  endResetModel();
}

const FindRow* FindObjectsModel::RowAt(int row) const {
  // Row 0 of an empty list gives null, which data() shows as blank text. A pointer handed out
  // earlier survives sorting and filtering, because those change indices and not rows.
  return row >= 0 && static_cast<size_t>(row) < list_.size() ? &list_.row(static_cast<size_t>(row)) : nullptr;
}

int FindObjectsModel::RowOf(std::int32_t type, std::int32_t id) const {
  for (size_t i = 0; i < list_.size(); ++i)
    if (list_.row(i).type == type && list_.row(i).id == id) return static_cast<int>(i);
  return -1;
}

}  // namespace orvanta
