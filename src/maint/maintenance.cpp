#include "maint/maintenance.h"

#include "data/changelog.h"
#include "data/database.h"
#include "data/dberror.h"
#include "maint/jetimport.h"
#include "maint/stagedfile.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QtEndian>

namespace {

QAtomicInt scratchCounter;

using FileSteps::shown;

// How long a snapshot waits for another connection's commit to end.
constexpr int kSnapshotWaitMs = 2000;

// A short-lived connection of its own to one file, apart from the program's
// connection: read-only unless asked otherwise.
class ScratchConnection {
public:
    enum Mode { ReadOnly, Writable };
    explicit ScratchConnection(const QString &file, Mode mode = ReadOnly, int busyWaitMs = kSnapshotWaitMs)
        : m_name(QStringLiteral("quillfen-maint-%1").arg(scratchCounter.fetchAndAddRelaxed(1))) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyWaitMs);
        if (mode == ReadOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        m_ok = db.open();
        if (!m_ok)
            m_error = Database::errorText(db.lastError());
    }
    ~ScratchConnection() { close(); }
    ScratchConnection(const ScratchConnection &) = delete;
    ScratchConnection &operator=(const ScratchConnection &) = delete;

    bool isOpen() const { return m_ok; }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    void close() {
        if (!QSqlDatabase::contains(m_name))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        m_ok = false;
    }

private:
    QString m_name;
    QString m_error;
    bool m_ok = false;
};

// The page count in the header counts only when the file says it is current;
// a shorter file than it announces lost its end.
bool headerSaysTruncated(const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = f.read(100);
    if (h.size() < 100)
        return true;
    const auto *p = reinterpret_cast<const uchar *>(h.constData());
    quint32 pageSize = qFromBigEndian<quint16>(p + 16);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = qFromBigEndian<quint32>(p + 28);
    const bool countValid = pages != 0 && qFromBigEndian<quint32>(p + 24) == qFromBigEndian<quint32>(p + 92);
    if (pageSize < 512 || f.size() % pageSize != 0)
        return true;
    return countValid && quint64(f.size()) < quint64(pages) * pageSize;
}

QString digestProblem(const QString &file);

// Throws unless file (a copy of what the user chose, shown as source) is a
// complete, undamaged SQLite database with the program's tables.
void checkCopy(const QString &file, const QString &source, const Maintenance::ProgressStep &step = {}) {
    const Database::FileKind kind = Database::inspect(file);
    if (kind != Database::FileKind::Sqlite)
        throw DbError(QStringLiteral("文件 %1 不是本程序的数据库备份（不是 SQLite 数据库文件）。").arg(shown(source)));
    if (headerSaysTruncated(file))
        throw DbError(QStringLiteral("文件 %1 不完整（文件被截断），不能用它恢复。").arg(shown(source)));
    ScratchConnection c(file);
    if (!c.isOpen())
        throw DbError(QStringLiteral("无法打开文件 %1：%2").arg(shown(source), c.error()));
    {
        // A list of tables that cannot be read is damage, not another program's file.
        QSqlQuery q(c.db());
        if (!q.exec(QStringLiteral("select count(*) from sqlite_master")) || !q.next())
            throw DbError(QStringLiteral("文件 %1 已损坏（%2），不能用它恢复。")
                              .arg(shown(source), Database::errorText(q.lastError())));
    }
    const QString problem = Database::schemaProblem(c.db());
    if (!problem.isEmpty())
        throw DbError(QStringLiteral("文件 %1 不是本程序的数据库备份：%2。").arg(shown(source), problem));
    c.close();
    // Every page and every index entry: a page swapped or lost passes a quick
    // look and restores wages that were never entered.
    QString verdict = Database::integrityProblem(file, step);
    if (verdict.isEmpty())
        verdict = digestProblem(file);
    if (!verdict.isEmpty())
        throw DbError(QStringLiteral("文件 %1 已损坏（%2），不能用它恢复。").arg(shown(source), verdict));
}

[[noreturn]] void rethrowWith(const QString &what, const DbError &e) {
    throw DbError(QStringLiteral("%1\n%2").arg(what, e.message()));
}

