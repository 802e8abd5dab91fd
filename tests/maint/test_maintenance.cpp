/*
 * Exercises the backup, restore, compaction, naming and sweeping calls of Maintenance on throwaway
 * database files. A typical test fills a TempDb, records its rows as text, closes it and hands
 * only file paths to Maintenance, then compares the rows or raw bytes found afterwards. Failures
 * are read through errorOf as message text, so the Chinese fragments compared here are part of the
 * tested behaviour. Listing the folder at the end shows whether a call left temporary or kept
 * files behind. Connections must be closed before a restore or compaction, because both refuse a
 * file that another connection is using.
 */
#include "data/database.h"
#include "data/dberror.h"
#include "maint/maintenance.h"
#include "tempdb.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A second connection to the same file, as another program would hold it.
class OtherConnection {
public:
    // The connection name is fixed, so only one of these can exist at a time. With a busy timeout
    // of 0 a locked file fails at once instead of stalling the test.
    explicit OtherConnection(const QString &file) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
        m_db.setDatabaseName(file);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(m_db.open());
    }
    // Qt wants no QSqlDatabase handle left when a connection is removed, so the member is
    // overwritten with an empty one first. Removing it earlier would make Qt warn that the
    // connection is still in use.
    ~OtherConnection() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
    }
    // The query is local, so its statement ends on return. A lock outlasts this call only if an
    // earlier call opened a transaction with "begin".
    bool run(const QString &sql) {
        QSqlQuery q(m_db);
        return q.exec(sql);
    }

private:
    QSqlDatabase m_db;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. The class has no fields, so tests pass nothing to one another.
