// Copying a previous day, filling down, undo and the warnings, on the day sheet
// over a real store.
#include "daily/daysheet.h"
#include "daily/daywarnings.h"
#include "data/database.h"
#include "dayrows.h"
#include "tempdb.h"

#include <QtTest>

namespace {
// The day the sheets are loaded for. The other dates are counted back from it with before(), or
// lie in June 2012 to stand for later days.
const QString kDay = QStringLiteral("2012-05-24");

// Gives a moment on the day, since DaySheet::load takes a date with a time. The tests pass 9:30
// throughout, so no result depends on the clock of the machine.
QDateTime at(const QString &day) {
    return QDateTime(QDate::fromString(day, Qt::ISODate), QTime(9, 30));
}

// The ISO day a number of days before kDay: before(1) is 2012-05-23 and before(40) is 2012-04-14,
// so month ends are handled by QDate.
QString before(int days) {
    return QDate::fromString(kDay, Qt::ISODate).addDays(-days).toString(Qt::ISODate);
}

// "unt:price:quantity:wage" as a stored row of employee id on day.
void addRow(TempDb &t, int id, const QString &day, const QString &row) {
    // The split keeps empty parts, so ":2:3:7" stores an empty billing method. The row needs all
    // four parts, because f[3] is read without a check.
    const QStringList f = row.split(QLatin1Char(':'));
    t.addSalary(id, day, f[0], f[1].toDouble(), f[2].toDouble(), f[3].toDouble());
}

// Reads the row's own four texts as the sheet holds them, whereas shown() below asks the sheet
// what it displays.
QStringList values(const DayRow &r) {
    return {r.theUnt, r.Salary_Unt, r.WorkNum, r.Salary_Day};
}

// Goes through shownTexts, so a row without values of its own appears with its defaults. A row
// with the defaults 米 and 3 shows those although theUnt and Salary_Unt are empty.
QStringList shown(const DaySheet &s, int i) {
    const DaySheet::DayTexts t = s.shownTexts(i);
    return {t.unt, t.price, t.quantity, t.wage};
}

// Turns a kind into the short word used in the data tables. Kinds not listed here fall to the
// default and count as "wage", so a new kind of another sort needs its own case.
QString kindName(DayWarning::Kind k) {
    switch (k) {
    case DayWarning::LargeQuantity:
        return QStringLiteral("quantity");
    case DayWarning::PriceChanged:
        return QStringLiteral("price");
    case DayWarning::Missing:
        return QStringLiteral("missing");
    default:
        return QStringLiteral("wage");
    }
}
} // namespace

// The slots build a small store in a TempDb, load a DaySheet for kDay and compare rows, shown
// texts and stored rows after each action. Every slot or data row makes its own store, so they can
// run in any order. The slots ending in _data feed the slot of the same name, one run for each
// newRow.
class TestDaySpeed : public QObject {
    Q_OBJECT
private slots:
    // Each employee's latest rows before a day: at most the count, latest first,
    // of two rows with one day key the later written first, later days left out.
    void rowsBeforeTheDay() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        t.addWorker(2, QStringLiteral("李四"));
        t.addWorker(3, QStringLiteral("王五"));
        // Written from the oldest day to the newest, with the quantity equal to the distance in
        // days. An expected quantity of 29 therefore also names the day before(29).
        for (int k = 40; k >= 1; --k)
            addRow(t, 1, before(k), QStringLiteral("件:1:%1:%1").arg(k));
        addRow(t, 1, before(1), QStringLiteral("米:2:99:198")); // the same day again, written later
        addRow(t, 1, kDay, QStringLiteral("件:1:500:500"));
        addRow(t, 1, QStringLiteral("2012-06-01"), QStringLiteral("件:1:600:600"));
        addRow(t, 2, before(9), QStringLiteral("月固定工资:0:0:100"));
        addRow(t, 2, before(3), QStringLiteral("月固定工资:0:0:120"));
        addRow(t, 3, QStringLiteral("2012-06-01"), QStringLiteral("件:1:1:1"));
        addRow(t, 7, before(2), QStringLiteral("件:1:1:1")); // no such employee

