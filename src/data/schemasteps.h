#pragma once

class Database;

// Schema steps added after the first release, each run once by Database::upgrade()
// inside its own transaction. Each step leaves a file that already has what it adds
// as it is.
namespace SchemaSteps {

// worker.left_day: the day text of the last day a leaver worked; NULL while employed.
void addLeavers(Database &db);
// closed_period: the closed ranges; closed_pay: each employee's settlement as
// recorded when his range was closed.
void addClosedPeriods(Database &db);

} // namespace SchemaSteps