// Writes a consistent snapshot of the connection's database into target, a
// new or empty file: VACUUM INTO reads inside one read transaction.
QString vacuumInto(QSqlDatabase db, const QString &target) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("VACUUM INTO ?")))
        return Database::errorText(q.lastError());
    q.addBindValue(target);
    if (!q.exec())
        return Database::errorText(q.lastError());
    return QString();
}

// The table a backup carries its rows' fingerprint in. Only backups have it:
// a restore checks it and takes it away.
const QString kCheckTable = QStringLiteral("quillfen_backup_check");

// A name read from the file itself, quoted as an identifier.
QString quoted(QString name) {
    return QStringLiteral("\"%1\"").arg(name.replace('"', QStringLiteral("\"\"")));
}

// A fingerprint of every row of every table of the file but the check table,
// each value with its kind: any value changed, row lost or row added changes it.
// Version 2 (written since backups are stamped "2:") takes each text as the
// bytes stored and the schema's statements too: SQLite reads some damaged
// UTF-8 back as the very characters it replaced, which the decoded texts of
// version 1 could not tell apart. Version 1 still checks older backups.
QString contentDigest(QSqlDatabase db, int version) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto fail = [](const QSqlQuery &q) { throw DbError(Database::errorText(q.lastError())); };
    QSqlQuery tables(db);
    tables.setForwardOnly(true);
    tables.prepare(QStringLiteral("select name, sql from sqlite_master where type = 'table' and name <> ?"
                                  " and name not like 'sqlite_%' order by name"));
    tables.addBindValue(kCheckTable);
    if (!tables.exec())
        fail(tables);
    QStringList names;
    while (tables.next()) {
        names << tables.value(0).toString();
        if (version >= 2)
            hash.addData(tables.value(1).toString().toUtf8() + '\n');
    }
    if (version >= 2) {
        QSqlQuery indexes(db);
        if (!indexes.exec(QStringLiteral("select name, sql from sqlite_master where type = 'index' order by name")))
            fail(indexes);
        while (indexes.next())
            hash.addData(indexes.value(0).toString().toUtf8() + ':' + indexes.value(1).toString().toUtf8() + '\n');
    }
    for (const QString &name : names) {
        hash.addData(name.toUtf8() + '\n');
        QString columns = QStringLiteral("*");
        if (version >= 2) {
            QSqlQuery info(db);
            if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(name))))
                fail(info);
            QStringList parts;
            while (info.next()) {
                const QString c = quoted(info.value(1).toString());
                // One value a column keeps the reading fast: the kind goes with it (a
                // text comes as bytes, a blob, which the program never writes, as a
                // text of its hex digits).
                parts << QStringLiteral("case typeof(%1) when 'text' then cast(%1 as blob)"
                                        " when 'blob' then 'blob:' || hex(%1) else %1 end")
                             .arg(c);
            }
            columns = parts.join(QStringLiteral(", "));
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select %1 from %2 order by rowid").arg(columns, quoted(name))))
            fail(q);
        const int count = q.record().count();
        while (q.next()) {
            for (int i = 0; i < count; ++i) {
                const QVariant v = q.value(i);
                hash.addData(QByteArray::number(v.isNull() ? 0 : v.typeId()) + ':');
                hash.addData(v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8());
                hash.addData(QByteArrayLiteral("\x00"));
            }
            hash.addData(QByteArrayLiteral("\n"));
        }
        if (q.lastError().isValid())
            fail(q);
    }
    const QString hex = QString::fromLatin1(hash.result().toHex());
    return version < 2 ? hex : QStringLiteral("%1:%2").arg(version).arg(hex);
}

// Writes the fingerprint of the backup's rows into the backup itself.
void stampBackup(const QString &file) {
    ScratchConnection c(file, ScratchConnection::Writable);
    if (!c.isOpen())
        throw DbError(c.error());
    const QString digest = contentDigest(c.db(), 2);
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("BEGIN")) || !q.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kCheckTable)) ||
        !q.exec(QStringLiteral("CREATE TABLE %1 (digest TEXT)").arg(kCheckTable)) ||
        !q.prepare(QStringLiteral("INSERT INTO %1 (digest) VALUES (?)").arg(kCheckTable)))
        throw DbError(Database::errorText(q.lastError()));
    q.addBindValue(digest);
    if (!q.exec() || !q.exec(QStringLiteral("COMMIT")))
        throw DbError(Database::errorText(q.lastError()));
}

