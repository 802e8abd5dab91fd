#include "daily/daysheet.h"
#include "data/database.h"
#include "tempdb.h"
#include "worklines/pricestore.h"
#include "worklines/worklinestore.h"

#include <QSqlQuery>
#include <QtTest>

using namespace WorkLines;

namespace {
Money m(const char *text) {
    return *Money::parse(QString::fromLatin1(text));
}

PriceItem item(const QString &code, const QString &product, const QString &process, const char *price,
               const QString &unit = QStringLiteral("件")) {
    PriceItem i;
    i.code = code;
    i.product = product;
    i.process = process;
    i.unit = unit;
    i.rates = {{QString(), m(price)}};
    return i;
}

Line line(int itemId, const char *qty, const char *price, const QString &note = QString()) {
    return {itemId, m(qty), m(price), amountOf(m(price), m(qty)), note, 0};
}

QDateTime at(const QString &day) {
    return QDateTime(QDate::fromString(day, Qt::ISODate), QTime(9, 0));
}

// The salary rows of a day as "id:unt:price:quantity:wage".
QStringList salaryRows(TempDb &t, const QString &day) {
    QSqlQuery q = t.db().exec(
        QStringLiteral("SELECT id, unt, salary_unt, worknum, salary_day FROM salary WHERE day = ? ORDER BY id"), {day});
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1:%2:%3:%4:%5")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString());
    return out;
}

int sheetIndex(const DaySheet &s, int id) {
    for (int i = 0; i < s.workerNum(); ++i)
        if (s.rows[i].WorkerId == id)
            return i;
    return -1;
}
} // namespace

class TestWorkLineStore : public QObject {
    Q_OBJECT
private slots:
    void priceTableKeepsItemsAndTheirHistory() {
        TempDb t;
        PriceStore store(t.db());
        PriceItem a = item(QStringLiteral("A1"), QStringLiteral("T恤 8801"), QStringLiteral("上领"), "0.35");
        a.rates.append({QStringLiteral("2026-03-10"), m("0.4")});
        PriceItem b = item(QString(), QStringLiteral("T恤 8801"), QStringLiteral("锁边"), "0.2", QStringLiteral("打"));
        b.provisional = true;
        const QList<PriceItem> saved = store.save({a, b});
        QCOMPARE(saved[0].id, 1);
        QCOMPARE(saved[1].id, 2);
        QCOMPARE(store.items(), saved);
        // The price of a day is the latest one from on or before it.
        QCOMPARE(saved[0].priceOn(QStringLiteral("2026-03-09")), m("0.35"));
        QCOMPARE(saved[0].priceOn(QStringLiteral("2026-03-10")), m("0.4"));
        QVERIFY(!PriceItem{}.priceOn(QStringLiteral("2026-03-10")));

        // Retiring keeps the item; a change replaces its prices.
        PriceItem changed = saved[0];
        changed.retired = true;
        changed.rates.removeLast();
        store.save({changed});
        QCOMPARE(store.items()[0].retired, true);
        QCOMPARE(store.items()[0].rates.size(), 1);
        QCOMPARE(store.items().size(), 2);
    }

