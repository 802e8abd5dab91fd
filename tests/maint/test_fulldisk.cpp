#include "data/database.h"
#include "maint/jetimport.h"
#include "tempdb.h"
#include "testfiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#if !defined(QF_MAINT_WORKER) || !defined(QF_FULL_DISK_LIB)
#error "QF_MAINT_WORKER names the worker program, QF_FULL_DISK_LIB the full-disk library"
#endif

namespace {

// What a maintenance step run once in a program whose disk has `freeBytes`
// left in `fullDir` printed: "ok" or its error message.
QString runOnFullDisk(const QStringList &args, const QString &fullDir, qint64 freeBytes) {
    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QF_FULL_DISK_LIB));
    env.insert(QStringLiteral("QF_FULL_DISK_DIR"), QDir(fullDir).canonicalPath());
    env.insert(QStringLiteral("QF_FULL_DISK_FREE"), QString::number(freeBytes));
    worker.setProcessEnvironment(env);
    worker.start(QStringLiteral(QF_MAINT_WORKER), args + QStringList{QStringLiteral("--once")});
    if (!worker.waitForFinished(60000))
        return QStringLiteral("<worker did not finish>");
    return QString::fromUtf8(worker.readAllStandardOutput()).trimmed();
}

// Long notes on many pages: more than SQLite keeps in its cache, so a copy
// being written spills to its file, with a journal beside it, before the end.
void addLongNotes(TempDb &t, int count) {
    t.db().transaction([&] {
        for (int i = 0; i < count; ++i)
            t.addJk(100 + i, 1, i, QStringLiteral("2012-06-01"),
                    QString(80 * 1024, QChar(u'记')).append(QString::number(i)));
    });
}

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

} // namespace

// Backup, compaction and restore on a disk that fills up part way: each says
// so ("磁盘空间不足"), db.mdb keeps every row and stays undamaged, and no
// partial file stays behind, in the data folder or in the backup's folder.
class TestFullDisk : public QObject {
    Q_OBJECT
private slots:
    void stepOnFullDiskLeavesEverythingAsItWas_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("full"); // the folder whose disk is full: "data" or "out"
        QTest::addColumn<qint64>("freeBytes");
        QTest::addColumn<bool>("olderBackup");
        QTest::addColumn<QString>("said"); // what the step prints
        const QString full = QStringLiteral("磁盘空间不足");
        QTest::newRow("backup, full part way") << "backup"
                                               << "out" << qint64(64 * 1024) << false << full;
        QTest::newRow("backup, no room at all") << "backup"
                                                << "out" << qint64(0) << false << full;
        QTest::newRow("backup over an older one") << "backup"
                                                  << "out" << qint64(64 * 1024) << true << full;
        QTest::newRow("backup, data folder full") << "backup"
                                                  << "data" << qint64(0) << false << "ok";
        QTest::newRow("compaction") << "compact"
                                    << "data" << qint64(64 * 1024) << false << full;
        QTest::newRow("compaction, no room at all") << "compact"
                                                    << "data" << qint64(0) << false << full;
        QTest::newRow("restore") << "restore"
                                 << "data" << qint64(64 * 1024) << false << full;
        QTest::newRow("restore of an old-format backup") << "restore-jet"
                                                         << "data" << qint64(8 * 1024) << false << full;
    }
    void stepOnFullDiskLeavesEverythingAsItWas() {
        QFETCH(QString, step);
        QFETCH(QString, full);
        QFETCH(qint64, freeBytes);
        QFETCH(bool, olderBackup);
        QFETCH(QString, said);
        if (step == QLatin1String("restore-jet") && !JetImport::available())
            QSKIP("built without libmdb");
        TempDb t;
        fillSample(t);
        addManyDays(t, 200);
        addLongNotes(t, 40);
        const QStringList rows = dumpTables(t.db());
        t.closeDb();
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("五月.gzbk"));
        QString other = backup;
        if (step == QLatin1String("restore")) {
            // A backup larger than the room left: the rows of a longer time.
            TempDb bigger;
            fillSample(bigger);
            addLongNotes(bigger, 60);
            bigger.closeDb();
            QVERIFY(QFile::copy(bigger.file(), backup));
        } else if (step == QLatin1String("restore-jet")) {
            other = jetFixture("sample.mdb");
        } else if (olderBackup) {
            writeFile(backup, "the older backup");
        }
        const QStringList outBefore = sorted(filesIn(out.path()));

        const QString printed = runOnFullDisk({step.section(QLatin1Char('-'), 0, 0), t.file(), other},
                                              full == "data" ? t.dir() : out.path(), freeBytes);
        QVERIFY2(printed.contains(said), qPrintable(printed));

        QCOMPARE(filesIn(t.dir()), QStringList{QStringLiteral("db.mdb")});
        Database db(t.file());
        db.open();
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(dumpTables(db), rows);
        db.close();
        if (said == QLatin1String("ok")) {
            QCOMPARE(dumpFile(backup), rows);
            return;
        }
        // The message is the user's from its first word: nothing of the program's insides before it.
        QVERIFY2(printed.front() > QChar(0x2e80), qPrintable(printed));
        QCOMPARE(sorted(filesIn(out.path())), outBefore);
        if (olderBackup)
            QCOMPARE(fileBytes(backup), QByteArray("the older backup"));
        // It names the file it could not finish: the backup written, or the one copied in.
        if (step == QLatin1String("backup") || step == QLatin1String("restore"))
            QVERIFY2(printed.contains(QDir::toNativeSeparators(backup)), qPrintable(printed));
    }

    // A report exported over an older file on a full disk says so and leaves
    // the older file as it was, with nothing beside it.
    void exportOnFullDiskKeepsTheOlderFile_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint64>("freeBytes");
        for (const char *format : {"pdf", "jpeg", "xlsx", "html"}) {
            QTest::addRow("%s, no room at all", format) << QString::fromLatin1(format) << qint64(0);
            QTest::addRow("%s, full part way", format) << QString::fromLatin1(format) << qint64(2000);
        }
    }
    void exportOnFullDiskKeepsTheOlderFile() {
        QFETCH(QString, format);
        QFETCH(qint64, freeBytes);
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("工资发放表.") + format);
        writeFile(target, "the older report");
        const QString printed =
            runOnFullDisk({QStringLiteral("export-") + format, QStringLiteral("-"), target}, out.path(), freeBytes);
        QVERIFY2(printed.contains(QStringLiteral("磁盘空间不足")), qPrintable(printed));
        QVERIFY2(printed.contains(QDir::toNativeSeparators(target)), qPrintable(printed));
        QCOMPARE(fileBytes(target), QByteArray("the older report"));
        QCOMPARE(filesIn(out.path()), QStringList{QFileInfo(target).fileName()});
    }
};

QTEST_MAIN(TestFullDisk)
#include "test_fulldisk.moc"
