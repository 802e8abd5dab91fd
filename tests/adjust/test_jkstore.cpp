/*
 * Tests JkStore's reads and writes of the JK table and the JkRules arithmetic. Each case that
 * needs stored rows builds its own TempDb, so no case sees another's data. Results are checked in
 * two ways: through the entries the store returns, and through jkRows, which reads the table with
 * plain SQL so that a write is not judged by the store's own reading. A slot ending in _data
 * supplies the rows for the slot of the same name, which runs once per row.
 */
#include "adjust/jkstore.h"
#include "data/database.h"
#include "data/idalloc.h"
#include "tempdb.h"

#include <QSqlQuery>
#include <QtTest>

namespace {
// Keeps order and repeats, so comparing the result checks the sequence of the entries as well as
// which ones came back.
QList<int> jkidsOf(const QList<JkEntry> &entries) {
    QList<int> out;
    for (const JkEntry &e : entries)
        out << e.jkid;
    return out;
}

// jkid, id, money, jkdate, expn of every JK row in file order.
QList<QVariantList> jkRows(Database &db) {
    QList<QVariantList> out;
    // Without the order by, SQL promises no order, and the comparisons by position below would
    // rest on chance.
    QSqlQuery q = db.exec(QStringLiteral("select jkid, id, money, jkdate, expn from JK order by rowid"));
    // A NULL expn comes out as an empty string, so these rows cannot tell the two apart.
    while (q.next())
        out << QVariantList{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble(), q.value(3).toString(),
                            q.value(4).toString()};
    return out;
}

// Employees 1-3 exist; 7 was deleted but its entry stayed. The jkids are out of
// step with the insertion order on purpose.
void addListFixture(TempDb &t) {
    t.addWorker(1, QStringLiteral("张三"));
    t.addWorker(2, QStringLiteral("李四"));
    t.addWorker(3, QStringLiteral("王五"));
    // The arguments are jkid, employee id, money, date and, where given, the explanation.
    t.addJk(5, 2, 10, QStringLiteral("2012-05-24"), QStringLiteral("加班"));
    t.addJk(1, 1, -3.5, QStringLiteral("2012-03-05"));
    t.addJk(3, 3, 0, QStringLiteral("2012-05-01"));
    t.addJk(2, 2, -1, QStringLiteral("2011-12-31"));
    t.addJk(9, 1, 2, QStringLiteral("2012-06-01"));
    // Employee 7 has no worker row. This entry must stay out of every listing that does not ask
    // for 7.
    t.addJk(4, 7, 8, QStringLiteral("2012-05-24"));
}

// Both ends are included and one number is left out: range(1, 800, 7) gives 799 ids. With 7 among
// them, jkid 4 would be listed too.
QList<int> range(int from, int to, int except) {
    QList<int> out;
    for (int i = from; i <= to; ++i)
        if (i != except)
            out << i;
    return out;
}
} // namespace

class TestJkStore : public QObject {
    Q_OBJECT
private slots:
    // The expected lists follow from the stored order 5, 1, 3, 2, 9, 4, which belongs to employees
    // 2, 1, 3, 2, 1, 7. Selecting 2 and 1 therefore keeps 5, 1, 2, 9, sorted neither by jkid nor
    // by date.
    void listsSelectedEmployeesInFileOrder_data() {
        QTest::addColumn<QList<int>>("workerIds");
        QTest::addColumn<QList<int>>("jkids");
        QTest::newRow("one employee, every date") << QList<int>{1} << QList<int>{1, 9};
        QTest::newRow("two, interleaved as stored") << QList<int>{2, 1} << QList<int>{5, 1, 2, 9};
        QTest::newRow("selection order does not matter") << QList<int>{1, 2} << QList<int>{5, 1, 2, 9};
        QTest::newRow("all present employees") << QList<int>{1, 2, 3} << QList<int>{5, 1, 3, 2, 9};
        QTest::newRow("employee without entries") << QList<int>{4} << QList<int>{};
        // An empty selection must give nothing, not the whole table.
        QTest::newRow("nobody selected") << QList<int>{} << QList<int>{};
        // A whole large grid selected takes the single pass over the table.
        QTest::newRow("large selection") << range(1, 800, 7) << QList<int>{5, 1, 3, 2, 9};
    }
    void listsSelectedEmployeesInFileOrder() {
        QFETCH(QList<int>, workerIds);
        QFETCH(QList<int>, jkids);
        TempDb t;
        addListFixture(t);
        QCOMPARE(jkidsOf(JkStore(t.db()).listFor(workerIds)), jkids);
    }

