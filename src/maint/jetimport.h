#pragma once

#include "data/money.h"
#include "maint/maintenance.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Wage files of the Jet 4 (.mdb) format, read through libmdb (Linux) or the
// program's own reader (maint/jetreader.h, Windows) and written into a new
// SQLite file with every row of the five tables.
namespace JetImport {

// False when the program was built for Linux without libmdb.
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
// Set to "own" in the child's environment, a program built with libmdb reads
// with its own reader instead, as the Windows program does: tests compare the two.
inline constexpr char kReaderVariable[] = "QUILLFEN_JET_READER";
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

// What a converted file holds, shown for the user to check against their paper
// before it replaces anything: Jet keeps no checksum, so a bit flipped inside a
// stored amount can read as another amount someone might have typed.
struct MonthFigures {
    QDate month;       // its first day
    int days = 0;      // days with wage rows
    int employees = 0; // employees with wage rows
    // As the month's payroll sheet gives them: each employee's sum rounded to
    // cents, those added up. Rewards are the positive amounts, penalties the
    // negative ones (as a negative sum).
    Money wages, rewards, penalties;
};
// A piece-rate wage row whose day wage is not unit price x quantity (neither
// exactly nor in whole cents): what a damaged number often leaves.
struct WageMismatch {
    qint64 row = 0; // the salary row, counted from 1
    int id = 0;
    QString name; // empty when the employee is not in worker
    QDate day;
    QString unt;
    Money price, quantity;
    std::optional<Money> product; // none: beyond the money range
    std::optional<Money> wage;    // none: empty (NULL)
};
struct Summary {
    Maintenance::RowCounts counts;
    QStringList notes; // what checkConverted found and let through
    QList<MonthFigures> months;
    QList<WageMismatch> mismatches;
};
// Reads those figures from a converted (and checked) file; counts and notes
// are left to the caller. Throws DbError when a month's sum leaves the money range.
Summary summarize(const QString &sqliteFile);

// Converts dbFile as convertInPlace does, but shows review what was read before
// the new file replaces anything; when review says no, every file stays as it
// was and nothing is returned.
std::optional<Maintenance::RowCounts> convertInPlace(const QString &dbFile, const Maintenance::ProgressStep &step,
                                                     QStringList *notes, const Maintenance::ConversionReview &review);

// "worker_class：3 条" and so on, one line a table.
QString countLines(const Maintenance::RowCounts &counts);

} // namespace JetImport
