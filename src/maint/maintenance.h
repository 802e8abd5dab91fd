#pragma once

#include "data/changelog.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace JetImport {
struct Summary;
}

// Backup, restore and compaction of db.mdb as a whole file. The caller closes
// the connection before and opens it again afterwards. Every step that fails
// throws DbError with a message naming what failed; db.mdb is then as it was.
// What is copied out of db.mdb is a snapshot taken through SQLite, so a
// transaction another connection has not committed never reaches a copy.
namespace Maintenance {

// Called now and then during a long step, to move the progress bar.
using ProgressStep = std::function<void()>;
// Rows brought over per table, in the order of Database::tableNames().
using RowCounts = QList<QPair<QString, qint64>>;
// Shown what a converted Jet file holds before it becomes the data: true to go on.
using ConversionReview = std::function<bool(const JetImport::Summary &)>;

// The backup file name for a name chosen in the dialog: ".gzbk" is appended
// unless the name already ends in exactly ".gzbk".
QString backupName(const QString &chosen);

// Writes a snapshot of dbFile to target; an older target stays intact until
// the new copy is complete.
void backup(const QString &dbFile, const QString &target);

// Writes a backup through write(staged), which fills the hidden file beside
// target that then replaces target in one rename. The staged file is named in
// a record beside dbFile until it is gone, so that a start after a kill finds it.
void writeBackup(const QString &dbFile, const QString &target, const std::function<void(const QString &)> &write);

// Throws unless file is an SQLite database, complete and undamaged (SQLite's
// full integrity check), holding every table of the program with its columns.
void checkDatabaseFile(const QString &file, const ProgressStep &step = {});

// The first free name beside dbFile that keeps the data a restore at `when`
// replaced: db.mdb.before-restore-YYYYMMDD-HHMMSS.
QString beforeRestoreName(const QString &dbFile, const QDateTime &when);

struct Restored {
    bool declined = false;              // the review said no: nothing was changed
    std::optional<RowCounts> converted; // the rows of a Jet backup
    QString kept;                       // where the replaced data is, empty when there was none
    QStringList notes;                  // what the conversion's check found and let through
    static Restored notDone() {
        Restored r;
        r.declined = true;
        return r;
    }
};

// Replaces dbFile by the backup source. An SQLite backup is checked first; a
// Jet (.mdb) backup is converted and, when review is given, shown to it before
// anything is replaced. The current dbFile is kept under
// beforeRestoreName (a second name of the same file where the file system
// allows). The restored file's change log is the backup's with the restore
// added, written into it before it replaces dbFile. Refused while another
// connection uses dbFile.
Restored restore(const QString &dbFile, const QString &source, const ProgressStep &step = {},
                 const ConversionReview &review = {});

// The temporary file of the compaction, beside dbFile.
QString compactTempName(const QString &dbFile);

// Rewrites dbFile without its free space: VACUUM INTO db_temp.mdb, then one
// rename over dbFile, holding dbFile exclusively from the one to the other.
// The compaction logs itself in the compacted file, before the rename.
// Refused while another connection uses dbFile.
void compact(const QString &dbFile);

// Removes what a killed compaction, restore or conversion left beside dbFile
// (db_temp.mdb, hidden staged files and their journals), and the hidden
// staged files of backups killed while written to another folder (which a
// record in dbFile's folder names). Run at start-up, while no other program
// uses the folder. Returns the names removed.
QStringList sweepLeftovers(const QString &dbFile);

// Files beside dbFile that show the folder held wage data before (a backup,
// a file kept by a restore or a conversion); a missing db.mdb among them is
// more likely lost than new.
QStringList earlierTraces(const QString &dbFile);

// A file's size as the change log shows it: "54.1 MB".
QString sizeText(qint64 bytes);

// Writes one entry into the change log of the database file at `file`, which
// is brought up to date first, in a transaction of its own.
void recordInFile(const QString &file, const ChangeLog::Entry &entry);

} // namespace Maintenance
