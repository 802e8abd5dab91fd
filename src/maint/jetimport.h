#pragma once

#include "maint/maintenance.h"

#include <QString>

// Wage files of the Jet 4 (.mdb) format, read through libmdb and written into
// a new SQLite file with every row of the five tables.
namespace JetImport {

// False when the program was built without libmdb.
bool available();

// Reads the five tables of jetFile and writes them into sqliteFile, which must
// be new or empty, in one transaction. Values keep their stored form: whole
// numbers as integers, doubles and singles as the numbers stored, dates as the
// day text, NULL as NULL. Throws DbError naming the table on a missing table or
// column, a damaged file or a row that cannot be read; sqliteFile is then
// half-written and must be thrown away.
Maintenance::RowCounts convert(const QString &jetFile, const QString &sqliteFile,
                               const Maintenance::ProgressStep &step = {});

// Where the start-up conversion keeps the original db.mdb.
QString keptName(const QString &dbFile);

// Converts dbFile in place: a new SQLite dbFile, the original kept unmodified
// as keptName(dbFile). On failure dbFile is as it was and nothing else is left.
Maintenance::RowCounts convertInPlace(const QString &dbFile, const Maintenance::ProgressStep &step = {});

// "worker_class：3 条" and so on, one line a table.
QString countLines(const Maintenance::RowCounts &counts);

} // namespace JetImport
