#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <QTableView>

// A cell's text as the person reads it.
inline QString cellText(const QTableView *list, int row, int column) {
    return list->model()->index(row, column).data().toString();
}

// The rows of a table list as the person reads them: cells joined with "|".
inline QStringList tableRowTexts(const QTableView *list) {
    QStringList out;
    const QAbstractItemModel *model = list->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << cellText(list, r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
