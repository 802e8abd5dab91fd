#pragma once

#include "worklines/worklines.h"

#include <QList>
#include <QString>
#include <QStringList>

// A price table read from a spreadsheet and checked, before anything is
// written: one entry per row with its problem or what it does. The first row
// names the columns (编号, 款号 or 产品, 工序, 单位, 单价, and optionally 起用日期
// and 待定); without such a row they are taken in that order.
class PriceImport {
public:
    struct Row {
        int line = 0;      // the row's number in the file, the first being 1
        QStringList cells; // 编号, 款号, 工序, 单位, 单价, 起用日期, 待定
        QString problem;   // why it is not imported; empty when it is
        QString note;      // what it does
        bool changes = false;
    };

    static PriceImport plan(const QList<QStringList> &table, const QList<WorkLines::PriceItem> &existing);

    static QStringList columns();
    const QList<Row> &rows() const { return m_rows; }
    QString fileProblem() const { return m_fileProblem; }
    int problemCount() const;
    // The items to write: new ones, and existing ones with their new prices.
    const QList<WorkLines::PriceItem> &items() const { return m_items; }
    QString summary() const;

private:
    QList<Row> m_rows;
    QList<WorkLines::PriceItem> m_items;
    QString m_fileProblem;
};
