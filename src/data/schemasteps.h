#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Database;

// Schema steps added after the first release, each run once by Database::upgrade()
// inside its own transaction. Each step leaves a file that already has what it adds
// as it is.
namespace SchemaSteps {

// worker_leave: the day text of the last day a leaver worked, one row per leaver.
// A table of its own leaves the five tables of older versions as they were.
void addLeavers(Database &db);
// closed_period: the closed ranges; closed_pay: each employee's settlement as
// recorded when his range was closed.
void addClosedPeriods(Database &db);

// The tables the steps add, each with its columns in order.
QList<QPair<QString, QStringList>> addedTables();

} // namespace SchemaSteps
