// From earned to paid: advances taken back once, standing deductions once per
// month, payout rounding whose remainder keeps the year exact in whatever order
// months are closed and reopened, deductions beyond the pay carried on as a
// shortfall, a leaver's last pay, the checks before paying; and a workshop that
// uses none of it settles as before.

#include "data/closedperiods.h"
#include "data/database.h"
#include "report/payrollsheet.h"
#include "settle/closingstore.h"
#include "settle/netpaystore.h"
#include "settle/settlementstore.h"
#include "settlefixture.h"
#include "staff/jobtypenodes.h"
#include "staff/staffstore.h"
#include "support/tempdb.h"

#include <QtTest>

namespace {

QDate day(const char *iso) {
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

Money m(const char *text) {
    return *Money::parse(QString::fromUtf8(text));
}

QString t(const std::optional<Money> &v) {
    return v ? v->fixed2() : QStringLiteral("-");
}

// "name|应发|借支扣回|代扣|尾数|实发|借支余额 before>after", and where he owes
// "|欠款 taken in>carried on"
QStringList netTexts(const Settlement &s) {
    QStringList out;
    for (const SettleRow &r : s.rows) {
        QStringList parts{r.name,
                          t(r.pay),
                          t(r.repay),
                          t(r.deducted),
                          t(r.carry),
                          t(r.net),
                          r.advanceBefore.fixed2() + QLatin1Char('>') + r.advanceAfter().fixed2()};
        if (!r.owedIn.isZero() || !r.owed.isZero())
            parts << QStringLiteral("欠款 %1>%2").arg(r.owedIn.fixed2(), r.owed.fixed2());
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

Settlement settle(TempDb &db, const QDate &from, const QDate &to) {
    return SettlementStore(db.db()).settle(JobTypeNodes::All, from, to);
}

QStringList deductionItems(const SettleRow &r) {
    QStringList out;
    for (const NetItem &i : r.items)
        if (i.kind == NetItem::Deduction)
            out << i.item + QLatin1Char(' ') + i.when + QLatin1Char(' ') + i.amount.fixed2();
    return out;
}

// 1 张三 earns 320 in November 2026 and 400 in December; 2 李四 earns 1000 in each.
void fillTwoMonths(TempDb &t) {
    t.addWorker(1, QStringLiteral("张三"));
    t.addWorker(2, QStringLiteral("李四"));
    t.addSalary(1, QStringLiteral("2026-11-02"), QStringLiteral("件"), 1, 320, 320);
    t.addSalary(1, QStringLiteral("2026-12-02"), QStringLiteral("件"), 1, 400, 400);
    t.addSalary(2, QStringLiteral("2026-11-03"), QStringLiteral("月固定工资"), 0, 0, 1000);
    t.addSalary(2, QStringLiteral("2026-12-03"), QStringLiteral("月固定工资"), 0, 0, 1000);
}

Advance advance(int worker, const char *dayText, const char *amount) {
    Advance a;
    a.workerId = worker;
    a.day = day(dayText);
    a.amount = m(amount);
    a.method = QStringLiteral("现金");
    return a;
}

StandingDeduction standingItem(const char *item, const char *monthly, const char *monthFrom) {
    StandingDeduction d;
    d.item = QString::fromUtf8(item);
    d.monthly = m(monthly);
    d.monthFrom = QString::fromUtf8(monthFrom);
    return d;
}

OneOffDeduction oneOff(int worker, const char *item, const char *amount, const char *dayText) {
    OneOffDeduction d;
    d.workerId = worker;
    d.item = QString::fromUtf8(item);
    d.amount = m(amount);
    d.day = day(dayText);
    return d;
}

// The first four months of 2026, paid to the yuan: 1 张三 earns amounts with
// cents (each month a remainder); 2 李四 has 住宿费 300 a month and earns less
// than that in January and March (March's shortfall less February's remainder).
const char *const kZhang[] = {"1234.47", "1000.10", "999.99", "1500.50"};
const char *const kLi[] = {"200.40", "500.80", "100.20", "900.90"};

void fillFourMonths(TempDb &db) {
    db.addWorker(1, QStringLiteral("张三"));
    db.addWorker(2, QStringLiteral("李四"));
    for (int i = 0; i < 4; ++i) {
        const QString d = QDate(2026, i + 1, 5).toString(Qt::ISODate);
        db.addSalary(1, d, QStringLiteral("件"), 1, 1, m(kZhang[i]).toDouble());
        db.addSalary(2, d, QStringLiteral("件"), 1, 1, m(kLi[i]).toDouble());
    }
    NetPayStore net(db.db());
    NetPay::Settings s;
    s.unit = NetPay::RoundUnit::Yuan;
    net.setSettings(s);
    net.saveStanding(2, {standingItem("住宿费", "300", "2026-01")});
}

QDate monthStart(int month) {
    return QDate(2026, month, 1);
}

QDate monthEnd(int month) {
    return QDate(2026, month, 1).addMonths(1).addDays(-1);
}

} // namespace

class TestNetPay : public QObject {
    Q_OBJECT
private slots:
    void roundPayout_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("paid");
        const int none = int(NetPay::RoundUnit::None), jiao = int(NetPay::RoundUnit::Jiao),
                  yuan = int(NetPay::RoundUnit::Yuan);
        const int halfUp = int(NetPay::RoundMode::HalfUp), up = int(NetPay::RoundMode::Up);
        QTest::newRow("none") << none << halfUp << "1234.47"
                              << "1234.47";
        QTest::newRow("元 half up, down") << yuan << halfUp << "1234.47"
                                          << "1234.00";
        QTest::newRow("元 half up, the half") << yuan << halfUp << "1234.50"
                                              << "1235.00";
        QTest::newRow("元 up") << yuan << up << "1234.01"
                               << "1235.00";
        QTest::newRow("元 up, whole") << yuan << up << "1234.00"
                                      << "1234.00";
        QTest::newRow("角 half up") << jiao << halfUp << "12.35"
                                    << "12.40";
        QTest::newRow("角 half up, down") << jiao << halfUp << "12.34"
                                          << "12.30";
        QTest::newRow("角 up") << jiao << up << "12.31"
                               << "12.40";
        QTest::newRow("nothing due is not rounded") << yuan << up << "-3.20"
                                                    << "-3.20";
    }
    void roundPayout() {
        QFETCH(int, unit);
        QFETCH(int, mode);
        QFETCH(QString, due);
        QFETCH(QString, paid);
        NetPay::Settings s;
        s.unit = NetPay::RoundUnit(unit);
        s.mode = NetPay::RoundMode(mode);
        QCOMPARE(NetPay::roundPayout(*Money::parse(due), s).fixed2(), paid);
    }

    // The settled fixture without any of it: the rows and total exactly as before.
    void aWorkshopWithoutItSettlesAsBefore() {
        TempDb db;
        fillSettleFixture(db);
        const Settlement s = settle(db, day("2012-05-01"), day("2012-05-31"));
        QVERIFY(!s.netPay);
        QCOMPARE(s.labelText(), QStringLiteral("实发合计:91.50"));
        QVERIFY(s.checks.isEmpty());
        for (const SettleRow &r : s.rows) {
            QVERIFY(!r.net && !r.repay && !r.deducted && !r.carry && r.items.isEmpty());
        }
        QCOMPARE(SettlementStore(db.db()).summary(JobTypeNodes::All, day("2012-05-01"), day("2012-05-31")).rows,
                 s.rows);
    }

    // 500 lent to a man earning 320: 320 comes back, 180 is carried; closing,
    // reopening and closing again takes it once; December takes the rest.
    void anAdvanceIsTakenBackOnce() {
        TempDb db;
        fillTwoMonths(db);
        NetPayStore net(db.db());
        net.addAdvance(advance(1, "2026-11-10", "500"));
        const QStringList november{"张三|320.00|-320.00|-|-|-|500.00>180.00", "李四|1000.00|-|-|-|1000.00|0.00>0.00"};
        Settlement s = settle(db, day("2026-11-01"), day("2026-11-30"));
        QVERIFY(s.netPay);
        QCOMPARE(netTexts(s), november);
        QCOMPARE(s.labelText().section(QStringLiteral("  "), 0, 1),
                 QStringLiteral("应发合计:1320.00  实发合计:1000.00"));
        // Nothing is taken before the period is closed.
        QCOMPARE(net.balance(1, day("2026-12-31")), m("500"));

        ClosingStore closing(db.db());
        const int first = closing.close(day("2026-11-01"), day("2026-11-30")).id;
        QCOMPARE(net.balance(1, day("2026-12-31")), m("180"));
        QCOMPARE(netTexts(settle(db, day("2026-11-01"), day("2026-11-30"))), november);
        closing.reopen(first, QStringLiteral("改正"));
        QCOMPARE(net.balance(1, day("2026-12-31")), m("500"));
        closing.close(day("2026-11-01"), day("2026-11-30"));
        QCOMPARE(net.balance(1, day("2026-12-31")), m("180"));
        QCOMPARE(db.count(QStringLiteral("closed_net")), 2);

        const Settlement december = settle(db, day("2026-12-01"), day("2026-12-31"));
        QCOMPARE(netTexts(december).first(), QStringLiteral("张三|400.00|-180.00|-|-|220.00|180.00>0.00"));
        // An advance within a closed period can neither be added nor removed.
        QVERIFY_THROWS_EXCEPTION(DbError, net.addAdvance(advance(1, "2026-11-20", "50")));
        QVERIFY_THROWS_EXCEPTION(DbError, net.removeAdvance(net.advances(1).first().advId));
    }

    // December closed first, November later: what December took back is not
    // taken again.
    void aSkippedPeriodNeverTakesTwice() {
        TempDb db;
        fillTwoMonths(db);
        NetPayStore net(db.db());
        net.addAdvance(advance(1, "2026-11-10", "500"));
        ClosingStore closing(db.db());
        closing.close(day("2026-12-01"), day("2026-12-31"));
        QCOMPARE(net.balance(1, day("2026-12-31")), m("100"));
        const Settlement november = settle(db, day("2026-11-01"), day("2026-11-30"));
        QCOMPARE(netTexts(november).first(), QStringLiteral("张三|320.00|-100.00|-|-|220.00|100.00>0.00"));
        closing.close(day("2026-11-01"), day("2026-11-30"));
        QCOMPARE(net.balance(1, day("2026-12-31")), Money());
    }

    // November took back November's advance, December December's. November,
    // reopened to correct it, takes its own advance back again, as it did when it
    // was paid: December's take-back was of another advance. Taking nothing would
    // show him paid 200 more than he was and dock it from him again next time.
    void aReopenedMonthTakesItsOwnAdvanceAgain() {
        TempDb db;
        fillTwoMonths(db);
        NetPayStore net(db.db());
        net.addAdvance(advance(1, "2026-11-10", "200"));
        net.addAdvance(advance(1, "2026-12-10", "300"));
        ClosingStore closing(db.db());
        const int november = closing.close(day("2026-11-01"), day("2026-11-30")).id;
        const QString paid = QStringLiteral("张三|320.00|-200.00|-|-|120.00|200.00>0.00");
        QCOMPARE(netTexts(settle(db, day("2026-11-01"), day("2026-11-30"))).first(), paid);
        closing.close(day("2026-12-01"), day("2026-12-31"));
        QCOMPARE(netTexts(settle(db, day("2026-12-01"), day("2026-12-31"))).first(),
                 QStringLiteral("张三|400.00|-300.00|-|-|100.00|300.00>0.00"));
        QCOMPARE(net.balance(1, day("2026-12-31")), Money());

        closing.reopen(november, QStringLiteral("改正"));
        QCOMPARE(net.balance(1, day("2026-12-31")), m("200"));
        QCOMPARE(netTexts(settle(db, day("2026-11-01"), day("2026-11-30"))).first(), paid);
        closing.close(day("2026-11-01"), day("2026-11-30"));
        QCOMPARE(netTexts(settle(db, day("2026-11-01"), day("2026-11-30"))).first(), paid);
        QCOMPARE(net.balance(1, day("2026-12-31")), Money());
        // Both months reopened and November alone closed again: the same.
        const auto periods = ClosedPeriods::all(db.db());
        for (const ClosedPeriods::Period &p : periods)
            closing.reopen(p.id, QStringLiteral("改正"));
        closing.close(day("2026-11-01"), day("2026-11-30"));
        QCOMPARE(netTexts(settle(db, day("2026-11-01"), day("2026-11-30"))).first(), paid);
        QCOMPARE(net.balance(1, day("2026-12-31")), m("300"));
    }

    // The clerk's own take-back for the range; never more than he owes.
    void theClerkChoosesTheTakeBack_data() {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("row");
        QTest::newRow("less than proposed") << "100"
                                            << "张三|320.00|-100.00|-|-|220.00|500.00>400.00";
        QTest::newRow("nothing this month") << "0"
                                            << "张三|320.00|-|-|-|320.00|500.00>500.00";
        QTest::newRow("more than he earns: net below zero") << "400"
                                                            << "张三|320.00|-400.00|-|-|-80.00|500.00>100.00";
        QTest::newRow("more than he owes") << "900"
                                           << "张三|320.00|-500.00|-|-|-180.00|500.00>0.00";
    }
    void theClerkChoosesTheTakeBack() {
        QFETCH(QString, plan);
        QFETCH(QString, row);
        TempDb db;
        fillTwoMonths(db);
        NetPayStore net(db.db());
        net.addAdvance(advance(1, "2026-11-10", "500"));
        net.setRepayPlan(1, day("2026-11-01"), day("2026-11-30"), Money::parse(plan));
        const Settlement s = settle(db, day("2026-11-01"), day("2026-11-30"));
        QCOMPARE(netTexts(s).first(), row);
        // Another range keeps the proposal.
        net.setRepayPlan(1, day("2026-11-01"), day("2026-11-30"), std::nullopt);
        QCOMPARE(netTexts(settle(db, day("2026-11-01"), day("2026-11-30"))).first(),
                 QStringLiteral("张三|320.00|-320.00|-|-|-|500.00>180.00"));
    }

    // 住宿费 200 a month from November: a two-month range takes it twice, once per
    // month; a month a closed period took is not taken again; a part of a month
    // takes that month's; one-off items count on their day.
    void standingDeductionsOncePerMonth_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("closeNovemberFirst");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("row");
        QTest::newRow("two months") << day("2026-11-01") << day("2026-12-31") << false
                                    << QStringList{"住宿费 2026年11月 -200.00", "住宿费 2026年12月 -200.00",
                                                   "工具损坏 2026/12/5 -30.00"}
                                    << "李四|2000.00|-|-430.00|-|1570.00|0.00>0.00";
        QTest::newRow("November closed before") << day("2026-11-01") << day("2026-12-31") << true
                                                << QStringList{"住宿费 2026年12月 -200.00", "工具损坏 2026/12/5 -30.00"}
                                                << "李四|2000.00|-|-230.00|-|1770.00|0.00>0.00";
        QTest::newRow("part of a month") << day("2026-11-10") << day("2026-11-20") << false
                                         << QStringList{"住宿费 2026年11月 -200.00"}
                                         << "李四|-|-|-200.00|-|-|0.00>0.00|欠款 0.00>200.00";
        QTest::newRow("before it starts")
            << day("2026-10-01") << day("2026-10-31") << false << QStringList{} << "李四|-|-|-|-|-|0.00>0.00";
    }
    void standingDeductionsOncePerMonth() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, closeNovemberFirst);
        QFETCH(QStringList, items);
        QFETCH(QString, row);
        TempDb db;
        fillTwoMonths(db);
        NetPayStore net(db.db());
        StandingDeduction rent;
        rent.item = QStringLiteral("住宿费");
        rent.monthly = m("200");
        rent.monthFrom = QStringLiteral("2026-11");
        net.saveStanding(2, {rent});
        OneOffDeduction tool;
        tool.workerId = 2;
        tool.item = QStringLiteral("工具损坏");
        tool.amount = m("30");
        tool.day = day("2026-12-05");
        tool.damage = true;
        net.addOneOff(tool);
        if (closeNovemberFirst)
            ClosingStore(db.db()).close(day("2026-11-01"), day("2026-11-30"));
        const Settlement s = settle(db, from, to);
        QCOMPARE(deductionItems(s.rows.at(1)), items);
        if (items.isEmpty()) {
            QVERIFY(!s.netPay);
            return;
        }
        QCOMPARE(netTexts(s).at(1), row);
    }

    // Closing takes each month once: recorded with the period, given back by 反结账.
    void closingRecordsTheMonthsTaken() {
        TempDb db;
        fillTwoMonths(db);
        NetPayStore net(db.db());
        StandingDeduction rent;
        rent.item = QStringLiteral("住宿费");
        rent.monthly = m("200");
        rent.monthFrom = QStringLiteral("2026-11");
        rent.monthTo = QStringLiteral("2026-12");
        net.saveStanding(2, {rent});
        ClosingStore closing(db.db());
        const int id = closing.close(day("2026-11-01"), day("2026-12-31")).id;
        QCOMPARE(db.count(QStringLiteral("deduction_taken")), 2);
        // The closed range shows what it recorded, whatever the item says now.
        rent.dedId = net.standing(2).first().dedId;
        rent.monthly = m("250");
        net.saveStanding(2, {rent});
        const Settlement recorded = settle(db, day("2026-11-01"), day("2026-12-31"));
        QCOMPARE(deductionItems(recorded.rows.at(1)),
                 (QStringList{"住宿费 2026年11月 -200.00", "住宿费 2026年12月 -200.00"}));
        QCOMPARE(netTexts(recorded).at(1), QStringLiteral("李四|2000.00|-|-400.00|-|1600.00|0.00>0.00"));
        closing.reopen(id, QStringLiteral("改正"));
        QCOMPARE(db.count(QStringLiteral("deduction_taken")), 0);
        QCOMPARE(db.count(QStringLiteral("closed_net")), 0);
        QCOMPARE(netTexts(settle(db, day("2026-11-01"), day("2026-12-31"))).at(1),
                 QStringLiteral("李四|2000.00|-|-500.00|-|1500.00|0.00>0.00"));
    }

    // Rounding to 元: 1234.47 pays 1234 and carries 0.47 into the next month; over
    // a year of closed months what was paid and what is still carried add up to
    // what was earned, to the cent.
    void roundingCarriesTheRemainder() {
        TempDb db;
        db.addWorker(1, QStringLiteral("张三"));
        const char *wages[] = {"1234.47", "1000.10", "999.99",  "1500.50", "1200.01", "888.88",
                               "1000.49", "1111.11", "1234.56", "999.50",  "1000.00", "1333.33"};
        for (int i = 0; i < 12; ++i)
            db.addSalary(1, QDate(2026, i + 1, 5).toString(Qt::ISODate), QStringLiteral("件"), 1, 1,
                         m(wages[i]).toDouble());
        NetPayStore net(db.db());
        NetPay::Settings s;
        s.unit = NetPay::RoundUnit::Yuan;
        net.setSettings(s);
        QCOMPARE(net.settings(), s);
        ClosingStore closing(db.db());
        Money earned, paid;
        for (int i = 0; i < 12; ++i) {
            const QDate from(2026, i + 1, 1);
            const QDate to(2026, i + 1, from.daysInMonth());
            const Settlement month = settle(db, from, to);
            QVERIFY(month.netPay);
            const SettleRow &r = month.rows.first();
            if (i == 0) {
                QCOMPARE(netTexts(month).first(), QStringLiteral("张三|1234.47|-|-|-0.47|1234.00|0.00>0.00"));
                QCOMPARE(r.remainder, m("0.47"));
            }
            if (i == 1) {
                // 1000.10 + 0.47 = 1000.57 pays 1001, -0.43 goes on.
                QCOMPARE(r.carryIn, m("0.47"));
                QCOMPARE(netTexts(month).first(), QStringLiteral("张三|1000.10|-|-|0.90|1001.00|0.00>0.00"));
            }
            // Every payout whole yuan, every row the sum of its printed parts.
            QCOMPARE(r.net->millionths() % Money::kScale, 0);
            QCOMPARE(*r.net, *r.pay + r.carry.value_or(Money()));
            closing.close(from, to);
            earned += *r.pay;
            paid += *r.net;
        }
        const Settlement next = settle(db, QDate(2027, 1, 1), QDate(2027, 1, 31));
        QCOMPARE((paid + next.rows.first().carryIn).fixed2(), earned.fixed2());
        // The year as one range, read from the records, gives the same sums.
        Money recordedPaid;
        for (int i = 0; i < 12; ++i) {
            const QDate from(2026, i + 1, 1);
            recordedPaid += settle(db, from, QDate(2026, i + 1, from.daysInMonth())).netTotal;
        }
        QCOMPARE(recordedPaid, paid);
    }

    // Paid to the yuan, November leaves a remainder; December's advance is more
    // than he earns. The take-back leaves him nothing, the remainder included:
    // never a payout of -0.50 (one paid 0.50 too much) and never 0.40 carried on
    // while his advance is still owed.
    void theTakeBackCountsTheRemainderCarriedIn_data() {
        QTest::addColumn<QString>("november");
        QTest::addColumn<QString>("december");
        QTest::addColumn<QString>("left");
        QTest::newRow("paid too much") << "320.50"
                                       << "张三|400.00|-399.50|-|-0.50|-|600.00>200.50"
                                       << "200.50";
        QTest::newRow("paid too little") << "320.40"
                                         << "张三|400.00|-400.40|-|0.40|-|600.00>199.60"
                                         << "199.60";
    }
    void theTakeBackCountsTheRemainderCarriedIn() {
        QFETCH(QString, november);
        QFETCH(QString, december);
        QFETCH(QString, left);
        TempDb db;
        db.addWorker(1, QStringLiteral("张三"));
        db.addSalary(1, QStringLiteral("2026-11-02"), QStringLiteral("件"), 1, 1, Money::parse(november)->toDouble());
        db.addSalary(1, QStringLiteral("2026-12-02"), QStringLiteral("件"), 1, 400, 400);
        NetPayStore net(db.db());
        NetPay::Settings s;
        s.unit = NetPay::RoundUnit::Yuan;
        net.setSettings(s);
        ClosingStore closing(db.db());
        closing.close(day("2026-11-01"), day("2026-11-30"));
        net.addAdvance(advance(1, "2026-12-01", "600"));
        const Settlement dec = settle(db, day("2026-12-01"), day("2026-12-31"));
        QCOMPARE(netTexts(dec).first(), december);
        QCOMPARE(dec.netTotal, Money());
        closing.close(day("2026-12-01"), day("2026-12-31"));
        QCOMPARE(net.balance(1, day("2026-12-31")), *Money::parse(left));
        // Nothing carried on to January.
        QCOMPARE(settle(db, day("2027-01-01"), day("2027-01-31")).rows.first().carryIn, Money());
    }

    // Each remainder and shortfall is carried into one period, whatever the
    // order months are closed ("2"), reopened ("-2") and corrected while open
    // ("+1": a reward of 10.30) in: over the four months what was paid and what
    // the next month carries in add up to what was earned less what was
    // deducted, to the cent. A month closed again after a later one was closed
    // carries in what it did when it was paid.
    void eachRemainderIsCarriedOnce_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("repeats");    // a month closed again pays what it paid
        QTest::addColumn<QString>("carried"); // 张三's 上期尾数 of each month once all are closed, then May's
        QTest::newRow("in date order") << "1 2 3 4" << true << "0.00 0.47 -0.43 -0.44 0.06";
        QTest::newRow("February reopened after March was closed")
            << "1 2 3 -2 2 4" << true << "0.00 0.47 -0.43 -0.44 0.06";
        QTest::newRow("March reopened after April was closed")
            << "1 2 3 4 -3 3" << true << "0.00 0.47 -0.43 -0.44 0.06";
        QTest::newRow("later months first") << "3 4 1 2" << true << "0.00 0.47 0.00 -0.01 0.06";
        QTest::newRow("both reopened, February closed first")
            << "1 2 3 -2 -1 1 2 4" << true << "0.00 0.47 -0.43 -0.44 0.06";
        // February closed while January is open has nothing to take in; January's
        // remainder and February's difference go to April.
        QTest::newRow("both reopened, January closed last")
            << "1 2 3 -1 -2 2 1 4" << false << "0.00 0.00 -0.43 0.56 0.06";
        // January pays 1245 and carries -0.23 where February took 0.47 of it: -0.70 goes on.
        QTest::newRow("January corrected after February took its remainder")
            << "1 2 3 -1 +1 1 4" << false << "0.00 0.47 -0.43 -1.14 0.36";
        // March, closed while February is open, takes January's remainder first.
        QTest::newRow("March closed while February is reopened")
            << "1 2 -2 3 2 4" << false << "0.00 0.00 0.47 0.56 0.06";
    }
    void eachRemainderIsCarriedOnce() {
        QFETCH(QString, steps);
        QFETCH(bool, repeats);
        QFETCH(QString, carried);
        TempDb db;
        fillFourMonths(db);
        ClosingStore closing(db.db());
        QHash<int, int> periods;
        QHash<int, QStringList> paidFirst;
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            const int month = step.right(1).toInt();
            if (step.startsWith(QLatin1Char('-'))) {
                closing.reopen(periods.take(month), QStringLiteral("改正"));
            } else if (step.startsWith(QLatin1Char('+'))) {
                db.addJk(100 + month, 1, 10.30, QDate(2026, month, 6).toString(Qt::ISODate));
            } else {
                periods.insert(month, closing.close(monthStart(month), monthEnd(month)).id);
                const QStringList paid = netTexts(settle(db, monthStart(month), monthEnd(month)));
                if (repeats && paidFirst.contains(month))
                    QCOMPARE(paid, paidFirst.value(month));
                paidFirst.insert(month, paid);
            }
        }
        QStringList carriedIn;
        // Per worker: paid, and still open after April (what May takes in).
        Money paid[3], earned[3], deducted[3];
        for (int month = 1; month <= 5; ++month) {
            const Settlement s = settle(db, monthStart(month), month < 5 ? monthEnd(month) : QDate(2026, 5, 31));
            QVERIFY(s.netPay);
            carriedIn << s.rows.at(0).carryIn.fixed2();
            for (int w = 1; w <= 2; ++w) {
                const SettleRow &r = s.rows.at(w - 1);
                if (month == 5) {
                    // What May takes in is what is still open.
                    paid[w] += r.carryIn - r.owedIn;
                    continue;
                }
                QVERIFY(s.mark.recorded());
                QVERIFY2(r.net.value_or(Money()) >= Money(), qPrintable(netTexts(s).at(w - 1)));
                QCOMPARE(r.net.value_or(Money()).millionths() % Money::kScale, 0);
                // Every row the sum of its printed cells.
                QCOMPARE(r.net.value_or(Money()), r.pay.value_or(Money()) + r.repay.value_or(Money()) +
                                                      r.deducted.value_or(Money()) + r.owing.value_or(Money()) +
                                                      r.carry.value_or(Money()));
                paid[w] += r.net.value_or(Money());
                earned[w] += r.pay.value_or(Money());
                deducted[w] += r.deducted.value_or(Money());
            }
        }
        QCOMPARE(carriedIn.join(QLatin1Char(' ')), carried);
        QCOMPARE(deducted[2], m("-1200"));
        for (int w = 1; w <= 2; ++w)
            QCOMPARE((paid[w]).fixed2(), (earned[w] + deducted[w]).fixed2());
    }

    // A file of the step before, whose months were closed in date order: each
    // took in the remainder of the one before, and April carries March's alone.
    void monthsClosedBeforeTheUpgradeCarryOnce() {
        TempDb db;
        fillFourMonths(db);
        ClosingStore closing(db.db());
        for (int month = 1; month <= 3; ++month)
            closing.close(monthStart(month), monthEnd(month));
        db.db().exec(QStringLiteral("DROP TABLE carry_taken"));
        db.db().exec(QStringLiteral("DROP TABLE closed_owed"));
        db.db().setUserVersion(Database::netCarryStep - 1);
        db.reopen();
        QCOMPARE(db.db().userVersion(), Database::schemaVersion);
        QCOMPARE(db.count(QStringLiteral("carry_taken")), 4);
        const SettleRow april = settle(db, monthStart(4), monthEnd(4)).rows.first();
        QCOMPARE(april.carryIn, m("-0.44"));
        // February reopened carries January's in again, as it did.
        const int february = ClosedPeriods::all(db.db()).at(1).id;
        closing.reopen(february, QStringLiteral("改正"));
        QCOMPARE(settle(db, monthStart(2), monthEnd(2)).rows.first().carryIn, m("0.47"));
    }

    // 张三 earns 320 in November and 400 in December; 住宿费 300 a month and 伙食费
    // 80 in November are more than November's pay: he is paid nothing, not -60,
    // and the 60 he still owes is taken first in December, wherever it is closed,
    // reopened and closed again. Closed December first, November's 60 goes to January.
    void aShortfallIsCarriedOn_data() {
        QTest::addColumn<bool>("decemberFirst");
        QTest::addColumn<QString>("december");
        QTest::addColumn<QString>("january");
        QTest::newRow("November first") << false << "张三|400.00|-|-300.00|-|40.00|0.00>0.00|欠款 60.00>0.00"
                                        << "0.00";
        QTest::newRow("December first") << true << "张三|400.00|-|-300.00|-|100.00|0.00>0.00"
                                        << "60.00";
    }
    void aShortfallIsCarriedOn() {
        QFETCH(bool, decemberFirst);
        QFETCH(QString, december);
        QFETCH(QString, january);
        TempDb db;
        fillTwoMonths(db);
        NetPayStore net(db.db());
        net.saveStanding(1, {standingItem("住宿费", "300", "2026-11")});
        net.addOneOff(oneOff(1, "伙食费", "80", "2026-11-15"));
        const QString november = QStringLiteral("张三|320.00|-|-380.00|-|-|0.00>0.00|欠款 0.00>60.00");
        const Settlement open = settle(db, day("2026-11-01"), day("2026-11-30"));
        QCOMPARE(netTexts(open).first(), november);
        QCOMPARE(open.rows.first().owing, m("60"));
        QVERIFY(open.owing());
        QCOMPARE(open.checks, QStringList{"张三：应发不够扣，实发 0.00 元，欠款 60.00 元转下期先扣"});
        // Before November is closed December knows nothing of it.
        const QString unaware = QStringLiteral("张三|400.00|-|-300.00|-|100.00|0.00>0.00");
        QCOMPARE(netTexts(settle(db, day("2026-12-01"), day("2026-12-31"))).first(), unaware);

        ClosingStore closing(db.db());
        if (decemberFirst)
            closing.close(day("2026-12-01"), day("2026-12-31"));
        const int first = closing.close(day("2026-11-01"), day("2026-11-30")).id;
        QCOMPARE(db.count(QStringLiteral("closed_owed")), 1);
        QCOMPARE(netTexts(settle(db, day("2026-11-01"), day("2026-11-30"))).first(), november);
        if (!decemberFirst) {
            QCOMPARE(netTexts(settle(db, day("2026-12-01"), day("2026-12-31"))).first(), december);
            closing.reopen(first, QStringLiteral("改正"));
            QCOMPARE(db.count(QStringLiteral("closed_owed")), 0);
            QCOMPARE(netTexts(settle(db, day("2026-12-01"), day("2026-12-31"))).first(), unaware);
            closing.close(day("2026-11-01"), day("2026-11-30"));
            closing.close(day("2026-12-01"), day("2026-12-31"));
        }
        const Settlement dec = settle(db, day("2026-12-01"), day("2026-12-31"));
        QVERIFY(dec.mark.recorded());
        QCOMPARE(netTexts(dec).first(), december);
        const SettleRow jan = settle(db, day("2027-01-01"), day("2027-01-31")).rows.first();
        QCOMPARE(jan.owedIn.fixed2(), january);
        // Paid and still owed: the two months' pay less their deductions.
        QCOMPARE(*dec.rows.first().net - jan.owedIn, m("720") - m("680"));
        // The closing and the reopening say what was owed.
        QSqlQuery log = db.db().exec(QStringLiteral("select action, fields from change_log order by log_time"));
        QStringList fields;
        while (log.next())
            fields << log.value(0).toString() + QLatin1Char(' ') + log.value(1).toString();
        const QStringList closings = fields.filter(QStringLiteral("转下期欠款合计"));
        QCOMPARE(closings.size(), decemberFirst ? 1 : 2);
        QVERIFY2(closings.first().contains(QStringLiteral("60.00")), qPrintable(closings.first()));
        QCOMPARE(fields.filter(QStringLiteral("转下期欠款 60.00")).size(), decemberFirst ? 0 : 1);
    }

    // 张三 leaves on 20 November with 700 of his advance still owed: his last
    // pay is paid to the cent, October's remainder with it, and the settlement
    // says what stays open; December lists him no more.
    void aLeaversLastSettlementSaysWhatStaysOpen() {
        TempDb db;
        db.addWorker(1, QStringLiteral("张三"));
        db.addWorker(2, QStringLiteral("李四"));
        db.addSalary(1, QStringLiteral("2026-10-05"), QStringLiteral("件"), 1, 1, 1234.47);
        db.addSalary(1, QStringLiteral("2026-11-05"), QStringLiteral("件"), 1, 1, 1000.40);
        db.addSalary(2, QStringLiteral("2026-11-05"), QStringLiteral("件"), 1, 1, 1000.40);
        NetPayStore net(db.db());
        NetPay::Settings s;
        s.unit = NetPay::RoundUnit::Yuan;
        net.setSettings(s);
        ClosingStore closing(db.db());
        closing.close(day("2026-10-01"), day("2026-10-31"));
        net.addAdvance(advance(1, "2026-11-02", "1200"));
        net.setRepayPlan(1, day("2026-11-01"), day("2026-11-30"), m("500"));
        StaffStore(db.db()).setLeftDay({1}, day("2026-11-20"));
        const Settlement november = settle(db, day("2026-11-01"), day("2026-11-30"));
        // 1000.40 + 0.47 - 500 = 500.87, not rounded; 李四 is.
        QCOMPARE(netTexts(november), (QStringList{"张三|1000.40|-500.00|-|0.47|500.87|1200.00>700.00",
                                                  "李四|1000.40|-|-|-0.40|1000.00|0.00>0.00"}));
        const SettleRow &r = november.rows.first();
        QVERIFY(r.leaving);
        QCOMPARE(r.remainder, Money());
        QCOMPARE(r.leftOpen(), QStringLiteral("借支余额 700.00 元"));
        QVERIFY(november.checks.contains(
            QStringLiteral("张三：已离职，借支余额 700.00 元未结清，以后的结算不再列出他，请在这次发放时结清")));
        QVERIFY(PayrollSheet::lines(november.rows, {})
                    .first()
                    .items.endsWith(QStringLiteral("离职未结清：借支余额 700.00 元，以后的结算不再列出")));
        const QList<DetailRow> detail = SettlementStore(db.db()).detailOf(november, 0);
        QCOMPARE(detail.last().texts().join(QLatin1Char('|')),
                 QStringLiteral("离职|未结清|||借支余额 700.00 元，以后的结算不再列出"));
        // Closed, it says the same from the record.
        closing.close(day("2026-11-01"), day("2026-11-30"));
        const Settlement recorded = settle(db, day("2026-11-01"), day("2026-11-30"));
        QCOMPARE(netTexts(recorded), netTexts(november));
        QCOMPARE(recorded.checks, november.checks);
        QVERIFY(SettlementStore(db.db()).detailOf(recorded, 0).contains(detail.last()));
        const Settlement december = settle(db, day("2026-12-01"), day("2026-12-31"));
        QCOMPARE(december.rows.size(), 1);
        QCOMPARE(december.rows.first().name, QStringLiteral("李四"));
    }

    // 王五 leaves on 10 November, his 住宿费 above what he earned: the shortfall
    // goes to no later settlement, so nothing says it is taken next time; his
    // check, detail and sheet say it stays open. 李四's goes on as before.
    void aLeaversShortfallStaysOpen() {
        TempDb db;
        db.addWorker(1, QStringLiteral("王五"));
        db.addWorker(2, QStringLiteral("李四"));
        db.addSalary(1, QStringLiteral("2026-11-05"), QStringLiteral("件"), 1, 1, 300.25);
        db.addSalary(2, QStringLiteral("2026-11-05"), QStringLiteral("件"), 1, 1, 100);
        NetPayStore net(db.db());
        net.saveStanding(1, {standingItem("住宿费", "600", "2026-11")});
        net.saveStanding(2, {standingItem("住宿费", "600", "2026-11")});
        StaffStore(db.db()).setLeftDay({1}, day("2026-11-10"));
        const Settlement november = settle(db, day("2026-11-01"), day("2026-11-30"));
        const SettleRow &r = november.rows.first();
        QVERIFY(r.leaving);
        QCOMPARE(r.owed, m("299.75"));
        QCOMPARE(november.checks.filter(QStringLiteral("王五")),
                 (QStringList{
                     QStringLiteral("王五：应发不够扣，实发 0.00 元，欠款 299.75 元"),
                     QStringLiteral("王五：已离职，欠款 299.75 元未结清，以后的结算不再列出他，请在这次发放时结清")}));
        QVERIFY(november.checks.contains(QStringLiteral("李四：应发不够扣，实发 0.00 元，欠款 500.00 元转下期先扣")));
        const QStringList detail = [&] {
            QStringList out;
            for (const DetailRow &d : SettlementStore(db.db()).detailOf(november, 0))
                out << d.texts().join(QLatin1Char('|'));
            return out;
        }();
        QVERIFY2(detail.filter(QStringLiteral("转下期")).isEmpty(), qPrintable(detail.join(QLatin1Char('\n'))));
        QVERIFY2(detail.filter(QStringLiteral("299.75 未结清")).size() == 1,
                 qPrintable(detail.join(QLatin1Char('\n'))));
        const QList<PayrollSheet::Line> sheet = PayrollSheet::lines(november.rows, {});
        QVERIFY2(!sheet.first().items.contains(QStringLiteral("转下期")), qPrintable(sheet.first().items));
        QVERIFY2(sheet.first().items.contains(QStringLiteral("欠款：上期 0.00，未结清 299.75")),
                 qPrintable(sheet.first().items));
        QVERIFY(sheet.last().items.contains(QStringLiteral("欠款：上期 0.00，转下期 500.00")));
    }

    // The checks before paying: shown, never blocking (closing goes on).
    void checksBeforePaying() {
        TempDb db;
        fillTwoMonths(db);
        NetPayStore net(db.db());
        NetPay::Settings s;
        s.minimumWage = m("1900");
        net.setSettings(s);
        OneOffDeduction broken;
        broken.workerId = 2;
        broken.item = QStringLiteral("损坏赔偿");
        broken.amount = m("250");
        broken.day = day("2026-11-20");
        broken.damage = true;
        net.addOneOff(broken);
        net.addAdvance(advance(1, "2026-11-10", "500"));
        const Settlement november = settle(db, day("2026-11-01"), day("2026-11-30"));
        QCOMPARE(november.checks,
                 (QStringList{"张三：实发 0.00 元，不大于 0", "张三：应发 320.00 元，低于最低工资 1900.00 元",
                              "李四：赔偿损失扣款 250.00 元，超过应发工资 1000.00 元的 20%",
                              "李四：应发 1000.00 元，低于最低工资 1900.00 元"}));
        QVERIFY(november.labelText().contains(QStringLiteral("发放前检查：4项")));
        // Not a whole month: no minimum wage to compare with.
        QCOMPARE(settle(db, day("2026-11-01"), day("2026-11-20")).checks.size(), 2);
        ClosingStore(db.db()).close(day("2026-11-01"), day("2026-11-30"));
    }
};

QTEST_GUILESS_MAIN(TestNetPay)
#include "test_netpay.moc"
