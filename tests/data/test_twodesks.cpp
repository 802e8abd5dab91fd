#include "adjust/jkstore.h"
#include "daily/daysheet.h"
#include "data/changelog.h"
#include "data/database.h"
#include "data/datetext.h"
#include "settle/closingstore.h"
#include "settle/netpaystore.h"
#include "settle/settlementstore.h"
#include "staff/jobtypenodes.h"
#include "staff/sqlrows.h"
#include "staff/staffstore.h"
#include "tempdb.h"

#include <QSet>
#include <QThread>
#include <QtTest>
#include <atomic>

// Two desks on the same data, each with its own connection: on the server as
// several computers use it, on SQLite as two programs on one file.
class TestTwoDesks : public QObject {
    Q_OBJECT

    // Runs fn on `threads` desks of their own at the same moment; returns what
    // each desk's fn returned.
    template <typename Fn> QList<QList<int>> race(const TempDb &t, int threads, Fn fn) {
        QList<QList<int>> results(threads);
        std::atomic<int> ready{0};
        QList<QThread *> workers;
        QStringList errors;
        QMutex errorLock;
        for (int i = 0; i < threads; ++i) {
            workers << QThread::create([&, i] {
                try {
                    auto desk = t.secondDesk();
                    ++ready;
                    while (ready.load() < threads)
                        QThread::yieldCurrentThread();
                    results[i] = fn(*desk, i);
                } catch (const DbError &e) {
                    QMutexLocker lock(&errorLock);
                    errors << e.message();
                }
            });
            workers.last()->start();
        }
        for (QThread *w : workers) {
            w->wait();
            delete w;
        }
        if (!errors.isEmpty())
            qWarning() << errors;
        return results;
    }

private slots:
    void addingAtOnceNeverGivesOneIdTwice() {
        TempDb t;
        t.addWorker(1, QStringLiteral("老员工"));
        t.addWorker(3, QStringLiteral("老员工2"));
        const int desks = 4, each = 5;
        const auto workers = race(t, desks, [](Database &db, int desk) {
            QList<int> ids;
            StaffStore store(db);
            for (int k = 0; k < each; ++k)
                ids << store.addWorker(QStringLiteral("桌%1-%2").arg(desk).arg(k), 0);
            return ids;
        });
        const auto rewards = race(t, desks, [](Database &db, int desk) {
            return JkStore(db).addBatch({1, 3}, 10 + desk, QStringLiteral("2012-05-24"), QString());
        });
        QSet<int> workerIds{1, 3}, jkids;
        for (const QList<int> &ids : workers) {
            QCOMPARE(ids.size(), each);
            for (int id : ids)
                workerIds.insert(id);
        }
        for (const QList<int> &ids : rewards) {
            QCOMPARE(ids.size(), 2);
            for (int id : ids)
                jkids.insert(id);
        }
        // Every id once: the gap 2 and then 4, 5, ... in turn, none taken twice.
        QCOMPARE(workerIds.size(), 2 + desks * each);
        QCOMPARE(t.count(QStringLiteral("worker")), 2 + desks * each);
        QCOMPARE(t.db().scalar(QStringLiteral("select max(id) from worker")).toInt(), 2 + desks * each);
        QCOMPARE(jkids.size(), desks * 2);
        QCOMPARE(t.db().scalar(QStringLiteral("select count(distinct jkid) from JK")).toInt(), desks * 2);
        QCOMPARE(t.db().scalar(QStringLiteral("select max(jkid) from JK")).toInt(), desks * 2);
    }

