#include "data/database.h"
#include "data/dberror.h"
#include "maint/maintenance.h"
#include "tempdb.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fills salary with enough rows that the file spans many pages.
void addManyDays(TempDb &t, int days) {
    t.db().transaction([&] {
        const QDate first(2012, 1, 1);
        for (int i = 0; i < days; ++i)
            for (int id = 1; id <= 5; ++id)
                t.addSalary(id, first.addDays(i).toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("计件工资"),
                            1.5, i % 13, 1.5 * (i % 13));
    });
}

} // namespace

class TestMaintenance : public QObject {
    Q_OBJECT
private slots:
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

    void backupIsAByteCopyAndRestoreUndoesLaterChanges() {
        TempDb t;
        fillSample(t);
        const QStringList before = dumpTables(t.db());
        t.closeDb();
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("五月.gzbk"));
        Maintenance::backup(t.file(), backup);
        QCOMPARE(fileBytes(backup), fileBytes(t.file()));
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("五月.gzbk")});

        t.reopen();
        t.addWorker(9, QStringLiteral("新人"));
        t.db().exec(QStringLiteral("delete from JK where jkid = 1"));
        t.db().exec(QStringLiteral("update salary set salary_day = 1 where id = 1"));
        const QStringList changed = dumpTables(t.db());
        t.closeDb();

        QVERIFY(!Maintenance::restore(t.file(), backup).has_value());
        QCOMPARE(dumpFile(t.file()), before);
        // The replaced data stays beside it, and restoring that file undoes the restore.
        const QString kept = Maintenance::beforeRestoreName(t.file());
        QCOMPARE(dumpFile(kept), changed);
        Maintenance::restore(t.file(), kept);
        QCOMPARE(dumpFile(t.file()), changed);
        QCOMPARE(dumpFile(kept), before);
        QCOMPARE(filesIn(t.dir()), (QStringList{QStringLiteral("db.mdb"), QStringLiteral("db.mdb.before-restore")}));
    }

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
        QTest::newRow("cut inside a page") << "cut odd"
                                           << "不完整";
        QTest::newRow("cut at a page end") << "cut page"
                                           << "不完整";
        // Without a trustworthy page count in its header only a full check sees it.
        QTest::newRow("cut, stale header") << "cut stale"
                                           << "已损坏";
        QTest::newRow("page overwritten") << "garbled"
                                          << "已损坏";
    }
    void restoreRefusesWhatIsNoBackup() {
        QFETCH(QString, damage);
        QFETCH(QString, says);
        TempDb t;
        fillSample(t);
        addManyDays(t, 400);
        t.closeDb();
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("b.gzbk"));
        Maintenance::backup(t.file(), backup);
        QByteArray bytes = fileBytes(backup);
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
            bytes.truncate(bytes.size() / 2 / 4096 * 4096);
            bytes[95] = char(bytes[95] ^ 0x55); // version-valid-for no longer matches
        } else if (damage == QLatin1String("garbled"))
            bytes.replace(6 * 4096, 4096, QByteArray(4096, char(0x5a)));
        if (damage == QLatin1String("other tables")) {
            QFile::remove(backup);
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(backup);
            QVERIFY(other.open());
            QSqlQuery(other).exec(QStringLiteral("create table notes (t text)"));
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        } else if (damage == QLatin1String("missing"))
            QFile::remove(backup);
        else
            writeFile(backup, bytes);

        const QByteArray current = fileBytes(t.file());
        const QString error = errorOf([&] { Maintenance::restore(t.file(), backup); });
        QVERIFY2(error.contains(says), qPrintable(error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(backup)), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("保持原样")), qPrintable(error));
        QCOMPARE(fileBytes(t.file()), current);
        QCOMPARE(filesIn(t.dir()), QStringList{QStringLiteral("db.mdb")});
    }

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
        t.db().exec(QStringLiteral("delete from salary where ord >= 20120201"));
        const QStringList rows = dumpTables(t.db());
        t.closeDb();
        const qint64 before = QFileInfo(t.file()).size();
        const QString temp = Maintenance::compactTempName(t.file());
        QCOMPARE(temp, QDir(t.dir()).filePath(QStringLiteral("db_temp.mdb")));
        if (!stale.isEmpty())
            writeFile(temp, stale);

        Maintenance::compact(t.file());

        QVERIFY2(QFileInfo(t.file()).size() < before / 4,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(QFileInfo(t.file()).size())));
        QCOMPARE(filesIn(t.dir()), QStringList{QStringLiteral("db.mdb")});
        QCOMPARE(dumpFile(t.file()), rows);
        t.reopen();
        QCOMPARE(t.db().scalar(QStringLiteral("PRAGMA user_version")).toInt(), Database::schemaVersion);
        QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index'")).toInt(), 5);
    }

    void compactionThatCannotStartLeavesTheFile() {
        TempDb t;
        fillSample(t);
        t.closeDb();
        // A folder in the temporary file's place cannot be cleared away.
        QDir(t.dir()).mkpath(QStringLiteral("db_temp.mdb/inside"));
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
        writeFile(backup, "the older backup");
        QString error;
        {
            ReadOnlyPlace ro(out.path());
            error = errorOf([&] { Maintenance::backup(t.file(), backup); });
        }
        QVERIFY2(error.contains(QStringLiteral("备份没有完成")), qPrintable(error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(out.path())), qPrintable(error));
        QCOMPARE(fileBytes(backup), QByteArray("the older backup"));
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("old.gzbk")});
    }
};

QTEST_MAIN(TestMaintenance)
#include "test_maintenance.moc"