// The first text of the file that is not valid UTF-8, named by table, row and
// column; empty when there is none. The program writes only valid UTF-8, and
// SQLite reads some damaged bytes back as the characters they replaced: only
// the bytes tell. (A fingerprint of version 2 covers these bytes already.)
QString invalidText(QSqlDatabase db) {
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("select name from sqlite_master where type = 'table'"
                                    " and name not like 'sqlite_%' order by name")))
        return Database::errorText(tables.lastError());
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString &table : names) {
        QSqlQuery info(db);
        if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
            return Database::errorText(info.lastError());
        QStringList columns, parts;
        while (info.next()) {
            columns << info.value(1).toString();
            parts << QStringLiteral("case when typeof(%1) = 'text' then cast(%1 as blob) end")
                         .arg(quoted(columns.last()));
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select rowid, %1 from %2 order by rowid")
                        .arg(parts.join(QStringLiteral(", ")), quoted(table))))
            return Database::errorText(q.lastError());
        while (q.next())
            for (int i = 0; i < columns.size(); ++i) {
                const QVariant v = q.value(i + 1);
                if (v.isNull())
                    continue;
                QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
                const QString text = utf8.decode(v.toByteArray());
                if (utf8.hasError())
                    return QStringLiteral("数据表 %1 第 %2 行的列 %3 的文字不是有效的 UTF-8 编码")
                        .arg(table)
                        .arg(q.value(0).toLongLong())
                        .arg(columns[i]);
            }
    }
    return QString();
}

// The fingerprint a backup carries, checked against its rows: a damaged value
// passes the engine's own check, but not this. Empty when they agree or when
// the backup carries none (one made by an older version); else what is wrong.
QString digestProblem(const QString &file) {
    ScratchConnection c(file);
    if (!c.isOpen())
        return c.error();
    // The check table is known by its shape too: one whose name was damaged
    // would otherwise pass for a backup that never had a fingerprint.
    QSqlQuery look(c.db());
    if (!look.exec(QStringLiteral("select name from sqlite_master where type = 'table' and (name = '%1' or"
                                  " lower(replace(sql, ' ', '')) like 'createtable%(digesttext)')")
                       .arg(kCheckTable)))
        return Database::errorText(look.lastError());
    QStringList found;
    while (look.next())
        found << look.value(0).toString();
    look.finish();
    if (found.isEmpty())
        return invalidText(c.db());
    const QString damaged = QStringLiteral("其中的数据与备份时不一样");
    if (found != QStringList{kCheckTable})
        return damaged;
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("select digest from %1").arg(kCheckTable)))
        return Database::errorText(q.lastError());
    QStringList stored;
    while (q.next())
        stored << q.value(0).toString();
    q.finish();
    if (stored.size() != 1)
        return damaged;
    const int version = stored[0].startsWith(QLatin1String("2:")) ? 2 : 1;
    try {
        if (stored[0] == contentDigest(c.db(), version))
            return version < 2 ? invalidText(c.db()) : QString();
    } catch (const DbError &e) {
        return e.message();
    }
    return damaged;
}

// A restored file is the workshop's data, not a backup: without the
// fingerprint, which the next change would make untrue.
void removeStamp(const QString &file) {
    ScratchConnection c(file, ScratchConnection::Writable);
    QSqlQuery q(c.db());
    if (!c.isOpen() || !q.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kCheckTable)))
        throw DbError(c.isOpen() ? Database::errorText(q.lastError()) : c.error());
}

