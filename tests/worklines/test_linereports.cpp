/*
 * Checks that the statement and the output report agree with the work lines stored in the
 * database. Each test seeds its own temporary database through workshop, which enters the lines by
 * loading, filling and saving a DaySheet. The first two tests compare the computed rows, then
 * write the same document as PDF and spreadsheet and read both back; the third clicks through the
 * dialog. Some expected sums rest on exact thousandths, so rounding each line before adding would
 * show up as a cent's difference.
 */
#include "daily/daysheet.h"
#include "report/render.h"
#include "report/reportdoc.h"
#include "report/reporttools.h"
#include "report/statement.h"
#include "report/tableexport.h"
#include "settle/settlementstore.h"
#include "tempdb.h"
#include "worklines/outputreport.h"
#include "worklines/outputreportdialog.h"
#include "worklines/pricestore.h"
#include "worklines/statementlines.h"

#include <QAbstractButton>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QTableWidget>
#include <QtTest>

using namespace WorkLines;
using namespace ReportTools;

namespace {
// The parse result is dereferenced unchecked, so the text must be a valid amount.
Money m(const char *text) {
    return *Money::parse(QString::fromLatin1(text));
}

// The amount is worked out by amountOf from price and quantity, so a test cannot state one that
// disagrees with them.
Line line(int itemId, const char *qty, const char *price, const QString &note = QString()) {
    return {itemId, m(qty), m(price), amountOf(m(price), m(qty)), note, 0};
}

// Loads the day, replaces the lines of each listed worker and saves once. Rows are found by worker
// id because setLines takes a row index; an id that is not on the sheet is passed over silently.
void setDay(TempDb &t, const QString &day, const QList<QPair<int, QList<Line>>> &lines) {
    DaySheet s(t.db());
    s.load(QDateTime(QDate::fromString(day, Qt::ISODate), QTime(9, 0)));
    for (const auto &[id, list] : lines)
        for (int i = 0; i < s.workerNum(); ++i)
            if (s.rows[i].WorkerId == id)
                s.setLines(i, list);
    s.save();
}

// Two styles, two workers of two job types, lines in March and April, and a day
// row typed as before for a third worker.
void workshop(TempDb &t) {
    t.addClass(1, QStringLiteral("车工"));
    t.addClass(2, QStringLiteral("包装"));
    t.addWorker(1, QStringLiteral("张三"), 1);
    t.addWorker(2, QStringLiteral("李四"), 2);
    t.addWorker(3, QStringLiteral("王五"), 1);
    PriceItem a{0,
                QStringLiteral("A1"),
                QStringLiteral("T恤8801"),
                QStringLiteral("上领"),
                QStringLiteral("件"),
                false,
                false,
                {{QStringLiteral(""), m("0.35")}}};
    // The price of 1.005 brings thousandths into the sums: 3 × 1.005 is 3.015, and with the 35 of
    // the other item the day comes to 38.015.
    PriceItem b{0,
                QStringLiteral("B1"),
                QStringLiteral("衬衫6602"),
                QStringLiteral("锁边"),
                QStringLiteral("打"),
                false,
                false,
                {{QStringLiteral(""), m("1.005")}}};
    // Both items go in with id 0 and are numbered in order by the save, so the lines below refer
    // to them as 1 and 2.
    PriceStore(t.db()).save({a, b});
    setDay(
        t, QStringLiteral("2026-03-02"),
        {{1, {line(1, "100", "0.35"), line(2, "3", "1.005", QStringLiteral("返工"))}}, {2, {line(1, "33", "0.35")}}});
    setDay(t, QStringLiteral("2026-03-03"), {{1, {line(2, "1", "1.005")}}});
    // The line's price of 1.2 differs from the item's 1.005: a line keeps the price it was entered
    // with, and the reports must use that one.
    setDay(t, QStringLiteral("2026-04-01"), {{2, {line(2, "10", "1.2")}}});
    t.addSalary(3, QStringLiteral("2026-03-02"), QStringLiteral("计件"), 2, 10, 20);
}

// With QF_SCREENSHOT_DIR set, the files written are kept there to open in other programs.
void keep(const QString &path) {
    const QString dir = qEnvironmentVariable("QF_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        const QString to = dir + QLatin1Char('/') + QFileInfo(path).fileName();
        // QFile::copy does not overwrite, so without the removal a second run would leave the old
        // file in place.
        QFile::remove(to);
        QFile::copy(path, to);
    }
}

// Reads the written file back and joins the lines of its pages into one list, so a check need not
// know which page a line fell on.
QStringList pdfLines(const Report::Document &doc, const QString &path) {
    Report::writePdf(doc, path);
    keep(path);
    QStringList out;
    for (const QString &page : pdfPages(path, true))
        out += lines(page);
    return out;
}
} // namespace

