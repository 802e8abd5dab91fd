#pragma once

#include "maint/maintenance.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// Moving the wage data between the two stores: db.mdb (or a backup file) and a
// database on a PostgreSQL server. A backup of the server is the same SQLite
// file a single desk writes, so it opens anywhere; a restore loads such a file
// into the server in one transaction.
namespace StoreCopy {

// Every table of the data, the five first, then those added later.
QStringList tables();

// What one table holds: its rows, a fingerprint of every value in order, and
// for the wage tables the sum of the amounts.
struct Figures {
    QString table;
    qint64 rows = 0;
    QByteArray stamp;
    QString amount; // "12,345.67" for salary and JK, empty otherwise
    bool operator==(const Figures &o) const { return table == o.table && rows == o.rows && stamp == o.stamp; }
};
// A table the database lacks counts as empty. Read inside the caller's snapshot.
QList<Figures> figures(Database &db);
// One line per table: "salary 1,234 行，金额合计 5,678.90".
QString figureLines(const QList<Figures> &figures);

// Copies the rows of every table of `from` into the emptied tables of `to`,
// inside to's transaction and in the order written; then compares the figures
// of both and throws DbError naming the first table that differs.
void copyAll(Database &from, Database &to, const Maintenance::ProgressStep &step = {});

// Writes the data of the server into target (a new SQLite .gzbk file) from one
// consistent state; an older target stays intact until the new one is complete.
// dataDir is the program's data folder, where a record of the unfinished file
// lets the next start remove it after a kill.
void backupServer(Database &server, const QString &target, const QString &dataDir,
                  const Maintenance::ProgressStep &step = {});

// Replaces the server's data by the backup source (SQLite, checked as for a
// file restore; or Jet, converted first and shown to review, when given, before
// anything is replaced) in one transaction. What it replaces
// is first written to a file in the data folder, named as a single desk's
// restore names the file it replaces (db.mdb.before-restore-YYYYMMDD-HHMMSS),
// and returned as the result's kept.
Maintenance::Restored restoreServer(Database &server, const QString &source, const QString &dataDir,
                                    const Maintenance::ProgressStep &step = {},
                                    const Maintenance::ConversionReview &review = {});

// The server's compaction: VACUUM ANALYZE of the program's tables (free space
// back, fresh statistics for the planner), then an entry in the change log.
// Other desks keep working meanwhile. Refused (DbError) for a role that does
// not own the tables: the server would skip every one of them.
void compactServer(Database &server);

// Copies dbFile into the empty database at url in one transaction and compares
// every table afterwards. The change log moves with the data, and the copy is
// logged after it. Returns the report; throws DbError when the target
// is not empty, cannot be reached, or the copy differs.
QString copyTo(const QString &dbFile, const QString &url, const Maintenance::ProgressStep &step = {});

} // namespace StoreCopy