class TestMaintenance : public QObject {
    Q_OBJECT
private slots:
    // The extension counts only in lower case and at the very end. So "/b/x.GZBK" becomes
    // "/b/x.GZBK.gzbk", and "/b/a.gzbk.old" gets a second one, while "/b/monday.gzbk" stays as
    // chosen.
    void backupNameGetsTheExtensionUnlessExact_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "/b/monday"
                               << "/b/monday.gzbk";
        QTest::newRow("exact") << "/b/monday.gzbk"
                               << "/b/monday.gzbk";
        QTest::newRow("upper case") << "/b/x.GZBK"
                                    << "/b/x.GZBK.gzbk";
        QTest::newRow("mixed case") << "/b/x.Gzbk"
                                    << "/b/x.Gzbk.gzbk";
        QTest::newRow("inside the name") << "/b/a.gzbk.old"
                                         << "/b/a.gzbk.old.gzbk";
        QTest::newRow("four letters") << "/b/a.gzb"
                                      << "/b/a.gzb.gzbk";
        QTest::newRow("chinese") << "/备份/五月.gzbk"
                                 << "/备份/五月.gzbk";
    }
    void backupNameGetsTheExtensionUnlessExact() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(Maintenance::backupName(chosen), written);
    }

    // Follows two states through two restores. After the first, the database holds "before" and
    // first.kept holds "changed"; after the second, the database holds "changed" again,
    // second.kept holds "before" and first.kept is untouched.
    void backupHoldsTheDataAndRestoreUndoesLaterChanges() {
        TempDb t;
        fillSample(t);
        const QStringList before = dumpTables(t.db());
        t.closeDb();
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("五月.gzbk"));
        Maintenance::backup(t.file(), backup);
        QCOMPARE(dumpFile(backup), before);
        // Nothing but the backup may remain in the target folder, so a temporary file left by the
        // write would show here. The Chinese name also checks that non-ASCII paths work.
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("五月.gzbk")});

        t.reopen();
        // An insert, a delete and an update, each in a different table, so a restore that misses
        // one kind of change cannot pass.
        t.addWorker(9, QStringLiteral("新人"));
        t.db().exec(QStringLiteral("delete from JK where jkid = 1"));
        t.db().exec(QStringLiteral("update salary set salary_day = 1 where id = 1"));
        const QStringList changed = dumpTables(t.db());
        t.closeDb();

        const Maintenance::Restored first = Maintenance::restore(t.file(), backup);
        QVERIFY(!first.converted.has_value());
        QCOMPARE(dumpFile(t.file()), before);
        // The replaced data stays beside it under a name of its own, and
        // restoring that file undoes the restore without losing anything.
        QVERIFY2(QFileInfo(first.kept).fileName().startsWith(QStringLiteral("db.mdb.before-restore-")),
                 qPrintable(first.kept));
        QCOMPARE(dumpFile(first.kept), changed);
        // The source is now a kept file, whose name does not end in .gzbk, so restore must not
        // insist on the extension.
        const Maintenance::Restored second = Maintenance::restore(t.file(), first.kept);
        // Both restores can fall within the same second, and the time in the name goes no finer
        // than that. The names must differ even then, or the second restore would overwrite the
        // data kept by the first.
        QVERIFY(second.kept != first.kept);
        QCOMPARE(dumpFile(t.file()), changed);
        QCOMPARE(dumpFile(second.kept), before);
        QCOMPARE(dumpFile(first.kept), changed);
        // The three are db.mdb and the two kept files.
        QCOMPARE(filesIn(t.dir()).size(), 3);
    }

    // Uses a fixed time so that the clash is certain. The first name ends in 20260305-070809; once
    // a file has that name the next gets "-2", and once that is taken too, "-3".
    void beforeRestoreNameIsNeverTaken() {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("db.mdb"));
        const QDateTime when(QDate(2026, 3, 5), QTime(7, 8, 9));
        const QString first = Maintenance::beforeRestoreName(db, when);
        QCOMPARE(first, db + QStringLiteral(".before-restore-20260305-070809"));
        writeFile(first, "older");
        const QString second = Maintenance::beforeRestoreName(db, when);
        QCOMPARE(second, first + QStringLiteral("-2"));
        writeFile(second, "older");
        QCOMPARE(Maintenance::beforeRestoreName(db, when), first + QStringLiteral("-3"));
    }

    // "damage" selects how the test spoils a good backup, and "says" is the piece of the message
    // that must come back. The pieces differ by the kind of check expected to catch the damage:
    // file type, tables and columns, length, page structure, fingerprint or text encoding.
    void restoreRefusesWhatIsNoBackup_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("says");
        QTest::newRow("text file") << "text"
                                   << "不是本程序的数据库备份";
        QTest::newRow("empty file") << "empty"
                                    << "不是本程序的数据库备份";
        QTest::newRow("missing file") << "missing"
                                      << "找不到文件";
        QTest::newRow("other tables") << "other tables"
                                      << "缺少数据表 worker_class、worker、salary、JK、temp_ffb";
        QTest::newRow("wrong columns") << "wrong columns"
                                       << "数据表 salary 缺少列 id";
        QTest::newRow("cut inside a page") << "cut odd"
                                           << "不完整";
        QTest::newRow("cut at a page end") << "cut page"
                                           << "不完整";
        // Without a trustworthy page count in its header only a full check sees it.
        QTest::newRow("cut, stale header") << "cut stale"
                                           << "已损坏";
        QTest::newRow("page overwritten") << "garbled"
                                          << "已损坏";
        // A quick check passes it; the day's rows would be found through the index no more.
        QTest::newRow("index not matching its table") << "index"
                                                      << "已损坏";
        QTest::newRow("table of a later step missing") << "no worker_leave"
                                                       << "缺少数据表 worker_leave";
        QTest::newRow("columns of a later table reordered") << "closed_period reordered"
                                                            << "数据表 closed_period 的第 2 列应为 day_from";
        QTest::newRow("change log without a column") << "change_log short"
                                                     << "数据表 change_log 缺少列 note";
        // Damage the engine's own checks pass; the backup's fingerprint does not.
        QTest::newRow("a wage changed") << "wage changed"
                                        << "其中的数据与备份时不一样";
        // C5 BC A0 for E5 BC A0 (张, in a column without an index): SQLite reads both as the same character.
        QTest::newRow("a text's bytes changed, read as the same text") << "text bytes"
                                                                       << "其中的数据与备份时不一样";
        // What a flipped low bit of a text's kind in a row's header does.
        QTest::newRow("a text become a blob of the same bytes") << "text as blob"
                                                                << "其中的数据与备份时不一样";
        QTest::newRow("fingerprint table renamed") << "check renamed"
                                                   << "其中的数据与备份时不一样";
        // A backup of a version without fingerprints: the bytes still tell.
        QTest::newRow("no fingerprint, a text's bytes changed")
            << "no check, text bytes"
            << "数据表 worker 第 1 行的列 name_worker 的文字不是有效的 UTF-8 编码";
    }
    // Each row starts from a real backup and spoils it in one of three ways: by editing its bytes
    // in memory, by running SQL on the file, or by removing it. All rows then share the checks at
    // the end, which also require the current database to be unchanged.
    void restoreRefusesWhatIsNoBackup() {
        QFETCH(QString, damage);
        QFETCH(QString, says);
        TempDb t;
        fillSample(t);
        // The extra days make the file large enough for the cuts and the overwritten page below.
        addManyDays(t, 400);
        t.closeDb();
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("b.gzbk"));
        Maintenance::backup(t.file(), backup);
        QByteArray bytes = fileBytes(backup);
        // The overwritten block starts at 6 * 4096 = 24576, the seventh page, so it must lie well
        // inside the file. A smaller backup would stop the test here instead of testing something
        // else.
        QVERIFY(bytes.size() > 16 * 4096);
        if (damage == QLatin1String("text"))
            bytes = "工资 backup\n";
        else if (damage == QLatin1String("empty"))
            bytes.clear();
        else if (damage == QLatin1String("cut odd"))
            bytes.chop(1000);
        else if (damage == QLatin1String("cut page"))
            bytes.truncate(bytes.size() / 2 / 4096 * 4096);
        else if (damage == QLatin1String("cut stale")) {
            // The integer division rounds down to a whole page. A file of 17 pages has 69632
            // bytes; half is 34816, which holds 8 full pages, so 32768 bytes remain.
            bytes.truncate(bytes.size() / 2 / 4096 * 4096);
            // SQLite believes the page count in the header only while this field equals the file
            // change counter. Changing its last byte makes SQLite take the size from the file
            // length instead, so the shortened file no longer looks too short.
            bytes[95] = char(bytes[95] ^ 0x55); // version-valid-for no longer matches
        } else if (damage == QLatin1String("garbled"))
            bytes.replace(6 * 4096, 4096, QByteArray(4096, char(0x5a)));
        // A second chain, for damage that works on the file itself. Rows that changed only "bytes"
        // match nothing here and reach the final else, which writes them out; the row "text bytes"
        // also goes there and is spoiled further down.
        if (damage == QLatin1String("other tables")) {
            // With the backup gone, SQLite creates a new, valid database at the same path, holding
            // nothing but the notes table.
            QFile::remove(backup);
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(backup);
            QVERIFY(other.open());
            QSqlQuery(other).exec(QStringLiteral("create table notes (t text)"));
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        } else if (damage == QLatin1String("wrong columns")) {
            // Starts again from a fresh file, which Database fills with its own tables on opening.
            // Only the renamed column then sets it apart from a proper database.
            QFile::remove(backup);
            Database other(backup);
            other.open();
            other.exec(QStringLiteral("alter table salary rename column id to worker"));
        } else if (damage == QLatin1String("index")) {
            breakDayIndex(backup);
            Database reopened(backup); // a quick check does not see it
            reopened.open();
            // Confirms what the row relies on. If quick_check reported this damage, the refusal
            // would no longer show that restore looks deeper.
            QCOMPARE(reopened.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        } else if (damage == QLatin1String("no worker_leave") || damage == QLatin1String("closed_period reordered") ||
                   damage == QLatin1String("change_log short")) {
            Database other(backup);
            other.open();
            if (damage == QLatin1String("no worker_leave")) {
                other.exec(QStringLiteral("drop table worker_leave"));
            } else if (damage == QLatin1String("change_log short")) {
                other.exec(QStringLiteral("alter table change_log drop column note"));
            } else {
                // Recreates the table with all four names but day_to before day_from. The order
                // alone must be enough for a refusal, as the expected message names column 2.
                other.exec(QStringLiteral("drop table closed_period"));
                other.exec(QStringLiteral("create table closed_period (period_id INTEGER, day_to TEXT,"
                                          " day_from TEXT, closed_on TEXT)"));
            }
        } else if (damage == QLatin1String("wage changed") || damage == QLatin1String("check renamed") ||
                   damage == QLatin1String("no check, text bytes") || damage == QLatin1String("text as blob")) {
            // These changes go through SQLite, so the file stays well formed and its structure
            // gives nothing away. Dropping the fingerprint table, in the last branch, leaves the
            // altered text to be found by its encoding.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(backup);
            QVERIFY(other.open());
            QSqlQuery q(other);
            if (damage == QLatin1String("wage changed"))
                QVERIFY(q.exec(QStringLiteral("update salary set salary_day = 3184 where salary_day = 3000")));
            else if (damage == QLatin1String("text as blob"))
                QVERIFY(
                    q.exec(QStringLiteral("update worker set name_worker = cast(name_worker as blob) where id = 1")));
            else if (damage == QLatin1String("check renamed"))
                QVERIFY(q.exec(QStringLiteral("alter table quillfen_backup_check rename to quillfen_backup_checj")));
            else
                QVERIFY(q.exec(QStringLiteral("drop table quillfen_backup_check")));
            // Ends the statement before the connection closes, so that nothing still holds the
            // file when restore opens it.
            q.finish();
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        } else if (damage == QLatin1String("missing"))
            QFile::remove(backup);
        else
            writeFile(backup, bytes);
        // Matches both "text bytes" and "no check, text bytes". The file is read again because the
        // second has just been changed through SQL.
        if (damage.endsWith(QLatin1String("text bytes"))) {
            bytes = fileBytes(backup);
            const qsizetype at = bytes.indexOf(QStringLiteral("张").toUtf8());
            // indexOf gives -1 when the character is missing, so this also stops the test from
            // writing before the start of the array.
            QVERIFY(at > 0);
            // Only the first of the three bytes changes, so lengths and page layout stay intact.
            // C5 BC is a complete two-byte character, which leaves A0 alone and the text invalid
            // as UTF-8.
            bytes[at] = char(0xc5);
            writeFile(backup, bytes);
        }

        // Compares raw bytes rather than rows, so a refused restore may not even touch the header
        // of the current database.
        const QByteArray current = fileBytes(t.file());
        const QString error = errorOf([&] { Maintenance::restore(t.file(), backup); });
        QVERIFY2(error.contains(says), qPrintable(error));
        // Besides the reason, the message must name the refused file in the platform's own path
        // style and say that the data was left as it was.
        QVERIFY2(error.contains(QDir::toNativeSeparators(backup)), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("保持原样")), qPrintable(error));
        QCOMPARE(fileBytes(t.file()), current);
        // A refused restore must not leave a before-restore copy or a temporary file either.
        QCOMPARE(filesIn(t.dir()), QStringList{QStringLiteral("db.mdb")});
    }

    // A backup whose fingerprint an earlier version wrote restores as before;
    // changed bytes in it are still refused.
    void backupOfAnEarlierVersion_data() {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("as written") << false;
        QTest::newRow("a text's bytes changed") << true;
    }
    void backupOfAnEarlierVersion() {
        QFETCH(bool, damaged);
        TempDb t;
        fillSample(t);
        t.closeDb();
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("v1.gzbk"));
        // The stored sample is read and written to a temporary folder, so the damaged row never
        // alters the sample itself.
        QByteArray bytes = fileBytes(QStringLiteral(QF_TEST_DATA_DIR "/backups/fingerprint-v1.gzbk"));
        if (damaged)
            bytes[bytes.indexOf(QStringLiteral("资").toUtf8())] = char(0xc8);
        writeFile(backup, bytes);
        const QByteArray current = fileBytes(t.file());
        const QString error = errorOf([&] { Maintenance::restore(t.file(), backup); });
        if (damaged) {
            // The refusal names the column with the broken text. The changed first byte turns E8
            // B5 84 into C8 B5, a complete character, and a stray 84.
            QVERIFY2(error.contains(QStringLiteral("的列 unt 的文字不是有效的 UTF-8 编码")), qPrintable(error));
            QCOMPARE(fileBytes(t.file()), current);
            QCOMPARE(filesIn(t.dir()), QStringList{QStringLiteral("db.mdb")});
            return;
        }
        // An empty message means that restore threw nothing.
        QCOMPARE(error, QString());
        QStringList rows = dumpFile(t.file());
        // The dump gives each value with its storage type, so a number that came back as text
        // would fail here although it reads the same.
        QVERIFY2(rows.contains(QStringLiteral("int:20240301 | int:1 | text:'计件工资' | real:1.5 | real:12 | real:18 | "
                                              "text:'2024-03-01'")),
                 qPrintable(rows.join(QLatin1Char('\n'))));
        Database db(t.file());
        db.open();
        // The fingerprint belongs to the backup alone; restore must not carry its table into the
        // working database.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from sqlite_master where name = 'quillfen_backup_check'")),
                 QVariant(0));
    }

    // An empty value stands for no temporary file at all, since the test writes one only when
    // there is something to put in it.
    void compactionShrinksAndKeepsEveryRow_data() {
        QTest::addColumn<QByteArray>("stale");
        QTest::newRow("no temp file") << QByteArray();
        QTest::newRow("stale temp file") << QByteArray("left over from a crash");
    }
    void compactionShrinksAndKeepsEveryRow() {
        QFETCH(QByteArray, stale);
        TempDb t;
        fillSample(t);
        addManyDays(t, 1500);
        // Deleting rows in SQLite normally leaves their pages in the file as free space. That
        // gives compaction something to remove, and the size must be measured after this step.
        t.db().exec(QStringLiteral("delete from salary where ord >= 20120201"));
        const QStringList rows = dumpTables(t.db());
        t.closeDb();
        const qint64 before = QFileInfo(t.file()).size();
        const QString temp = Maintenance::compactTempName(t.file());
        // The temporary file lies in the same folder, with "_temp" placed before the extension:
        // db.mdb gives db_temp.mdb.
        QCOMPARE(temp, QDir(t.dir()).filePath(QStringLiteral("db_temp.mdb")));
        if (!stale.isEmpty())
            writeFile(temp, stale);

        Maintenance::compact(t.file());

        // Less than a quarter of the old size must remain: a file of 400000 bytes has to end below
        // 100000.
        QVERIFY2(QFileInfo(t.file()).size() < before / 4,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(QFileInfo(t.file()).size())));
        QCOMPARE(filesIn(t.dir()), QStringList{QStringLiteral("db.mdb")});
        QCOMPARE(dumpFile(t.file()), rows);
        t.reopen();
        // The schema version and the indexes are not rows, so the comparison above says nothing
        // about them.
        QCOMPARE(t.db().scalar(QStringLiteral("PRAGMA user_version")).toInt(), Database::schemaVersion);
        // sqlite_master also lists the indexes SQLite creates itself for unique constraints. A
        // change to the schema that adds or drops an index has to change this number.
        QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index'")).toInt(), 10);
    }

    void compactionThatCannotStartLeavesTheFile() {
        TempDb t;
        fillSample(t);
        t.closeDb();
        // A folder in the temporary file's place cannot be cleared away.
        QDir(t.dir()).mkpath(QStringLiteral("db_temp.mdb/inside"));
        // Taken after the folder is in place, just before the call, so that the comparison covers
        // compaction alone.
        const QByteArray current = fileBytes(t.file());
        const QString error = errorOf([&] { Maintenance::compact(t.file()); });
        QVERIFY2(error.contains(QStringLiteral("db_temp.mdb")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("保持原样")), qPrintable(error));
        QCOMPARE(fileBytes(t.file()), current);
    }

    void backupOntoReadOnlyPlaceKeepsTheOlderBackup() {
        TempDb t;
        fillSample(t);
        t.closeDb();
        QTemporaryDir out;
        ReadOnlyPlace::openUp(t.dir());
        ReadOnlyPlace::openUp(t.file());
        const QString backup = out.filePath(QStringLiteral("old.gzbk"));
        // The older backup is plain text, so any attempt to open or replace it in place would show
        // in the byte comparison below.
        writeFile(backup, "the older backup");
        QString error;
        {
            // The block keeps the folder read-only for the backup call alone; the checks follow
            // once ro is gone.
            ReadOnlyPlace ro(out.path());
            error = errorOf([&] { Maintenance::backup(t.file(), backup); });
        }
        QVERIFY2(error.contains(QStringLiteral("备份没有完成")), qPrintable(error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(out.path())), qPrintable(error));
        QCOMPARE(fileBytes(backup), QByteArray("the older backup"));
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("old.gzbk")});
    }

    // Another connection's open transaction never reaches a backup, however
    // far it got: still in its cache, or about to commit.
    void backupHoldsOnlyCommittedData() {
        TempDb t;
        fillSample(t);
        const QStringList committed = dumpTables(t.db());
        t.closeDb();
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("b.gzbk"));
        {
            OtherConnection other(t.file());
            // "begin immediate" takes SQLite's write lock at once but still lets others read, so
            // the backup can run beside it.
            QVERIFY(other.run(QStringLiteral("begin immediate")));
            // A value that stands out in every salary row, so one leaked page would make the dumps
            // differ.
            QVERIFY(other.run(QStringLiteral("update salary set salary_day = -999999")));
            QVERIFY(other.run(QStringLiteral("insert into worker values (77, '未提交', 0)")));
            // Runs while the transaction is open and must succeed; after the rollback the source
            // has to match the same rows as the backup.
            Maintenance::backup(t.file(), backup);
            QVERIFY(other.run(QStringLiteral("rollback")));
        }
        QCOMPARE(dumpFile(backup), committed);
        QCOMPARE(dumpFile(t.file()), committed);
    }

    // Crosses both operations with three states of the file: a reader, a writer and a journal
    // lying beside it. All six must be refused at once, with the data kept.
    void compactionAndRestoreWaitForNoOtherConnection_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("other");
        QTest::newRow("compaction, other reading") << "compact"
                                                   << "read";
        QTest::newRow("compaction, other writing") << "compact"
                                                   << "write";
        QTest::newRow("compaction, journal left") << "compact"
                                                  << "journal";
        QTest::newRow("restore, other reading") << "restore"
                                                << "read";
        QTest::newRow("restore, other writing") << "restore"
                                                << "write";
        QTest::newRow("restore, journal left") << "restore"
                                               << "journal";
    }
    void compactionAndRestoreWaitForNoOtherConnection() {
        QFETCH(QString, step);
        QFETCH(QString, other);
        TempDb t;
        fillSample(t);
        t.closeDb();
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("b.gzbk"));
        Maintenance::backup(t.file(), backup);
        t.reopen();
        // Worker 8 is added after the backup, so a restore that went ahead in spite of the other
        // connection would lose this row and be noticed.
        t.addWorker(8, QStringLiteral("备份后"));
        t.closeDb();
        const QStringList rows = dumpFile(t.file());
        QString error;
        {
            OtherConnection o(t.file());
            if (other == QLatin1String("read")) {
                // Without the transaction the read lock would end with the select. Inside it,
                // SQLite holds the lock until the connection closes at the end of the block.
                QVERIFY(o.run(QStringLiteral("begin")));
                QVERIFY(o.run(QStringLiteral("select count(*) from salary")));
            } else if (other == QLatin1String("write")) {
                QVERIFY(o.run(QStringLiteral("begin immediate")));
                QVERIFY(o.run(QStringLiteral("insert into worker values (78, '写入中', 0)")));
            } else {
                // No statement runs on the other connection here; the file named like SQLite's
                // rollback journal must be reason enough to refuse.
                writeFile(t.file() + QStringLiteral("-journal"), QByteArray(512, 'j'));
            }
            error = errorOf([&] {
                if (step == QLatin1String("compact"))
                    Maintenance::compact(t.file());
                else
                    Maintenance::restore(t.file(), backup);
            });
            // The other program's commit must still work after the refusal, and it has to happen
            // before the block ends and closes the connection.
            if (other == QLatin1String("write"))
                QVERIFY(o.run(QStringLiteral("commit")));
        }
        // Clears the planted journal so that it neither affects the dump nor appears in the folder
        // listing. In the other cases there is normally nothing to remove, and the result is
        // ignored.
        QFile::remove(t.file() + QStringLiteral("-journal"));
        QVERIFY2(error.contains(other == QLatin1String("journal") ? QStringLiteral("日志文件")
                                                                  : QStringLiteral("另一个程序")),
                 qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("保持原样")), qPrintable(error));
        // In the writing case the committed worker 78 belongs in the result, directly after worker
        // 8. If that row were missing, indexOf would give -1, the new row would go to the front
        // and the comparison would fail.
        QStringList expected = rows;
        if (other == QLatin1String("write"))
            expected.insert(expected.indexOf(QStringLiteral("int:8 | text:'备份后' | int:0")) + 1,
                            QStringLiteral("int:78 | text:'写入中' | int:0"));
        QCOMPARE(dumpFile(t.file()), expected);
        QCOMPARE(filesIn(t.dir()), QStringList{QStringLiteral("db.mdb")});
    }