        // The first argument is the day as a number, 20120524 for kDay, and rows of that day
        // itself are left out. The second is the limit for each employee.
        const auto past = DayStore(t.db()).rowsBefore(20120524, 30);
        // Employees 1 and 2 have a key. Employee 3 has just a later row and employee 7 is not in
        // the staff list, so neither appears, not even with an empty list.
        QCOMPARE(past.keys().size(), 2);
        const QList<DayStore::PastRow> mine = past.value(1);
        QCOMPARE(mine.size(), 30);
        // The 米 row shares its day with the 件 row of quantity 1 and was written after it, so it
        // comes first. It takes one of the 30 places, which is why the list ends at before(29) and
        // not before(30).
        QCOMPARE(mine[0].unt, QStringLiteral("米"));
        QCOMPARE(mine[0].workNum.toDouble(), 99.0);
        QCOMPARE(mine[0].date().toString(Qt::ISODate), before(1));
        QCOMPARE(mine[1].workNum.toDouble(), 1.0);
        QCOMPARE(mine[29].workNum.toDouble(), 29.0);
        QCOMPARE(mine[29].date().toString(Qt::ISODate), before(29));
        // Day keys may be equal between neighbours, as for the two rows of before(1), so the order
        // is checked as not rising instead of strictly falling.
        for (int k = 1; k < mine.size(); ++k)
            QVERIFY(mine[k - 1].ord >= mine[k].ord);
        QCOMPARE(past.value(2).size(), 2);
        QCOMPARE(DayStore::amountText(past.value(2)[0].salaryDay), QStringLiteral("120"));
        // The limit counts rows per employee: with 1, employee 2 still gets his latest row
        // although employee 1 has many newer ones.
        QCOMPARE(DayStore(t.db()).rowsBefore(20120524, 1).value(2).size(), 1);
        QCOMPARE(DayStore(t.db()).previousWorkingDay(kDay), before(1));
        // before(40) is the earliest day with a row, so nothing precedes it and the answer is an
        // empty string.
        QCOMPARE(DayStore(t.db()).previousWorkingDay(before(40)), QString());
    }

    // 复制上一工作日 fills each employee's row that holds nothing of this day from
    // his own latest earlier row, computing piece-rate wages as 单价×工作量 does;
    // nothing is written before the save.
    void copyFillsRowsNotEntered() {
        // Each employee stands for one case of the copy. The sheet's indexes start at 0 and leave
        // out employee 6, so index 3 is employee 4 and index 4 is employee 5.
        TempDb t;
        t.addWorker(1, QStringLiteral("计件")); // piece rate: the wage is computed, not the stored 24
        addRow(t, 1, before(6), QStringLiteral("件:9:9:81"));
        addRow(t, 1, before(1), QStringLiteral("件:2.5:10:24"));
        t.addWorker(2, QStringLiteral("固定")); // fixed wage: his day wage, no unit price or quantity
        addRow(t, 2, before(2), QStringLiteral("月固定工资:0:0:100"));
        t.addWorker(3, QStringLiteral("无方式")); // no billing method: nothing to compute
        addRow(t, 3, before(4), QStringLiteral(":2:3:7"));
        t.addWorker(4, QStringLiteral("已录")); // entered today: left alone
        addRow(t, 4, before(1), QStringLiteral("件:1:1:1"));
        addRow(t, 4, kDay, QStringLiteral("米:3:0:0"));
        t.addWorker(5, QStringLiteral("新人")); // only a later row: no earlier day
        addRow(t, 5, QStringLiteral("2012-06-01"), QStringLiteral("件:4:4:16"));
        t.addWorker(6, QStringLiteral("离职")); // left before the day: not on the sheet
        addRow(t, 6, before(3), QStringLiteral("件:5:5:25"));
        t.db().exec(QStringLiteral("insert into worker_leave (id, left_day) values (6, ?)"), {before(2)});
        t.addWorker(7, QStringLiteral("小数"));
        addRow(t, 7, before(1), QStringLiteral("箱:0.045:1111:0"));

        DaySheet s(t.db());
        s.load(at(kDay));
        // Employee 6 left on before(2), ahead of kDay, and has no place on the sheet although he
        // has earlier rows.
        QCOMPARE(s.workerIds(), QList<int>({1, 2, 3, 4, 5, 7}));
        QList<int> all;
        for (int i = 0; i < s.workerNum(); ++i)
            all << i;
        // The copy changes the rows at once and returns a plan telling what became of the indexes:
        // filled, already entered, or without an earlier day.
        const DaySheet::CopyPlan plan = s.copyPreviousDay(all);
        QStringList filled;
        for (const DaySheet::PreviousDayFill &f : plan.fills)
            filled << QStringLiteral("%1 %2 %3")
                          .arg(s.rows[f.index].WorkerName, f.fromDay, values(s.rows[f.index]).join(QLatin1Char('/')));
        // The wage is worked out anew where there is a piece rate: 2.5 × 10 gives 25 over the
        // stored 24, and 0.045 × 1111 gives 49.995 with no rounding to cents. The row without a
        // billing method keeps its stored 7. The fixed wage comes back with price and quantity
        // empty, not as 0.
        QCOMPARE(filled, QStringList({QStringLiteral("计件 %1 件/2.5/10/25").arg(before(1)),
                                      QStringLiteral("固定 %1 月固定工资///100").arg(before(2)),
                                      QStringLiteral("无方式 %1 /2/3/7").arg(before(4)),
                                      QStringLiteral("小数 %1 箱/0.045/1111/49.995").arg(before(1))}));
        QCOMPARE(plan.entered, QList<int>({3}));
        QCOMPARE(plan.noEarlier, QList<int>({4}));
        // A quantity and wage of 0 still count as entered, so the row of that day keeps its
        // values.
        QCOMPARE(values(s.rows[3]), QStringList({"米", "3", "0", "0"}));
        QCOMPARE(shown(s, 1), QStringList({"月固定工资", "", "", "100"}));
        QVERIFY(s.isUnsaved());
        // The store still holds just the row entered beforehand, while the sheet is already marked
        // unsaved.
        QCOMPARE(dayRows(t, kDay), QStringList({"4:米:3:0:0"}));

        // Copied again, nothing is left to fill.
        const DaySheet::CopyPlan again = s.copyPreviousDay(all);
        QVERIFY(again.fills.isEmpty());
        // The four rows filled a moment ago now count as entered, together with index 3, which
        // makes five. Index 4 still has no earlier day.
        QCOMPARE(again.entered.size(), 5);

        QVERIFY(s.save());
        // Empty price and quantity of the fixed wage are stored as 0, and employee 5, who has
        // nothing for the day, gets no row.
        QCOMPARE(dayRows(t, kDay), QStringList({"1:件:2.5:10:25", "2:月固定工资:0:0:100", "3::2:3:7", "4:米:3:0:0",
                                                "7:箱:0.045:1111:49.995"}));
    }

    void copyRefusedOnAClosedDay() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        addRow(t, 1, before(1), QStringLiteral("件:2:3:6"));
        // The period is put straight into the table and covers all of May 2012, so kDay lies
        // inside it.
        t.db().exec(QStringLiteral("insert into closed_period (period_id, day_from, day_to, closed_on)"
                                   " values (1, '2012-05-01', '2012-05-31', '2012-06-01')"));
        DaySheet s(t.db());
        s.load(at(kDay));
        // Both actions must refuse before they touch the sheet. The checks after them would catch
        // a row filled halfway, a false unsaved mark or a leftover undo step.
        QVERIFY_THROWS_EXCEPTION(DbError, s.copyPreviousDay({0}));
        QVERIFY_THROWS_EXCEPTION(DbError, s.fillDown({0, 0}, DaySheet::QuantityCell));
        QVERIFY(!s.rows[0].hasDayValues());
        QVERIFY(!s.isUnsaved());
        QVERIFY(!s.canUndo());
    }

    // 向下填充: the first row's shown text into the others as if typed there.
    void fillDown_data() {
        QTest::addColumn<int>("cell");
        QTest::addColumn<QStringList>("rows");  // per row: unt:price:quantity:wage:defUnt:defPrice
        QTest::addColumn<QStringList>("after"); // per row after the fill, as shown
        QTest::addColumn<QList<int>>("skipped");
        QTest::addColumn<QString>("refusal");
        // The third row has no values of its own, just the defaults 米 and 3 in its last two parts.
        const QStringList three{"件:2:8:16::", "件:2:5:10::", "::::米:3"};
        // The fill sets the quantity cell alone: the second row keeps its wage of 10 although 2 ×
        // 8 would be 16. The default row takes over its method and price with the quantity, and
        // its wage stays empty.
        QTest::newRow("quantity, a default row taking its defaults")
            << int(DaySheet::QuantityCell) << three << QStringList{"件/2/8/16", "件/2/8/10", "米/3/8/"} << QList<int>{}
            << QString();
        // A fixed wage row has no quantity, so it is reported as skipped and the fill goes on to
        // the row after it.
        QTest::newRow("quantity over a fixed wage")
            << int(DaySheet::QuantityCell) << QStringList{"件:2:8:16::", "月固定工资:::100::", "件:1:1:1::"}
            << QStringList{"件/2/8/16", "月固定工资///100", "件/1/8/1"} << QList<int>{1} << QString();
        QTest::newRow("unit price over a fixed wage")
            << int(DaySheet::PriceCell) << QStringList{"件:2:8:16::", "月固定工资:::100::"}
            << QStringList{"件/2/8/16", "月固定工资///100"} << QList<int>{1} << QString();
        // The method alone is taken from the first row. The wage below stays 10 and does not
        // become 100.
        QTest::newRow("the fixed wage empties price and quantity")
            << int(DaySheet::UntCell) << QStringList{"月固定工资:::100::", "件:2:5:10::"}
            << QStringList{"月固定工资///100", "月固定工资///10"} << QList<int>{} << QString();
        QTest::newRow("a day wage into a fixed wage")
            << int(DaySheet::WageCell) << QStringList{"件:2:8:16::", "月固定工资:::100::"}
            << QStringList{"件/2/8/16", "月固定工资///16"} << QList<int>{} << QString();
        // An empty text is filled like a value: it clears the 5 below, and the wage of 10 stays.
        QTest::newRow("an empty quantity empties")
            << int(DaySheet::QuantityCell) << QStringList{"件:2::::", "件:2:5:10::"}
            << QStringList{"件/2//", "件/2//10"} << QList<int>{} << QString();
        // For 乙 the product is 9000000000 × 2, which passes. For 丙 it is 9000000000 × 9000 and too
        // large, so the refusal names 丙, and 乙 must stay unchanged too.
        QTest::newRow("a product beyond the money range refuses the whole fill")
            << int(DaySheet::PriceCell) << QStringList{"件:9000000000:1:1::", "件:1:2:2::", "件:1:9000:1::"}
            << QStringList{"件/9000000000/1/1", "件/1/2/2", "件/1/9000/1"} << QList<int>{} << QStringLiteral("丙");
    }
    void fillDown() {
        QFETCH(int, cell);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, after);
        QFETCH(QList<int>, skipped);
        QFETCH(QString, refusal);
        TempDb t;
        // The store has no employees, so the loaded sheet starts empty and the rows are built by
        // hand below. The load is still needed to give the sheet its day.
        DaySheet s(t.db());
        s.load(at(kDay));
        const QString names = QStringLiteral("甲乙丙丁");
        QList<int> indexes;
        for (const QString &row : rows) {
            const QStringList f = row.split(QLatin1Char(':'));
            DayRow r;
            // Read before the row is appended, so the first row gets id 1 and the name 甲, the
            // third id 3 and the name 丙.
            r.WorkerId = int(s.rows.size()) + 1;
            r.WorkerName = names.mid(s.rows.size(), 1);
            r.theUnt = f[0];
            r.Salary_Unt = f[1];
            r.WorkNum = f[2];
            r.Salary_Day = f[3];
            r.DefUnt = f[4];
            r.DefSalary = f[5];
            indexes << int(s.rows.size());
            s.rows << r;
        }
        try {
            const DaySheet::FillResult result = s.fillDown(indexes, cell);
            // Reached when nothing was thrown, so a data row that expects a refusal fails here.
            QVERIFY2(refusal.isEmpty(), "the fill should have been refused");
            QCOMPARE(result.skipped, skipped);
            // A fill that changed no row must leave neither an unsaved mark nor an undo step.
            QVERIFY(s.isUnsaved() == !result.filled.isEmpty());
            QCOMPARE(s.canUndo(), !result.filled.isEmpty());
        } catch (const std::runtime_error &e) {
            // A throw in a data row that expects none fails with the message of the exception.
            QVERIFY2(!refusal.isEmpty(), e.what());
            // The first row refused is named; nothing is written.
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(refusal + QStringLiteral("：")), e.what());
            QVERIFY(!s.isUnsaved());
            QVERIFY(!s.canUndo());
        }
        // Compared after both outcomes. For a refused fill the expected texts are the original
        // ones, which shows that no row was changed.
        QStringList shownAfter;
        for (int i = 0; i < s.workerNum(); ++i)
            shownAfter << shown(s, i).join(QLatin1Char('/'));
        QCOMPARE(shownAfter, after);
    }

    // Every kind of change is one step; undone in reverse order the rows and the
    // unsaved-day flag come back as they were; a save or a load starts afresh.
    void undoStepsBack() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        t.addWorker(2, QStringLiteral("李四"));
        t.addWorker(3, QStringLiteral("王五"));
        addRow(t, 1, before(1), QStringLiteral("件:2:8:16"));
        addRow(t, 2, before(1), QStringLiteral("件:3:5:15"));
        addRow(t, 3, kDay, QStringLiteral("米:1:4:4"));
        DaySheet s(t.db());
        s.load(at(kDay));
        // One text for the whole sheet as displayed, so a step that disturbs another row shows up
        // as well.
        const auto state = [&s] {
            QStringList rows;
            for (int i = 0; i < s.workerNum(); ++i)
                rows << shown(s, i).join(QLatin1Char('/'));
            return rows.join(QLatin1Char(' '));
        };
        const QString initial = state();
        // Each entry is the state before the next step, and so the state its undo must bring back.
        // Nothing is added after clearRows, because no undo leads to the state it leaves.
        QStringList states{initial};
        QList<bool> flags{s.isUnsaved()};
        // Fills 张三 and 李四. 王五 already has a row for the day, hence 2 行 in the undo text.
        s.copyPreviousDay({0, 1, 2});
        states << state();
        flags << s.isUnsaved();
        // Changes the quantity from 8 to 88 and leaves the wage at 16, so the later calculation
        // has something to correct: 2 × 88 gives 176.
        s.commitEdits(0, {QStringLiteral("件"), QStringLiteral("2"), QStringLiteral("88"), QStringLiteral("16")});
        states << state();
        flags << s.isUnsaved();
        // The first index is the source and is not counted, so three indexes give 2 行.
        s.fillDown({0, 1, 2}, DaySheet::QuantityCell);
        states << state();
        flags << s.isUnsaved();
        s.calculateRows({0, 1, 2});
        states << state();
        flags << s.isUnsaved();
        s.clearRows({2});
        QCOMPARE(s.undoText(), QStringLiteral("清空（1 行）"));
        // The texts in undo order, last step first. They name the action and its row count, or the
        // employee for a single edit.
        const QStringList what{"清空（1 行）", "单价×工作量（3 行）", "向下填充工作量（2 行）", "张三的修改",
                               "复制上一工作日（2 行）"};
        for (const QString &w : what) {
            QVERIFY(s.canUndo());
            const DaySheet::Undone done = s.undo();
            QCOMPARE(done.what, w);
            const QString expected = states.takeLast();
            QCOMPARE(state(), expected);
            const bool flag = flags.takeLast();
            QCOMPARE(s.isUnsaved(), flag);
        }
        QVERIFY(!s.canUndo());
        // Five states for five steps: anything left over would mean a step that was recorded twice
        // or not at all.
        QVERIFY(states.isEmpty());
        QCOMPARE(state(), initial);
        QVERIFY(!s.isUnsaved());
        // A commit that changes nothing is no step.
        s.commitEdits(2, s.shownTexts(2));
        QVERIFY(!s.canUndo());

        // The undo steps end with the save here and with the load below. Otherwise an undo could
        // bring back rows of a sheet that has since been written or replaced.
        s.copyPreviousDay({0});
        s.markUnsaved();
        QVERIFY(s.save());
        QVERIFY(!s.canUndo());
        s.copyPreviousDay({1});
        QVERIFY(s.canUndo());
        s.load(at(kDay));
        QVERIFY(!s.canUndo());
    }

    // The warnings of one employee (甲, with the history given) on a day where 乙
    // works every day.
    void warnings_data() {
        QTest::addColumn<QStringList>("history"); // 甲's rows, oldest first, one a day up to the day before; "" none
        QTest::addColumn<QStringList>("today");   // 甲's texts today (none: no row)
        QTest::addColumn<bool>("othersToday");    // 乙 has a row today
        QTest::addColumn<QStringList>("kinds");
        // The quantities 8, 7, 9, 8, 8 have the median 8, so the limit for a warning is 24, and
        // the quantity has to be above it.
        const QStringList eights{"件:2:8:16", "件:2:7:14", "件:2:9:18", "件:2:8:16", "件:2:8:16"};
        const QStringList piece88{"件", "2", "88", "176"};
        QTest::newRow("88 for 8") << eights << piece88 << true << QStringList{"quantity"};
        QTest::newRow("8") << eights << QStringList{"件", "2", "8", "16"} << true << QStringList{};
        QTest::newRow("three times is not above")
            << eights << QStringList{"件", "2", "24", "48"} << true << QStringList{};
        QTest::newRow("just above three times")
            << eights << QStringList{"件", "2", "24.5", "49"} << true << QStringList{"quantity"};
        QStringList old;
        for (int k = 0; k < 10; ++k)
            old << QStringLiteral("件:2:100:200");
        for (int k = 0; k < 30; ++k)
            old << QStringLiteral("件:2:8:16");
        QTest::newRow("only the last 30 days count") << old << piece88 << true << QStringList{"quantity"};
        // If the zeros counted, the median would be 0 and 88 would warn. Without them it is 30,
        // and 88 stays below 90.
        QTest::newRow("days without a quantity do not count")
            << QStringList{"件:2:0:0", "件:2:0:0", "件:2:0:0", "件:2:30:60"} << piece88 << true << QStringList{};
        QTest::newRow("no earlier day") << QStringList{} << piece88 << true << QStringList{};
        QTest::newRow("a fixed wage has no quantity to check")
            << eights << QStringList{"月固定工资", "", "", "100"} << true << QStringList{};
        QTest::newRow("another unit price")
            << eights << QStringList{"件", "2.5", "8", "20"} << true << QStringList{"price"};
        QTest::newRow("the same price written otherwise")
            << eights << QStringList{"件", "2.00", "8", "16"} << true << QStringList{};
        // The latest row is 米 at 3, but today's 件 is compared with his last 件 price of 2, which
        // matches.
        QTest::newRow("the price of the same method counts")
            << QStringList{"件:2:8:16", "米:3:8:24"} << QStringList{"件", "2", "8", "16"} << true << QStringList{};
        QTest::newRow("a method of his first time")
            << QStringList{"米:3:8:24"} << QStringList{"件", "2", "8", "16"} << true << QStringList{};
        QTest::newRow("worked the day before, nothing today")
            << eights << QStringList{} << true << QStringList{"missing"};
        // As 乙 has no row today either, the day counts as not begun and 甲 is not reported missing.
        QTest::newRow("a day nobody began") << eights << QStringList{} << false << QStringList{};
        // The empty entry leaves 甲 out on before(1), while 乙 worked that day. The previous working
        // day is therefore before(1), and 甲 was not there.
        QTest::newRow("not on the day before")
            << QStringList{"件:2:8:16", ""} << QStringList{} << true << QStringList{};
        QTest::newRow("a day wage left empty")
            << eights << QStringList{"件", "2", "8", ""} << true << QStringList{"wage"};
        QTest::newRow("a day wage of 0") << eights << QStringList{"件", "2", "8", "0"} << true << QStringList{"wage"};
        QTest::newRow("a fixed wage of 0 is his business")
            << eights << QStringList{"月固定工资", "", "", "0"} << true << QStringList{};
        // The order is part of the check: quantity (88 above 24), then price (20 against 2), then
        // the empty wage.
        QTest::newRow("a price and a wage slip together")
            << eights << QStringList{"件", "20", "88", ""} << true << QStringList{"quantity", "price", "wage"};
    }
    void warnings() {
        QFETCH(QStringList, history);
        QFETCH(QStringList, today);
        QFETCH(bool, othersToday);
        QFETCH(QStringList, kinds);
        TempDb t;
        t.addWorker(1, QStringLiteral("甲"));
        t.addWorker(2, QStringLiteral("乙"));
        // At least one day is written even without a history, so that 乙 has a row on the day
        // before kDay in every case.
        const qsizetype n = qMax<qsizetype>(history.size(), 1);
        for (qsizetype k = 0; k < n; ++k) {
            // The first history entry gets the oldest day and the last one gets before(1). With
            // five entries they run from before(5) to before(1).
            const QString day = before(int(n - k));
            addRow(t, 2, day, QStringLiteral("件:1:50:50"));
            if (k < history.size() && !history[k].isEmpty())
                addRow(t, 1, day, history[k]);
        }
        DaySheet s(t.db());
        s.load(at(kDay));
        // An empty list leaves the row without values, which is the state the missing warning
        // looks for. Index 0 is 甲 and index 1 is 乙.
        if (!today.isEmpty())
            s.setDayValues(0, today[0], today[1], today[2], today[3]);
        if (othersToday)
            s.setDayValues(1, QStringLiteral("件"), QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("50"));
        QStringList found;
        QStringList reasons;
        for (const DayWarning &w : dayWarnings(s)) {
            // The expected kinds concern 甲 alone, so warnings about 乙 are passed over.
            if (w.index != 0)
                continue;
            found << kindName(w.kind);
            reasons << w.reason;
            // The cell a warning points at follows from its kind. A missing row has no value to
            // point at and uses the name cell.
            const DayWarning::Cell cell = w.kind == DayWarning::LargeQuantity  ? DayWarning::QuantityCell
                                          : w.kind == DayWarning::PriceChanged ? DayWarning::PriceCell
                                          : w.kind == DayWarning::Missing      ? DayWarning::NameCell
                                                                               : DayWarning::WageCell;
            QCOMPARE(w.cell, cell);
        }
        QCOMPARE(found, kinds);
        // The exact wording is checked for three data rows, picked by their tags, so renaming a
        // tag above would silently drop its check.
        if (QTest::currentDataTag() == QLatin1String("88 for 8"))
            QCOMPARE(reasons, QStringList({"工作量 88 超过他最近 5 个工作日工作量的中位数 8 的三倍"}));
        if (QTest::currentDataTag() == QLatin1String("another unit price"))
            QCOMPARE(reasons, QStringList({QStringLiteral("单价 2.5 与他上次“件”的单价 2（%1）不同")
                                               .arg(QDate::fromString(before(1), Qt::ISODate).toString("yyyy/M/d"))}));
        if (QTest::currentDataTag() == QLatin1String("worked the day before, nothing today"))
            QCOMPARE(reasons, QStringList({QStringLiteral("上一工作日（%1）有他的记录，今天还没有")
                                               .arg(QDate::fromString(before(1), Qt::ISODate).toString("yyyy/M/d"))}));
    }
};

// Builds main() around a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDaySpeed)
#include "test_dayspeed.moc"