    void entryCarriesItsColumnsAndName() {
        TempDb t;
        addListFixture(t);
        const QList<JkEntry> entries = JkStore(t.db()).listFor({2});
        // Employee 2 owns jkids 5 and 2. Number 5 was stored first, so it is the entry examined
        // below.
        QCOMPARE(entries.size(), 2);
        const JkEntry &e = entries.first();
        QCOMPARE(e.jkid, 5);
        QCOMPARE(e.workerId, 2);
        QCOMPARE(e.name, QStringLiteral("李四"));
        QCOMPARE(e.money.toDouble(), 10.0);
        QCOMPARE(e.jkdate, QStringLiteral("2012-05-24"));
        QCOMPARE(e.expn, QStringLiteral("加班"));
    }

    void namesFollowTheJoin() {
        // Two worker rows sharing an id each give the entry a row, as the join
        // does; an id without a worker row gives one row without a name.
        TempDb t;
        // The two rows for id 5 are kept apart by id 6, so the names have to be matched by id and
        // not by neighbouring position.
        t.addWorker(5, QStringLiteral("甲"));
        t.addWorker(6, QStringLiteral("丙"));
        t.addWorker(5, QStringLiteral("乙"));
        t.addJk(1, 5, 1, QStringLiteral("2012-05-24"));
        t.addJk(2, 7, 2, QStringLiteral("2012-05-24"));
        t.addJk(3, 6, 3, QStringLiteral("2012-05-24"));
        const QList<JkEntry> entries = JkStore(t.db()).listFor({5, 6, 7});
        // Each entry becomes "jkid:name"; the one for employee 7 ends at the colon because it has
        // no name.
        QStringList got;
        for (const JkEntry &e : entries)
            got << QStringLiteral("%1:%2").arg(e.jkid).arg(e.name);
        QCOMPARE(got, (QStringList{QStringLiteral("1:甲"), QStringLiteral("1:乙"), QStringLiteral("2:"),
                                   QStringLiteral("3:丙")}));
    }

    // New ids fill the holes from 1 upwards and then carry on past the highest. With 1, 2 and 4
    // taken, a batch of three gets 3, 5 and 6.
    void batchTakesLowestFreeIds_data() {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("batch");
        QTest::addColumn<QList<int>>("given");
        QTest::newRow("empty table") << QList<int>{} << 2 << QList<int>{1, 2};
        QTest::newRow("gap then the end") << QList<int>{1, 2, 4} << 3 << QList<int>{3, 5, 6};
        QTest::newRow("gap at the start") << QList<int>{2, 3} << 3 << QList<int>{1, 4, 5};
        QTest::newRow("no gap") << QList<int>{1, 2, 3} << 1 << QList<int>{4};
        // A repeated id counts once: 1, 1, 2 leaves 3 as the next free number.
        QTest::newRow("repeated id") << QList<int>{1, 1, 2} << 2 << QList<int>{3, 4};
        // Id 0 is neither handed out nor allowed to shift the count: beside 1 and 3 the free ids
        // are still 2 and 4.
        QTest::newRow("stray id 0") << QList<int>{0, 1, 3} << 2 << QList<int>{2, 4};
    }
    void batchTakesLowestFreeIds() {
        QFETCH(QList<int>, existing);
        QFETCH(int, batch);
        QFETCH(QList<int>, given);
        TempDb t;
        // Employee 99 is never in a batch, so the old rows cannot be mistaken for new ones.
        for (int jkid : existing)
            t.addJk(jkid, 99, 1, QStringLiteral("2012-01-01"));
        // A batch of 3 is for employees 10, 20 and 30, in that order, which makes a swapped id and
        // employee visible.
        QList<int> workers;
        for (int i = 1; i <= batch; ++i)
            workers << 10 * i;
        const QList<int> got =
            JkStore(t.db()).addBatch(workers, -5, QStringLiteral("2012-05-24"), QStringLiteral("迟到"));
        QCOMPARE(got, given);
        // The stored rows: one per employee, in selection order, with the ids returned.
        const QList<QVariantList> rows = jkRows(t.db()).mid(existing.size());
        // Skipping existing.size() rows leaves just the batch, because the new rows follow the old
        // ones in rowid order.
        QCOMPARE(rows.size(), batch);
        for (int i = 0; i < batch; ++i)
            QCOMPARE(rows.at(i), (QVariantList{given.at(i), workers.at(i), -5.0, QStringLiteral("2012-05-24"),
                                               QStringLiteral("迟到")}));
        // The same answer the one-at-a-time walk gives next.
        QList<int> all = existing + given;
        // Joining the lists can leave them out of order, as in 1, 2, 4, 3, 5, 6, so they are
        // sorted before the gap search.
        std::sort(all.begin(), all.end());
        // nextJkId looks at the table and lowestGaps at the list. For 1 to 6 both must say 7, or
        // single and batch entry would number differently.
        QCOMPARE(IdAlloc::nextJkId(t.db()), JkRules::lowestGaps(all, 1).first());
    }