#ifdef Q_OS_UNIX
    // A db.mdb that is a link stays one; the file it points to gets the new
    // contents and keeps its mode.
    void linkedDatabaseStaysALink() {
        TempDb t;
        fillSample(t);
        const QStringList rows = dumpTables(t.db());
        t.closeDb();
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath(QStringLiteral("wages.sqlite"));
        // The data moves to another folder under another name, so results tied to the link can be
        // told from results tied to its target.
        QVERIFY(QFile::rename(t.file(), real));
        QVERIFY(QFile::link(real, t.file()));
        // Sets a mode that a newly created file is unlikely to have, so a replacement that did not
        // copy it would show.
        QVERIFY(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        // Read back instead of reusing the flags above, because Qt also reports what the current
        // user may do.
        const auto perms = QFile::permissions(real);
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("b.gzbk"));
        Maintenance::backup(t.file(), backup);

        Maintenance::compact(t.file());
        QVERIFY(QFileInfo(t.file()).isSymLink());
        QCOMPARE(QFileInfo(t.file()).symLinkTarget(), real);
        QCOMPARE(QFile::permissions(real), perms);
        QCOMPARE(dumpFile(t.file()), rows);

        const Maintenance::Restored r = Maintenance::restore(t.file(), backup);
        QVERIFY(QFileInfo(t.file()).isSymLink());
        QCOMPARE(QFileInfo(t.file()).symLinkTarget(), real);
        QCOMPARE(QFile::permissions(real), perms);
        QCOMPARE(dumpFile(real), rows);
        // The kept file takes its name and folder from the target, wages.sqlite, and not from the
        // link db.mdb.
        QVERIFY2(r.kept.startsWith(real + QStringLiteral(".before-restore-")), qPrintable(r.kept));
    }