    void priceTableRefusesBadItems_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("process");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no product") << ""
                                    << ""
                                    << "上领"
                                    << "1"
                                    << "款号/产品不能为空";
        QTest::newRow("no process") << ""
                                    << "8802"
                                    << " "
                                    << "1"
                                    << "工序不能为空";
        QTest::newRow("same code") << "A1"
                                   << "8802"
                                   << "上领"
                                   << "1"
                                   << "编号 A1 已经用于 8801 上领";
        QTest::newRow("same pair") << ""
                                   << "8801"
                                   << " 上领 "
                                   << "1"
                                   << "8801 上领 已在工价表中";
        QTest::newRow("negative") << ""
                                  << "8802"
                                  << "上领"
                                  << "-1"
                                  << "单价不能为负数";
    }
    void priceTableRefusesBadItems() {
        QFETCH(QString, code);
        QFETCH(QString, product);
        QFETCH(QString, process);
        QFETCH(QString, price);
        QFETCH(QString, problem);
        TempDb t;
        PriceStore store(t.db());
        store.save({item(QStringLiteral("A1"), QStringLiteral("8801"), QStringLiteral("上领"), "1")});
        PriceItem bad = item(code, product, process, "1");
        bad.rates = {{QString(), *Money::parse(price)}};
        QCOMPARE(PriceStore::problem(bad, store.items()), problem);
        // The good item of the same save is not written either.
        const PriceItem good = item(QString(), QStringLiteral("9900"), QStringLiteral("钉扣"), "2");
        QVERIFY_THROWS_EXCEPTION(DbError, store.save({good, bad}));
        QCOMPARE(store.items().size(), 1);
    }

    void daySumOfLines_data() {
        QTest::addColumn<QStringList>("lines"); // quantity, price pairs
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("wage");
        QTest::addColumn<QString>("price");
        QTest::newRow("one item") << QStringList{"120", "0.35"} << "120"
                                  << "42"
                                  << "0.35";
        QTest::newRow("two items") << QStringList{"100", "0.35", "20", "1.2"} << "120"
                                   << "59"
                                   << "0.4917";
        QTest::newRow("exact thousandths") << QStringList{"3", "0.045", "1111", "0.045"} << "1114"
                                           << "50.13"
                                           << "0.045";
        QTest::newRow("no quantity") << QStringList{"0", "0.5"} << "0"
                                     << "0"
                                     << "0";
    }
    void daySumOfLines() {
        QFETCH(QStringList, lines);
        QFETCH(QString, quantity);
        QFETCH(QString, wage);
        QFETCH(QString, price);
        QList<Line> list;
        for (qsizetype k = 0; k < lines.size(); k += 2)
            list << line(1, lines[k].toLatin1().constData(), lines[k + 1].toLatin1().constData());
        const DaySum s = daySum(list);
        QCOMPARE(s.quantity.general(), quantity);
        QCOMPARE(s.wage.general(), wage);
        QCOMPARE(s.price.general(), price);
    }

    void linesAndDayRowsSaveTogether() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        t.addWorker(2, QStringLiteral("李四"));
        t.addWorker(3, QStringLiteral("王五"));
        t.addSalary(3, QStringLiteral("2026-03-01"), QStringLiteral("计件"), 2, 10, 20);
        const QString day = QStringLiteral("2026-03-02");
        DaySheet s(t.db());
        s.load(at(day));
        s.setLines(sheetIndex(s, 1), {line(1, "100", "0.35", QStringLiteral("返工 2 件")), line(2, "20", "1.2")});
        s.setDayValues(sheetIndex(s, 2), QStringLiteral("计件"), QStringLiteral("2"), QStringLiteral("5"),
                       QStringLiteral("10"));
        QCOMPARE(s.rows[0].Salary_Day, QStringLiteral("59"));
        QVERIFY(s.hasLines(0) && !s.hasLines(1));
        QVERIFY(s.save());
        QCOMPARE(salaryRows(t, day),
                 (QStringList{QStringLiteral("1:计件明细:0.4917:120:59"), QStringLiteral("2:计件:2:5:10")}));
        QCOMPARE(WorkLineStore(t.db()).lines(1, day),
                 (QList<Line>{line(1, "100", "0.35", QStringLiteral("返工 2 件")), line(2, "20", "1.2")}));

        // Loaded again: the lines are there, the grid refuses to edit the sum.
        DaySheet again(t.db());
        again.load(at(day));
        const int i = sheetIndex(again, 1);
        QCOMPARE(again.lines(i).size(), 2);
        QVERIFY_THROWS_EXCEPTION(DbError, again.commitEdits(i, {QStringLiteral("计件"), QStringLiteral("1"),
                                                                QStringLiteral("1"), QStringLiteral("1")}));
        // The line method is not offered, nor shown as a default on a day without lines.
        QVERIFY(!again.billingChoices().contains(LinesMethod));
        DaySheet next(t.db());
        next.load(at(QStringLiteral("2026-03-03")));
        QCOMPARE(next.shownUnt(sheetIndex(next, 1)), QString());
        QCOMPARE(next.shownUnt(sheetIndex(next, 3)), QStringLiteral("计件"));

        // One line fewer; then none: the day row goes with them.
        again.setLines(i, {line(2, "20", "1.2")});
        again.save();
        QCOMPARE(salaryRows(t, day).first(), QStringLiteral("1:计件明细:1.2:20:24"));
        again.setLines(i, {});
        again.save();
        QCOMPARE(salaryRows(t, day), QStringList{QStringLiteral("2:计件:2:5:10")});
        QCOMPARE(t.count(QStringLiteral("work_line")), 0);
    }

    void clearingEmptiesLinesAndClosedDaysRefuse() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        const QString day = QStringLiteral("2026-03-02");
        DaySheet s(t.db());
        s.load(at(day));
        s.setLines(0, {line(1, "10", "1")});
        s.save();
        s.clearRows({0});
        QVERIFY(!s.hasLines(0));
        s.save();
        QCOMPARE(t.count(QStringLiteral("work_line")), 0);
        QCOMPARE(t.count(QStringLiteral("salary")), 0);

        s.setLines(0, {line(1, "10", "1")});
        s.save();
        t.db().exec(QStringLiteral("INSERT INTO closed_period (period_id, day_from, day_to, closed_on)"
                                   " VALUES (1, '2026-03-01', '2026-03-31', '2026-04-01')"));
        QVERIFY_THROWS_EXCEPTION(DbError, s.setLines(0, {line(1, "11", "1")}));
        QCOMPARE(s.lines(0), QList<Line>{line(1, "10", "1")});
    }

    void aFailedSaveWritesNeitherLinesNorRows() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        t.addWorker(2, QStringLiteral("李四"));
        const QString day = QStringLiteral("2026-03-02");
        DaySheet s(t.db());
        s.load(at(day));
        s.setLines(0, {line(1, "10", "1")});
        s.setLines(1, {line(1, "5", "1")});
        t.refuse(QStringLiteral("refuse_salary"), QStringLiteral("INSERT"), QStringLiteral("salary"),
                 QStringLiteral("NEW.id = 2"));
        QVERIFY_THROWS_EXCEPTION(DbError, s.save());
        QCOMPARE(t.count(QStringLiteral("work_line")), 0);
        QCOMPARE(t.count(QStringLiteral("salary")), 0);
        QVERIFY(s.isUnsaved());
        t.dropRefusal(QStringLiteral("refuse_salary"), QStringLiteral("salary"));
        QVERIFY(s.save());
        QCOMPARE(t.count(QStringLiteral("work_line")), 2);
        QCOMPARE(salaryRows(t, day).size(), 2);
    }

    void linesAnotherDeskSavedAreNotWrittenOver() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        t.addWorker(2, QStringLiteral("李四"));
        const QString day = QStringLiteral("2026-03-02");
        DaySheet mine(t.db());
        mine.load(at(day));
        auto desk = t.secondDesk();
        DaySheet theirs(*desk);
        theirs.load(at(day));
        theirs.setLines(1, {line(1, "5", "1")});
        theirs.save();
        mine.setLines(0, {line(1, "10", "1")});
        QVERIFY_THROWS_EXCEPTION(DayChangedError, mine.save());
        QCOMPARE(t.count(QStringLiteral("work_line")), 1);
    }
};

QTEST_GUILESS_MAIN(TestWorkLineStore)
#include "test_worklinestore.moc"
