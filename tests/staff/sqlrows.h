#pragma once

#include "data/database.h"

#include <QSqlRecord>
#include <QStringList>

// The rows of a select as "a|b|c" texts, for compact comparisons.
inline QStringList sqlRows(Database &db, const QString &sql, const QVariantList &params = {}) {
    QStringList out;
    QSqlQuery q = db.exec(sql, params);
    while (q.next()) {
        QStringList cols;
        for (int c = 0; c < q.record().count(); ++c)
            cols << (q.value(c).isNull() ? QString() : q.value(c).toString()); // the server types its NULLs
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}
