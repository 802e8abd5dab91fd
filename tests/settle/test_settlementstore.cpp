/*
 * Checks how wages, rewards and penalties in a database are turned into settlement rows, totals
 * and per-employee detail. Each test slot fills a fresh TempDb, reads it through a SettlementStore
 * and compares the result with literals, mostly after the texts helpers have flattened it to
 * strings joined by bars. The summary is computed by two routes, summary and summaryStatementwise,
 * which must agree on fixed cases and on seeded random data. The closing test depends on its
 * order: it deletes, closes, then adjusts, and settles anew after each change.
 */
#include "data/database.h"
#include "settle/closingstore.h"
#include "settle/settlementstore.h"
#include "settlefixture.h"
#include "support/tempdb.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// The cells run name, workNum, basic, rewards, penalties, pay. An empty cell keeps its bars, so
// 李四||100||-100| reads as no workNum, basic 100, no rewards, penalties -100 and a blank pay, as
// the two amounts cancel.
QStringList texts(const SettleSummary &s) {
    QStringList out;
    for (const SettleRow &r : s.rows)
        out << QStringList{r.name,
                           moneyText(r.workNum),
                           moneyText(r.basic),
                           moneyText(r.rewards),
                           moneyText(r.penalties),
                           moneyText(r.pay)}
                   .join(QLatin1Char('|'));
    return out;
}

// The cells run date, kind, workNum, amount, note. An empty note leaves a trailing bar, as in
// 2012/5/1|计件|10|20|.
QStringList texts(const QList<DetailRow> &rows) {
    QStringList out;
    for (const DetailRow &r : rows)
        out << QStringList{r.date, r.kind, moneyText(r.workNum), moneyText(r.amount), r.note}.join(QLatin1Char('|'));
    return out;
}

// Text that is not an ISO date gives an invalid QDate and no error, so a typo in a case would show
// up as odd rows.
QDate day(const char *iso) {
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

} // namespace

// QtTest runs the private slots as tests; summary_data feeds its rows to summary, which runs once
// per row.
class TestSettlementStore : public QObject {
    Q_OBJECT
private slots:
    void jobTypesAndEmployeesInTableOrder() {
        TempDb t;
        fillSettleFixture(t);
        // The store works on t's database and is declared after it, so it is destroyed first.
        SettlementStore store(t.db());
        // The fixture has real job types named 全部工种 and 未分类, the same words that serve as nodes
        // for all employees and for those without a job type.
        QCOMPARE(store.jobTypeNames(),
                 (QStringList{QStringLiteral("木工"), QStringLiteral("O'Brien's 组"), QStringLiteral("全部工种"),
                              QStringLiteral("未分类"), QStringLiteral("空工种")}));
        QList<int> ids;
        for (const SettleEmployee &e : store.employeesOf(QStringLiteral("全部工种")))
            ids << e.id;
        // Table order, not sorted by id: 3 comes first. Six ids show that 全部工种 is taken as the
        // node for all employees, although a job type bears that name.
        QCOMPARE(ids, (QList<int>{3, 1, 2, 5, 4, 6}));
    }

