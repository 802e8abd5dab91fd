/*
 * Checks the reading and writing of employees and job types against a temporary database, without
 * any window. Each store test fills a fresh TempDb, calls StaffStore on it and reads the tables
 * back with plain SQL, so the store's own reading does not vouch for its writing. Failures are
 * provoked by making the database refuse a statement, to show that a change made of several steps
 * is kept whole or not at all. The name checks at the end are plain functions and need no
 * database.
 */
#include "data/database.h"
#include "sqlrows.h"
#include "staff/staffchecks.h"
#include "staff/staffstore.h"
#include "tempdb.h"

#include <QtTest>

// The tests share no members. Whatever one needs is local to it, so the order in which they run
// does not matter.
class TestStaffStore : public QObject {
    Q_OBJECT
private slots:
    // Rows are added with ids out of sequence, 5, 2 and 9, to show that reading keeps the stored
    // order and does not sort by id.
    void staffComesInStoredOrderWithJobTypeNames() {
        TempDb t;
        t.addClass(2, QStringLiteral("钳工"));
        t.addClass(1, QStringLiteral("车工"));
        t.addWorker(5, QStringLiteral("张三"), 1);
        t.addWorker(2, QStringLiteral("李四"), 0);
        t.addWorker(9, QStringLiteral("王五"), 7); // job type that no longer exists
        StaffStore store(t.db());
        const QList<JobType> types = store.jobTypes();
        QCOMPARE(types.size(), 2);
        QCOMPARE(types[0].id, 2);
        QCOMPARE(types[1].name, QStringLiteral("车工"));
        const QList<StaffMember> staff = store.staff();
        QCOMPARE(staff.size(), 3);
        QCOMPARE(staff[0].id, 5);
        QCOMPARE(staff[0].className, QStringLiteral("车工"));
        QCOMPARE(staff[1].id, 2);
        QCOMPARE(staff[1].className, QString());
        // The id of the missing job type is kept although no name can be found for it. Job types 0
        // and 7 both give an empty name, so only classId tells them apart.
        QCOMPARE(staff[2].classId, 7);
        QCOMPARE(staff[2].className, QString());
    }

    // Each row lists the ids in use as employees, in salary and in JK, and the id a newcomer
    // should get: the lowest from 1 up that none of the three holds.
    void addWorkerTakesLowestIdWithoutLeftoverRows_data() {
        QTest::addColumn<QList<int>>("workers");
        QTest::addColumn<QList<int>>("salaryIds");
        QTest::addColumn<QList<int>>("jkIds");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << QList<int>{} << QList<int>{} << QList<int>{} << 1;
        QTest::newRow("gap") << QList<int>{1, 2, 4} << QList<int>{} << QList<int>{} << 3;
        QTest::newRow("no 1") << QList<int>{2, 3} << QList<int>{} << QList<int>{} << 1;
        QTest::newRow("full run") << QList<int>{1, 2, 3, 4, 5} << QList<int>{} << QList<int>{} << 6;
        // 3 is the gap among the employees, but wages are still stored under it, and 4 is in use,
        // so the result is 5.
        QTest::newRow("deleted one kept wages") << QList<int>{1, 2, 4} << QList<int>{3} << QList<int>{} << 5;
        QTest::newRow("deleted one kept rewards") << QList<int>{2} << QList<int>{} << QList<int>{1} << 3;
        // Rows that belong to present employees block nothing further, and the gap at 3 is used.
        QTest::newRow("rows of present ones") << QList<int>{1, 2, 4} << QList<int>{1, 2} << QList<int>{4} << 3;
    }
    void addWorkerTakesLowestIdWithoutLeftoverRows() {
        QFETCH(QList<int>, workers);
        QFETCH(QList<int>, salaryIds);
        QFETCH(QList<int>, jkIds);
        QFETCH(int, expected);
        TempDb t;
        for (int id : workers)
            t.addWorker(id, QStringLiteral("w%1").arg(id));
        for (int id : salaryIds)
            t.addSalary(id, QStringLiteral("2012-05-24"), QString(), 1, 1, 1);
        // The first argument is the entry's own key, counted from 1; the second is the employee it
        // belongs to.
        for (int i = 0; i < jkIds.size(); ++i)
            t.addJk(i + 1, jkIds[i], 10, QStringLiteral("2012-05-24"));
        const QString name = QStringLiteral("O'Brien 张");
        // addWorker returns the id it chose, and the row is then looked up by the expected id. The
        // name has an apostrophe and a Chinese character, and both must be stored unchanged.
        QCOMPARE(StaffStore(t.db()).addWorker(name, 3), expected);
        QCOMPARE(
            sqlRows(t.db(), QStringLiteral("select name_worker, class_worker from worker where id = ?"), {expected}),
            QStringList{name + QStringLiteral("|3")});
    }

