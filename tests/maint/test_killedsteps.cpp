#include "data/database.h"
#include "data/fonts.h"
#include "maint/maintenance.h"
#include "scriptedprompter.h"
#include "shell/formmain.h"
#include "tempdb.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#ifndef QF_MAINT_WORKER
#error "QF_MAINT_WORKER names the worker program"
#endif

namespace {

// One committed row from another program: opened, written, closed, as a
// second program saving a day would.
bool commitFromOtherProgram(const QString &file, int id) {
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=50"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("insert into worker (id, name_worker, class_worker) values (?, ?, 0)"));
            q.addBindValue(id);
            q.addBindValue(QStringLiteral("第二个程序"));
            ok = q.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return ok;
}

// What a folder holds besides the file the step is meant to leave there.
QStringList othersIn(const QString &dir, const QString &meant) {
    QStringList names = filesIn(dir);
    names.removeAll(meant);
    return names;
}

} // namespace

// A backup, compaction or restore killed with -9 at random moments while a
// second program commits rows: db.mdb stays whole, every commit the second
// program was told about is there (but for a restore, which replaces the data
// on purpose), and the next start-up sweeps what was left. The long run is
// tools/attack-maintenance.sh.
class TestKilledSteps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }

    void killedStepLosesNothing_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("backup") << "backup";
        QTest::newRow("compaction") << "compact";
        QTest::newRow("restore") << "restore";
    }
    void killedStepLosesNothing() {
        QFETCH(QString, step);
        TempDb t;
        fillSample(t);
        t.closeDb();
        QTemporaryDir out;
        const QString other = out.filePath(QStringLiteral("b.gzbk"));
        Maintenance::backup(t.file(), other);
        QRandomGenerator rng(quint32(qHash(step)));
        QList<int> committed;
        int nextId = 1000;
        QElapsedTimer spent;
        spent.start();
        int rounds = 0;
        // tools/attack-maintenance.sh sets a longer run.
        const qint64 runFor = qEnvironmentVariableIntValue("QUILLFEN_ATTACK_MS") > 0
                                  ? qEnvironmentVariableIntValue("QUILLFEN_ATTACK_MS")
                                  : 3000;
        while (spent.elapsed() < runFor || rounds < 2) {
            QProcess worker;
            worker.start(QStringLiteral(QF_MAINT_WORKER), {step, t.file(), other});
            QVERIFY(worker.waitForStarted());
            QElapsedTimer life;
            life.start();
            const int killAt = 20 + int(rng.bounded(400));
            while (life.elapsed() < killAt) {
                if (commitFromOtherProgram(t.file(), nextId))
                    committed << nextId;
                ++nextId;
            }
            worker.kill(); // SIGKILL
            worker.waitForFinished();
            ++rounds;

            Maintenance::sweepLeftovers(t.file());
            Database db(t.file());
            db.open();
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
            if (step != QLatin1String("restore")) {
                for (int id : committed)
                    QVERIFY2(db.scalar(QStringLiteral("select count(*) from worker where id = ?"), {id}).toInt() == 1,
                             qPrintable(QStringLiteral("row %1 committed, then lost (round %2)").arg(id).arg(rounds)));
            }
            committed.clear();
            db.close();
            QStringList left = filesIn(t.dir());
            left.removeAll(QStringLiteral("db.mdb"));
            for (const QString &name : left)
                QVERIFY2(name.startsWith(QStringLiteral("db.mdb.before-restore-")), qPrintable(name));
            // The backup's folder is not the data folder.
            QCOMPARE(othersIn(out.path(), QStringLiteral("b.gzbk")), QStringList());
        }
        qInfo("%d rounds", rounds);
    }

    // A backup to a folder of the user's choice, killed while its hidden
    // staged file is there: the next start of the program removes that file
    // and nothing else there; the target stays a whole backup.
    void backupKilledMidWriteLeavesNothingBesideTheTarget() {
        TempDb t;
        fillSample(t);
        addManyDays(t, 3000);
        const QStringList rows = dumpTables(t.db());
        t.closeDb();
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("五月.gzbk"));
        Maintenance::backup(t.file(), target); // the older backup, which a new one replaces
        // Look like staged files, but are not this backup's.
        QStringList bystanders{QStringLiteral(".五月.gzbk.notes.txt"), QStringLiteral(".六月.gzbk.aB3dE9"),
                               QStringLiteral("五月.gzbk.aB3dE9"), QStringLiteral(".五月.gzbk")};
        for (const QString &name : bystanders)
            writeFile(out.filePath(name), "x");
        bystanders << QFileInfo(target).fileName();
        bystanders.sort();
        const auto staged = [&] {
            QStringList names = filesIn(out.path());
            for (const QString &name : bystanders)
                names.removeAll(name);
            return names;
        };
        QStringList left;
        for (int attempt = 0; attempt < 40 && left.isEmpty(); ++attempt) {
            QProcess worker;
            worker.start(QStringLiteral(QF_MAINT_WORKER), {QStringLiteral("backup"), t.file(), target});
            QVERIFY(worker.waitForStarted());
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 2000 && staged().isEmpty())
                QThread::usleep(100);
            worker.kill();
            worker.waitForFinished();
            left = staged();
        }
        QVERIFY2(!left.isEmpty(), "no kill came while the staged file was there");
        QVERIFY2(left.first().startsWith(QStringLiteral(".五月.gzbk.")), qPrintable(left.first()));
        {
            ScriptedPrompter p;
            TFormMain w;
            QCOMPARE(p.texts(), QStringList());
        }
        QStringList after = filesIn(out.path());
        after.sort();
        QCOMPARE(after, bystanders);
        QCOMPARE(filesIn(t.dir()), QStringList{QStringLiteral("db.mdb")});
        QCOMPARE(dumpFile(target), rows);
    }
};

QTEST_MAIN(TestKilledSteps)
#include "test_killedsteps.moc"
