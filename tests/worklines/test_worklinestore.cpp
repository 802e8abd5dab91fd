/*
 * Tests the way from priced items through work lines to the day's salary rows. Items are saved in
 * a PriceStore; a DaySheet takes lines and team shares, sums them into one row per worker, and
 * writes lines and rows in a single save. The tests then read the database back with salaryRows or
 * load a second sheet. DaySheet methods mostly take a row index, while teams and the database go
 * by worker id; the two differ by one in these tests. Later tests cover final prices, closed
 * periods, copying, undo, failed saves and a second desk.
 */
#include "daily/daysheet.h"
#include "data/database.h"
#include "tempdb.h"
#include "worklines/finalprice.h"
#include "worklines/pricestore.h"
#include "worklines/worklinestore.h"

#include <QSqlQuery>
#include <QtTest>

using namespace WorkLines;

namespace {
// Only for literals known to parse, as the result is dereferenced unchecked.
Money m(const char *text) {
    return *Money::parse(QString::fromLatin1(text));
}

// Builds an item with one price that has no starting day, so it holds until a dated one takes
// over. The id is left unset; the store hands it out on saving.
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

// Derives the amount from price and quantity, so the expected lines compare equal to stored ones
// only if the store kept the same rounding.
Line line(int itemId, const char *qty, const char *price, const QString &note = QString()) {
    return {itemId, m(qty), m(price), amountOf(m(price), m(qty)), note, 0};
}

QDateTime at(const QString &day) {
    return QDateTime(QDate::fromString(day, Qt::ISODate), QTime(9, 0));
}

// The salary rows of a day as "id:unt:price:quantity:wage".
QStringList salaryRows(TempDb &t, const QString &day) {
    // Sorted by worker id, so the expected lists can rely on the position of a row.
    QSqlQuery q = t.db().exec(
        QStringLiteral("SELECT id, unt, salary_unt, worknum, salary_day FROM salary WHERE day = ? ORDER BY id"), {day});
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1:%2:%3:%4:%5")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString());
    return out;
}

// Turns a worker id into the row index the sheet's methods expect. It gives -1 for a worker not on
// the sheet, which callers here do not check, so the worker must have been added before the load.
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
        // save returns the items with their new ids, given out in list order; the comparison with
        // items() then covers the price history too.
        const QList<PriceItem> saved = store.save({a, b});
        QCOMPARE(saved[0].id, 1);
        QCOMPARE(saved[1].id, 2);
        QCOMPARE(store.items(), saved);
        // The price of a day is the latest one from on or before it.
        QCOMPARE(saved[0].priceOn(QStringLiteral("2026-03-09")), m("0.35"));
        // The starting day itself already has the new price, 0.4, while the day before still has
        // 0.35.
        QCOMPARE(saved[0].priceOn(QStringLiteral("2026-03-10")), m("0.4"));
        // An item without prices gives no value at all, which is different from a price of zero.
        QVERIFY(!PriceItem{}.priceOn(QStringLiteral("2026-03-10")));

