#pragma once

#include "tempdb.h"

#include <QDate>
#include <QSqlQuery>
#include <QStringList>

// The rows of one day as "id:unt:price:quantity:wage", by employee id.
inline QStringList dayRows(TempDb &t, const QString &day) {
    // A NULL is no text: SQLite's typeof says "null", and so does this on the server.
    const QString type = t.isServer() ? QStringLiteral("CASE WHEN unt IS NULL THEN 'null' ELSE 'text' END")
                                      : QStringLiteral("typeof(unt)");
    QSqlQuery q = t.db().exec(QStringLiteral("SELECT id, unt, salary_unt, worknum, salary_day, ord, %1"
                                             " FROM salary WHERE day = ? ORDER BY id")
                                  .arg(type),
                              {day});
    QStringList rows;
    while (q.next()) {
        rows << QStringLiteral("%1:%2:%3:%4:%5")
                    .arg(q.value(0).toInt())
                    .arg(q.value(1).toString())
                    .arg(q.value(2).toDouble())
                    .arg(q.value(3).toDouble())
                    .arg(q.value(4).toDouble());
        if (q.value(5).toInt() != QDate::fromString(day, Qt::ISODate).toString(QStringLiteral("yyyyMMdd")).toInt())
            rows << QStringLiteral("wrong ord");
        if (q.value(6).toString() != QLatin1String("text"))
            rows << QStringLiteral("unt not text");
    }
    return rows;
}
