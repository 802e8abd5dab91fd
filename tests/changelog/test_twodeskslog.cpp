// Two clerks on two desks of one workshop: A changes a quantity, B a reward,
// A closes the month, B reopens it with a reason and changes a price. The log
// window on either desk shows each change with desk, user, time and before
// and after, and nothing else; a save that was refused left no entry; the log
// of a restored backup holds the backup's history and the restore. On the
// server each clerk logs in with a role of his own, set up as the README
// says: the program does all of it without ever changing the log.

#include "adjust/jkstore.h"
#include "changelog/changelogmodel.h"
#include "changelog/changelogwindow.h"
#include "daily/daysheet.h"
#include "data/changelog.h"
#include "data/serverurl.h"
#include "maint/maintenance.h"
#include "maint/storecopy.h"
#include "scriptedprompter.h"
#include "settle/closingstore.h"
#include "staff/sqlrows.h"
#include "staff/staffstore.h"
#include "tempdb.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <functional>

namespace {

const QDateTime kDay(QDate(2026, 11, 12), QTime(9, 0));

// The README's grants, with the group role's name made unique to this run.
void grantClerks(Database &owner, const QString &group, const QStringList &clerks) {
    QFile f(QStringLiteral(QF_SOURCE_DIR "/docs/server-clerks.sql"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString sql = QString::fromUtf8(f.readAll());
    sql.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    sql.replace(QRegularExpression(QStringLiteral("\\bclerks\\b")), group);
    for (const QString &statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty())
            owner.exec(statement.trimmed());
    for (const QString &clerk : clerks)
        owner.exec(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2").arg(clerk, group));
}

void dropClerks(Database &owner, const QString &group, const QStringList &clerks) {
    for (const QString &role : clerks + QStringList{group}) {
        owner.exec(QStringLiteral("DROP OWNED BY %1").arg(role));
        owner.exec(QStringLiteral("DROP ROLE %1").arg(role));
    }
}

// A desk: its own connection, under its clerk's role on the server.
std::unique_ptr<Database> desk(const TempDb &t, const QString &name, const QString &role) {
    QString location = t.location();
    if (t.isServer()) {
        ServerUrl url = *ServerUrl::parse(location);
        url.user = role;
        location = url.full();
    }
    auto db = std::make_unique<Database>(location);
    db->setDeskName(name);
    db->open();
    return db;
}

// Row i of the day sheet: its four values changed, then saved.
void saveDay(Database &db, int row, const QString &price, const QString &quantity, const QString &wage) {
    DaySheet sheet(db);
    sheet.load(kDay);
    sheet.setDayValues(row, QStringLiteral("件"), price, quantity, wage);
    sheet.save();
}

// What the log window of a desk lists: "action employee desk user | changes | note".
QStringList windowOf(Database &db) {
    AppContext ctx;
    ctx.db = &db;
    ChangeLogWindow w(ctx);
    QStringList out;
    const ChangeLogModel *m = w.model();
    for (const ChangeLog::Stored &s : m->entries()) {
        QStringList changes;
        for (const ChangeLog::Field &f : s.entry.fields)
            if (f.changed())
                changes << QStringLiteral("%1 %2→%3").arg(f.name, f.before, f.after);
        out << QStringLiteral("%1 %2 %3 %4 | %5 | %6")
                   .arg(s.entry.action, s.entry.workerName, s.desk, s.user,
                        changes.mid(0, 3).join(QStringLiteral("，")), s.entry.note);
        // The time is the change's: within the test's run.
        if (std::abs(s.when.secsTo(QDateTime::currentDateTime())) > 120)
            out << QStringLiteral("time off: ") + s.timeText;
    }
    return out;
}

} // namespace

class TestTwoDesksLog : public QObject {
    Q_OBJECT
private slots:
    void twoClerksOnTwoDesks() {
        ScriptedPrompter prompter; // an error box would say what failed, and never block
        TempDb t;
        t.addWorker(1, QStringLiteral("王伟"));
        t.addWorker(2, QStringLiteral("李娜"));
        t.addSalary(1, kDay.date().toString(Qt::ISODate), QStringLiteral("件"), 2, 100, 200);
        t.addJk(1, 2, 10, QStringLiteral("2026-11-05"), QStringLiteral("全勤"));
        const QString tag = QString::number(QCoreApplication::applicationPid());
        const QString group = QStringLiteral("clerks_") + tag;
        const QString roleA = QStringLiteral("clerk_a_") + tag, roleB = QStringLiteral("clerk_b_") + tag;
        if (t.isServer())
            grantClerks(t.db(), group, {roleA, roleB});
        const QString userA = t.isServer() ? roleA : ChangeLog::systemUser();
        const QString userB = t.isServer() ? roleB : ChangeLog::systemUser();
        {
            auto a = desk(t, QStringLiteral("办公室"), roleA);
            auto b = desk(t, QStringLiteral("车间"), roleB);
            saveDay(*a, 0, QStringLiteral("2"), QStringLiteral("120"), QStringLiteral("240"));
            JkStore(*b).modify(1, 20, QStringLiteral("全勤"));
            ClosingStore(*a).close(QDate(2026, 11, 1), QDate(2026, 11, 30));
            // B's save into the closed month is refused and leaves nothing.
            try {
                saveDay(*b, 1, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
                QFAIL("a day of a closed month was saved");
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("已结账")), qPrintable(e.message()));
            }
            if (t.isServer()) {
                // A day another desk holds locked: B gives up, and nothing is written.
                auto holder = desk(t, QStringLiteral("第三台"), roleA);
                b->setLimits({300, 10000});
                holder->transaction([&] {
                    holder->lockTable(QStringLiteral("salary"));
                    try {
                        saveDay(*b, 1, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
                        QFAIL("a save went through a lock");
                    } catch (const DbError &e) {
                        QVERIFY2(e.message().contains(QStringLiteral("等了")), qPrintable(e.message()));
                    }
                });
            }
            ClosingStore(*b).reopen(1, QStringLiteral("王伟的单价录错了"));
            saveDay(*b, 0, QStringLiteral("2.5"), QStringLiteral("120"), QStringLiteral("300"));

            QStringList expected{
                QStringLiteral("保存日工资 王伟 车间 %1 | 单价 2→2.5，今日工资 240→300 | ").arg(userB),
                QStringLiteral("反结账  车间 %1 | 结账期间 2026年11月→，实发合计 260.00→，人数 2→ | 王伟的单价录错了")
                    .arg(userB),
                QStringLiteral("结账  办公室 %1 | 结账期间 →2026年11月，实发合计 →260.00，人数 →2 | ").arg(userA),
                QStringLiteral("修改奖扣 李娜 车间 %1 | 金额 10→20 | ").arg(userB),
                QStringLiteral("保存日工资 王伟 办公室 %1 | 工作量 100→120，今日工资 200→240 | ").arg(userA)};
            // Either desk's window shows the same.
            QCOMPARE(windowOf(*a), expected);
            QCOMPARE(windowOf(*b), expected);
            // The closing recorded what was paid: 王伟 240, 李娜 20.
            QVERIFY(sqlRows(*a, QStringLiteral("select fields from change_log where action = ?"), {ChangeLog::Reopen})
                        .first()
                        .contains(QStringLiteral("工作量 120，基本工资 240.00，实发 240.00")));
            // A clerk's role cannot change or remove an entry, nor forge one's user.
            if (t.isServer()) {
                for (const QString &sql :
                     {QStringLiteral("update change_log set note = 'x'"), QStringLiteral("delete from change_log"),
                      QStringLiteral("insert into change_log (user_name) values ('boss')")}) {
                    try {
                        a->exec(sql);
                        QFAIL(qPrintable(sql));
                    } catch (const DbError &e) {
                        QVERIFY2(e.message().contains(QStringLiteral("没有权限")), qPrintable(e.message()));
                    }
                }
                // A backup under a clerk's role; compaction and restore are the owner's.
                QTemporaryDir out;
                const QString mine = out.filePath(QStringLiteral("a.gzbk"));
                StoreCopy::backupServer(*a, mine, t.dir());
                const auto refused = [](const std::function<void()> &step, const QString &what) {
                    try {
                        step();
                        QFAIL("a clerk's role went ahead");
                    } catch (const DbError &e) {
                        QVERIFY2(e.message().contains(QStringLiteral("不是数据库的所有者，不能") + what),
                                 qPrintable(e.message()));
                    }
                };
                refused([&] { StoreCopy::compactServer(*b); }, QStringLiteral("压缩数据库"));
                refused([&] { StoreCopy::restoreServer(*b, mine, t.dir()); }, QStringLiteral("恢复数据"));
            }
        }

        // The owner backs up, a clerk adds a reward, the owner restores the backup.
        const int before = t.count(QStringLiteral("change_log"));
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("monday.gzbk"));
        if (t.isServer())
            StoreCopy::backupServer(t.db(), backup, t.dir());
        else
            Maintenance::backup(t.file(), backup);
        {
            auto a = desk(t, QStringLiteral("办公室"), roleA);
            JkStore(*a).addBatch({2}, 8, QStringLiteral("2026-12-02"), QStringLiteral("加班"));
        }
        if (t.isServer()) {
            StoreCopy::restoreServer(t.db(), backup, t.dir());
        } else {
            t.closeDb();
            Maintenance::restore(t.file(), backup);
            t.reopen();
        }
        const QStringList actions = sqlRows(t.db(), QStringLiteral("select action from change_log order by rowid"));
        QCOMPARE(actions.size(), before + 1);
        QCOMPARE(actions.last(), ChangeLog::Restore);
        // The reward booked after the backup went with the data it was booked in.
        QVERIFY(!actions.contains(ChangeLog::AddReward));
        QCOMPARE(prompter.texts(QStringLiteral("error")), QStringList{});
        if (t.isServer())
            dropClerks(t.db(), group, {roleA, roleB});
    }

    // A new version's first start on the server adds its tables: a clerk's
    // role, which may not, is told to start it as the owner first.
    void clerkLeavesTheUpgradeToTheOwner() {
        TempDb t;
        if (!t.isServer())
            QSKIP("a file is brought up to date by whoever opens it");
        const QString tag = QString::number(QCoreApplication::applicationPid());
        const QString group = QStringLiteral("clerks_u") + tag, role = QStringLiteral("clerk_u") + tag;
        grantClerks(t.db(), group, {role});
        t.db().exec(QStringLiteral("DROP TABLE change_log"));
        t.db().setUserVersion(Database::changeLogStep - 1);
        try {
            desk(t, QStringLiteral("车间"), role);
            QFAIL("a clerk's role brought the tables up to date");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("需要升级")) && e.message().contains(role),
                     qPrintable(e.message()));
        }
        QCOMPARE(t.db().userVersion(), Database::changeLogStep - 1);
        t.reopen();
        QCOMPARE(t.db().userVersion(), Database::schemaVersion);
        dropClerks(t.db(), group, {role});
    }
};

QTEST_MAIN(TestTwoDesksLog)
#include "test_twodeskslog.moc"
