/*
 * Keeps the job types as a list in memory and reports row changes to the attached views. load
 * replaces the whole list, while addRow, removeRow and setName change one row at a time. data
 * works out the running number from the row's position and the picture from its id, so m_rows
 * needs no renumbering. Nothing here writes to storage.
 */
#include "staff/jobtypelistmodel.h"

JobTypeListModel::JobTypeListModel(QObject *parent) : QAbstractTableModel(parent) {}

// Emits no signal, so set the pictures before a view paints the rows.
void JobTypeListModel::setPictures(const QIcon &stored, const QIcon &added) {
    m_stored = stored;
    m_added = added;
}

void JobTypeListModel::load(const QList<JobType> &types) {
    beginResetModel();
    m_rows.clear();
    for (const JobType &t : types)
        m_rows.append({t.id, t.name});
    endResetModel();
}

int JobTypeListModel::addRow() {
    // The old size is the new row's index: with three rows, the new one gets row 3 and shows
    // number 4.
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append({0, QString()});
    endInsertRows();
    return row;
}

void JobTypeListModel::removeRow(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    // The rows below are numbered again.
    if (row < m_rows.size())
        emit dataChanged(index(row, ColNumber), index(int(m_rows.size()) - 1, ColNumber), {Qt::DisplayRole});
}

// An unchanged name emits nothing. Empty and duplicate names are accepted here.
void JobTypeListModel::setName(int row, const QString &name) {
    if (row < 0 || row >= m_rows.size() || m_rows[row].name == name)
        return;
    m_rows[row].name = name;
    emit dataChanged(index(row, ColName), index(row, ColName), {Qt::DisplayRole, Qt::EditRole});
}

QStringList JobTypeListModel::names() const {
    QStringList out;
    for (const JobTypeRow &r : m_rows)
        out << r.name;
    return out;
}

int JobTypeListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JobTypeListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JobTypeListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const JobTypeRow &r = m_rows[index.row()];
    const bool number = index.column() == ColNumber;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return number ? QString::number(index.row() + 1) : r.name;
    case Qt::DecorationRole:
        // Id 0 marks a row added here, so load must be given nonzero ids for stored types.
        return number ? QVariant(r.id != 0 ? m_stored : m_added) : QVariant();
    case IdRole:
        return number ? QVariant(r.id) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags JobTypeListModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // What a table cell has always had: the accessibility tree reports the same states.
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable;
}

QVariant JobTypeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section == ColNumber)
        return QStringLiteral("序号");
    if (section == ColName)
        return QStringLiteral("工种名称");
    return {};
}
