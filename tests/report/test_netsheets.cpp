// The sheets of a month with advances, deductions and payout rounding: the net
// columns, every total the sum of its printed cells, and the same cents in the
// PDF, the spreadsheet and the web page.

#include "data/database.h"
#include "data/fonts.h"
#include "report/payrollsheet.h"
#include "report/payslips.h"
#include "report/render.h"
#include "report/statement.h"
#include "report/tableexport.h"
#include "reporttools.h"
#include "settle/closingstore.h"
#include "settle/netpaystore.h"
#include "settle/settlementstore.h"
#include "staff/jobtypenodes.h"
#include "tempdb.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ReportTools;

namespace {

Money m(const char *text) {
    return *Money::parse(QString::fromUtf8(text));
}

// November 2026, paid to the yuan: 张三 earns 1234.47; 李四 320 with an advance
// of 500; 王五 1500 with 住宿费 200 and a broken tool of 30.
struct NetMonth {
    TempDb t;
    Settlement s;
    NetMonth() {
        t.addWorker(1, QStringLiteral("张三"));
        t.addWorker(2, QStringLiteral("李四"));
        t.addWorker(3, QStringLiteral("王五"));
        t.addSalary(1, QStringLiteral("2026-11-02"), QStringLiteral("件"), 1, 1, 1234.47);
        t.addSalary(2, QStringLiteral("2026-11-02"), QStringLiteral("件"), 1, 320, 320);
        t.addSalary(3, QStringLiteral("2026-11-02"), QStringLiteral("月固定工资"), 0, 0, 1500);
        NetPayStore net(t.db());
        NetPay::Settings settings;
        settings.unit = NetPay::RoundUnit::Yuan;
        net.setSettings(settings);
        Advance a;
        a.workerId = 2;
        a.day = QDate(2026, 11, 10);
        a.amount = m("500");
        net.addAdvance(a);
        StandingDeduction rent;
        rent.item = QStringLiteral("住宿费");
        rent.monthly = m("200");
        rent.monthFrom = QStringLiteral("2026-01");
        net.saveStanding(3, {rent});
        OneOffDeduction tool;
        tool.workerId = 3;
        tool.item = QStringLiteral("工具");
        tool.amount = m("30");
        tool.day = QDate(2026, 11, 20);
        net.addOneOff(tool);
        s = SettlementStore(t.db()).settle(JobTypeNodes::All, QDate(2026, 11, 1), QDate(2026, 11, 30));
    }
    QList<PayrollSheet::Line> lines() const { return PayrollSheet::lines(s.rows, {}); }
};

// December 2026 after November was closed, paid to the yuan: 张三 earns 1234.47
// and 1000.10 (0.47 carried in, 0.43 paid ahead); 李四's 住宿费 300 and 伙食费 80
// were 60 more than November's 320, taken first from December's 400; 王五 earns
// 100 in December against his 住宿费 300 and carries 200 on.
struct OwingMonth {
    TempDb t;
    Settlement s;
    OwingMonth() {
        t.addWorker(1, QStringLiteral("张三"));
        t.addWorker(2, QStringLiteral("李四"));
        t.addWorker(3, QStringLiteral("王五"));
        t.addSalary(1, QStringLiteral("2026-11-02"), QStringLiteral("件"), 1, 1, 1234.47);
        t.addSalary(1, QStringLiteral("2026-12-02"), QStringLiteral("件"), 1, 1, 1000.10);
        t.addSalary(2, QStringLiteral("2026-11-02"), QStringLiteral("件"), 1, 320, 320);
        t.addSalary(2, QStringLiteral("2026-12-02"), QStringLiteral("件"), 1, 400, 400);
        t.addSalary(3, QStringLiteral("2026-12-02"), QStringLiteral("件"), 1, 100, 100);
        NetPayStore net(t.db());
        NetPay::Settings settings;
        settings.unit = NetPay::RoundUnit::Yuan;
        net.setSettings(settings);
        StandingDeduction rent;
        rent.item = QStringLiteral("住宿费");
        rent.monthly = m("300");
        rent.monthFrom = QStringLiteral("2026-11");
        net.saveStanding(2, {rent});
        rent.monthFrom = QStringLiteral("2026-12");
        net.saveStanding(3, {rent});
        OneOffDeduction meals;
        meals.workerId = 2;
        meals.item = QStringLiteral("伙食费");
        meals.amount = m("80");
        meals.day = QDate(2026, 11, 20);
        net.addOneOff(meals);
        ClosingStore(t.db()).close(QDate(2026, 11, 1), QDate(2026, 11, 30));
        s = SettlementStore(t.db()).settle(JobTypeNodes::All, QDate(2026, 12, 1), QDate(2026, 12, 31));
    }
    QList<PayrollSheet::Line> lines() const { return PayrollSheet::lines(s.rows, {}); }
};

// The numbers of one .xlsx column between its title and the totals row, and the total.
QPair<Money, Money> columnSum(const Xlsx &x, const QString &title) {
    const QStringList head = find(x, title);
    const QStringList total = find(x, QStringLiteral("合计"));
    if (head.size() != 1 || total.size() != 1)
        return {};
    const QString col = colOf(head.first());
    Money sum;
    for (int r = rowOf(head.first()) + 1; r < rowOf(total.first()); ++r)
        if (x.cells.value(col + QString::number(r)).isNumber)
            sum += Money::fromDouble(x.cells.value(col + QString::number(r)).value.toDouble());
    return {sum, Money::fromDouble(x.cells.value(col + QString::number(rowOf(total.first()))).value.toDouble())};
}

// QF_SHOTS names a directory for a picture of a report's first page.
void shot(const Report::Document &doc, const char *name) {
    if (!qEnvironmentVariableIsEmpty("QF_SHOTS"))
        Report::pageImage(doc, 0, 96)
            .save(qEnvironmentVariable("QF_SHOTS") + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

QStringList allTexts(const Report::Document &doc) {
    QStringList out;
    for (int p = 0; p < doc.pages.size(); ++p)
        out << doc.pageTexts(p);
    return out;
}

} // namespace

class TestNetSheets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }

    void theSheetShowsEarnedToPaid() {
        NetMonth f;
        QVERIFY(f.s.netPay);
        // 1234.47 pays 1234; 320 - 320 pays 0; 1500 - 230 pays 1270.
        QCOMPARE(f.s.netTotal, m("2504"));
        const Report::Document doc =
            PayrollSheet::buildNet(f.lines(), PayrollSheet::titleText(f.s.from, f.s.to), QDate(2026, 12, 1));
        QCOMPARE(doc.spec.paper, QSizeF(297, 210));
        shot(doc, "net-sheet");
        const QStringList texts = allTexts(doc);
        for (const char *title : {"应发", "借支扣回", "代扣", "尾数", "实发工资", "合计"})
            QVERIFY2(texts.contains(QString::fromUtf8(title)), title);
        QVERIFY(
            texts.contains(QStringLiteral("应发合计：3054.47\n扣回代扣：-550.00\n尾数合计：-0.47\n实发合计：2504.00")));
        // The totals line under the rows: each column the sum of the cells above it.
        for (const char *cell : {"3,054.47", "-320.00", "-230.00", "-0.47", "2,504.00"})
            QVERIFY2(texts.contains(QString::fromUtf8(cell)), cell);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("net.pdf"));
        Report::writePdf(doc, pdf);
        const QString page = pdfPages(pdf, true).value(0);
        for (const char *word : {"借支扣回", "2,504.00", "3,054.47", "1,270.00"})
            QVERIFY2(page.contains(QString::fromUtf8(word)), word);

        const QString xlsx = dir.filePath(QStringLiteral("net.xlsx"));
        Report::writeXlsx(doc, xlsx);
        const Xlsx x = readXlsx(xlsx);
        const QStringList netHead = find(x, QStringLiteral("实发工资"));
        const QStringList totalRow = find(x, QStringLiteral("合计"));
        QCOMPARE(netHead.size(), 1);
        QCOMPARE(totalRow.size(), 1);
        const QString col = colOf(netHead.first());
        Money sum;
        for (int r = rowOf(netHead.first()) + 1; r < rowOf(totalRow.first()); ++r)
            if (x.cells.value(col + QString::number(r)).isNumber)
                sum += Money::fromDouble(x.cells.value(col + QString::number(r)).value.toDouble());
        QCOMPARE(sum, m("2504"));
        QCOMPARE(Money::fromDouble(x.cells.value(col + QString::number(rowOf(totalRow.first()))).value.toDouble()),
                 m("2504"));