// Holds db.mdb so that no other connection reads or writes it, from the
// snapshot of a compaction or restore to the rename that replaces the file:
// a commit made in between would land in the replaced file and be lost.
class ExclusiveHold {
public:
    ExclusiveHold(const QString &dbFile, const QString &refused)
        : m_file(dbFile), m_conn(dbFile, ScratchConnection::Writable, 0) {
        // A journal means another program is writing, or a write was cut
        // short; either way the file alone is not the whole truth.
        for (const char *suffix : {"-journal", "-wal"}) {
            const QFileInfo journal(dbFile + QLatin1String(suffix));
            if (journal.exists() && journal.size() > 0)
                throw DbError(
                    QStringLiteral("数据库 %1 的日志文件 %2 还在：另一个程序正在写入数据库，或者上次的写入被中断了。"
                                   "请关闭其他使用数据库的程序，重新启动本程序后再试。\n%3")
                        .arg(shown(dbFile), journal.fileName(), refused));
        }
        if (!m_conn.isOpen())
            throw DbError(QStringLiteral("无法打开数据库 %1：%2\n%3").arg(shown(dbFile), m_conn.error(), refused));
        // In exclusive locking mode the lock taken by BEGIN EXCLUSIVE stays
        // after the (empty) transaction ends, until the connection closes.
        QSqlQuery q(m_conn.db());
        if (!q.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")) || !q.exec(QStringLiteral("BEGIN EXCLUSIVE")) ||
            !q.exec(QStringLiteral("COMMIT"))) {
            const QString why = Database::errorText(q.lastError());
            throw DbError(
                QStringLiteral(
                    "数据库 %1 正被另一个程序使用（%2），现在不能替换它。请关闭其他使用数据库的程序后再试。\n%3")
                    .arg(shown(dbFile), why, refused));
        }
    }
    QString vacuumInto(const QString &target) { return ::vacuumInto(m_conn.db(), target); }
    // Windows renames no file over one that is open: the hold ends just before
    // the rename there. (One program per data folder keeps our own out.)
    void releaseForRename() {
#ifdef Q_OS_WIN
        m_conn.close();
#endif
    }

private:
    QString m_file;
    ScratchConnection m_conn;
};

// The record, in the data folder, of the backups being written elsewhere: a
// backup killed mid-write leaves its hidden staged file beside the target the
// user chose, where only this record lets the next start find it.
QString stagingRecordName(const QString &dbFile) {
    return QFileInfo(dbFile).absoluteDir().filePath(QStringLiteral(".quillfen.staging"));
}

// One line of the record (the target's path) for the life of the object.
// Written before the staged file exists, removed after it is gone or renamed.
// A data folder that cannot take the record does not stop the backup.
class StagingRecord {
public:
    StagingRecord(const QString &dbFile, const QString &target)
        : m_record(stagingRecordName(dbFile)), m_line(target.toUtf8()) {
        // Unbuffered: a full disk refuses the line at once, and the destructor
        // still takes away a record it could not write.
        QFile f(m_record);
        m_opened = f.open(QIODevice::Append | QIODevice::Unbuffered);
        if (m_opened)
            f.write(m_line + '\n');
    }
    ~StagingRecord() {
        if (!m_opened)
            return;
        QFile f(m_record);
        if (!f.open(QIODevice::ReadOnly))
            return;
        QList<QByteArray> lines = f.readAll().split('\n');
        f.close();
        lines.removeAll(QByteArray());
        lines.removeOne(m_line);
        if (lines.isEmpty()) {
            QFile::remove(m_record);
        } else if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(lines.join('\n') + '\n');
        }
    }
    StagingRecord(const StagingRecord &) = delete;
    StagingRecord &operator=(const StagingRecord &) = delete;

private:
    QString m_record;
    QByteArray m_line;
    bool m_opened = false;
};

// The names StagedFile gives beside a destination called destName: "." + the
// name + "." + six letters or digits, and the journal SQLite may leave beside
// one. middle is an optional part between name and letters.
QRegularExpression stagedNames(const QString &destName, const QString &middle = QString()) {
    return QRegularExpression(
        QStringLiteral("^\\.%1%2\\.[A-Za-z0-9]{6}(-journal)?$").arg(QRegularExpression::escape(destName), middle));
}

// Removes the files of dir whose names match; adds them to removed.
void removeMatching(QDir dir, const std::function<bool(const QString &)> &matches, QStringList &removed) {
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        if (matches(name) && dir.remove(name))
            removed << dir.filePath(name);
}

} // namespace

