#pragma once

#include "maint/maintenance.h"

#include <QString>
#include <QStringList>

// Wage files of the Jet 4 (.mdb) format, read through libmdb and written into
// a new SQLite file with every row of the five tables.
namespace JetImport {

// False when the program was built without libmdb.
bool available();

// Reads the five tables of jetFile and writes them into sqliteFile, which must
// be new or empty, in one transaction. The reading runs in a child process (the
// program started with the conversion option), so a damaged file that crashes
// the reader ends only the child: "文件已损坏，无法转换". The rows written are
// then checked (ord matches day, ids positive, dates and numbers in range) and
// a file failing a check is refused naming the table and row; rows of
// employees missing from worker are kept and described in notes. Values keep their stored form: whole
// numbers as integers, doubles and singles as the numbers stored, dates as the
// day text, NULL as NULL. Throws DbError naming the table on a missing table or
// column, a damaged file or a row that cannot be read; sqliteFile is then
// half-written and must be thrown away.
Maintenance::RowCounts convert(const QString &jetFile, const QString &sqliteFile,
                               const Maintenance::ProgressStep &step = {}, QStringList *notes = nullptr);

// The option that makes the program a converter: PROGRAM --convert-jet JET SQLITE.
inline constexpr char kChildOption[] = "--convert-jet";
// The environment variable that tells the child its parent's process id: the
// child ends when its parent is gone.
inline constexpr char kParentVariable[] = "QUILLFEN_CONVERTER_PARENT";
// The child's side: converts in this process, reports progress and the counts
// on standard output, a failure on standard error. Returns the exit code.
int runChild(const QString &jetFile, const QString &sqliteFile);
// Checks converted rows; throws DbError naming table and row. Returns notes.
QStringList checkConverted(const QString &sqliteFile, const QString &jetFile);

// Where the start-up conversion keeps the original db.mdb.
QString keptName(const QString &dbFile);

// Converts dbFile in place: a new SQLite dbFile, the original kept unmodified
// as keptName(dbFile). On failure dbFile is as it was and nothing else is left.
Maintenance::RowCounts convertInPlace(const QString &dbFile, const Maintenance::ProgressStep &step = {},
                                      QStringList *notes = nullptr);

// "worker_class：3 条" and so on, one line a table.
QString countLines(const Maintenance::RowCounts &counts);

} // namespace JetImport
