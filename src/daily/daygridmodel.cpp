#include "daily/daygridmodel.h"

DayGridModel::DayGridModel(DaySheet &sheet, QObject *parent) : QAbstractTableModel(parent), m_sheet(sheet) {}

void DayGridModel::showNode(const QString &nodeText) {
    beginResetModel();
    m_rows.clear();
    for (int i = 0, n = m_sheet.workerNum(); i < n; ++i) {
        if (m_sheet.listedUnder(i, nodeText))
            m_rows.append(i);
    }
    endResetModel();
}

DaySheet::CommitResult DayGridModel::commitRow(int row, const DaySheet::DayTexts &edited) {
    const DaySheet::CommitResult result = m_sheet.commitEdits(sheetIndex(row), edited);
    if (result.changed)
        rowsChanged({row});
    return result;
}

void DayGridModel::clearRows(const QList<int> &rows) {
    m_sheet.clearRows(sheetIndexes(rows));
    rowsChanged(rows);
}

void DayGridModel::calculateRows(const QList<int> &rows) {
    calculateEmployees(sheetIndexes(rows));
}

void DayGridModel::calculateEmployees(const QList<int> &indexes) {
    for (int s : m_sheet.calculateRows(indexes))
        m_sheet.showAsWritten(s, DaySheet::WageCell);
    // Employees the job-type filter hides have no row to repaint.
    QList<int> rows;
    for (int s : indexes) {
        if (const qsizetype r = m_rows.indexOf(s); r >= 0)
            rows.append(int(r));
    }
    rowsChanged(rows);
}

QList<int> DayGridModel::sheetIndexes(const QList<int> &rows) const {
    QList<int> indexes;
    for (int r : rows)
        indexes.append(sheetIndex(r));
    return indexes;
}

void DayGridModel::rowsChanged(const QList<int> &rows) {
    for (int r : rows)
        if (r >= 0)
            emit dataChanged(index(r, ColUnt), index(r, ColWage), {Qt::DisplayRole});
}

int DayGridModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DayGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DayGridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int i = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColNo:
            return QString::number(index.row() + 1);
        case ColName:
            return m_sheet.rows[i].WorkerName;
        case ColUnt:
            return m_sheet.shownUnt(i);
        case ColPrice:
            return m_sheet.shownPrice(i);
        case ColQuantity:
            return m_sheet.shownQuantity(i);
        case ColWage:
            return m_sheet.shownWage(i);
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return index.column() >= ColPrice ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case SheetIndexRole:
        return i;
    default:
        return {};
    }
}

QVariant DayGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return section >= ColPrice ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    static const char *const titles[ColumnCount] = {"序号", "姓名", "计费方式", "单价", "工作量", "今日工资"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}
