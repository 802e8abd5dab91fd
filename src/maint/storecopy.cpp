#include "maint/storecopy.h"

#include "data/changelog.h"
#include "data/database.h"
#include "data/dberror.h"
#include "data/money.h"
#include "maint/jetimport.h"
#include "maint/stagedfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

using FileSteps::shown;

// Rows between two moves of the progress bar.
constexpr qsizetype kRowsPerStep = 20000;

QStringList canonicalColumns(const QString &table) {
    const auto spec = Database::schemaTable(table);
    return spec ? spec->columns : QStringList();
}

// Rows in the order written where the table keeps it; otherwise every column
// orders them.
QString orderOf(const QString &table, int columns) {
    const auto spec = Database::schemaTable(table);
    if (spec && spec->keepsRowOrder())
        return QStringLiteral("rowid");
    QStringList n;
    for (int i = 1; i <= columns; ++i)
        n << QString::number(i);
    return n.join(QStringLiteral(", "));
}

// The columns db has of table, in lower case; empty when db lacks the table.
QStringList presentColumns(Database &db, const QString &table) {
    db.ensureConnected();
    QSqlDatabase h = db.handle();
    bool found = false;
    const QStringList names = h.tables();
    for (const QString &t : names)
        found = found || t.compare(table, Qt::CaseInsensitive) == 0;
    QStringList out;
    if (found) {
        const QSqlRecord rec = h.record(db.isServer() ? table.toLower() : table);
        for (int i = 0; i < rec.count(); ++i)
            out << rec.fieldName(i).toLower();
    }
    // A catalog read that failed gives no tables: that is a failed read, not an
    // empty store.
    db.checkRead(QSqlQuery(h), QStringLiteral("SELECT * FROM %1").arg(table));
    return out;
}

// The canonical columns of table as db has them: a column db lacks (temp_ffb's
// worknum in old files) reads as NULL.
QString selectOf(const QString &table, const QStringList &present) {
    QStringList items;
    const QStringList columns = canonicalColumns(table);
    for (const QString &c : columns)
        items << (present.contains(c) ? QLatin1Char('"') + c + QLatin1Char('"') : QStringLiteral("NULL"));
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(items.join(QStringLiteral(", ")), table, orderOf(table, int(columns.size())));
}

void copyTable(Database &from, Database &to, const QString &table, const Maintenance::ProgressStep &step) {
    const QStringList present = presentColumns(from, table);
    if (present.isEmpty())
        return; // an older file without the table: nothing to bring over
    const QStringList canonical = canonicalColumns(table);
    QStringList columns;
    for (const QString &c : canonical)
        if (present.contains(c))
            columns << c;
    const QString select = selectOf(table, present);
    QSqlQuery q = from.exec(select);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList values;
        for (int i = 0; i < canonical.size(); ++i)
            if (present.contains(canonical[i]))
                values << q.value(i);
        rows.append(values);
        // A part at a time: the rows of a big table need not all be in memory.
        if (rows.size() == kRowsPerStep) {
            to.insertRows(table, columns, rows);
            rows.clear();
            if (step)
                step();
        }
    }
    // Rows that stopped coming on an error are a failed copy, never a shorter table.
    from.checkRead(q, select);
    to.insertRows(table, columns, rows);
}

QString amountColumn(const QString &table) {
    if (table == QLatin1String("salary"))
        return QStringLiteral("salary_day");
    if (table == QLatin1String("JK"))
        return QStringLiteral("money");
    return QString();
}

// A new SQLite file at staged (empty), with the data of the server.
void writeServerInto(Database &server, const QString &staged, const Maintenance::ProgressStep &step) {
    Database file(staged);
    file.open();
    file.transaction([&] { StoreCopy::copyAll(server, file, step); });
    file.close();
}

// Where a single desk's db.mdb would be: the data folder's files are named after it.
QString deskFile(const QString &dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("db.mdb"));
}

// After a bulk load the server's planner knows nothing of the new rows until
// its next automatic analysis; without it the first pages read every row.
// Only the program's tables: the server's own are not ours to analyse (and a
// plain ANALYZE warns about each one the user may not touch).
void refreshStatistics(Database &db) {
    if (db.isServer())
        db.exec(QStringLiteral("ANALYZE %1").arg(StoreCopy::tables().join(QStringLiteral(", "))));
}