        const QString html = Report::htmlText(doc);
        for (const char *word : {"借支扣回", "2,504.00", "-0.47"})
            QVERIFY2(html.contains(QString::fromUtf8(word)), word);
    }

    // Each slip names what came off and what he still owes.
    void theSlipsListEveryItem() {
        NetMonth f;
        const Report::Document doc =
            PaySlips::buildNet(f.lines(), PaySlips::titleText(f.s.from, f.s.to), QDate(2026, 12, 1));
        shot(doc, "net-slips");
        const QStringList texts = allTexts(doc);
        QVERIFY(texts.contains(QStringLiteral("借支余额 500.00，扣回 320.00，余 180.00")));
        QVERIFY(texts.contains(QStringLiteral("代扣：住宿费 200.00（2026年11月）、工具 30.00（2026/11/20）")));
        QVERIFY(texts.contains(QStringLiteral("尾数：上期 0.00，转下期 0.47")));
        // 李四 is handed nothing, and signs for 0.00.
        QCOMPARE(texts.count(QStringLiteral("0.00")), 1);
        QCOMPARE(texts.count(QStringLiteral("实发")), 3);
    }

    // The statement prints the detail: the totals, then the take-back with the
    // balance, each deduction, the remainder and 实发.
    void theStatementListsEveryItem() {
        NetMonth f;
        const QList<DetailRow> detail = SettlementStore(f.t.db()).detailOf(f.s, 1);
        QStringList rows;
        for (const DetailRow &r : detail)
            rows << Statement::texts(r).join(QLatin1Char('|'));
        QCOMPARE(rows.mid(rows.size() - 3),
                 (QStringList{"合计|应发||320.00|", "借支|扣回||-320.00|借支余额500.00，扣回后余180.00",
                              "合计|实发||0.00|"}));
        const QList<DetailRow> third = SettlementStore(f.t.db()).detailOf(f.s, 2);
        QStringList wang;
        for (const DetailRow &r : third)
            wang << Statement::texts(r).join(QLatin1Char('|'));
        QVERIFY(wang.contains(QStringLiteral("代扣|住宿费||-200.00|2026年11月")));
        QVERIFY(wang.contains(QStringLiteral("代扣|工具||-30.00|2026/11/20")));
        QVERIFY(wang.contains(QStringLiteral("合计|实发||1270.00|")));
        const Report::Document doc = Statement::build(detail, QStringLiteral("李四明细表"), QDate(2026, 12, 1));
        shot(doc, "net-statement");
        QVERIFY(allTexts(doc).contains(QStringLiteral("借支余额500.00，扣回后余180.00")));
    }

    // With a shortfall the sheet shows 欠款 before 尾数; every column's total is
    // the sum of its cells, and every row's 实发 the sum of its own, in the PDF,
    // the spreadsheet and the web page alike.
    void theSheetShowsWhatIsOwed() {
        OwingMonth f;
        QVERIFY(f.s.netPay);
        QVERIFY(f.s.owing());
        QCOMPARE(f.s.netTotal, m("1041"));
        const Report::Document doc =
            PayrollSheet::buildNet(f.lines(), PayrollSheet::titleText(f.s.from, f.s.to), QDate(2027, 1, 2));
        shot(doc, "net-sheet-owing");
        const QStringList texts = allTexts(doc);
        QVERIFY(texts.contains(QStringLiteral("欠款")));
        QVERIFY(texts.contains(QStringLiteral(
            "应发合计：1500.10\n扣回代扣：-600.00\n欠款合计：140.00\n尾数合计：0.90\n实发合计：1041.00")));
        for (const char *cell : {"1,500.10", "-600.00", "140.00", "-60.00", "200.00", "0.90", "1,041.00"})
            QVERIFY2(texts.contains(QString::fromUtf8(cell)), cell);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("owing.pdf"));
        Report::writePdf(doc, pdf);
        const QString page = pdfPages(pdf, true).value(0);
        for (const char *word : {"欠款", "尾数", "140.00", "-60.00", "1,041.00", "1,500.10"})
            QVERIFY2(page.contains(QString::fromUtf8(word)), word);

        const QString xlsx = dir.filePath(QStringLiteral("owing.xlsx"));
        Report::writeXlsx(doc, xlsx);
        const Xlsx x = readXlsx(xlsx);
        const QList<QPair<const char *, const char *>> sums{
            {"应发", "1500.10"}, {"代扣", "-600"}, {"欠款", "140"}, {"尾数", "0.90"}, {"实发工资", "1041"}};
        for (const auto &[title, sum] : sums) {
            QCOMPARE(columnSum(x, QString::fromUtf8(title)), qMakePair(m(sum), m(sum)));
        }
        // Each row: 应发 + 借支扣回 + 代扣 + 欠款 + 尾数 = 实发.
        const QString earnedCol = colOf(find(x, QStringLiteral("应发")).first());
        const QString netCol = colOf(find(x, QStringLiteral("实发工资")).first());
        const int head = rowOf(find(x, QStringLiteral("应发")).first());
        for (int r = head + 1; r <= head + 3; ++r) {
            Money row;
            for (char c = earnedCol.at(0).toLatin1(); c < netCol.at(0).toLatin1(); ++c)
                row += Money::fromDouble(x.cells.value(QLatin1Char(c) + QString::number(r)).value.toDouble());
            QCOMPARE(row, Money::fromDouble(x.cells.value(netCol + QString::number(r)).value.toDouble()));
        }

        const QString html = Report::htmlText(doc);
        for (const char *word : {"欠款", "140.00", "-60.00", "200.00", "1,041.00"})
            QVERIFY2(html.contains(QString::fromUtf8(word)), word);

        // A month without a shortfall keeps the sheet it had: no 欠款.
        NetMonth plain;
        QVERIFY(!plain.s.owing());
        QVERIFY(!allTexts(PayrollSheet::buildNet(plain.lines(), QString(), QDate(2026, 12, 1)))
                     .contains(QStringLiteral("欠款")));
    }

    // The detail (the statement), the slip and the sheet sign each carried amount
    // alike: each line as it is added to the pay, the sheet's 尾数 and 欠款 cells
    // the sums of those lines, and what goes on said as the next period gets it.
    void theDetailTheSlipAndTheSheetAgree() {
        OwingMonth f;
        const QList<PayrollSheet::Line> lines = f.lines();
        SettlementStore store(f.t.db());
        const QList<QStringList> expected{
            {"尾数|上期||0.47|上期发放取整的尾数", "尾数|本期||0.43|发放取整，-0.43 转下期"},
            {"欠款|上期||-60.00|上期应发不够扣，本期先扣"},
            {"欠款|本期||200.00|应发不够扣，200.00 转下期先扣"}};
        const QStringList items{"尾数：上期 0.47，转下期 -0.43", "欠款：上期 60.00，转下期 0.00",
                                "欠款：上期 0.00，转下期 200.00"};
        for (int i = 0; i < 3; ++i) {
            const QList<DetailRow> detail = store.detailOf(f.s, i);
            QStringList carried;
            QHash<QString, Money> byKind;
            bool after = false;
            for (const DetailRow &d : detail) {
                if (d.kind == QStringLiteral("应发")) {
                    after = true;
                    byKind[QStringLiteral("应发")] = d.amount.value_or(Money());
                } else if (after && d.kind == QStringLiteral("实发")) {
                    byKind[QStringLiteral("实发")] = d.amount.value_or(Money());
                    break;
                } else if (after) {
                    byKind[d.date] += d.amount.value_or(Money());
                    if (d.date == QStringLiteral("尾数") || d.date == QStringLiteral("欠款"))
                        carried << Statement::texts(d).join(QLatin1Char('|'));
                }
            }
            QCOMPARE(carried, expected.at(i));
            const PayrollSheet::Line &l = lines.at(i);
            QCOMPARE(byKind.value(QStringLiteral("尾数")), l.carry.value_or(Money()));
            QCOMPARE(byKind.value(QStringLiteral("欠款")), l.owing.value_or(Money()));
            QCOMPARE(byKind.value(QStringLiteral("代扣")), l.deducted.value_or(Money()));
            QCOMPARE(byKind.value(QStringLiteral("应发")) + byKind.value(QStringLiteral("尾数")) +
                         byKind.value(QStringLiteral("欠款")) + byKind.value(QStringLiteral("代扣")),
                     byKind.value(QStringLiteral("实发")));
            QCOMPARE(byKind.value(QStringLiteral("实发")), l.net.value_or(Money()));
            QVERIFY2(l.items.contains(items.at(i)), qPrintable(l.items));
        }
        // The slips print those lines and cells, 欠款 among them.
        const Report::Document slips =
            PaySlips::buildNet(lines, PaySlips::titleText(f.s.from, f.s.to), QDate(2027, 1, 2));
        shot(slips, "net-slips-owing");
        const QStringList texts = allTexts(slips);
        QCOMPARE(texts.count(QStringLiteral("欠款")), 3);
        for (const QString &line : items)
            QVERIFY2(std::any_of(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.contains(line); }),
                     qPrintable(line));
        for (const char *cell : {"0.90", "1,001.00", "-60.00", "40.00", "200.00"})
            QVERIFY2(texts.contains(QString::fromUtf8(cell)), cell);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("slips.pdf"));
        Report::writePdf(slips, pdf);
        const QString page = pdfPages(pdf, true).value(0);
        for (const char *word : {"欠款", "转下期 200.00", "-60.00", "1,001.00"})
            QVERIFY2(page.contains(QString::fromUtf8(word)), word);
        // The statement prints the detail as it is.
        const Report::Document statement =
            Statement::build(store.detailOf(f.s, 2), QStringLiteral("王五明细表"), QDate(2027, 1, 2));
        shot(statement, "net-statement-owing");
        const QString st = dir.filePath(QStringLiteral("statement.pdf"));
        Report::writePdf(statement, st);
        const QString stPage = pdfPages(st, true).value(0);
        QVERIFY(allTexts(statement).contains(QStringLiteral("应发不够扣，200.00 转下期先扣")));
        for (const char *word : {"欠款", "住宿费", "-300.00", "200.00"})
            QVERIFY2(stPage.contains(QString::fromUtf8(word)), word);
        // The widest note of its column stays on its line in the PDF, not wrapped over the row's border.
        QVERIFY2(stPage.contains(QStringLiteral("应发不够扣，200.00 转下期先扣")), qPrintable(stPage));
    }
};

QTEST_MAIN(TestNetSheets)
#include "test_netsheets.moc"
