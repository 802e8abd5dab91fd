#pragma once

#include "daily/daysheet.h"
#include "daily/daywarnings.h"

#include <QHash>

#include <QAbstractTableModel>

// The day grid lv2 as a view of the day sheet: one row per employee listed under
// the chosen job-type node, the texts the grid shows for them, nothing kept
// besides the sheet indexes of the rows.
class DayGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColNo, ColName, ColUnt, ColPrice, ColQuantity, ColWage, ColumnCount };
    // The sheet index of a row, on column 0.
    static constexpr int SheetIndexRole = Qt::UserRole;
    // True on a cell with a warning; its reasons are the cell's tooltip.
    static constexpr int WarningRole = Qt::UserRole + 1;

    explicit DayGridModel(DaySheet &sheet, QObject *parent = nullptr);

    // The rows of the employees listed under the tree node with this text, numbered from 1.
    void showNode(const QString &nodeText);
    int sheetIndex(int row) const { return m_rows.value(row, -1); }
    DaySheet &sheet() const { return m_sheet; }

    // The commit of the cell editors on a row (DaySheet::commitEdits).
    DaySheet::CommitResult commitRow(int row, const DaySheet::DayTexts &edited);
    // Clear and calculate on rows of the grid; the rows follow the sheet.
    void clearRows(const QList<int> &rows);
    void calculateRows(const QList<int> &rows);
    // Calculate on employees by sheet index, also those the filter hides.
    void calculateEmployees(const QList<int> &indexes);
    // Fill down and copy on rows of the grid (DaySheet::fillDown, copyPreviousDay).
    DaySheet::FillResult fillDown(const QList<int> &rows, int cell);
    DaySheet::CopyPlan copyPreviousDay(const QList<int> &rows);
    // Undo the sheet's last step; the rows shown follow. Returns what was undone.
    DaySheet::Undone undo();
    // The grid row of a sheet index, -1 when the filter hides it.
    int rowOf(int sheetIndex) const { return int(m_rows.indexOf(sheetIndex)); }
    QList<int> sheetIndexes(const QList<int> &rows) const;

    // The marks the grid shows: the warnings of the sheet (dayWarnings()).
    void setWarnings(const QList<DayWarning> &warnings);
    // Warnings on rows shown and on rows the filter hides.
    int shownWarnings() const;
    int hiddenWarnings() const;
    static int columnOf(DayWarning::Cell cell);

    // Employee `index` of the sheet changed outside the grid (his work lines).
    void employeeChanged(int index) { rowsChanged({int(m_rows.indexOf(index))}); }
    // Several employees changed (a team work's members).
    void allChanged() {
        if (!m_rows.isEmpty())
            emit dataChanged(index(0, ColUnt), index(int(m_rows.size()) - 1, ColWage), {Qt::DisplayRole});
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void rowsChanged(const QList<int> &rows);
    void employeesChanged(const QList<int> &indexes);

    DaySheet &m_sheet;
    QList<int> m_rows; // sheet index of each row
    // Per sheet index and grid column: the reasons of the warnings there.
    QHash<int, QHash<int, QStringList>> m_warnings;
};