#endif

    // Every file holds the same single byte, so the name alone decides what is swept.
    void sweepRemovesOnlyLeftOvers() {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("db.mdb"));
        // Leftovers are the compaction file, dot files ending in six random characters, and the
        // journals of both.
        const QStringList leftOvers{QStringLiteral("db_temp.mdb"), QStringLiteral("db_temp.mdb-journal"),
                                    QStringLiteral(".db.mdb.aB3dE9"), QStringLiteral(".db.mdb.aB3dE9-journal"),
                                    QStringLiteral(".db.mdb.before-restore-20260101-101010.Xy12zZ")};
        // These are near misses that must survive. A before-restore file without the leading dot
        // and random ending is kept user data, and ".db.mdb.notes.txt" shares the prefix but not
        // the six-character ending.
        const QStringList kept{QStringLiteral("db.mdb"),
                               QStringLiteral("db.mdb.before-restore-20260101-101010"),
                               QStringLiteral("db.mdb.jet"),
                               QStringLiteral("五月.gzbk"),
                               QStringLiteral(".db.mdb.notes.txt"),
                               QStringLiteral(".quillfen.lock")};
        for (const QString &name : leftOvers + kept)
            writeFile(dir.filePath(name), "x");
        // The result has one entry for each removed file, five here.
        QCOMPARE(Maintenance::sweepLeftovers(db).size(), leftOvers.size());
        QStringList expected = kept, left = filesIn(dir.path());
        // Both lists are sorted because only the set of names matters, not the order of listing.
        expected.sort();
        left.sort();
        QCOMPARE(left, expected);
    }
};

QTEST_MAIN(TestMaintenance)
#include "test_maintenance.moc"