    // Every case is checked against both the grouped sums and the statement-per-sum plan.
    void summary_data() {
        // The values streamed into a row must follow this order and these types; a plain char
        // literal becomes a QString.
        QTest::addColumn<QString>("node");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("total");
        // The total is 31 + 80.5 - 20 = 91.50, with 李四's 100 - 100 adding nothing. 赵六's basic
        // prints 0 where 孙八's is blank, so the two cases must stay apart, while a pay that cancels
        // to zero prints blank.
        const QStringList mayAll{"张三|15.5|31|||31", "李四||100||-100|", "王五|||80.5||80.5",
                                 "赵六||0|||",        "钱七||||-20|-20",  "孙八|||||"};
        QTest::newRow("May, both ends counted")
            << "全部工种" << day("2012-05-01") << day("2012-05-31") << mayAll << "实发合计:91.50";
        // 张三's 15.5 and 31 split into 5.5 and 11 here and 10 and 20 on the first day. The total is
        // 11 + 50 = 61.00. Employees with nothing in the range keep a row of blanks.
        QTest::newRow("last day only") << "全部工种" << day("2012-05-31") << day("2012-05-31")
                                       << QStringList{"张三|5.5|11|||11", "李四|||||", "王五|||50||50",
                                                      "赵六|||||",        "钱七|||||", "孙八|||||"}
                                       << "实发合计:61.00";
        // 20 for 张三 and -20 for 钱七 cancel to 0.00, so the rows have to be checked as well as the
        // total.
        QTest::newRow("first day only") << "全部工种" << day("2012-05-01") << day("2012-05-01")
                                        << QStringList{"张三|10|20|||20", "李四|||||",       "王五|||||",
                                                       "赵六|||||",       "钱七||||-20|-20", "孙八|||||"}
                                        << "实发合计:0.00";
        QTest::newRow("day after the end is not counted")
            << "木工" << day("2012-05-02") << day("2012-05-31") << QStringList{"张三|5.5|11|||11", "孙八|||||"}
            << "实发合计:11.00";
        // A reversed range matches no day, yet the employees are still listed.
        QTest::newRow("start after end") << "全部工种" << day("2012-05-31") << day("2012-05-01")
                                         << QStringList{"张三|||||", "李四|||||", "王五|||||",
                                                        "赵六|||||", "钱七|||||", "孙八|||||"}
                                         << "实发合计:0.00";
        QTest::newRow("未分类 is class_worker 0, not the job type of that name")
            << "未分类" << day("2012-05-01") << day("2012-05-31") << QStringList{"王五|||80.5||80.5"}
            << "实发合计:80.50";
        // Pasted into a quoted SQL literal, this name would end the literal at its first
        // apostrophe.
        QTest::newRow("apostrophes in the job-type name") << "O'Brien's 组" << day("2012-05-01") << day("2012-05-31")
                                                          << QStringList{"李四||100||-100|"} << "实发合计:0.00";
        QTest::newRow("job type without employees")
            << "空工种" << day("2012-05-01") << day("2012-05-31") << QStringList{} << "实发合计:0.00";
        // An unknown name gives the same as a job type without members: no rows and a total of
        // 0.00, not an error.
        QTest::newRow("name no job type bears")
            << "无此工种" << day("2012-05-01") << day("2012-05-31") << QStringList{} << "实发合计:0.00";
    }

