#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

// Backup, restore and compaction of db.mdb as a whole file. The caller closes
// the connection before and opens it again afterwards. Every step that fails
// throws DbError with a message naming what failed; db.mdb is then as it was.
namespace Maintenance {

// Called now and then during a long step, to move the progress bar.
using ProgressStep = std::function<void()>;
// Rows brought over per table, in the order of Database::tableNames().
using RowCounts = QList<QPair<QString, qint64>>;

// The backup file name for a name chosen in the dialog: ".gzbk" is appended
// unless the name already ends in exactly ".gzbk".
QString backupName(const QString &chosen);

// Writes a byte copy of dbFile to target; an older target stays intact until
// the new copy is complete.
void backup(const QString &dbFile, const QString &target);

// Throws unless file is an SQLite database, complete and undamaged, holding
// the five tables.
void checkDatabaseFile(const QString &file);

// The name beside dbFile that keeps the data a restore replaced.
QString beforeRestoreName(const QString &dbFile);

// Replaces dbFile by the backup source. An SQLite backup is checked first; a
// Jet (.mdb) backup is converted. The current dbFile is kept as
// beforeRestoreName(dbFile). Returns the converted rows for a Jet backup.
std::optional<RowCounts> restore(const QString &dbFile, const QString &source, const ProgressStep &step = {});

// The temporary file of the compaction, beside dbFile.
QString compactTempName(const QString &dbFile);

// Rewrites dbFile without its free space: VACUUM INTO db_temp.mdb, then one
// rename over dbFile.
void compact(const QString &dbFile);

} // namespace Maintenance
