#include "adjust/jkstore.h"
#include "data/changelog.h"
#include "data/closedperiods.h"
#include "data/database.h"
#include "data/fonts.h"
#include "maint/jetimport.h"
#include "maint/storecopy.h"
#include "payout/bankstore.h"
#include "scriptedprompter.h"
#include "settle/closingstore.h"
#include "settle/netpaystore.h"
#include "shell/formmain.h"
#include "staff/staffstore.h"
#include "tempdb.h"
#include "testfiles.h"

#include <QDir>
#include <QSqlRecord>
#include <QToolButton>
#include <QtTest>

// The data of one store moved to the other and back: a backup of the server is
// an SQLite file any single desk opens, a restore loads such a file, and a
// single desk's db.mdb moves up onto an empty server. Every case runs on the
// file store and on the server.
namespace {

// Every row of every table in the order written, each value with its kind, in
// words that do not depend on the store ("n:0.3", "t:张三", "null").
QStringList contents(Database &db) {
    const QList<QPair<QString, QString>> tables{
        {QStringLiteral("worker_class"), QStringLiteral("class_id, class_name")},
        {QStringLiteral("worker"), QStringLiteral("id, name_worker, class_worker")},
        {QStringLiteral("salary"), QStringLiteral("ord, id, unt, salary_unt, worknum, salary_day, day")},
        {QStringLiteral("JK"), QStringLiteral("jkid, id, money, jkdate, expn")},
        {QStringLiteral("temp_ffb"), QStringLiteral("xu, workername, classname, worknum, bsc, jl, kf, \"real\"")},
        {QStringLiteral("worker_leave"), QStringLiteral("id, left_day")},
        {QStringLiteral("closed_period"), QStringLiteral("period_id, day_from, day_to, closed_on")},
        {QStringLiteral("closed_pay"), QStringLiteral("period_id, xu, id, workername, worknum, bsc, jl, kf, \"real\"")},
    };
    // The tables from earned to paid, every column.
    QList<QPair<QString, QString>> all = tables;
    for (const Database::TableSpec &spec : Database::schemaTables())
        if (spec.sinceVersion == Database::netPayStep || spec.sinceVersion == Database::netCarryStep)
            all.append({spec.name, spec.columns.join(QStringLiteral(", "))});
    QStringList out;
    for (const auto &[table, columns] : all) {
        const bool ordered = Database::tableNames().contains(table);
        QSqlQuery q = db.exec(QStringLiteral("select %1 from %2 order by %3")
                                  .arg(columns, table, ordered ? QStringLiteral("rowid") : QStringLiteral("1, 2")));
        out << table;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                values << (v.isNull()                         ? QStringLiteral("null")
                           : v.typeId() == QMetaType::QString ? QStringLiteral("t:") + v.toString()
                                                              : QStringLiteral("n:") + v.toString());
            }
            out << values.join(QStringLiteral(" | "));
        }
    }
    return out;
}

QStringList contentsOf(const QString &location) {
    Database db(location);
    db.open();
    return contents(db);
}

// The sample plus what only later versions keep: a leaver, a closed month, and
// rows written out of day order (the order written must survive the move).
void fillAll(TempDb &t) {
    fillSample(t);
    t.addSalary(1, QStringLiteral("2012-04-30"), QStringLiteral("件"), 1.0 / 3, 3, 1);
    t.addSalary(2, QStringLiteral("2012-04-01"), QStringLiteral("件"), 0.045, 1111, 49.995);
    t.db().exec(QStringLiteral("insert into worker_leave (id, left_day) values (?, ?)"),
                {4, QStringLiteral("2012-05-31")});
    // An advance, a standing deduction and a bank account: April's closing
    // records the take-back and the month taken.
    NetPayStore net(t.db());
    Advance a;
    a.workerId = 1;
    a.day = QDate(2012, 4, 2);
    a.amount = Money::fromMillionths(500 * Money::kScale);
    a.method = QStringLiteral("现金");
    net.addAdvance(a);
    StandingDeduction rent;
    rent.item = QStringLiteral("住宿费");
    rent.monthly = Money::fromMillionths(Money::kScale / 2);
    rent.monthFrom = QStringLiteral("2012-04");
    net.saveStanding(2, {rent});
    BankStore(t.db()).setAccount({1, QStringLiteral("农行"), QStringLiteral("0123456789012345678"), QString()});
    ClosingStore(t.db()).close(QDate(2012, 4, 1), QDate(2012, 4, 30));
}

// The change log as "action worker" lines, in the order written.
QStringList logOf(Database &db) {
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("select action, worker_name from change_log order by rowid"));
    while (q.next())
        out << (q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString()).trimmed();
    return out;
}

QStringList logOf(const QString &location) {
    Database db(location);
    db.open();
    return logOf(db);
}

