#include "data/schemasteps.h"

#include "data/database.h"

namespace SchemaSteps {

// Day texts compare as plain text on the server whatever its locale; amounts
// are double precision there (its "real" has four bytes).
void addLeavers(Database &db) {
    db.exec(db.isServer() ? QStringLiteral("create table if not exists worker_leave (id integer,"
                                           " left_day text COLLATE \"C\")")
                          : QStringLiteral("create table if not exists worker_leave (id INTEGER, left_day TEXT)"));
}

void addClosedPeriods(Database &db) {
    if (db.isServer()) {
        db.exec(QStringLiteral("create table if not exists closed_period (period_id integer,"
                               " day_from text COLLATE \"C\", day_to text COLLATE \"C\", closed_on text)"));
        db.exec(QStringLiteral("create table if not exists closed_pay (period_id integer, xu integer, id integer,"
                               " workername text, worknum double precision, bsc double precision,"
                               " jl double precision, kf double precision, \"real\" double precision)"));
        return;
    }
    db.exec(QStringLiteral("create table if not exists closed_period (period_id INTEGER, day_from TEXT, day_to TEXT,"
                           " closed_on TEXT)"));
    db.exec(QStringLiteral("create table if not exists closed_pay (period_id INTEGER, xu INTEGER, id INTEGER,"
                           " workername TEXT, worknum REAL, bsc REAL, jl REAL, kf REAL, \"real\" REAL)"));
}

QList<QPair<QString, QStringList>> addedTables() {
    return {{QStringLiteral("worker_leave"), {QStringLiteral("id"), QStringLiteral("left_day")}},
            {QStringLiteral("closed_period"),
             {QStringLiteral("period_id"), QStringLiteral("day_from"), QStringLiteral("day_to"),
              QStringLiteral("closed_on")}},
            {QStringLiteral("closed_pay"),
             {QStringLiteral("period_id"), QStringLiteral("xu"), QStringLiteral("id"), QStringLiteral("workername"),
              QStringLiteral("worknum"), QStringLiteral("bsc"), QStringLiteral("jl"), QStringLiteral("kf"),
              QStringLiteral("real")}}};
}

} // namespace SchemaSteps
