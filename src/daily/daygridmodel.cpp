/*
 * Presents the day sheet as a flat table of the employees listed under one node. Two kinds of
 * number run through it: a grid row is a position in m_rows, and the value stored there is the
 * employee's index in the sheet, which also keys the warnings. Cell texts are not kept here but
 * read from the sheet whenever the view asks, so an edit goes into the sheet first and dataChanged
 * is emitted afterwards. Choosing another node rebuilds the row list, after which earlier grid
 * rows may mean other employees.
 */
#include "daily/daygridmodel.h"

DayGridModel::DayGridModel(DaySheet &sheet, QObject *parent) : QAbstractTableModel(parent), m_sheet(sheet) {}

// The reset makes views drop their indexes, since rows are renumbered. Warnings stay valid across
// it because they are keyed by sheet index.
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
    // An unchanged commit repaints nothing, but the caller still gets the result.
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

// Takes sheet indexes, not grid rows, so employees outside the current list are calculated too.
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

DaySheet::FillResult DayGridModel::fillDown(const QList<int> &rows, int cell) {
    const DaySheet::FillResult result = m_sheet.fillDown(sheetIndexes(rows), cell);
    // Only the employees the sheet reports as filled are repainted, not the whole selection.
    employeesChanged(result.filled);
    return result;
}

DaySheet::CopyPlan DayGridModel::copyPreviousDay(const QList<int> &rows) {
    const DaySheet::CopyPlan plan = m_sheet.copyPreviousDay(sheetIndexes(rows));
    QList<int> filled;
    for (const DaySheet::PreviousDayFill &f : plan.fills)
        filled.append(f.index);
    employeesChanged(filled);
    return plan;
}

DaySheet::Undone DayGridModel::undo() {
    const DaySheet::Undone done = m_sheet.undo();
    employeesChanged(done.indexes);
    return done;
}

// Turns sheet indexes into grid rows and skips employees that have no row at present, as can
// happen when an undo reaches beyond the current list.
void DayGridModel::employeesChanged(const QList<int> &indexes) {
    QList<int> rows;
    for (int s : indexes) {
        if (const int r = rowOf(s); r >= 0)
            rows.append(r);
    }
    rowsChanged(rows);
}

int DayGridModel::columnOf(DayWarning::Cell cell) {
    switch (cell) {
    case DayWarning::PriceCell:
        return ColPrice;
    case DayWarning::QuantityCell:
        return ColQuantity;
    case DayWarning::WageCell:
        return ColWage;
    // A warning on a cell with no case of its own is shown at the name.
    default:
        return ColName;
    }
}

void DayGridModel::setWarnings(const QList<DayWarning> &warnings) {
    // Sheet index, then column, then reasons in the order given, so several warnings can share a
    // cell.
    QHash<int, QHash<int, QStringList>> marks;
    for (const DayWarning &w : warnings)
        marks[w.index][columnOf(w.cell)].append(w.reason);
    if (marks == m_warnings)
        return;
    m_warnings = marks;
    // The range spans all rows because marks that have gone need repainting as well as new ones.
    // With no rows there is no last index to name.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, ColName), index(int(m_rows.size()) - 1, ColWage), {WarningRole, Qt::ToolTipRole});
}

// Counts reasons, not cells: a listed row with two on its price and one on its wage adds 3.
int DayGridModel::shownWarnings() const {
    int n = 0;
    for (int s : m_rows) {
        if (const auto it = m_warnings.constFind(s); it != m_warnings.constEnd())
            for (const QStringList &reasons : *it)
                n += int(reasons.size());
    }
    return n;
}

int DayGridModel::hiddenWarnings() const {
    int all = 0;
    for (const auto &cells : m_warnings)
        for (const QStringList &reasons : cells)
            all += int(reasons.size());
    // With 5 reasons in all and 3 on listed rows, 2 are hidden.
    return all - shownWarnings();
}

QList<int> DayGridModel::sheetIndexes(const QList<int> &rows) const {
    QList<int> indexes;
    for (int r : rows)
        indexes.append(sheetIndex(r));
    return indexes;
}

// Announces display text only, from the billing method to the wage; warning marks are announced by
// setWarnings.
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
            // Numbering follows the current list, so it starts at 1 under every node.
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
    case WarningRole:
    case Qt::ToolTipRole: {
        const auto it = m_warnings.constFind(i);
        if (it == m_warnings.constEnd())
            return {};
        const auto cell = it->constFind(index.column());
        if (cell == it->constEnd())
            return {};
        if (role == WarningRole)
            return true;
        return cell->join(QLatin1Char('\n'));
    }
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
    // The order must match the Column values, as the section number indexes this array.
    static const char *const titles[ColumnCount] = {"序号", "姓名", "计费方式", "单价", "工作量", "今日工资"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}
