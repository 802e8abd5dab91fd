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
};

QTEST_MAIN(TestNetSheets)
#include "test_netsheets.moc"
