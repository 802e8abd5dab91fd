#include "data/schemasteps.h"

#include "data/database.h"

#include <QSqlQuery>

namespace {
bool hasColumn(Database &db, const QString &table, const QString &column) {
    QSqlQuery q = db.exec(QStringLiteral("select name from pragma_table_info(?)"), {table});
    while (q.next())
        if (q.value(0).toString().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

namespace SchemaSteps {

void addLeavers(Database &db) {
    if (!hasColumn(db, QStringLiteral("worker"), QStringLiteral("left_day")))
        db.exec(QStringLiteral("alter table worker add column left_day TEXT"));
}

void addClosedPeriods(Database &db) {
    db.exec(QStringLiteral("create table if not exists closed_period (period_id INTEGER, day_from TEXT, day_to TEXT,"
                           " closed_on TEXT)"));
    db.exec(QStringLiteral("create table if not exists closed_pay (period_id INTEGER, xu INTEGER, id INTEGER,"
                           " workername TEXT, worknum REAL, bsc REAL, jl REAL, kf REAL, \"real\" REAL)"));
}

} // namespace SchemaSteps
