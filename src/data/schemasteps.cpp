/*
 * Creates the later tables by running the statements Database builds for them, in the form
 * db.isServer() selects, and picks the added ones out of the schema list by their version.
 */
#include "data/schemasteps.h"

#include "data/database.h"

namespace SchemaSteps {

void addLeavers(Database &db) {
    db.exec(Database::createStatement(QStringLiteral("worker_leave"), db.isServer()));
}

void addClosedPeriods(Database &db) {
    db.exec(Database::createStatement(QStringLiteral("closed_period"), db.isServer()));
    db.exec(Database::createStatement(QStringLiteral("closed_pay"), db.isServer()));
}

QList<QPair<QString, QStringList>> addedTables() {
    QList<QPair<QString, QStringList>> out;
    // A table with sinceVersion 0 belongs to the first schema and is left out; the list keeps the
    // order of schemaTables().
    for (const Database::TableSpec &t : Database::schemaTables())
        if (t.sinceVersion > 0)
            out.append({t.name, t.columns});
    return out;
}

} // namespace SchemaSteps
