#pragma once

#include <QStringList>
#include <QTableWidget>

// The rows of a table list as the person reads them: cells joined with "|".
inline QStringList tableRowTexts(const QTableWidget *list) {
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << (list->item(r, c) ? list->item(r, c)->text() : QString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