// The tests share one output directory, removed with the object, so the file names they write must
// differ from each other.
class TestLineReports : public QObject {
    Q_OBJECT
    QTemporaryDir m_out;

private slots:
    // The statement lists each day's lines under the day; the amounts column
    // still adds up to 基本; a worker without lines gets the detail as it is.
    void statementListsTheLinesUnderTheDay() {
        TempDb t;
        workshop(t);
        const QDate from(2026, 3, 1), to(2026, 3, 31);
        SettlementStore store(t.db());
        SettleRow sums;
        // detail fills sums as it goes, so it has to run before detailTotals turns them into the
        // closing rows.
        QList<DetailRow> detail = store.detail(1, from, to, &sums);
        detail += detailTotals(sums);
        const QList<DetailRow> rows = withLines(t.db(), 1, from, to, detail);
        QStringList kinds;
        for (const DetailRow &r : rows)
            kinds << r.date + QLatin1Char('|') + r.kind + QLatin1Char('|') + r.texts()[2] + QLatin1Char('|') +
                         r.texts()[3] + QLatin1Char('|') + r.note;
        // The day row carries 100 + 3 = 103 and 35 + 3.015 = 38.015. The line rows leave the
        // amount column empty and give their amount in the note, rounded to cents, so the column
        // does not count them twice.
        QCOMPARE(kinds.mid(0, 5), (QStringList{QStringLiteral("2026/3/2|计件明细|103|38.015|"),
                                               QStringLiteral("|\u3000T恤8801 上领|100||100件 × 0.35 = 35.00"),
                                               QStringLiteral("|\u3000衬衫6602 锁边|3||3打 × 1.005 = 3.02，返工"),
                                               QStringLiteral("2026/3/3|计件明细|1|1.005|"),
                                               QStringLiteral("|\u3000衬衫6602 锁边|1||1打 × 1.005 = 1.01")}));
        // 38.015 + 1.005 is 39.02 exactly; adding the rounded notes, 35.00 + 3.02 + 1.01, would
        // give 39.03.
        QCOMPARE(kinds.value(5), QStringLiteral("合计|基本||39.02|"));
        QCOMPARE(withLines(t.db(), 3, from, to, store.detail(3, from, to)), store.detail(3, from, to));

        const Report::Document doc =
            Statement::build(rows, Statement::titleText(from, to, QStringLiteral("张三明细表")), QDate(2026, 4, 1));
        const QStringList pdf = pdfLines(doc, m_out.filePath(QStringLiteral("statement.pdf")));
        // contains on a string list matches whole entries, so the complete printed line has to
        // agree, not just a part of it.
        QVERIFY(pdf.contains(QStringLiteral("T恤8801 上领 100 100件 × 0.35 = 35.00")));
        QVERIFY(pdf.contains(QStringLiteral("2026/3/2 计件明细 103 38.015")));
        const QString xlsx = m_out.filePath(QStringLiteral("statement.xlsx"));
        Report::writeXlsx(doc, xlsx);
        keep(xlsx);
        const Xlsx x = readXlsx(xlsx);
        // The amounts column: the two days, then 基本 as their sum in cents.
        QStringList amounts;
        // Keeping only numeric cells skips the line rows, whose amount is empty.
        for (int r = 1; r <= 12; ++r)
            if (x.cells.value(QStringLiteral("D%1").arg(r)).isNumber)
                amounts << x.cells.value(QStringLiteral("D%1").arg(r)).value;
        QCOMPARE(amounts.mid(0, 3), (QStringList{"38.015", "1.005", "39.02"}));
    }