        // Retiring keeps the item; a change replaces its prices.
        PriceItem changed = saved[0];
        // The copy still carries id 1, so saving it updates that item: one price remains and the
        // table still holds two items.
        changed.retired = true;
        changed.rates.removeLast();
        store.save({changed});
        QCOMPARE(store.items()[0].retired, true);
        QCOMPARE(store.items()[0].rates.size(), 1);
        QCOMPARE(store.items().size(), 2);
    }

    // Each row is tried against a table holding only A1, 8801 上领. The process of one blank counts
    // as empty, and the one with blanks around it still collides with the stored pair, so texts
    // are compared trimmed.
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
        // problem gives the message without writing; the save below must refuse the same item by
        // throwing.
        QCOMPARE(PriceStore::problem(bad, store.items()), problem);
        // The good item of the same save is not written either.
        const PriceItem good = item(QString(), QStringLiteral("9900"), QStringLiteral("钉扣"), "2");
        // The good item stands first in the list, so a save that wrote items one at a time as it
        // checked them would leave it behind.
        QVERIFY_THROWS_EXCEPTION(DbError, store.save({good, bad}));
        QCOMPARE(store.items().size(), 1);
    }

    void itemsFoundAsAClerkTypes_data() {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QStringList>("found"); // codes, best first
        // Case does not matter, and the exact code comes before one that merely starts with it.
        QTest::newRow("code") << "a1" << QStringList{"A1", "A10"};
        QTest::newRow("code start") << "A" << QStringList{"A1", "A2", "A10"};
        QTest::newRow("name part") << "锁边" << QStringList{"A2"};
        // The initials of 上领 (shang ling) find it under both styles.
        QTest::newRow("process in pinyin") << "sl" << QStringList{"A1", "B1"};
        // The initials run on from the style to the process, cs for 衬衫 and sl for 上领, passing over
        // the number between them.
        QTest::newRow("style and process") << "cssl" << QStringList{"B1"};
        QTest::newRow("style number between") << "tx sb" << QStringList{"A2"};
        // A full syllable and an initial may be mixed: da and k would match 打扣, but that item is
        // retired. 钉扣 begins with ding and does not match.
        QTest::newRow("retired left out") << "dak" << QStringList{};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void itemsFoundAsAClerkTypes() {
        QFETCH(QString, needle);
        QFETCH(QStringList, found);
        QList<PriceItem> items{item(QStringLiteral("A1"), QStringLiteral("T恤8801"), QStringLiteral("上领"), "1"),
                               item(QStringLiteral("A2"), QStringLiteral("T恤8801"), QStringLiteral("锁边"), "1"),
                               item(QStringLiteral("B1"), QStringLiteral("衬衫6602"), QStringLiteral("上领"), "1"),
                               item(QStringLiteral("A10"), QStringLiteral("T恤8801"), QStringLiteral("钉扣"), "1")};
        PriceItem retired = item(QStringLiteral("Z9"), QStringLiteral("裤子"), QStringLiteral("打扣"), "1");
        retired.retired = true;
        items << retired;
        QStringList codes;
        // matchItems returns positions in the list, best first, and not item ids.
        for (int i : matchItems(items, needle))
            codes << items[i].code;
        QCOMPARE(codes, found);
    }

    void daySumOfLines_data() {
        QTest::addColumn<QStringList>("lines"); // quantity, price pairs
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("wage");
        QTest::addColumn<QString>("price");
        QTest::newRow("one item") << QStringList{"120", "0.35"} << "120"
                                  << "42"
                                  << "0.35";
        // 35 + 24 = 59 for 120 pieces; the price shown is the average, 59 / 120 = 0.49166…,
        // rounded to four places.
        QTest::newRow("two items") << QStringList{"100", "0.35", "20", "1.2"} << "120"
                                   << "59"
                                   << "0.4917";
        // 0.135 + 49.995 is exactly 50.13. Rounding each line to cents first would give 0.14 +
        // 50.00 = 50.14.
        QTest::newRow("exact thousandths") << QStringList{"3", "0.045", "1111", "0.045"} << "1114"
                                           << "50.13"
                                           << "0.045";
        // With no quantity there is nothing to divide by, and the price is 0.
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
        // The list alternates quantity and price, so its length must be even.
        for (qsizetype k = 0; k < lines.size(); k += 2)
            list << line(1, lines[k].toLatin1().constData(), lines[k + 1].toLatin1().constData());
        const DaySum s = daySum(list);
        QCOMPARE(s.quantity.general(), quantity);
        QCOMPARE(s.wage.general(), wage);
        QCOMPARE(s.price.general(), price);
    }

    void teamSharesAddUpExactly_data() {
        QTest::addColumn<QStringList>("weights");
        QTest::addColumn<int>("remainder");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("shares"); // quantity/amount of each member
        // Shares are cut down to hundredths and the named member takes what is left: 35 / 3 gives
        // 11.66 twice, and 35 - 23.32 = 11.68 for member 2.
        QTest::newRow("equal, 100 among 3") << QStringList{"1", "1", "1"} << 2 << "100"
                                            << "35" << QStringList{"33.33/11.66", "33.34/11.68", "33.33/11.66"};
        // Of 18 hours the second has 6 and the third 4, giving 16.66 and 11.11; the first gets 50
        // - 27.77 = 22.23.
        QTest::newRow("by hours") << QStringList{"8", "6", "4"} << 1 << "100"
                                  << "50" << QStringList{"44.45/22.23", "33.33/16.66", "22.22/11.11"};
        // 7.59 is exactly two thirds, and the half cent of the total stays in the remainder,
        // 11.385 - 7.59 = 3.795.
        QTest::newRow("by shares, a sub-cent amount") << QStringList{"2", "1"} << 2 << "33"
                                                      << "11.385" << QStringList{"22/7.59", "11/3.795"};
    }
    void teamSharesAddUpExactly() {
        QFETCH(QStringList, weights);
        QFETCH(int, remainder);
        QFETCH(QString, quantity);
        QFETCH(QString, amount);
        QFETCH(QStringList, shares);
        // Members are numbered from 1 in list order, so the remainder column names a member id and
        // not a position.
        QList<TeamMember> members;
        for (qsizetype k = 0; k < weights.size(); ++k)
            members << TeamMember{int(k) + 1, *Money::parse(weights[k])};
        const QList<TeamShare> split = splitTeam(*Money::parse(quantity), *Money::parse(amount), members, remainder);
        QStringList got;
        Money q, a;
        for (const TeamShare &s : split) {
            got << s.quantity.general() + QLatin1Char('/') + s.amount.general();
            q += s.quantity;
            a += s.amount;
        }
        QCOMPARE(got, shares);
        // Whatever the rounding did to single shares, both sums must return to the starting
        // figures exactly.
        QCOMPARE(q, *Money::parse(quantity));
        QCOMPARE(a, *Money::parse(amount));
        QCOMPARE(teamProblem(m("1"), {members.first()}, 1), QStringLiteral("集体计件至少要有两人"));
        // No member has the id 9, so nobody would receive the remainder.
        QCOMPARE(teamProblem(m("1"), members, 9), QStringLiteral("请选择分得尾数的人"));
    }

    // A team line of 100 pieces among 3 workers, saved, loaded and removed.
    void teamWorkSavedWithTheDay() {
        TempDb t;
        for (int id = 1; id <= 3; ++id)
            t.addWorker(id, QStringLiteral("员工%1").arg(id));
        const QString day = QStringLiteral("2026-03-02");
        DaySheet s(t.db());
        s.load(at(day));
        // Worker 1 has a line of his own besides the team share, which shows that one day row sums
        // both kinds.
        s.setLines(0, {line(1, "10", "1")});
        Team team{0, 2, m("100"), m("0.35"), m("35"), splitName(Split::Equal), 2, QStringLiteral("大烫")};
        const QList<TeamShare> shares =
            splitTeam(team.quantity, team.amount, {{1, m("1")}, {2, m("1")}, {3, m("1")}}, team.remainderId);
        s.addTeam(team, shares);
        // 10 of his own and 11.66 of the team's; the row is updated at once, before any save.
        QCOMPARE(s.rows[0].Salary_Day, QStringLiteral("21.66"));
        QVERIFY(s.save());
        // The unit price is worked back from the sums, such as 21.66 / 43.33 = 0.4999, so it
        // differs between members although the team had one price.
        QCOMPARE(salaryRows(t, day), (QStringList{QStringLiteral("1:计件明细:0.4999:43.33:21.66"),
                                                  QStringLiteral("2:计件明细:0.3503:33.34:11.68"),
                                                  QStringLiteral("3:计件明细:0.3498:33.33:11.66")}));
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT sum(amount) FROM work_line WHERE team_id = 1")).toDouble(), 35.0);

        DaySheet again(t.db());
        again.load(at(day));
        // The team went in with id 0 and has the id 1 once saved and loaded.
        QCOMPARE(again.teams().keys(), QList<int>{1});
        QCOMPARE(again.teams().value(1).note, QStringLiteral("大烫"));
        // These are row indexes, 0 to 2, for the workers 1 to 3.
        QCOMPARE(again.teamMembers(1), (QList<int>{0, 1, 2}));
        QCOMPARE(again.lines(1).first().teamId, 1);
        // A share is not cleared alone.
        QVERIFY_THROWS_EXCEPTION(DbError, again.clearRows({1}));
        // The argument is the team's id. Removing it takes the shares from all three rows; workers
        // 2 and 3 then have nothing left and lose their day rows, while worker 1 keeps his own
        // line.
        again.removeTeam(1);
        QVERIFY(again.save());
        QCOMPARE(salaryRows(t, day), QStringList{QStringLiteral("1:计件明细:1:10:10")});
        QCOMPARE(t.count(QStringLiteral("team_work")), 0);
        QCOMPARE(t.count(QStringLiteral("work_line")), 1);
    }

    // A provisional item's final price over a range: the preview, then the
    // lines, the team's shares and the day rows; days outside stay.
    void finalPriceOverARange() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        t.addWorker(2, QStringLiteral("李四"));
        // Provisional at price 0, so the amounts before the final price are all zero.
        PriceItem pending = item(QString(), QStringLiteral("8801"), QStringLiteral("绣花"), "0");
        pending.provisional = true;
        const int id = PriceStore(t.db()).save({pending}).first().id;
        for (const char *day : {"2026-03-02", "2026-03-31", "2026-04-01"}) {
            DaySheet s(t.db());
            s.load(at(QString::fromLatin1(day)));
            // The line of item 7 is there to stay as it is: its 2 must remain in each day's wage
            // whatever happens to the other item.
            s.setLines(0, {line(id, "10", "0"), line(7, "1", "2")});
            if (QLatin1String(day) == QLatin1String("2026-03-31")) {
                Team team{0, id, m("3"), m("0"), m("0"), splitName(Split::Equal), 2, QString()};
                s.addTeam(team, splitTeam(team.quantity, team.amount, {{1, m("1")}, {2, m("1")}}, 2));
            }
            s.save();
        }
        const QDate from(2026, 3, 1), to(2026, 3, 31);
        const FinalPrice::Preview p = FinalPrice::preview(t.db(), id, from, to, m("0.45"));
        // The own lines of 2 and 31 March and the two team shares; 1 April lies outside the range.
        QCOMPARE(p.lines, 4);
        QCOMPARE(p.workers.size(), 2);
        QCOMPARE(p.workers[0].name, QStringLiteral("张三"));
        // 10 + 10 from his own lines and 1.5 from half of the team's 3 pieces.
        QCOMPARE(p.workers[0].quantity, m("21.5"));
        QCOMPARE(p.workers[0].oldAmount, Money());
        QCOMPARE(p.workers[0].newAmount, m("9.67")); // 4.5 + 4.5 + 0.67 of the team's 1.35
        QCOMPARE(p.workers[1].newAmount, m("0.68"));
        // 10.35 in all, which is also 23 pieces at 0.45: the team's 1.35 is divided again and not
        // rounded up for each member.
        QCOMPARE(p.newTotal, m("9.67") + m("0.68"));
        // Nothing written by the preview.
        QCOMPARE(salaryRows(t, QStringLiteral("2026-03-02")), QStringList{QStringLiteral("1:计件明细:0.1818:11:2")});

        FinalPrice::apply(t.db(), id, from, to, m("0.45"));
        // 10 × 0.45 + 2 = 6.5 for 11 pieces, an average of 0.5909.
        QCOMPARE(salaryRows(t, QStringLiteral("2026-03-02")), QStringList{QStringLiteral("1:计件明细:0.5909:11:6.5")});
        // Worker 1 has 4.5 + 2 + 0.67 = 7.17 for 12.5 pieces, worker 2 the remaining 0.68 for 1.5.
        QCOMPARE(
            salaryRows(t, QStringLiteral("2026-03-31")),
            (QStringList{QStringLiteral("1:计件明细:0.5736:12.5:7.17"), QStringLiteral("2:计件明细:0.4533:1.5:0.68")}));
        QCOMPARE(salaryRows(t, QStringLiteral("2026-04-01")), QStringList{QStringLiteral("1:计件明细:0.1818:11:2")});
        // The team's own record follows its shares: 3 × 0.45 = 1.35.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT amount FROM team_work")).toDouble(), 1.35);

        // A loaded day shows the new sums; a closed month refuses the next final price.
        DaySheet s(t.db());
        s.load(at(QStringLiteral("2026-03-02")));
        QCOMPARE(s.lines(0).first().amount, m("4.5"));
        // The month is closed only now, since apply refuses a range that touches a closed period.
        t.db().exec(QStringLiteral("INSERT INTO closed_period (period_id, day_from, day_to, closed_on)"
                                   " VALUES (1, '2026-03-01', '2026-03-31', '2026-04-01')"));
        QVERIFY_THROWS_EXCEPTION(DbError, FinalPrice::apply(t.db(), id, from, to, m("0.5")));
        // The refused call must leave the figures of the earlier final price standing.
        QCOMPARE(salaryRows(t, QStringLiteral("2026-03-02")), QStringList{QStringLiteral("1:计件明细:0.5909:11:6.5")});
    }

    void linesAndDayRowsSaveTogether() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        t.addWorker(2, QStringLiteral("李四"));
        t.addWorker(3, QStringLiteral("王五"));
        // A typed row on the day before, needed further down to show which method a new day offers
        // by default.
        t.addSalary(3, QStringLiteral("2026-03-01"), QStringLiteral("计件"), 2, 10, 20);
        const QString day = QStringLiteral("2026-03-02");
        DaySheet s(t.db());
        s.load(at(day));
        s.setLines(sheetIndex(s, 1), {line(1, "100", "0.35", QStringLiteral("返工 2 件")), line(2, "20", "1.2")});
        // Worker 2 gets typed values beside worker 1's lines, so one save has to handle both kinds
        // of row.
        s.setDayValues(sheetIndex(s, 2), QStringLiteral("计件"), QStringLiteral("2"), QStringLiteral("5"),
                       QStringLiteral("10"));
        QCOMPARE(s.rows[0].Salary_Day, QStringLiteral("59"));
        QVERIFY(s.hasLines(0) && !s.hasLines(1));
        QVERIFY(s.save());
        QCOMPARE(salaryRows(t, day),
                 (QStringList{QStringLiteral("1:计件明细:0.4917:120:59"), QStringLiteral("2:计件:2:5:10")}));
        // The lines come back in the order they were entered, notes included.
        QCOMPARE(WorkLineStore(t.db()).lines(1, day),
                 (QList<Line>{line(1, "100", "0.35", QStringLiteral("返工 2 件")), line(2, "20", "1.2")}));

        // Loaded again: the lines are there, the grid refuses to edit the sum.
        DaySheet again(t.db());
        again.load(at(day));
        const int i = sheetIndex(again, 1);
        QCOMPARE(again.lines(i).size(), 2);
        // The row of a worker with lines is a sum; typed values would contradict the lines beneath
        // it.
        QVERIFY_THROWS_EXCEPTION(DbError, again.commitEdits(i, {QStringLiteral("计件"), QStringLiteral("1"),
                                                                QStringLiteral("1"), QStringLiteral("1")}));
        // The line method is not offered, nor shown as a default on a day without lines.
        QVERIFY(!again.billingChoices().contains(LinesMethod));
        DaySheet next(t.db());
        next.load(at(QStringLiteral("2026-03-03")));
        // Worker 1 last worked by lines, so nothing is suggested; worker 3's earlier typed method
        // is carried forward.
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
        // The same sheet goes on after its save, without loading the day again.
        s.clearRows({0});
        QVERIFY(!s.hasLines(0));
        s.save();
        QCOMPARE(t.count(QStringLiteral("work_line")), 0);
        QCOMPARE(t.count(QStringLiteral("salary")), 0);

        s.setLines(0, {line(1, "10", "1")});
        s.save();
        // The period is closed after the sheet was loaded, so the refusal shows that setLines
        // looks at closed periods when it is called.
        t.db().exec(QStringLiteral("INSERT INTO closed_period (period_id, day_from, day_to, closed_on)"
                                   " VALUES (1, '2026-03-01', '2026-03-31', '2026-04-01')"));
        QVERIFY_THROWS_EXCEPTION(DbError, s.setLines(0, {line(1, "11", "1")}));
        // The refused change must not have touched the lines in memory.
        QCOMPARE(s.lines(0), QList<Line>{line(1, "10", "1")});
    }

    // The day page's quicker ways know the lines: copying the previous day
    // copies a worker's own lines at the table's prices of the new day (not a
    // team's shares, not a retired item), and undo gives lines back with rows.
    void copyAndUndoKnowTheLines() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        t.addWorker(2, QStringLiteral("李四"));
        t.addWorker(3, QStringLiteral("王五"));
        PriceItem a = item(QStringLiteral("A1"), QStringLiteral("8801"), QStringLiteral("上领"), "1");
        // From 3 March item 1 costs 1.5 instead of 1, so a copy into that day must work the amount
        // out anew.
        a.rates << Rate{QStringLiteral("2026-03-03"), m("1.5")};
        PriceItem gone = item(QStringLiteral("A2"), QStringLiteral("8801"), QStringLiteral("锁边"), "2");
        gone.retired = true;
        PriceStore(t.db()).save({a, gone});
        DaySheet s(t.db());
        s.load(at(QStringLiteral("2026-03-02")));
        s.setLines(0, {line(1, "10", "1", QStringLiteral("夜班")), line(2, "4", "2")});
        // Worker 3 has only a line of the retired item, so there will be nothing of his to copy.
        s.setLines(2, {line(2, "4", "2")});
        s.setDayValues(1, QStringLiteral("计件"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10"));
        s.save();

        DaySheet next(t.db());
        next.load(at(QStringLiteral("2026-03-03")));
        const DaySheet::CopyPlan plan = next.copyPreviousDay({0, 1, 2});
        // Rows 0 and 1 are filled, one by lines and one by typed values. Row 2 is reported
        // separately, by row index, because its only line could not be copied.
        QCOMPARE(plan.fills.size(), 2);
        QCOMPARE(plan.byLines, QList<int>{2});
        // The line of the retired item is gone, the note is kept, and 10 × 1.5 makes 15.
        QCOMPARE(next.lines(0), QList<Line>{line(1, "10", "1.5", QStringLiteral("夜班"))});
        QCOMPARE(next.shownTexts(0), (DaySheet::DayTexts{LinesMethod, "1.5", "10", "15"}));
        QCOMPARE(next.shownWage(1), QStringLiteral("10"));

        // Undo, line by line and the copy itself.
        next.setLines(0, {line(1, "12", "1.5")});
        QCOMPARE(next.rows[0].Salary_Day, QStringLiteral("18"));
        next.undo();
        QCOMPARE(next.lines(0), QList<Line>{line(1, "10", "1.5", QStringLiteral("夜班"))});
        QCOMPARE(next.rows[0].Salary_Day, QStringLiteral("15"));
        // One undo takes back the whole copy, both rows together. After it the sheet is as loaded:
        // nothing to undo and nothing to save.
        next.undo();
        QVERIFY(!next.hasLines(0));
        QVERIFY(!next.rows[0].hasDayValues());
        QVERIFY(!next.canUndo());
        QVERIFY(!next.isUnsaved());

        // A team work undone takes its shares from every member.
        Team team{0, 1, m("3"), m("1.5"), m("4.5"), splitName(Split::Equal), 1, QString()};
        // 3 × 1.5 = 4.5 is shared by two rows, yet the single undo below has to empty both.
        next.addTeam(team, splitTeam(team.quantity, team.amount, {{1, m("1")}, {2, m("1")}}, 1));
        QCOMPARE(next.teams().size(), 1);
        next.undo();
        QVERIFY(next.teams().isEmpty());
        QVERIFY(!next.hasLines(0) && !next.hasLines(1));
        QCOMPARE(next.shownWage(1), QString());
        // What undo gives back is saved as shown.
        next.setLines(0, {line(1, "2", "1.5")});
        // Undone steps must leave no trace in what is written: one day row of 2 × 1.5 = 3, and no
        // team work.
        next.save();
        QCOMPARE(salaryRows(t, QStringLiteral("2026-03-03")), QStringList{QStringLiteral("1:计件明细:1.5:2:3")});
        QCOMPARE(t.count(QStringLiteral("team_work")), 0);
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
        // Makes the database reject the salary row of worker 2 only, so the save fails partway
        // with worker 1's data already acceptable.
        t.refuse(QStringLiteral("refuse_salary"), QStringLiteral("INSERT"), QStringLiteral("salary"),
                 QStringLiteral("NEW.id = 2"));
        QVERIFY_THROWS_EXCEPTION(DbError, s.save());
        QCOMPARE(t.count(QStringLiteral("work_line")), 0);
        QCOMPARE(t.count(QStringLiteral("salary")), 0);
        // The sheet still counts as unsaved and keeps its lines, so the same sheet can save
        // everything once the obstacle is gone.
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
        // A second connection to the same store stands in for another computer. The order matters:
        // mine has to be loaded before theirs saves, or it would already know the new lines.
        auto desk = t.secondDesk();
        DaySheet theirs(*desk);
        theirs.load(at(day));
        theirs.setLines(1, {line(1, "5", "1")});
        theirs.save();
        mine.setLines(0, {line(1, "10", "1")});
        // The two desks changed different workers, and the save is refused all the same: the check
        // covers the day, not the single row. The one line left is the other desk's.
        QVERIFY_THROWS_EXCEPTION(DayChangedError, mine.save());
        QCOMPARE(t.count(QStringLiteral("work_line")), 1);
    }
};

QTEST_GUILESS_MAIN(TestWorkLineStore)
#include "test_worklinestore.moc"
