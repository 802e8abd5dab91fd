#include "data/schemasteps.h"

#include "data/database.h"

namespace SchemaSteps {

void addLeavers(Database &db) {
    db.exec(QStringLiteral("create table if not exists worker_leave (id INTEGER, left_day TEXT)"));
}

void addClosedPeriods(Database &db) {
    db.exec(QStringLiteral("create table if not exists closed_period (period_id INTEGER, day_from TEXT, day_to TEXT,"
                           " closed_on TEXT)"));
    db.exec(QStringLiteral("create table if not exists closed_pay (period_id INTEGER, xu INTEGER, id INTEGER,"
                           " workername TEXT, worknum REAL, bsc REAL, jl REAL, kf REAL, \"real\" REAL)"));
}

} // namespace SchemaSteps