    // 产量统计 by worker and by job type: the cents of each group, subtotals and
    // the total the sums of the cells above, in the PDF and the spreadsheet.
    void outputReportAgreesWithTheLines() {
        TempDb t;
        workshop(t);
        const OutputReport::Result r =
            OutputReport::compute(t.db(), QDate(2026, 3, 1), QDate(2026, 4, 30), OutputReport::By::Worker);
        QStringList rows;
        for (const OutputReport::Row &row : r.rows)
            rows << OutputReport::texts(row).join(QLatin1Char('|'));
        // 张三's 4.02 is 3.015 + 1.005 added before rounding. The closing row leaves the quantity
        // empty, since 件 and 打 do not add up.
        QCOMPARE(rows,
                 (QStringList{"T恤8801|上领|件|张三|100|35.00", "T恤8801|上领|件|李四|33|11.55",
                              "T恤8801|上领|件|小计|133|46.55", "衬衫6602|锁边|打|张三|4|4.02",
                              "衬衫6602|锁边|打|李四|10|12.00", "衬衫6602|锁边|打|小计|14|16.02", "合计|||||62.57"}));
        // Three lines on 2 March, one on 3 March and one on 1 April; the typed day row of the
        // third worker is not a line.
        QCOMPARE(r.lines, 5);
        QCOMPARE(r.byMonth, (QList<QPair<QString, Money>>{{QStringLiteral("2026年3月"), m("50.57")},
                                                          {QStringLiteral("2026年4月"), m("12")}}));
        QCOMPARE(r.byProcess.size(), 2);

        // This range ends in March, so the 10 打 of April drop out and 锁边 falls from 14 to 4. A
        // group of a single row still gets its subtotal.
        const OutputReport::Result byJob =
            OutputReport::compute(t.db(), QDate(2026, 3, 1), QDate(2026, 3, 31), OutputReport::By::JobType);
        QStringList jobs;
        for (const OutputReport::Row &row : byJob.rows)
            jobs << OutputReport::texts(row).join(QLatin1Char('|'));
        QCOMPARE(jobs, (QStringList{"T恤8801|上领|件|包装|33|11.55", "T恤8801|上领|件|车工|100|35.00",
                                    "T恤8801|上领|件|小计|133|46.55", "衬衫6602|锁边|打|车工|4|4.02",
                                    "衬衫6602|锁边|打|小计|4|4.02", "合计|||||50.57"}));

        const Report::Document doc = OutputReport::build(r, QDate(2026, 5, 1));
        const QStringList pdf = pdfLines(doc, m_out.filePath(QStringLiteral("output.pdf")));
        QVERIFY(pdf.contains(QStringLiteral("2026.3.1——2026.4.30产量统计")));
        QVERIFY(pdf.contains(QStringLiteral("衬衫6602 锁边 打 小计 14 16.02")));
        QVERIFY(pdf.contains(QStringLiteral("合计 62.57")));
        const QString xlsx = m_out.filePath(QStringLiteral("output.xlsx"));
        Report::writeXlsx(doc, xlsx);
        keep(xlsx);
        const Xlsx x = readXlsx(xlsx);
        QStringList cells;
        for (auto it = x.cells.cbegin(); it != x.cells.cend(); ++it)
            if (it->isNumber && it.key().startsWith(QLatin1Char('F')))
                cells << it->value;
        cells.sort();
        // The cells are sorted as text, which puts 4.02 after 35. Their values are plain numbers,
        // 12 and not 12.00.
        QCOMPARE(cells, (QStringList{"11.55", "12", "16.02", "35", "4.02", "46.55", "62.57"}));
    }

    // The dialog as the clerk sees it: the table, the chart, 导出 / 打印.
    void outputReportDialog() {
        TempDb t;
        workshop(t);
        // Collects the documents that printing hands over, so the test can look into them.
        RecordingPresenter presenter;
        OutputReportDialog d(t.db(), QDate(2026, 3, 1), QDate(2026, 3, 31));
        d.show();
        // Two workers and a subtotal, one worker and a subtotal, then the total. Grouping by job
        // type also gives six rows, so only the cell text checked after the click proves the
        // change.
        QCOMPARE(d.table()->rowCount(), 6);
        QCOMPARE(d.table()->item(5, 5)->text(), QStringLiteral("50.57"));
        auto *series = qobject_cast<QBarSeries *>(d.chart()->chart()->series().value(0));
        QVERIFY(series);
        QCOMPARE(series->barSets().first()->at(0), 50.57);
        // The buttons are looked up by object name; renaming one in the dialog leaves a null
        // pointer here.
        QTest::mouseClick(d.findChild<QAbstractButton *>(QStringLiteral("rbByJobType")), Qt::LeftButton);
        QCOMPARE(d.table()->item(0, 3)->text(), QStringLiteral("包装"));
        QTest::mouseClick(d.findChild<QAbstractButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
        QCOMPARE(presenter.documents.size(), 1);
        // The printed document follows the grouping chosen at that moment.
        QVERIFY(presenter.documents.first().pageTexts(0).contains(QStringLiteral("包装")));
        const QString dir = qEnvironmentVariable("QF_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            d.grab().save(dir + QStringLiteral("/output.png"));
    }
};

// Widgets need a full application object, so the guiless main would not do here.
QTEST_MAIN(TestLineReports)
#include "test_linereports.moc"