    void summary() {
        QFETCH(QString, node);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, rows);
        QFETCH(QString, total);
        TempDb t;
        fillSettleFixture(t);
        SettlementStore store(t.db());
        const SettleSummary grouped = store.summary(node, from, to);
        QCOMPARE(texts(grouped), rows);
        QCOMPARE(grouped.totalText(), total);
        const SettleSummary plain = store.summaryStatementwise(node, from, to);
        QCOMPARE(texts(plain), rows);
        QCOMPARE(plain.totalText(), total);
    }

    // Values that do not add up exactly in binary, NULL cells, zero amounts, negative
    // quantities, a missing job type and a doubled id: both plans must show the same.
    void groupedMatchesStatementPlan() {
        TempDb t;
        t.addClass(1, QStringLiteral("甲组"));
        t.addClass(2, QStringLiteral("乙组"));
        // classes[id - 1] is the job type of employee id: 1, 4 and 7 go to 甲组, 2 and 6 to 乙组, and
        // 3, 5 and 8 have none.
        const int classes[] = {1, 2, 0, 1, 0, 2, 1, 0};
        for (int id = 1; id <= 8; ++id)
            t.addWorker(id, QStringLiteral("工%1").arg(id), classes[id - 1]);
        // Id 3 now stands once without a job type and once under 乙组, so the wages of one id meet
        // two employee rows.
        t.addWorker(3, QStringLiteral("工3乙"), 2); // same id as another employee
        // Inserted directly to get a NULL class_worker, as distinct from the 0 used above.
        t.db().exec(QStringLiteral("insert into worker (id, name_worker, class_worker) values (9, '工9', NULL)"));
        // Sums of 0.1, 0.2 and 0.3 depend on the order of addition, and 1e-12 is lost beside
        // 123456789.123, so a plan that adds in another order could give other figures. QVariant()
        // is stored as NULL.
        const QVariant amounts[] = {0.1, 0.2,      0.3, 1.0 / 3, 2.0 / 3,    1e-7,     -0.1,  123456789.123,
                                    0.0, 1e10 / 3, 0.7, 33.33,   QVariant(), -2.0 / 3, 1e-12, 0.4};
        // The fixed seed gives the same data in each run, so a failure can be repeated. Adding or
        // moving a draw changes the data that follows it.
        QRandomGenerator rnd(20120531);
        auto pick = [&] { return amounts[rnd.bounded(int(std::size(amounts)))]; };
        // One transaction spares a commit per insert. Of the 405 pairs of day and employee about
        // three quarters get a wage row, and about a third of those an adjustment too.
        t.db().transaction([&] {
            for (int d = 0; d < 45; ++d) {
                // The 45 days run from 25 April to 8 June, so May has rows on both sides that must
                // be left out.
                const QDate date = day("2012-04-25").addDays(d);
                for (int id = 1; id <= 9; ++id) {
                    if (rnd.bounded(4) == 0)
                        continue;
                    t.db().exec(QStringLiteral("insert into salary (ord, id, unt, salary_unt, worknum, salary_day, day)"
                                               " values (?, ?, ?, ?, ?, ?, ?)"),
                                {date.toString(QStringLiteral("yyyyMMdd")).toInt(), id, QStringLiteral("计件"), 1,
                                 pick(), pick(), date.toString(Qt::ISODate)});
                    // d * 10 + id is unique because id is at most 9.
                    if (rnd.bounded(3) == 0)
                        t.db().exec(
                            QStringLiteral("insert into JK (jkid, id, money, jkdate, expn) values (?, ?, ?, ?, ?)"),
                            {d * 10 + id, id, pick(), date.toString(Qt::ISODate), QString()});
                }
            }
        });
        SettlementStore store(t.db());
        const QStringList nodes{QStringLiteral("全部工种"), QStringLiteral("未分类"), QStringLiteral("乙组")};
        // A whole month, a single day, a range wider than the data and a reversed one.
        const QList<QPair<QDate, QDate>> ranges{{day("2012-05-01"), day("2012-05-31")},
                                                {day("2012-05-15"), day("2012-05-15")},
                                                {day("2012-01-01"), day("2012-12-31")},
                                                {day("2012-05-31"), day("2012-05-01")}};
        for (const QString &node : nodes) {
            for (const auto &[from, to] : ranges) {
                const SettleSummary grouped = store.summary(node, from, to);
                const SettleSummary plain = store.summaryStatementwise(node, from, to);
                QCOMPARE(grouped.rows, plain.rows);
                QCOMPARE(grouped.total, plain.total);
                // Two empty results would be equal as well; this makes sure that employees were
                // compared, even for the reversed range.
                QVERIFY(!grouped.rows.isEmpty());
            }
        }
    }

    // One call gives what the page shows: rows, total, the closed state and the
    // notes beside the total, and each employee's detail with its totals.
    void settleGivesTheWholePage() {
        TempDb t;
        fillSettleFixture(t);
        SettlementStore store(t.db());
        const QDate may1 = day("2012-05-01"), may31 = day("2012-05-31");
        Settlement s = store.settle(QStringLiteral("全部工种"), may1, may31);
        QCOMPARE(s.workerIds(), (QList<int>{3, 1, 2, 5, 4, 6}));
        QCOMPARE(s.labelText(), QStringLiteral("实发合计:91.50"));
        // The index is the row's place in s, so 0 is 张三. detailOf adds the 合计 rows after the days.
        QCOMPARE(texts(store.detailOf(s, 0)),
                 (QStringList{"2012/5/1|计件|10|20|", "2012/5/31|计件|5.5|11|", "合计|基本||31|", "合计|奖励||0|",
                              "合计|扣罚||0|", "合计|实发||31|"}));
        QVERIFY(store.detailOf(s, 5).isEmpty()); // 孙八: nothing, not even totals

        // A deleted employee's wages are named beside the total of all employees only.
        t.db().exec(QStringLiteral("delete from worker where id = 2"));
        // Id 2 was 王五 with 80.50, so the total falls from 91.50 to 11.00 and the rest moves to the
        // note.
        s = store.settle(QStringLiteral("全部工种"), may1, may31);
        QCOMPARE(s.labelText(), QStringLiteral("实发合计:11.00  另有已删除员工1人的工资80.50元未列出"));
        QCOMPARE(s.notes(), QStringList{QStringLiteral("另有已删除员工1人的工资80.50元未列出")});
        QCOMPARE(store.settle(QStringLiteral("木工"), may1, may31).labelText(), QStringLiteral("实发合计:31.00"));

        // Closed: what was recorded, then marked as changed once the rows give other money.
        ClosingStore(t.db()).close(may1, may31);
        // For a range that has been closed the label drops the note on the deleted employee.
        s = store.settle(QStringLiteral("全部工种"), may1, may31);
        QCOMPARE(s.mark.kind, ClosedMark::Recorded);
        QCOMPARE(s.labelText(), QStringLiteral("实发合计:11.00  已结账"));
        t.addJk(9, 3, 5, QStringLiteral("2012-05-20"));
        // The new 5 for 张三 makes 11 + 5 = 16.00 from the present rows, but the label still leads
        // with the recorded 11.00.
        s = store.settle(QStringLiteral("全部工种"), may1, may31);
        QCOMPARE(s.mark.kind, ClosedMark::RecordedChanged);
        QCOMPARE(s.labelText(), QStringLiteral("实发合计:11.00  已结账（现在的数据与结账时不同：16.00）"));
        // The recorded 31 is set beside rows that now come to 31 + 5 = 36.
        QCOMPARE(texts(store.detailOf(s, 0)).last(), QStringLiteral("已结账|实发||31|结账时记下，与上列数据不同"));
        // One day more than was closed. The total now comes from the present rows: the 16 for May
        // and 999 from 30 April.
        s = store.settle(QStringLiteral("全部工种"), day("2012-04-30"), may31);
        QCOMPARE(s.mark.kind, ClosedMark::PartlyClosed);
        QCOMPARE(s.labelText(),
                 QStringLiteral("实发合计:1015.00  部分已结账（现在的数据）  另有已删除员工1人的工资80.50元未列出"));
    }

    void detailDaysThenAdjustmentsEachByDate() {
        TempDb t;
        t.addWorker(7, QStringLiteral("周九"));
        t.addWorker(8, QStringLiteral("吴十"));
        // Rows go in out of date order, so a sorted result cannot come from the order of
        // insertion.
        t.addSalary(7, QStringLiteral("2012-05-03"), QStringLiteral("计件"), 30, 0.5, 15);
        t.addSalary(7, QStringLiteral("2012-05-01"), QStringLiteral("月固定工资"), 0, 0, 100);
        t.addSalary(7, QStringLiteral("2012-04-30"), QStringLiteral("计件"), 1, 1, 1);
        t.addSalary(7, QStringLiteral("2012-05-02"), QString(), 3, 3, 9);
        t.addSalary(8, QStringLiteral("2012-05-02"), QStringLiteral("计件"), 1, 1, 1);
        t.addJk(1, 7, -5, QStringLiteral("2012-05-02"), QStringLiteral("[迟到]"));
        t.addJk(2, 7, 0.4, QStringLiteral("2012-05-01"), QStringLiteral("奖"));
        t.addJk(3, 8, 9, QStringLiteral("2012-05-01"));
        t.addJk(4, 7, 0, QStringLiteral("2012-05-03"), QStringLiteral("零"));
        t.addJk(5, 7, 7, QStringLiteral("2012-05-04"));
        SettlementStore store(t.db());
        // Wage rows come first and adjustments second, each group by date. An amount above zero is
        // 奖励; -5 and 0 are both 扣罚. A workNum of 0 prints blank. The rows of 30 April and 4 May
        // and those of employee 8 drop out.
        QCOMPARE(texts(store.detail(7, day("2012-05-01"), day("2012-05-03"))),
                 (QStringList{"2012/5/1|月固定工资||100|", "2012/5/2||3|9|", "2012/5/3|计件|0.5|15|",
                              "2012/5/1|奖励||0.4|奖", "2012/5/2|扣罚||-5|[迟到]", "2012/5/3|扣罚||0|零"}));
        QVERIFY(store.detail(7, day("2012-05-03"), day("2012-05-01")).isEmpty());
        // No employee has id 9: the result is an empty list, not an error.
        QVERIFY(store.detail(9, day("2012-01-01"), day("2012-12-31")).isEmpty());
    }
};

// Nothing here needs widgets, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TestSettlementStore)
#include "test_settlementstore.moc"