namespace Maintenance {

QString backupName(const QString &chosen) {
    if (chosen.endsWith(QLatin1String(".gzbk"), Qt::CaseSensitive))
        return chosen;
    return chosen + QStringLiteral(".gzbk");
}

void backup(const QString &dbFile, const QString &target) {
    if (!QFileInfo(dbFile).isFile())
        throw DbError(QStringLiteral("找不到数据库文件 %1，没有备份。").arg(shown(dbFile)));
    const bool older = QFileInfo::exists(target);
    try {
        if (Database::inspect(dbFile) != Database::FileKind::Sqlite)
            throw DbError(QStringLiteral("文件 %1 不是本程序的数据库 (SQLite) 文件。").arg(shown(dbFile)));
        writeBackup(dbFile, target, [&](const QString &staged) {
            ScratchConnection c(dbFile);
            if (!c.isOpen())
                throw DbError(QStringLiteral("无法读取数据库 %1：%2").arg(shown(dbFile), c.error()));
            const QString failure = vacuumInto(c.db(), staged);
            if (!failure.isEmpty())
                throw DbError(
                    QStringLiteral("无法把数据库 %1 写入文件 %2：%3").arg(shown(dbFile), shown(target), failure));
        });
    } catch (const DbError &e) {
        rethrowWith(older ? QStringLiteral("备份没有完成，原有的文件 %1 保持原样。").arg(shown(target))
                          : QStringLiteral("备份没有完成，没有写成文件 %1。").arg(shown(target)),
                    e);
    }
}

void writeBackup(const QString &dbFile, const QString &target, const std::function<void(const QString &)> &write) {
    const StagingRecord record(dbFile, FileSteps::resolved(target));
    StagedFile staged(target);
    write(staged.path());
    stampBackup(staged.path());
    staged.commit();
}

void checkDatabaseFile(const QString &file, const ProgressStep &step) {
    checkCopy(file, file, step);
}

QString beforeRestoreName(const QString &dbFile, const QDateTime &when) {
    const QString base =
        QStringLiteral("%1.before-restore-%2").arg(dbFile, when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = QStringLiteral("%1-%2").arg(base).arg(n);
    return name;
}

Restored restore(const QString &dbFileGiven, const QString &source, const ProgressStep &step,
                 const ConversionReview &review) {
    const QString dbFile = FileSteps::resolved(dbFileGiven);
    const QString unchanged = QStringLiteral("没有恢复，数据库 %1 保持原样。").arg(shown(dbFileGiven));
    const Database::FileKind kind = Database::inspect(source);
    if (kind == Database::FileKind::Missing)
        throw DbError(QStringLiteral("找不到文件 %1。\n%2").arg(shown(source), unchanged));
    if (kind != Database::FileKind::Sqlite && kind != Database::FileKind::Jet)
        throw DbError(QStringLiteral("文件 %1 不是本程序的数据库备份（不是 SQLite 数据库文件）。\n%2")
                          .arg(shown(source), unchanged));
    Restored result;
    try {
        // What becomes db.mdb is made and checked beside it first.
        StagedFile staged(dbFile);
        if (kind == Database::FileKind::Jet) {
            result.converted = JetImport::convert(source, staged.path(), step, &result.notes);
            if (review) {
                JetImport::Summary summary = JetImport::summarize(staged.path());
                summary.counts = *result.converted;
                summary.notes = result.notes;
                // Declined: the staged file goes, nothing else was touched.
                if (!review(summary))
                    return Restored::notDone();
            }
        } else {
            staged.copyFrom(source);
            checkCopy(staged.path(), source, step);
            removeStamp(staged.path());
        }
        std::optional<ExclusiveHold> hold;
        if (Database::inspect(dbFile) == Database::FileKind::Sqlite)
            hold.emplace(dbFile, unchanged);
        if (QFileInfo::exists(dbFile)) {
            // A second name for the replaced file needs no room on the disk.
            const QString kept = beforeRestoreName(dbFile, QDateTime::currentDateTime());
            if (!FileSteps::hardLink(dbFile, kept)) {
                // A byte copy, taken while the hold keeps every writer out:
                // the replaced file as it was, a damaged one included.
                StagedFile keep(kept);
                keep.copyFrom(dbFile);
                if (QFileInfo::exists(kept))
                    throw DbError(QStringLiteral("文件 %1 已经存在。").arg(shown(kept)));
                keep.commit();
            }
            result.kept = kept;
        }
        recordInFile(staged.path(),
                     ChangeLog::Entry(ChangeLog::Restore, 0, QString(), QString(), QString(),
                                      {{QStringLiteral("备份文件"), QString(), shown(source)}},
                                      result.kept.isEmpty()
                                          ? QString()
                                          : QStringLiteral("恢复前的数据保留在 %1").arg(shown(result.kept))));
        if (hold)
            hold->releaseForRename();
        staged.commit();
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("%1\n%2").arg(e.message(), unchanged));
    }
    return result;
}

QString compactTempName(const QString &dbFile) {
    return QFileInfo(dbFile).absoluteDir().filePath(QStringLiteral("db_temp.mdb"));
}

void compact(const QString &dbFileGiven) {
    const QString dbFile = FileSteps::resolved(dbFileGiven);
    const QString unchanged = QStringLiteral("数据库 %1 保持原样。").arg(shown(dbFileGiven));
    const Database::FileKind kind = Database::inspect(dbFile);
    if (kind == Database::FileKind::Missing)
        throw DbError(QStringLiteral("找不到数据库文件 %1，没有压缩。").arg(shown(dbFileGiven)));
    if (kind != Database::FileKind::Sqlite)
        throw DbError(QStringLiteral("文件 %1 不是本程序的数据库 (SQLite) 文件，没有压缩。").arg(shown(dbFileGiven)));

    const QString temp = compactTempName(dbFile);
    try {
        FileSteps::removeIfPresent(temp); // VACUUM INTO wants a new file
    } catch (const DbError &e) {
        rethrowWith(QStringLiteral("无法删除上次压缩留下的临时文件，没有压缩。%1").arg(unchanged), e);
    }
    ExclusiveHold hold(dbFile, QStringLiteral("没有压缩，%1").arg(unchanged));
    QString failure = hold.vacuumInto(temp);
    if (failure.isEmpty() && Database::inspect(temp) != Database::FileKind::Sqlite)
        failure = QStringLiteral("压缩后的文件没有写成。");
    if (failure.isEmpty()) {
        try {
            recordInFile(
                temp, ChangeLog::Entry(ChangeLog::Compact, 0, QString(), QString(), QString(), {},
                                       QStringLiteral("压缩前 %1，压缩后 %2")
                                           .arg(sizeText(QFileInfo(dbFile).size()), sizeText(QFileInfo(temp).size()))));
        } catch (const DbError &e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty()) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        throw DbError(QStringLiteral("压缩数据库失败：%1\n%2").arg(failure, unchanged));
    }
    try {
        hold.releaseForRename();
        FileSteps::publish(temp, dbFile);
    } catch (const DbError &e) {
        QFile::remove(temp);
        rethrowWith(QStringLiteral("无法用压缩后的文件替换数据库。%1").arg(unchanged), e);
    }
}

QStringList sweepLeftovers(const QString &dbFile) {
    QStringList removed;
    QStringList places{dbFile};
    const QString real = FileSteps::resolved(dbFile);
    if (real != QFileInfo(dbFile).absoluteFilePath())
        places << real;
    for (const QString &place : places) {
        const QFileInfo info(place);
        const QString temp = QFileInfo(compactTempName(place)).fileName();
        const QRegularExpression staged = stagedNames(info.fileName(), QStringLiteral("(\\.before-restore-[0-9-]+)?"));
        removeMatching(
            info.absoluteDir(),
            [&](const QString &name) {
                return name == temp || name == temp + QStringLiteral("-journal") || staged.match(name).hasMatch();
            },
            removed);
    }
    // Backups killed while written to a folder of the user's choice.
    QFile record(stagingRecordName(dbFile));
    if (record.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> targets = record.readAll().split('\n');
        record.close();
        for (const QByteArray &line : targets) {
            const QFileInfo target(QString::fromUtf8(line));
            if (line.isEmpty() || !target.isAbsolute())
                continue;
            const QRegularExpression staged = stagedNames(target.fileName());
            removeMatching(
                target.absoluteDir(), [&](const QString &name) { return staged.match(name).hasMatch(); }, removed);
        }
        record.remove();
    }
    return removed;
}

QString sizeText(qint64 bytes) {
    return QStringLiteral("%1 MB").arg(bytes / 1048576.0, 0, 'f', 1);
}

void recordInFile(const QString &file, const ChangeLog::Entry &entry) {
    Database db(file);
    db.open();
    db.transaction([&] { ChangeLog(db).record(entry); });
    db.close();
}

QStringList earlierTraces(const QString &dbFile) {
    const QFileInfo info(dbFile);
    const QString name = info.fileName();
    return info.absoluteDir().entryList({name + QStringLiteral(".before-restore*"), name + QStringLiteral(".jet*"),
                                         QStringLiteral("*.gzbk"), QStringLiteral("db_temp.mdb")},
                                        QDir::Files, QDir::Name);
}

} // namespace Maintenance