// Some steps are the owner's: the server compacts only the tables of the role
// that owns them (a clerk's role would be told it is done while nothing was),
// and a restore replaces the change log, which a clerk's role cannot.
void requireOwner(Database &server, const QString &what) {
    if (!server.isServer())
        return;
    QStringList marks;
    QVariantList names;
    for (const QString &t : StoreCopy::tables()) {
        marks << QStringLiteral("?");
        names << t.toLower();
    }
    if (server
            .scalar(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()"
                                   " AND tablename IN (%1) AND NOT pg_has_role(current_user, tableowner, 'USAGE')")
                        .arg(marks.join(QStringLiteral(", "))),
                    names)
            .toInt() > 0)
        throw DbError(QStringLiteral("服务器上的用户 %1 不是数据库的所有者，不能%2。请用数据库的所有者"
                                     "（建立数据库时的用户）启动本程序后再%2。")
                          .arg(server.scalar(QStringLiteral("SELECT current_user")).toString(), what));
}

void lockAll(Database &db) {
    for (const QString &t : StoreCopy::tables())
        db.lockTable(t);
}

} // namespace

namespace StoreCopy {

QStringList tables() {
    return Database::allTableNames();
}

QList<Figures> figures(Database &db) {
    QList<Figures> out;
    for (const QString &table : tables()) {
        Figures f;
        f.table = table;
        const QStringList present = presentColumns(db, table);
        if (present.isEmpty()) {
            f.stamp = QByteArray(); // as an empty table's
            out << f;
            continue;
        }
        const QString amount = amountColumn(table);
        const int amountAt = int(canonicalColumns(table).indexOf(amount));
        Money sum;
        bool inRange = true;
        f.stamp = db.stamp(selectOf(table, present), {}, [&](const QSqlQuery &q) {
            ++f.rows;
            if (amountAt < 0 || !inRange)
                return;
            try {
                sum += Money::fromVariant(q.value(amountAt)).value_or(Money());
            } catch (const std::exception &) {
                inRange = false;
            }
        });
        if (f.rows == 0)
            f.stamp = QByteArray();
        if (amountAt >= 0)
            f.amount = inRange ? sum.grouped2() : QStringLiteral("超出范围");
        out << f;
    }
    return out;
}

QString figureLines(const QList<Figures> &figures) {
    QStringList lines;
    const QLocale c = QLocale::c();
    for (const Figures &f : figures) {
        QString line = QStringLiteral("%1：%2 行").arg(f.table, c.toString(f.rows));
        if (!f.amount.isEmpty())
            line += QStringLiteral("，金额合计 %1").arg(f.amount);
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void copyAll(Database &from, Database &to, const Maintenance::ProgressStep &step) {
    for (const QString &table : tables())
        copyTable(from, to, table, step);
    const QList<Figures> before = figures(from);
    const QList<Figures> after = figures(to);
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i] == after[i])
            continue;
        throw DbError(QStringLiteral("复制后数据表 %1 与原来的不同（原来 %2 行，复制后 %3 行），没有复制。")
                          .arg(before[i].table)
                          .arg(before[i].rows)
                          .arg(after[i].rows));
    }
}

void backupServer(Database &server, const QString &target, const QString &dataDir,
                  const Maintenance::ProgressStep &step) {
    const QString notDone = QFileInfo::exists(target)
                                ? QStringLiteral("备份没有完成，原有的文件 %1 保持原样。").arg(shown(target))
                                : QStringLiteral("备份没有完成，没有写成文件 %1。").arg(shown(target));
    try {
        Database::LongWork patience(server);
        Maintenance::writeBackup(deskFile(dataDir), target, [&](const QString &staged) {
            server.readSnapshot([&] { writeServerInto(server, staged, step); });
        });
    } catch (const ConnectionLostError &e) {
        throw ConnectionLostError(QStringLiteral("%1\n%2").arg(notDone, e.message()),
                                  [&server] { return server.reconnect(); });
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("%1\n%2").arg(notDone, e.message()));
    }
}