QString newEmptyStore(const TempDb &t, QString *serverName) {
    if (t.isServer())
        return TempDb::createServerDatabase(serverName);
    return QDir(t.dir()).filePath(QStringLiteral("second.mdb"));
}

} // namespace

class TestStoreCopy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }

    void backupAndRestoreKeepEveryValueAndTheOrder() {
        TempDb t;
        fillAll(t);
        // More rows than one statement carries to the server, every one different.
        for (int k = 1; k <= 700; ++k)
            t.addSalary(1 + k % 3, QStringLiteral("2012-06-%1").arg(1 + k % 28, 2, 10, QLatin1Char('0')),
                        QStringLiteral("件"), k / 7.0, k, k * 1.01);
        const QStringList before = contents(t.db());
        QVERIFY(
            before.contains(QStringLiteral("n:20120401 | n:2 | t:件 | n:0.045 | n:1111 | n:49.995 | t:2012-04-01")));
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("monday.gzbk"));
        StoreCopy::backupServer(t.db(), file, t.dir());
        // An SQLite file that a single desk accepts as a backup.
        QCOMPARE(Database::inspect(file), Database::FileKind::Sqlite);
        Maintenance::checkDatabaseFile(file);
        QCOMPARE(contentsOf(file), before);
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("monday.gzbk")});

        // Later work, then back to Monday.
        t.addWorker(7, QStringLiteral("新来的"));
        t.db().exec(QStringLiteral("delete from salary where id = ?"), {2});
        const QStringList later = contents(t.db());
        QTemporaryDir keep;
        const Maintenance::Restored r = StoreCopy::restoreServer(t.db(), file, keep.path());
        QCOMPARE(contents(t.db()), before);
        // What the restore replaced is kept as a backup of its own.
        QVERIFY2(r.kept.startsWith(keep.filePath(QStringLiteral("db.mdb.before-restore-"))), qPrintable(r.kept));
        QCOMPARE(filesIn(keep.path()), QStringList{QFileInfo(r.kept).fileName()});
        QCOMPARE(contentsOf(r.kept), later);
        // Rows written after the restore still come after the restored ones.
        t.addSalary(1, QStringLiteral("2012-01-01"), QStringLiteral("件"), 1, 1, 1);
        QCOMPARE(contents(t.db()).indexOf(QStringLiteral("n:20120101 | n:1 | t:件 | n:1 | n:1 | n:1 | t:2012-01-01")),
                 before.indexOf(QStringLiteral("JK")));
    }

    void failedRestoreChangesNothing_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong columns") << "columns"
                                       << "数据表 salary";
        QTest::newRow("not a database") << "text"
                                        << "不是本程序的数据库备份";
        QTest::newRow("store refuses a row") << "refuse"
                                             << "refused";
    }
    void failedRestoreChangesNothing() {
        QFETCH(QString, damage);
        QFETCH(QString, expected);
        TempDb t;
        fillAll(t);
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("b.gzbk"));
        StoreCopy::backupServer(t.db(), file, t.dir());
        t.addWorker(7, QStringLiteral("新来的"));
        const QStringList now = contents(t.db());
        if (damage == QLatin1String("columns")) {
            Database b(file);
            b.open();
            b.exec(QStringLiteral("alter table salary rename column worknum to qty"));
        } else if (damage == QLatin1String("text")) {
            writeFile(file, "not a backup\n");
        } else {
            t.refuse(QStringLiteral("no_jk"), QStringLiteral("INSERT"), QStringLiteral("JK"));
        }
        QTemporaryDir keep;
        const QString error = errorOf([&] { StoreCopy::restoreServer(t.db(), file, keep.path()); });
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("没有恢复")), qPrintable(error));
        QCOMPARE(contents(t.db()), now);
        QCOMPARE(filesIn(keep.path()), QStringList());
    }

    // An old-format backup is converted first, and the store then holds what
    // a single desk's restore of it holds.
    void jetBackupRestoresAsOnADesk() {
        if (!JetImport::available())
            QSKIP("built without libmdb");
        TempDb t;
        fillAll(t);
        QTemporaryDir keep;
        // Shown what was read and declined: nothing changes, nothing is kept.
        const QStringList now = contents(t.db());
        QList<JetImport::Summary> seen;
        const auto review = [&seen](bool answer) {
            return [&seen, answer](const JetImport::Summary &s) {
                seen << s;
                return answer;
            };
        };
        QVERIFY(StoreCopy::restoreServer(t.db(), jetFixture("awkward.mdb"), keep.path(), {}, review(false)).declined);
        QCOMPARE(contents(t.db()), now);
        QCOMPARE(filesIn(keep.path()), QStringList());
        const Maintenance::Restored r =
            StoreCopy::restoreServer(t.db(), jetFixture("awkward.mdb"), keep.path(), {}, review(true));
        QVERIFY(!r.declined);
        QVERIFY(r.converted);
        QVERIFY2(JetImport::countLines(*r.converted).contains(QStringLiteral("salary：5 条")),
                 qPrintable(JetImport::countLines(*r.converted)));
        QTemporaryDir desk;
        const QString file = desk.filePath(QStringLiteral("db.mdb"));
        Maintenance::restore(file, jetFixture("awkward.mdb"), {}, review(true));
        QCOMPARE(contents(t.db()), contentsOf(file));
        // The same figures for the user to check, whichever the store.
        QCOMPARE(seen.size(), 3);
        for (const JetImport::Summary &s : seen) {
            QCOMPARE(s.counts, seen[0].counts);
            QCOMPARE(s.months.size(), 4);
            QCOMPARE(s.months[2].wages, seen[0].months[2].wages);
        }
        QCOMPARE(filesIn(keep.path()), QStringList{QFileInfo(r.kept).fileName()});
    }

    void copyToMovesADeskUpOnlyIntoAnEmptyStore() {
        TempDb t;
        fillAll(t);
        QTemporaryDir out;
        const QString deskFile = out.filePath(QStringLiteral("db.mdb"));
        StoreCopy::backupServer(t.db(), deskFile, t.dir()); // the single desk's file
        const QStringList desk = contentsOf(deskFile);
        QString serverName;
        const QString target = newEmptyStore(t, &serverName);
        const QString report = StoreCopy::copyTo(deskFile, target);
        QVERIFY2(report.contains(QStringLiteral("两边逐表核对一致")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("salary：5 行，金额合计 3,038.75")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("closed_pay：3 行")), qPrintable(report));
        QCOMPARE(contentsOf(target), desk);
        // A second run never mixes two workshops.
        const QString again = errorOf([&] { StoreCopy::copyTo(deskFile, target); });
        QVERIFY2(again.contains(QStringLiteral("不是空的（数据表 worker_class 已有 2 行）")), qPrintable(again));
        QCOMPARE(contentsOf(target), desk);
        if (!serverName.isEmpty())
            TempDb::dropServerDatabase(serverName);
    }

    // What a closing carried in and on (carry_taken, closed_owed) moves with the
    // data: into a backup, back by a restore, and up by --copy-to.
    void carriedAmountsMoveWithTheData() {
        TempDb t;
        fillAll(t);
        StandingDeduction rent;
        rent.item = QStringLiteral("住宿费");
        rent.monthly = Money::fromMillionths(100000 * Money::kScale);
        rent.monthFrom = QStringLiteral("2012-05");
        NetPayStore(t.db()).saveStanding(3, {rent});
        ClosingStore(t.db()).close(QDate(2012, 5, 1), QDate(2012, 5, 31));
        QVERIFY(t.count(QStringLiteral("carry_taken")) > 0);
        QCOMPARE(t.count(QStringLiteral("closed_owed")), 1);
        const QStringList before = contents(t.db());
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("may.gzbk"));
        StoreCopy::backupServer(t.db(), file, t.dir());
        Maintenance::checkDatabaseFile(file);
        QCOMPARE(contentsOf(file), before);
        NetPayStore(t.db()).saveStanding(3, {});
        ClosingStore(t.db()).reopen(ClosedPeriods::all(t.db()).last().id, QStringLiteral("改正"));
        QCOMPARE(t.count(QStringLiteral("closed_owed")), 0);
        QTemporaryDir keep;
        StoreCopy::restoreServer(t.db(), file, keep.path());
        QCOMPARE(contents(t.db()), before);
        QString serverName;
        const QString target = newEmptyStore(t, &serverName);
        const QString report = StoreCopy::copyTo(file, target);
        QVERIFY2(report.contains(QStringLiteral("closed_owed：1 行")), qPrintable(report));
        QCOMPARE(contentsOf(target), before);
        if (!serverName.isEmpty())
            TempDb::dropServerDatabase(serverName);
    }

    // The change log moves with the data: a backup holds it, a restore brings
    // back the backup's history with the restore added (the replaced log stays
    // in the file kept), a compaction and a copy onto the server add their own
    // entries. A backup of a version before the log restores with only the
    // restore in it.
    void changeLogMovesWithTheData_data() {
        QTest::addColumn<bool>("oldBackup");
        QTest::newRow("backup with its log") << false;
        QTest::newRow("backup from before the log") << true;
    }
    void changeLogMovesWithTheData() {
        QFETCH(bool, oldBackup);
        TempDb t;
        fillAll(t);
        StaffStore(t.db()).addWorker(QStringLiteral("孙七"), 0);
        JkStore(t.db()).addBatch({1}, 5, QStringLiteral("2012-05-20"), QStringLiteral("加班"));
        const QStringList atBackup = logOf(t.db());
        QCOMPARE(atBackup, (QStringList{"新增借支 张三", "修改代扣 李四", "修改银行账户 张三", "结账", "新增员工 孙七",
                                        "新增奖扣 张三"}));
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("b.gzbk"));
        if (t.isServer())
            StoreCopy::backupServer(t.db(), backup, t.dir());
        else
            Maintenance::backup(t.file(), backup);
        QCOMPARE(logOf(backup), atBackup);
        if (oldBackup) {
            Database b(backup);
            b.open();
            b.exec(QStringLiteral("drop table change_log"));
            b.exec(QStringLiteral("PRAGMA user_version = 4"));
            b.exec(QStringLiteral("drop table quillfen_backup_check"));
        }
        StaffStore(t.db()).addWorker(QStringLiteral("后来的"), 0);

        QString kept;
        if (t.isServer()) {
            kept = StoreCopy::restoreServer(t.db(), backup, t.dir()).kept;
        } else {
            t.closeDb();
            kept = Maintenance::restore(t.file(), backup).kept;
            t.reopen();
        }
        const QStringList restored = oldBackup ? QStringList{"恢复"} : atBackup + QStringList{"恢复"};
        QCOMPARE(logOf(t.db()), restored);
        const ChangeLog::Stored last = ChangeLog(t.db()).find({}, 1).first();
        QCOMPARE(last.entry.fields, (QList<ChangeLog::Field>{{"备份文件", "", QDir::toNativeSeparators(backup)}}));
        QCOMPARE(last.entry.note, QStringLiteral("恢复前的数据保留在 %1").arg(QDir::toNativeSeparators(kept)));
        QCOMPARE(logOf(kept), atBackup + QStringList{"新增员工 后来的"});

        if (t.isServer()) {
            StoreCopy::compactServer(t.db());
        } else {
            t.closeDb();
            Maintenance::compact(t.file());
            t.reopen();
        }
        QCOMPARE(logOf(t.db()), restored + QStringList{"压缩"});
        if (!t.isServer())
            QVERIFY(ChangeLog(t.db()).find({}, 1).first().entry.note.startsWith(QStringLiteral("压缩前 0.")));

        // The log goes up onto the server with the rest.
        const QString deskFile = out.filePath(QStringLiteral("db.mdb"));
        if (t.isServer())
            StoreCopy::backupServer(t.db(), deskFile, t.dir());
        else
            QVERIFY(QFile::copy(t.file(), deskFile));
        QString serverName;
        const QString target = newEmptyStore(t, &serverName);
        StoreCopy::copyTo(deskFile, target);
        QCOMPARE(logOf(target), restored + (QStringList{"压缩", "复制到服务器"}));
        if (!serverName.isEmpty())
            TempDb::dropServerDatabase(serverName);
    }

    // On the server the tool bar's backup and restore work on the server's
    // data, with the same questions and notices as on a single desk.
    void toolBarBackupAndRestoreOnTheServer() {
        TempDb t;
        if (!t.isServer())
            QSKIP("the file store's tool bar has tests of its own");
        fillAll(t);
        const QStringList before = contents(t.db());
        QTemporaryDir out;
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        p.answerFile(out.filePath(QStringLiteral("monday")));
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btnBack")), Qt::LeftButton);
        QCOMPARE(p.texts(),
                 (QStringList{QStringLiteral("*.gzbk"),
                              QStringLiteral("备份完成\n备份文件：%1")
                                  .arg(QDir::toNativeSeparators(out.filePath(QStringLiteral("monday.gzbk"))))}));
        QCOMPARE(contentsOf(out.filePath(QStringLiteral("monday.gzbk"))), before);

        w.database().exec(QStringLiteral("delete from salary"));
        p.clear();
        p.answerFile(out.filePath(QStringLiteral("monday.gzbk")));
        p.answer(QMessageBox::Yes);
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btnRe")), Qt::LeftButton);
        const QStringList kept = QDir(t.dir()).entryList({QStringLiteral("db.mdb.before-restore-*")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(p.texts(), (QStringList{QStringLiteral("*.gzbk"), QStringLiteral("确实要恢复回以往数据吗"),
                                         QStringLiteral("恢复完成\n恢复前的数据保留在文件 %1 中。")
                                             .arg(QDir::toNativeSeparators(QDir(t.dir()).filePath(kept[0])))}));
        QCOMPARE(p.unexpected, 0);
        QCOMPARE(contents(w.database()), before);
        QCOMPARE(w.statusText(), QStringLiteral("进入员工管理界面，共有员工3人。"));
    }
};

QTEST_MAIN(TestStoreCopy)
#include "test_storecopy.moc"