    // A deleted employee's rows in any table that names him keep his id from a newcomer.
    void addWorkerSkipsIdsOtherTablesStillName_data() {
        QTest::addColumn<QString>("table");
        // One test row per table, named after the table, so a failure shows at once which table
        // was not looked at. A new table that names employees by id belongs in this list too.
        for (const char *table : {"worker_leave", "closed_pay", "advance", "repay_plan", "deduction", "deduction_once",
                                  "deduction_taken", "closed_net", "worker_bank", "payout_account", "work_line"})
            QTest::newRow(table) << QString::fromLatin1(table);
    }
    // Employees 1 and 3 leave a gap at 2, but one row in the other table still uses it, so the
    // newcomer gets 4.
    void addWorkerSkipsIdsOtherTablesStillName() {
        QFETCH(QString, table);
        TempDb t;
        t.addWorker(1, QStringLiteral("w1"));
        t.addWorker(3, QStringLiteral("w3"));
        // The table name comes from the list above.
        t.db().exec(QStringLiteral("insert into %1 (id) values (?)").arg(table), {2});
        QCOMPARE(StaffStore(t.db()).addWorker(QStringLiteral("新"), 0), 4);
    }

    // Tells two requests apart that are easily confused: no job type given, which keeps the stored
    // one, and job type 0, which takes it away.
    void updateWorkerMovesOnlyWhenAskedTo() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"), 4);
        StaffStore store(t.db());
        // With std::nullopt only the name changes and the 4 stays.
        store.updateWorker(1, QStringLiteral("张三丰"), std::nullopt);
        QCOMPARE(sqlRows(t.db(), QStringLiteral("select name_worker, class_worker from worker")),
                 QStringList{QStringLiteral("张三丰|4")});
        store.updateWorker(1, QStringLiteral("张三丰"), 0);
        QCOMPARE(sqlRows(t.db(), QStringLiteral("select name_worker, class_worker from worker")),
                 QStringList{QStringLiteral("张三丰|0")});
    }

    // Deleting removes the employees alone. Their wages and rewards stay in the tables, and
    // addWorker relies on those rows to avoid giving out the same id again.
    void deleteWorkersKeepsTheirRowsAndIsAllOrNothing() {
        TempDb t;
        for (int id = 1; id <= 4; ++id)
            t.addWorker(id, QStringLiteral("w%1").arg(id));
        t.addSalary(2, QStringLiteral("2012-05-24"), QString(), 1, 1, 1);
        t.addJk(1, 2, 5, QStringLiteral("2012-05-24"));
        StaffStore store(t.db());
        store.deleteWorkers({2, 3});
        QCOMPARE(sqlRows(t.db(), QStringLiteral("select id from worker order by id")), (QStringList{"1", "4"}));
        QCOMPARE(t.count(QStringLiteral("salary")), 1);
        QCOMPARE(t.count(QStringLiteral("JK")), 1);

        // A refusal on the second employee leaves the first in place too.
        t.refuse(QStringLiteral("keep4"), QStringLiteral("delete"), QStringLiteral("worker"),
                 QStringLiteral("old.id = 4"), QStringLiteral("locked"));
        // Employee 1 could be deleted, but the refusal for 4 has to undo that as well, so both are
        // still there afterwards.
        QVERIFY_THROWS_EXCEPTION(DbError, store.deleteWorkers({1, 4}));
        QCOMPARE(sqlRows(t.db(), QStringLiteral("select id from worker order by id")), (QStringList{"1", "4"}));
    }

    // Each row gives the job types stored, those deleted, the number of new ones and the table
    // expected after saving.
    void saveJobTypesReusesFreedIdsAndFreesEmployees_data() {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<int>("newRows");
        QTest::addColumn<QStringList>("expected"); // class_id|class_name in stored order
        // 2 is freed and goes to the new entry. The entry comes last because it is inserted after
        // the rows that were kept.
        QTest::newRow("freed id reused") << QList<int>{1, 2, 3} << QList<int>{2} << 1
                                         << QStringList{"1|t1", "3|t3", "2|n0"};
        // New entries take the lowest free ids in list order: n0 fills the gap at 2, and n1 gets 4
        // because 3 is in use.
        QTest::newRow("gaps in list order")
            << QList<int>{1, 3} << QList<int>{} << 2 << QStringList{"1|t1", "3|t3", "2|n0", "4|n1"};
        QTest::newRow("everything removed") << QList<int>{1, 2} << QList<int>{1, 2} << 0 << QStringList{};
        QTest::newRow("no change") << QList<int>{4, 1} << QList<int>{} << 0 << QStringList{"4|t4", "1|t1"};
    }
    // Stores every job type together with one employee of the same id, saves the edited list and
    // then checks both tables.
    void saveJobTypesReusesFreedIdsAndFreesEmployees() {
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, deleted);
        QFETCH(int, newRows);
        QFETCH(QStringList, expected);
        TempDb t;
        QList<JobTypeRow> list;
        for (int id : stored) {
            t.addClass(id, QStringLiteral("old%1").arg(id));
            t.addWorker(id, QStringLiteral("w%1").arg(id), id);
            // Kept entries change their name from old to t, so the expected names also prove that
            // renaming was written.
            if (!deleted.contains(id))
                list.append({id, QStringLiteral("t%1").arg(id)});
        }
        // Id 0 marks an entry that is new and still needs an id.
        for (int i = 0; i < newRows; ++i)
            list.append({0, QStringLiteral("n%1").arg(i)});
        StaffStore(t.db()).saveJobTypes(list, deleted);
        QCOMPARE(sqlRows(t.db(), QStringLiteral("select class_id, class_name from worker_class order by rowid")),
                 expected);
        for (int id : stored) {
            const int classNow =
                t.db().scalar(QStringLiteral("select class_worker from worker where id = ?"), {id}).toInt();
            // In the first data row id 2 is given out again at once. The employee who had it must
            // end at 0 and not slip into the new job type.
            QCOMPARE(classNow, deleted.contains(id) ? 0 : id);
        }
    }

    // Ids for job types run from 1 to 1000. With all of them taken, one more entry must be refused
    // before anything is changed.
    void saveJobTypesPastTheIdSpaceWritesNothing() {
        TempDb t;
        // Puts the thousand inserts into one transaction, which is much quicker than committing
        // each of them.
        t.db().transaction([&] {
            for (int id = 1; id <= 1000; ++id)
                t.addClass(id, QStringLiteral("c%1").arg(id));
        });
        t.addWorker(1, QStringLiteral("张三"), 5);
        QList<JobTypeRow> list;
        for (int id = 1; id <= 1000; ++id)
            list.append({id, QStringLiteral("r%1").arg(id)});
        StaffStore store(t.db());

        // One removed, one added: the freed id is taken.
        QList<JobTypeRow> swapped = list;
        // Ids start at 1, so index 4 holds id 5, the one passed as deleted below.
        swapped.removeAt(4);
        swapped.append({0, QStringLiteral("新")});
        // The planned ids stand in list order, so the last one belongs to the entry just appended.
        QCOMPARE(store.planJobTypeIds(swapped, {5}).value().last(), 5);

        list.append({0, QStringLiteral("多一个")});
        // With no id left the plan has no value, and saving the same list throws instead of
        // storing a part of it.
        QVERIFY(!store.planJobTypeIds(list, {}));
        QVERIFY_THROWS_EXCEPTION(DbError, store.saveJobTypes(list, {}));
        QCOMPARE(t.count(QStringLiteral("worker_class")), 1000);
        // The list renames every entry from c to r. The old name shows that not even the renaming
        // was written.
        QCOMPARE(t.db().scalar(QStringLiteral("select class_name from worker_class where class_id = 1")).toString(),
                 QStringLiteral("c1"));
        QCOMPARE(t.db().scalar(QStringLiteral("select class_worker from worker")).toInt(), 5);
    }

    // Saves a renaming, a deletion and a new entry together. When the new entry is refused, the
    // other two must not remain either, nor the change to the employee of the deleted job type.
    void saveJobTypesFailureLeavesRegisterAsItWas() {
        TempDb t;
        t.addClass(1, QStringLiteral("车工"));
        t.addClass(2, QStringLiteral("钳工"));
        t.addWorker(1, QStringLiteral("张三"), 2);
        // Has to come after addClass, which inserts into the same table and would be refused as
        // well.
        t.refuse(QStringLiteral("nonew"), QStringLiteral("insert"), QStringLiteral("worker_class"), QString(),
                 QStringLiteral("full disk"));
        QVERIFY_THROWS_EXCEPTION(
            DbError, StaffStore(t.db()).saveJobTypes({{1, QStringLiteral("车床")}, {0, QStringLiteral("焊工")}}, {2}));
        QCOMPARE(sqlRows(t.db(), QStringLiteral("select class_id, class_name from worker_class order by rowid")),
                 (QStringList{QStringLiteral("1|车工"), QStringLiteral("2|钳工")}));
        QCOMPARE(t.db().scalar(QStringLiteral("select class_worker from worker")).toInt(), 2);
    }

    // Row -1 with an empty text means that the names are accepted. Otherwise the row is the one to
    // point at in the list, counted from 0.
    void jobTypeNameChecks_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("fine") << QStringList{"A", "B"} << -1 << QString();
        QTest::newRow("none") << QStringList{} << -1 << QString();
        // Each name is compared with the later ones before the next row is looked at. The A in row
        // 0 therefore finds its repeat in row 2 before the blank in row 1 is reached.
        QTest::newRow("repeat before later blank") << QStringList{"A", "", "A"} << 2 << QStringLiteral("名称重复");
        QTest::newRow("blank first") << QStringList{"", "B"} << 0 << QStringLiteral("不要留空行");
        QTest::newRow("blank after fine rows") << QStringList{"A", "B", ""} << 2 << QStringLiteral("不要留空行");
        // For the same reason the A in row 3 is reported and not the second B in row 2, although
        // that stands higher up.
        QTest::newRow("first repeat of the top row")
            << QStringList{"A", "B", "B", "A"} << 3 << QStringLiteral("名称重复");
        // Names are compared exactly as typed. Spaces are not trimmed, so one space and two spaces
        // are different names, and neither is blank.
        QTest::newRow("spaces are names") << QStringList{" ", "  "} << -1 << QString();
        QTest::newRow("untrimmed") << QStringList{"A", "A "} << -1 << QString();
        QTest::newRow("case counts") << QStringList{"a", "A"} << -1 << QString();
    }
    void jobTypeNameChecks() {
        QFETCH(QStringList, names);
        QFETCH(int, row);
        QFETCH(QString, text);
        const StaffChecks::Refusal r = StaffChecks::jobTypeNames(names);
        QCOMPARE(r.row, row);
        QCOMPARE(r.text, text);
    }

    // An empty result means that the name is accepted. Only a name without any characters is
    // refused; a single space passes.
    void workerNameCheck() {
        QCOMPARE(StaffChecks::workerName(QString()), QStringLiteral("姓名无填写"));
        QCOMPARE(StaffChecks::workerName(QStringLiteral(" ")), QString());
    }
};

// Nothing here needs a window, so this variant runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestStaffStore)
#include "test_staffstore.moc"