Maintenance::Restored restoreServer(Database &server, const QString &source, const QString &dataDir,
                                    const Maintenance::ProgressStep &step,
                                    const Maintenance::ConversionReview &review) {
    const QString unchanged = QStringLiteral("没有恢复，服务器上的数据库 %1 保持原样。").arg(server.shownName());
    Maintenance::Restored result;
    try {
        const Database::FileKind kind = Database::inspect(source);
        if (kind == Database::FileKind::Missing)
            throw DbError(QStringLiteral("找不到文件 %1。").arg(shown(source)));
        if (kind != Database::FileKind::Sqlite && kind != Database::FileKind::Jet)
            throw DbError(
                QStringLiteral("文件 %1 不是本程序的数据库备份（不是 SQLite 数据库文件）。").arg(shown(source)));
        std::optional<QTemporaryDir> scratch; // a Jet backup's converted copy
        QString file = source;
        if (kind == Database::FileKind::Jet) {
            scratch.emplace();
            if (!scratch->isValid())
                throw DbError(QStringLiteral("无法建立临时文件夹：%1").arg(scratch->errorString()));
            file = scratch->filePath(QStringLiteral("converted.mdb"));
            result.converted = JetImport::convert(source, file, step, &result.notes);
            if (review) {
                JetImport::Summary summary = JetImport::summarize(file);
                summary.counts = *result.converted;
                summary.notes = result.notes;
                if (!review(summary))
                    return Maintenance::Restored::notDone();
            }
        } else {
            Maintenance::checkDatabaseFile(source);
        }
        requireOwner(server, QStringLiteral("恢复数据"));
        Database backup(file);
        backup.setReadOnly(true);
        backup.open();
        Database::LongWork patience(server);
        const QString kept = Maintenance::beforeRestoreName(deskFile(dataDir), QDateTime::currentDateTime());
        server.transaction([&] {
            // No desk writes from here to the end: what is kept is exactly what
            // the restore replaces.
            lockAll(server);
            StagedFile keep(kept);
            writeServerInto(server, keep.path(), step);
            for (const QString &table : tables())
                server.exec(QStringLiteral("DELETE FROM %1").arg(table));
            backup.readSnapshot([&] { copyAll(backup, server, step); });
            // The backup's change log, and the restore itself after it.
            ChangeLog(server).record(ChangeLog::Entry(ChangeLog::Restore, 0, QString(), QString(), QString(),
                                                      {{QStringLiteral("备份文件"), QString(), shown(source)}},
                                                      QStringLiteral("恢复前的数据保留在 %1").arg(shown(kept))));
            keep.commit();
        });
        result.kept = kept;
        refreshStatistics(server);
    } catch (const ConnectionLostError &e) {
        throw ConnectionLostError(QStringLiteral("%1\n%2").arg(e.message(), unchanged),
                                  [&server] { return server.reconnect(); });
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("%1\n%2").arg(e.message(), unchanged));
    }
    return result;
}

void compactServer(Database &server) {
    requireOwner(server, QStringLiteral("压缩数据库"));
    {
        Database::LongWork patience(server);
        // Only the program's tables: the server's own are not ours.
        server.exec(QStringLiteral("VACUUM ANALYZE %1").arg(tables().join(QStringLiteral(", "))));
    }
    server.transaction([&] { ChangeLog(server).record(ChangeLog::Entry(ChangeLog::Compact)); });
}

QString copyTo(const QString &dbFile, const QString &url, const Maintenance::ProgressStep &step) {
    Database from(dbFile);
    from.setReadOnly(true);
    if (Database::inspect(dbFile) != Database::FileKind::Sqlite)
        throw DbError(QStringLiteral("找不到本程序的数据库文件 %1，没有复制。").arg(shown(dbFile)));
    from.open();
    Database to(url);
    to.open();
    Database::LongWork patience(to);
    QList<Figures> copied;
    to.transaction([&] {
        lockAll(to);
        for (const QString &table : tables()) {
            if (presentColumns(to, table).isEmpty())
                continue;
            const qint64 rows = to.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
            if (rows > 0)
                throw DbError(QStringLiteral("数据库 %1 不是空的（数据表 %2 已有 %3 行），没有复制。"
                                             "请指定一个新建的空数据库。")
                                  .arg(to.shownName(), table, QString::number(rows)));
        }
        from.readSnapshot([&] { copyAll(from, to, step); });
        copied = figures(to);
        ChangeLog(to).record(ChangeLog::Entry(ChangeLog::CopyTo, 0, QString(), QString(), QString(),
                                              {{QStringLiteral("数据库文件"), QString(), shown(dbFile)}}));
    });
    refreshStatistics(to);
    return QStringLiteral("已把 %1 复制到 %2，两边逐表核对一致：\n%3")
        .arg(shown(dbFile), to.shownName(), figureLines(copied));
}

} // namespace StoreCopy