    void failedBatchOrDeleteLeavesFileAsItWas() {
        TempDb t;
        t.addJk(1, 1, 3, QStringLiteral("2012-01-01"));
        t.addJk(2, 2, 4, QStringLiteral("2012-01-02"));
        const QList<QVariantList> before = jkRows(t.db());
        // The third employee's row is refused after two rows went in.
        t.refuse(QStringLiteral("refuse_ins"), QStringLiteral("insert"), QStringLiteral("JK"),
                 QStringLiteral("new.id = 30"));
        JkStore store(t.db());
        // Employees 10 and 20 were already inserted when 30 fails, so an unchanged table proves
        // that the batch is undone as a whole.
        QVERIFY_THROWS_EXCEPTION(DbError, store.addBatch({10, 20, 30}, 5, QStringLiteral("2012-05-24"), QString()));
        QCOMPARE(jkRows(t.db()), before);
        t.refuse(QStringLiteral("refuse_del"), QStringLiteral("delete"), QStringLiteral("JK"),
                 QStringLiteral("old.jkid = 2"));
        // Only jkid 2 is refused. Entry 1 must survive as well, although nothing blocks its own
        // deletion.
        QVERIFY_THROWS_EXCEPTION(DbError, store.remove({1, 2}));
        QCOMPARE(jkRows(t.db()), before);
        // A transaction left open by either failure would swallow the writes that come after it.
        QVERIFY(!t.db().inTransaction());
    }

    void modifyAndRemoveTouchOnlyTheirRows() {
        TempDb t;
        addListFixture(t);
        JkStore store(t.db());
        store.modify(1, 7.25, QStringLiteral("改过"));
        store.remove({5, 9});
        const QList<QVariantList> rows = jkRows(t.db());
        // Six fixture entries less 5 and 9 leave 1, 3, 2 and 4, still in file order.
        QCOMPARE(rows.size(), 4);
        // Only money and explanation change, from -3.5 and none; the employee and the date stay as
        // stored.
        QCOMPARE(rows.at(0), (QVariantList{1, 1, 7.25, QStringLiteral("2012-03-05"), QStringLiteral("改过")}));
        QCOMPARE(rows.at(1), (QVariantList{3, 3, 0.0, QStringLiteral("2012-05-01"), QString()}));
        QCOMPARE(rows.at(2).at(0).toInt(), 2);
        QCOMPARE(rows.at(3).at(0).toInt(), 4);
    }

    void amountRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        // For invalid text the 0.0 is a mere filler that is never compared.
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("lone point") << "." << false << 0.0;
        QTest::newRow("lone minus") << "-" << false << 0.0;
        QTest::newRow("blank") << " " << false << 0.0;
        QTest::newRow("word") << "abc" << false << 0.0;
        QTest::newRow("whole") << "5" << true << 5.0;
        QTest::newRow("fraction") << "0.5" << true << 0.5;
        QTest::newRow("trailing point") << "5." << true << 5.0;
        QTest::newRow("penalty as listed") << "-3.5" << true << -3.5;
        // Zero is a valid amount, which is why the parser returns an optional: a plain 0.0 could
        // not be told from a refusal.
        QTest::newRow("zero") << "0" << true << 0.0;
    }
    void amountRules() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const std::optional<double> got = JkRules::parseAmount(text);
        QCOMPARE(got.has_value(), valid);
        if (valid)
            QCOMPARE(*got, value);
    }

    void signAndKind() {
        QCOMPARE(JkRules::newEntryAmount(5, true), -5.0);
        QCOMPARE(JkRules::newEntryAmount(0, true), 0.0);
        // -0.0 compares equal to 0.0, so the line above would pass for a negated zero. The sign
        // bit shows the difference, which could otherwise surface as "-0".
        QVERIFY(!std::signbit(JkRules::newEntryAmount(0, true)));
        QCOMPARE(JkRules::newEntryAmount(5, false), 5.0);
        // An amount above zero, even 0.01, is 奖励; zero, a negative amount and a null value all
        // come out as 扣罚.
        QCOMPARE(JkRules::kindText(QVariant(0.01)), QStringLiteral("奖励"));
        QCOMPARE(JkRules::kindText(QVariant(0.0)), QStringLiteral("扣罚"));
        QCOMPARE(JkRules::kindText(QVariant(-2.0)), QStringLiteral("扣罚"));
        QCOMPARE(JkRules::kindText(QVariant()), QStringLiteral("扣罚"));
    }
};

// No widgets are used, so the guiless main is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestJkStore)
#include "test_jkstore.moc"