    // Desk B saves a day that desk A has loaded: A's save writes nothing and says
    // so; after a reload A sees B's day and can save over it.
    void secondSaveOfTheSameDayNoticesTheChange_data() {
        QTest::addColumn<bool>("rowsBefore");
        QTest::newRow("day with rows") << true;
        QTest::newRow("empty day") << false;
    }
    void secondSaveOfTheSameDayNoticesTheChange() {
        QFETCH(bool, rowsBefore);
        TempDb t;
        for (int id = 1; id <= 3; ++id)
            t.addWorker(id, QStringLiteral("工%1").arg(id));
        if (rowsBefore)
            t.addSalary(1, QStringLiteral("2012-05-24"), QStringLiteral("件"), 2, 3, 6);
        auto deskB = t.secondDesk();
        const QDateTime when(QDate(2012, 5, 24), QTime(9, 0));
        DaySheet a(t.db()), b(*deskB);
        a.load(when);
        b.load(when);
        b.setDayValues(1, QStringLiteral("件"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("5"));
        QVERIFY(b.save());
        a.setDayValues(2, QStringLiteral("米"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("4"));
        try {
            a.save();
            QFAIL("the second save went through");
        } catch (const DayChangedError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("另一台电脑")), qPrintable(e.message()));
        }
        QVERIFY(a.isUnsaved());
        QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from salary where id = 3")).toInt(), 0);
        QCOMPARE(t.db().scalar(QStringLiteral("select worknum from salary where id = 2")).toDouble(), 5.0);

        // A desk's own saves in a row do not count as changes by another.
        a.load(when);
        QCOMPARE(a.rows[1].WorkNum, QStringLiteral("5"));
        a.setDayValues(2, QStringLiteral("米"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("4"));
        QVERIFY(a.save());
        a.setDayValues(0, QStringLiteral("件"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2"));
        QVERIFY(a.save());
        QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from salary where day = '2012-05-24'")).toInt(), 3);
        // B saved the day before A's last two saves: now B is the one told.
        b.setDayValues(1, QStringLiteral("件"), QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("6"));
        QVERIFY_THROWS_EXCEPTION(DayChangedError, b.save());
        // Another day is no conflict.
        b.load(QDateTime(QDate(2012, 5, 25), QTime(9, 0)));
        b.setDayValues(0, QStringLiteral("件"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
        QVERIFY(b.save());
    }

    // Desk B deletes an employee desk A shows and adds one, who is given his id:
    // A's wage typed for the one it shows is not saved for the new one. An
    // employee added that A does not show is no conflict.
    void daySaveNoticesEmployeesChangedByAnotherDesk() {
        TempDb t;
        for (int id = 1; id <= 3; ++id)
            t.addWorker(id, QStringLiteral("工%1").arg(id));
        auto deskB = t.secondDesk();
        const QDateTime when(QDate(2012, 5, 24), QTime(9, 0));
        DaySheet a(t.db());
        a.load(when);
        StaffStore(*deskB).addWorker(QStringLiteral("新来的"), 0);
        a.setDayValues(0, QStringLiteral("件"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("5"));
        QVERIFY(a.save());

        StaffStore(*deskB).deleteWorkers({2});
        QCOMPARE(StaffStore(*deskB).addWorker(QStringLiteral("新人"), 0), 2);
        a.setDayValues(1, QStringLiteral("月固定工资"), QString(), QString(), QStringLiteral("888"));
        try {
            a.save();
            QFAIL("the wage went to the employee who got the id");
        } catch (const DayChangedError &e) {
            QCOMPARE(e.kind(), DayChangedError::Employees);
            QVERIFY2(e.message().contains(QStringLiteral("员工")), qPrintable(e.message()));
        }
        QVERIFY(a.isUnsaved());
        QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from salary where id = 2")).toInt(), 0);
        // Loaded again, the sheet shows the new one and saves for him.
        a.load(when);
        QCOMPARE(a.rows.value(a.workerIds().indexOf(2)).WorkerName, QStringLiteral("新人"));
        a.setDayValues(a.workerIds().indexOf(2), QStringLiteral("件"), QStringLiteral("1"), QStringLiteral("2"),
                       QStringLiteral("2"));
        QVERIFY(a.save());
        QCOMPARE(t.db().scalar(QStringLiteral("select salary_day from salary where id = 2")).toDouble(), 2.0);
    }

    void jobTypeSaveNoticesAChangeByAnotherDesk() {
        TempDb t;
        t.addClass(1, QStringLiteral("车工"));
        auto deskB = t.secondDesk();
        StaffStore a(t.db()), b(*deskB);
        const QByteArray seenByA = a.jobTypesStamp();
        const QByteArray seenByB = b.jobTypesStamp();
        b.saveJobTypes({{1, QStringLiteral("车工")}, {0, QStringLiteral("焊工")}}, {}, seenByB);
        QVERIFY_THROWS_EXCEPTION(
            JobTypesChangedError,
            a.saveJobTypes({{1, QStringLiteral("车床工")}, {0, QStringLiteral("钳工")}}, {}, seenByA));
        QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from worker_class")).toInt(), 2);
        QCOMPARE(t.db().scalar(QStringLiteral("select class_name from worker_class where class_id = 2")).toString(),
                 QStringLiteral("焊工"));
        // With a fresh look the save goes through.
        a.saveJobTypes({{1, QStringLiteral("车床工")}, {2, QStringLiteral("焊工")}, {0, QStringLiteral("钳工")}}, {},
                       a.jobTypesStamp());
        QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from worker_class")).toInt(), 3);
    }

    // Desk A opens a reward, or an employee, for a change; desk B removes it and
    // (given) adds another that takes its number. A's change (or deletion of
    // the employee) is refused, saying so, and changes nothing of B's new one.
    void changeOfWhatAnotherDeskRemovedIsRefused_data() {
        QTest::addColumn<bool>("reward");
        QTest::addColumn<bool>("numberGivenAgain");
        QTest::newRow("reward removed") << true << false;
        QTest::newRow("reward number given again") << true << true;
        QTest::newRow("employee removed") << false << false;
        QTest::newRow("employee number given again") << false << true;
    }
    void changeOfWhatAnotherDeskRemovedIsRefused() {
        QFETCH(bool, reward);
        QFETCH(bool, numberGivenAgain);
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        t.addWorker(2, QStringLiteral("李四"));
        t.addJk(1, 1, 10, QStringLiteral("2012-05-10"), QStringLiteral("全勤"));
        auto deskB = t.secondDesk();
        const JkEntry shown = JkStore(t.db()).listFor({1}).value(0);
        QCOMPARE(shown.jkid, 1);
        if (reward) {
            JkStore(*deskB).remove({1});
            if (numberGivenAgain)
                QCOMPARE(JkStore(*deskB).addBatch({2}, 5, QStringLiteral("2012-05-11"), QStringLiteral("加班")),
                         QList<int>{1});
        } else {
            StaffStore(*deskB).deleteWorkers({2});
            if (numberGivenAgain)
                QCOMPARE(StaffStore(*deskB).addWorker(QStringLiteral("新人"), 0), 2);
        }
        const QStringList before = sqlRows(t.db(), QStringLiteral("select * from JK order by jkid"));
        const QStringList workersBefore =
            sqlRows(t.db(), QStringLiteral("select id, name_worker from worker order by id"));
        try {
            if (reward)
                JkStore(t.db()).modify(1, 99, QStringLiteral("改"), shown);
            else
                StaffStore(t.db()).updateWorker(2, QStringLiteral("李四四"), 0, QStringLiteral("李四"));
            QFAIL("the change went through");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("另一台电脑")), qPrintable(e.message()));
        }
        if (!reward) {
            QVERIFY_THROWS_EXCEPTION(
                DbError, StaffStore(t.db()).deleteWorkers({1, 2}, {QStringLiteral("张三"), QStringLiteral("李四")}));
        }
        QCOMPARE(sqlRows(t.db(), QStringLiteral("select * from JK order by jkid")), before);
        QCOMPARE(sqlRows(t.db(), QStringLiteral("select id, name_worker from worker order by id")), workersBefore);
        // Listed again, the entry that took the number changes as shown.
        if (reward && numberGivenAgain) {
            JkStore(t.db()).modify(1, 7, QStringLiteral("加班"), JkStore(t.db()).listFor({2}).value(0));
            QCOMPARE(t.db().scalar(QStringLiteral("select money from JK where jkid = 1")).toDouble(), 7.0);
        }
    }

    // Desk A shows 张三's entry number 1; desk B removes it and adds one for
    // 李四, which takes the number. A's 删除 (or save of his standing
    // deductions) is refused and changes nothing.
    void removalOfANumberGivenAgainIsRefused_data() {
        QTest::addColumn<QString>("table");
        QTest::newRow("reward") << QStringLiteral("JK");
        QTest::newRow("advance") << QStringLiteral("advance");
        QTest::newRow("one-off deduction") << QStringLiteral("deduction_once");
        QTest::newRow("standing deduction") << QStringLiteral("deduction");
    }
    void removalOfANumberGivenAgainIsRefused() {
        QFETCH(QString, table);
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        t.addWorker(2, QStringLiteral("李四"));
        auto deskB = t.secondDesk();
        const QDate day(2012, 5, 10);
        const auto add = [&](Database &db, int worker) {
            if (table == QLatin1String("JK"))
                return JkStore(db).addBatch({worker}, 10, DateText::dayText(day), QString()).value(0);
            if (table == QLatin1String("advance"))
                return NetPayStore(db).addAdvance({0, worker, day, Money::fromText(u"50"), QStringLiteral("现金"), {}});
            if (table == QLatin1String("deduction_once"))
                return NetPayStore(db).addOneOff(
                    {0, worker, QStringLiteral("饭卡"), Money::fromText(u"30"), day, false});
            NetPayStore(db).saveStanding(
                worker,
                {{0, worker, QStringLiteral("住宿"), Money::fromText(u"100"), QStringLiteral("2012-05"), {}, false}});
            return NetPayStore(db).standing(worker).value(0).dedId;
        };
        const auto remove = [&](Database &db, int number, std::optional<int> shownFor) {
            if (table == QLatin1String("JK")) {
                const JkEntry e{number, shownFor.value_or(0), {}, {}, DateText::dayText(day), {}};
                JkStore(db).remove({number}, shownFor ? QList<JkEntry>{e} : QList<JkEntry>{});
            } else if (table == QLatin1String("advance")) {
                NetPayStore(db).removeAdvance(number, shownFor);
            } else if (table == QLatin1String("deduction_once")) {
                NetPayStore(db).removeOneOff(number, shownFor);
            } else if (!shownFor) {
                NetPayStore(db).saveStanding(1, {});
            } else {
                // Saved from the list that shows it (its amount changed): another's now is not written over.
                NetPayStore(db).saveStanding(*shownFor, {{number,
                                                          *shownFor,
                                                          QStringLiteral("住宿"),
                                                          Money::fromText(u"120"),
                                                          QStringLiteral("2012-05"),
                                                          {},
                                                          false}});
            }
        };
        QCOMPARE(add(t.db(), 1), 1);
        remove(*deskB, 1, std::nullopt);
        QCOMPARE(add(*deskB, 2), 1);
        try {
            remove(t.db(), 1, 1);
            QFAIL("desk A removed 李四's entry");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("另一台电脑")), qPrintable(e.message()));
        }
        QCOMPARE(t.count(table), 1);
        // Shown for the one it now is, it goes (the standing one is saved over).
        remove(t.db(), 1, 2);
        QCOMPARE(t.count(table), table == QLatin1String("deduction") ? 1 : 0);
    }

    // The settlement of a desk that reads while another saves sees the day
    // before or after that save, never half of it.
    void settlementReadsOneState() {
        TempDb t;
        if (!t.isServer())
            QSKIP("on SQLite the reader's lock holds a writer off until the read ends");
        for (int id = 1; id <= 2; ++id)
            t.addWorker(id, QStringLiteral("工%1").arg(id));
        auto deskB = t.secondDesk();
        SettlementStore store(t.db());
        const QDate day(2012, 5, 24);
        SettleSummary inside;
        t.db().readSnapshot([&] {
            store.employeesOf(JobTypeNodes::All);
            DayStore(*deskB).saveDay(QStringLiteral("2012-05-24"), 20120524,
                                     {{1, QStringLiteral("件"), 1, 1, 100}, {2, QStringLiteral("件"), 1, 1, 50}});
            inside = store.summarize(store.employeesOf(JobTypeNodes::All), day, day);
        });
        QCOMPARE(inside.totalText(), QStringLiteral("实发合计:0.00")); // the state of its first read
        QCOMPARE(store.summary(JobTypeNodes::All, day, day).totalText(), QStringLiteral("实发合计:150.00"));
    }

    // A reward, an advance, a deduction or a take-back written while another
    // desk closes its month waits for the closing, then finds the month
    // closed: nothing lands in it.
    void rewardDuringAClosingIsRefused_data() {
        QTest::addColumn<int>("op");
        QTest::newRow("add") << 0;
        QTest::newRow("change") << 1;
        QTest::newRow("delete") << 2;
        QTest::newRow("advance") << 3;
        QTest::newRow("one-off deduction") << 4;
        QTest::newRow("take-back of the range") << 5;
    }
    void rewardDuringAClosingIsRefused() {
        QFETCH(int, op);
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        t.addJk(1, 1, 10, QStringLiteral("2012-05-10"), QStringLiteral("旧"));
        auto closer = t.secondDesk();
        QString refusal;
        QThread *writer = nullptr;
        closer->transaction([&] {
            for (const char *table : {"closed_period", "salary", "JK", "advance", "deduction", "deduction_once"})
                closer->lockTable(QString::fromLatin1(table));
            closer->exec(QStringLiteral("insert into closed_period (period_id, day_from, day_to, closed_on)"
                                        " values (1, '2012-05-01', '2012-05-31', '2012-06-01')"));
            writer = QThread::create([&] {
                try {
                    auto desk = t.secondDesk();
                    JkStore store(*desk);
                    if (op == 0)
                        store.addBatch({1}, 5, QStringLiteral("2012-05-20"), QString());
                    else if (op == 1)
                        store.modify(1, 99, QStringLiteral("改"));
                    else if (op == 2)
                        store.remove({1});
                    else if (op == 3)
                        NetPayStore(*desk).addAdvance(
                            {0, 1, QDate(2012, 5, 20), Money::fromText(u"50"), QStringLiteral("现金"), QString()});
                    else if (op == 4)
                        NetPayStore(*desk).addOneOff(
                            {0, 1, QStringLiteral("饭卡"), Money::fromText(u"30"), QDate(2012, 5, 20), false});
                    else
                        NetPayStore(*desk).setRepayPlan(1, QDate(2012, 5, 1), QDate(2012, 5, 31),
                                                        Money::fromText(u"1"));
                } catch (const DbError &e) {
                    refusal = e.message();
                }
            });
            writer->start();
            QThread::msleep(500); // the writer now waits for the closing
        });
        writer->wait();
        delete writer;
        QVERIFY2(refusal.contains(QStringLiteral("已结账")), qPrintable(refusal));
        QCOMPARE(t.count(QStringLiteral("JK")), 1);
        QCOMPARE(t.db().scalar(QStringLiteral("select money from JK")).toDouble(), 10.0);
        for (const char *table : {"advance", "deduction_once", "repay_plan"})
            QCOMPARE(t.count(QString::fromLatin1(table)), 0);
    }

    // Two desks reopen the same month at the same moment: it is reopened once,
    // and the log holds one 反结账 with what the closing recorded.
    void reopeningAtOnceLogsOnce() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        t.addSalary(1, QStringLiteral("2012-05-10"), QStringLiteral("件"), 1, 100, 100);
        const ClosedPeriods::Period may = ClosingStore(t.db()).close(QDate(2012, 5, 1), QDate(2012, 5, 31));
        auto deskB = t.secondDesk();
        QString failure;
        QThread *other = nullptr;
        deskB->transaction([&] {
            ClosingStore(*deskB).reopen(may.id, QStringLiteral("乙改工资"));
            other = QThread::create([&] {
                try {
                    auto deskA = t.secondDesk();
                    ClosingStore(*deskA).reopen(may.id, QStringLiteral("甲改工资"));
                } catch (const DbError &e) {
                    failure = e.message();
                }
            });
            other->start();
            QThread::msleep(500); // desk A now waits for B's reopening
        });
        other->wait();
        delete other;
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(t.count(QStringLiteral("closed_period")), 0);
        QCOMPARE(t.count(QStringLiteral("closed_pay")), 0);
        QCOMPARE(t.db()
                     .scalar(QStringLiteral("select count(*) from change_log where action = ?"), {ChangeLog::Reopen})
                     .toInt(),
                 1);
    }

    // Desk A asks for the reason to reopen May; meanwhile desk B reopens May and
    // closes the first half of it, which takes the same period number. A's
    // reopening is refused, saying so, and B's closing stays.
    void reopeningAPeriodAnotherDeskReplacedIsRefused() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        t.addSalary(1, QStringLiteral("2012-05-10"), QStringLiteral("件"), 1, 100, 100);
        ClosingStore a(t.db());
        a.close(QDate(2012, 5, 1), QDate(2012, 5, 31));
        const QList<ClosedPeriods::Period> shown = a.overlapping(QDate(2012, 5, 1), QDate(2012, 5, 31));
        QCOMPARE(shown.size(), 1);
        auto deskB = t.secondDesk();
        ClosingStore b(*deskB);
        b.reopen(shown[0].id, QStringLiteral("乙改工资"));
        const ClosedPeriods::Period half = b.close(QDate(2012, 5, 1), QDate(2012, 5, 15));
        QCOMPARE(half.id, shown[0].id); // the number is given again
        try {
            a.reopen(shown[0].id, QStringLiteral("甲改工资"), shown[0]);
            QFAIL("desk A reopened the closing desk B made");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("另一台电脑")), qPrintable(e.message()));
        }
        const QList<ClosedPeriods::Period> now = ClosedPeriods::all(t.db());
        QCOMPARE(now.size(), 1);
        QCOMPARE(now[0].to, QDate(2012, 5, 15));
        QCOMPARE(t.count(QStringLiteral("closed_pay")), 1);
    }
};

QTEST_GUILESS_MAIN(TestTwoDesks)
#include "test_twodesks.moc"
