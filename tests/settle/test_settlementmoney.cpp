/*
 * Drives the real main window over a temporary database and follows each worker's pay from raw
 * salary and reward rows to every place it is shown. Each test fills the database, closes it,
 * creates a prompter and a presenter, and only then builds the window and clicks its buttons. The
 * presenter records the reports, which are then written out as PDF, spreadsheet and HTML and read
 * back as text to be compared with expected strings. In those strings a zero amount is an empty
 * field, or is left out where fields are joined by blanks.
 */
#include "data/database.h"
#include "data/fonts.h"
#include "report/render.h"
#include "report/reportpresenter.h"
#include "report/reporttools.h"
#include "report/tableexport.h"
#include "scriptedprompter.h"
#include "settle/settlementpage.h"
#include "shell/formmain.h"
#include "staff/sqlrows.h"
#include "support/tempdb.h"

#include "listtexts.h"
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace ReportTools;

namespace {

// Rows of the small file, one entry each:
//   "day|id|date|qty|wage"              one salary row (unit price 0.045)
//   "days|id|first date|n|qty|wage"     n salary rows on n days in a row
//   "jk|id|date|money[|n]"              one reward or penalty, or n of them that day
void fill(TempDb &t, const QStringList &entries) {
    // Runs on across all entries, so each reward or penalty gets its own id even when one entry
    // stands for many: "jk|1|2012-06-01|0.1|700" alone uses up 700 ids.
    int jkid = 0;
    // One transaction for the whole batch, so that the 1,000 rows of "many 0.1s" need not be
    // committed one by one.
    t.db().transaction([&] {
        for (const QString &e : entries) {
            // The fields are read by position without a length check, so an entry must have all
            // the parts of its form. A number that does not parse becomes 0.
            const QStringList f = e.split(QLatin1Char('|'));
            const int id = f[1].toInt();
            const QDate first = QDate::fromString(f[2], Qt::ISODate);
            if (f[0] == QLatin1String("jk")) {
                // A missing fifth field counts as one row. The date is passed on as the text it
                // came in, not through QDate.
                for (int i = 0; i < f.value(4, QStringLiteral("1")).toInt(); ++i)
                    t.addJk(++jkid, id, f[3].toDouble(), f[2]);
                continue;
            }
            // A "days" entry has its count in field 3, which moves quantity and wage one place on.
            // "days|1|2012-05-02|3|1111|49.995" gives three rows, 2 to 4 May, each with quantity
            // 1111 and wage 49.995.
            const bool many = f[0] == QLatin1String("days");
            const int n = many ? f[3].toInt() : 1;
            // The wage comes from the entry and is not worked out from quantity and unit price, so
            // a case can store an amount such as 1.005 for a quantity of 1.
            for (int i = 0; i < n; ++i)
                t.addSalary(id, first.addDays(i).toString(Qt::ISODate), QStringLiteral("计件"), 0.045,
                            f[many ? 4 : 3].toDouble(), f[many ? 5 : 4].toDouble());
        }
    });
}

// The numbers of a spreadsheet row after its line number: the doubles the file
// holds, in their shortest form (the writer may spell 8.345 as 8.345000000000001).
QString numbersInRow(const Xlsx &x, int row) {
    // Keyed by column letters padded to three places, so that the map's text order is the column
    // order: "  B" sorts before " AA", while plain "AA" would come before "B".
    QMap<QString, QString> byColumn;
    for (auto it = x.cells.cbegin(); it != x.cells.cend(); ++it)
        if (rowOf(it.key()) == row && it->isNumber && colOf(it.key()) != QLatin1String("A"))
            byColumn.insert(colOf(it.key()).rightJustified(3),
                            QString::number(it->value.toDouble(), 'g', QLocale::FloatingPointShortest));
    // Empty and text cells leave no gap, so a row with only a reward and a penalty gives
    // "0.01|-0.01", and a row without numbers gives an empty string.
    return QStringList(byColumn.values()).join(QLatin1Char('|'));
}

// Each row of an HTML table: its cells' texts joined by a blank, empty cells left out.
QStringList htmlRows(const QString &html) {
    // The shortest match keeps one row from swallowing the next. The dot does not match a line
    // break, so a row has to stand on one line of the HTML to be found.
    static const QRegularExpression tr(QStringLiteral("<tr[^>]*>(.*?)</tr>"));
    static const QRegularExpression td(QStringLiteral("<td[^>]*>(.*?)</td>"));
    QStringList out;
    for (auto row = tr.globalMatch(html); row.hasNext();) {
        QStringList cells;
        const QString inner = row.next().captured(1);
        for (auto cell = td.globalMatch(inner); cell.hasNext();) {
            // A line break inside a cell becomes a blank, so the four totals in one cell read as a
            // single line; the caller joins its expected totals the same way.
            const QString text = cell.next().captured(1).replace(QStringLiteral("<br>"), QStringLiteral(" ")).trimmed();
            if (!text.isEmpty())
                cells << text;
        }
        // A row without any text in its td cells still adds an empty string.
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

// One of the layouts the preview switches between, as it lays it out.
Report::Document buildView(const PreparedReport &report, const QString &caption) {
    // Captions are compared exactly and the first match wins; the view is built with its own spec.
    for (const ReportView &v : report.views)
        if (v.caption == caption)
            return v.build(v.spec);
    // An unknown caption gives a default-constructed document and no error of its own.
    return {};
}

} // namespace

// Amounts from the file through the settlement summary into the payroll sheet:
// each figure must agree to the cent on screen, in temp_ffb, on paper and in the
// spreadsheet, with two decimals rounded half up on the exact decimal.
class TestSettlementMoney : public QObject {
    Q_OBJECT
    QTemporaryDir m_out;
    // QF_KEEP_OUTPUT names a directory that keeps each case's PDF and .xlsx, to open
    // them in the programs people use.
    QString outPath(const QString &suffix) const {
        // Unset and empty are treated alike: the files then go to the temporary directory, which
        // is deleted with this object.
        const QString keep = qEnvironmentVariable("QF_KEEP_OUTPUT");
        // The data tag names the file, so tags must be unique and, apart from blanks, usable in a
        // file name. Outside a data-driven test there is no tag, which is why the other test uses
        // fixed names in m_out.
        const QString name = QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        return (keep.isEmpty() ? m_out.path() : keep) + QLatin1Char('/') + name + suffix;
    }

private slots:
    void initTestCase() { Fonts::install(); }

    void figuresAgreeToTheCent_data() {
        // The values of each row below must be streamed in the order of these columns, and the
        // names must match those in QFETCH and QTEST. The entries of list, ffb, sheet and xlsx
        // stand for the same workers in the same order.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("list");  // 姓名|工作量|基本工资|奖励|扣罚|实发工资 per employee
        QTest::addColumn<QString>("label");     // lblHe1
        QTest::addColumn<QStringList>("ffb");   // temp_ffb: worknum|bsc|jl|kf|real
        QTest::addColumn<QStringList>("sheet"); // the sheet's rows as pdftotext reads them
        QTest::addColumn<QString>("totals");    // MemoHe
        QTest::addColumn<QStringList>("xlsx");  // the numbers of each spreadsheet row
        // Each worker is paid whole cents: basic, rewards and penalties rounded once,
        // the pay their sum, every total the sum of the cells printed above it.
        QTest::newRow("0.045 x 1111 is 49.995")
            << QStringList{"day|1|2012-05-02|1111|49.995"} << QStringList{"甲|1111|50|||50"} << "实发合计:50.00"
            << QStringList{"1111|50|||50"} << QStringList{"1 甲 1111 50.00 50.00"}
            << "工量合计：1111.00\n基本合计：50.00\n奖扣合计：0.00\n实发合计：50.00" << QStringList{"1111|50|50"};
        // As a double 1.005 lies just below the half cent, so rounding the binary value would give
        // 1.00. The total is 1.01 + 8.35 = 9.36, while the unrounded wages add up to 9.35.
        QTest::newRow("1.005 and 8.345") << QStringList{"day|1|2012-05-02|1|1.005", "day|2|2012-05-02|1|8.345"}
                                         << QStringList{"甲|1|1.01|||1.01", "乙|1|8.35|||8.35"} << "实发合计:9.36"
                                         << QStringList{"1|1.01|||1.01", "1|8.35|||8.35"}
                                         << QStringList{"1 甲 1 1.01 1.01", "2 乙 1 8.35 8.35"}
                                         << "工量合计：2.00\n基本合计：9.36\n奖扣合计：0.00\n实发合计：9.36"
                                         << QStringList{"1|1.01|1.01", "1|8.35|8.35"};
        // The rounded cells give 1.01 + 8.35 + 0.34 = 9.70; rounding the raw sum 9.685 would give
        // 9.69.
        QTest::newRow("1.005, 8.345 and 0.335")
            << QStringList{"day|1|2012-05-02|1|1.005", "day|2|2012-05-02|1|8.345", "day|3|2012-05-02|1|0.335"}
            << QStringList{"甲|1|1.01|||1.01", "乙|1|8.35|||8.35", "丙|1|0.34|||0.34"} << "实发合计:9.70"
            << QStringList{"1|1.01|||1.01", "1|8.35|||8.35", "1|0.34|||0.34"}
            << QStringList{"1 甲 1 1.01 1.01", "2 乙 1 8.35 8.35", "3 丙 1 0.34 0.34"}
            << "工量合计：3.00\n基本合计：9.70\n奖扣合计：0.00\n实发合计：9.70"
            << QStringList{"1|1.01|1.01", "1|8.35|8.35", "1|0.34|0.34"};
        // A worker's days are added before rounding: 3 x 49.995 = 149.985 becomes 149.99. Rounding
        // each day to 50.00 would pay 150.00.
        QTest::newRow("three days of 49.995")
            << QStringList{"days|1|2012-05-02|3|1111|49.995"} << QStringList{"甲|3333|149.99|||149.99"}
            << "实发合计:149.99" << QStringList{"3333|149.99|||149.99"} << QStringList{"1 甲 3333 149.99 149.99"}
            << "工量合计：3333.00\n基本合计：149.99\n奖扣合计：0.00\n实发合计：149.99"
            << QStringList{"3333|149.99|149.99"};
        // Halves of negative amounts go away from zero: -0.005 becomes -0.01 and cancels the 0.01
        // made from 0.014. The raw sum 0.009 would have paid a cent. The pay of 0 is blank in the
        // list, in temp_ffb and on the sheet, but 0.00 in the totals.
        QTest::newRow("a cent of reward and a cent of penalty")
            << QStringList{"jk|1|2012-05-02|0.014", "jk|1|2012-05-03|-0.005"} << QStringList{"甲|||0.01|-0.01|"}
            << "实发合计:0.00" << QStringList{"||0.01|-0.01|"} << QStringList{"1 甲 0.01 -0.01"}
            << "工量合计：0.00\n基本合计：0.00\n奖扣合计：0.00\n实发合计：0.00" << QStringList{"0.01|-0.01"};
        // The pay is 3033.81 - 0.01 = 3033.80, whereas the raw 3033.808 would round to 3033.81.
        // Sheet rows group thousands with a comma; the label and the totals do not.
        QTest::newRow("3,033.81 less a cent")
            << QStringList{"day|1|2012-05-02|1|3033.814", "jk|1|2012-05-03|-0.006"}
            << QStringList{"甲|1|3033.81||-0.01|3033.8"} << "实发合计:3033.80" << QStringList{"1|3033.81||-0.01|3033.8"}
            << QStringList{"1 甲 1 3,033.81 -0.01 3,033.80"}
            << "工量合计：1.00\n基本合计：3033.81\n奖扣合计：-0.01\n实发合计：3033.80"
            << QStringList{"1|3033.81|-0.01|3033.8"};
        // 146.15 has no exact binary form, so adding it 48 times may drift, yet the spreadsheet
        // must hold exactly the double written 7015.2. The days run from 2 January to 18 February.
        QTest::newRow("48 days at 146.15")
            << QStringList{"days|1|2012-01-02|48|1|146.15", "jk|1|2012-03-01|175"}
            << QStringList{"甲|48|7015.2|175||7190.2"} << "实发合计:7190.20" << QStringList{"48|7015.2|175||7190.2"}
            << QStringList{"1 甲 48 7,015.20 175.00 7,190.20"}
            << "工量合计：48.00\n基本合计：7015.20\n奖扣合计：175.00\n实发合计：7190.20"
            << QStringList{"48|7015.2|175|7190.2"};
        // In doubles 0.7 + 0.1 - 0.8 leaves a tiny negative remainder. The pay must still count as
        // 0 and stay blank, not show up as an amount.
        QTest::newRow("pay exactly 0") << QStringList{"day|1|2012-05-02|1|150.7", "jk|1|2012-05-02|0.1",
                                                      "jk|1|2012-05-03|-150.8",   "day|2|2012-05-02|1|0.7",
                                                      "jk|2|2012-05-02|0.1",      "jk|2|2012-05-03|-0.8"}
                                       << QStringList{"甲|1|150.7|0.1|-150.8|", "乙|1|0.7|0.1|-0.8|"} << "实发合计:0.00"
                                       << QStringList{"1|150.7|0.1|-150.8|", "1|0.7|0.1|-0.8|"}
                                       << QStringList{"1 甲 1 150.70 0.10 -150.80", "2 乙 1 0.70 0.10 -0.80"}
                                       << "工量合计：2.00\n基本合计：151.40\n奖扣合计：-151.40\n实发合计：0.00"
                                       << QStringList{"1|150.7|0.1|-150.8", "1|0.7|0.1|-0.8"};
        // Near 1.2 million neighbouring doubles are about 2e-10 apart, far wider than around
        // 1.005, so the half cent in 1249572.155 has to be recognised at this size too.
        QTest::newRow("a year's total of 1249572.155")
            << QStringList{"day|1|2012-05-02|1|1249000.1", "day|1|2012-05-03|1|572.055"}
            << QStringList{"甲|2|1249572.16|||1249572.16"} << "实发合计:1249572.16"
            << QStringList{"2|1249572.16|||1249572.16"} << QStringList{"1 甲 2 1,249,572.16 1,249,572.16"}
            << "工量合计：2.00\n基本合计：1249572.16\n奖扣合计：0.00\n实发合计：1249572.16"
            << QStringList{"2|1249572.16|1249572.16"};
        // -30.505 becomes -30.51, not -30.50, and the pay is 10 - 30.51 = -20.51. Negative pay is
        // not blank, so this worker is also looked for on the slips.
        QTest::newRow("negative pay") << QStringList{"day|1|2012-05-02|1|10", "jk|1|2012-05-02|-30.505"}
                                      << QStringList{"甲|1|10||-30.51|-20.51"} << "实发合计:-20.51"
                                      << QStringList{"1|10||-30.51|-20.51"} << QStringList{"1 甲 1 10.00 -30.51 -20.51"}
                                      << "工量合计：1.00\n基本合计：10.00\n奖扣合计：-30.51\n实发合计：-20.51"
                                      << QStringList{"1|10|-30.51|-20.51"};
        // The two rows lie one day before and one day after the year the test selects. The worker
        // is still listed, with every amount blank.
        QTest::newRow("nothing in the range")
            << QStringList{"day|1|2011-12-31|5|50", "jk|1|2013-01-01|9"} << QStringList{"甲|||||"} << "实发合计:0.00"
            << QStringList{"||||"} << QStringList{"1 甲"}
            << "工量合计：0.00\n基本合计：0.00\n奖扣合计：0.00\n实发合计：0.00" << QStringList{""};
        // 0.1 has no exact binary form either; 300 wages and 700 rewards of it must come to
        // exactly 30, 70 and 100.
        QTest::newRow("many 0.1s") << QStringList{"days|1|2012-01-01|300|0.1|0.1", "jk|1|2012-06-01|0.1|700"}
                                   << QStringList{"甲|30|30|70||100"} << "实发合计:100.00"
                                   << QStringList{"30|30|70||100"} << QStringList{"1 甲 30 30.00 70.00 100.00"}
                                   << "工量合计：30.00\n基本合计：30.00\n奖扣合计：70.00\n实发合计：100.00"
                                   << QStringList{"30|30|70|100"};
    }
    void figuresAgreeToTheCent() {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, list);
        QFETCH(QStringList, sheet);
        QFETCH(QString, totals);
        QFETCH(QStringList, xlsx);
        QFETCH(QStringList, ffb);
        const QStringList names{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};

        // Declared first and so destroyed last, after the window that works on it. The prompter
        // and the presenter outlive the window for the same reason.
        TempDb t;
        // The expected list sets the number of workers, with ids from 1 as used in the entries. A
        // case with more than three workers needs another name above.
        for (int i = 0; i < list.size(); ++i)
            t.addWorker(i + 1, names[i]);
        fill(t, entries);
        t.closeDb();
        ScriptedPrompter prompter;
        RecordingPresenter presenter;
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        SettlementPage *page = w.settlementPage();
        // The whole of 2012, both ends included in the cases' dates; "nothing in the range" relies
        // on these limits.
        page->dtp2()->setDate(QDate(2012, 1, 1));
        page->dtp3()->setDate(QDate(2012, 12, 31));
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton3")), Qt::LeftButton);

        // The first field of each table row is its line number, which the expected list leaves
        // out.
        QStringList shown;
        for (const QString &r : tableRowTexts(page->findChild<QTableView *>(QStringLiteral("lv3"))))
            shown << r.section(QLatin1Char('|'), 1);
        QCOMPARE(shown, list);
        QTEST(page->findChild<QLabel *>(QStringLiteral("lblHe1"))->text(), "label");

        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnPr1")), Qt::LeftButton);
        // Checked before the recorded documents are touched, so a refused print fails here with
        // its message. The count after it makes the later first() valid.
        QCOMPARE(prompter.texts(QStringLiteral("error")), QStringList());
        QCOMPARE(presenter.documents.size(), 1);
        QTEST(sqlRows(w.database(), QStringLiteral("select worknum, bsc, jl, kf, \"real\" from temp_ffb order by xu")),
              "ffb");

        const Report::Document &doc = presenter.documents.first();
        const QString pdf = outPath(QStringLiteral(".pdf"));
        Report::writePdf(doc, pdf);
        // Only the first page is read, so the sheet has to fit on it. With no page, value(0) gives
        // an empty text and the checks below fail with a message.
        const QStringList lines = ReportTools::lines(pdfPages(pdf, true).value(0));
        const QString all = lines.join(QLatin1Char('\n'));
        // A sheet row must equal a whole printed line, so a stray 0.00 in a blank column fails the
        // case. The totals are only looked for within the text, as other words may share their
        // line.
        for (const QString &line : sheet)
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" in\n") + all));
        for (const QString &line : totals.split(QLatin1Char('\n')))
            QVERIFY2(all.contains(line), qPrintable(line + QStringLiteral(" in\n") + all));

        const QString file = outPath(QStringLiteral(".xlsx"));
        Report::writeXlsx(doc, file);
        const Xlsx x = readXlsx(file);
        QStringList numbers;
        // Finds each worker's row by the first cell with the name, so the result does not depend
        // on how many heading rows the sheet has.
        for (int i = 0; i < list.size(); ++i)
            numbers << numbersInRow(x, rowOf(find(x, names[i]).value(0)));
        QCOMPARE(numbers, xlsx);
        // The totals are searched for as one text, line breaks included, not line by line.
        QVERIFY(!find(x, totals).isEmpty());

        // The same rows in a browser and on the slips.
        const QStringList html = htmlRows(Report::htmlText(doc));
        for (const QString &line : sheet)
            QVERIFY2(html.contains(line), qPrintable(line + QStringLiteral(" in\n") + html.join(QLatin1Char('\n'))));
        QVERIFY(html.join(QLatin1Char('\n')).contains(totals.split(QLatin1Char('\n')).join(QLatin1Char(' '))));
        const QString slipsPdf = outPath(QStringLiteral("-slips.pdf"));
        Report::writePdf(buildView(presenter.reports.first(), QStringLiteral("工资条")), slipsPdf);
        // Slips may run over several pages, so all pages are gathered. An ffb entry that ends in
        // "|" has a blank pay and is skipped below; the others must show the same line as the
        // sheet, number included.
        QStringList slipLines;
        for (const QString &page : pdfPages(slipsPdf, true))
            slipLines << ReportTools::lines(page);
        // Slips for those paid something; a pay of 0 and no slip are checked with the slips.
        for (int i = 0; i < sheet.size(); ++i)
            if (!ffb[i].endsWith(QLatin1Char('|')))
                QVERIFY2(slipLines.contains(sheet[i]),
                         qPrintable(sheet[i] + QStringLiteral(" in\n") + slipLines.join('\n')));
    }

    // The detail and the personal statement end in the employee's totals, in the
    // cents of the summary and the slip; a day of 0.045 x 1111 keeps its 49.995.
    void detailAndStatementTotalsAgreeWithTheSlip() {
        TempDb t;
        t.addWorker(1, QStringLiteral("甲"));
        t.addWorker(2, QStringLiteral("乙"));
        // Worker 1 gets 3 x 49.995 = 149.985, so 149.99, plus 10.01, less 0.34: 159.66. Worker 2
        // is there so that the detail has to pick out one of two.
        fill(t, {"days|1|2012-05-02|3|1111|49.995", "jk|1|2012-05-10|10.005", "jk|1|2012-05-11|-0.335",
                 "day|2|2012-05-02|1|8"});
        t.closeDb();
        ScriptedPrompter prompter;
        RecordingPresenter presenter;
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton3")), Qt::LeftButton);
        SettlementPage *page = w.settlementPage();
        // Here the button was clicked before the dates are set, the reverse of the other test, so
        // the list must follow the new range without another click.
        page->dtp2()->setDate(QDate(2012, 5, 1));
        page->dtp3()->setDate(QDate(2012, 5, 31));
        auto *lv3 = page->findChild<QTableView *>(QStringLiteral("lv3"));
        QCOMPARE(tableRowTexts(lv3).value(0), QStringLiteral("1|甲|3333|149.99|10.01|-0.34|159.66"));
        // A table view takes mouse events on its viewport, and visualRect() gives positions in it.
        // The click chooses worker 1, whose rows must then fill lv4.
        QTest::mouseClick(lv3->viewport(), Qt::LeftButton, {}, lv3->visualRect(lv3->model()->index(0, 1)).center());
        // The day rows keep their third decimal; only the four closing rows are in cents, and
        // these add up: 149.99 + 10.01 - 0.34 = 159.66.
        QCOMPARE(tableRowTexts(page->findChild<QTableView *>(QStringLiteral("lv4"))),
                 (QStringList{"2012/5/2|计件|1111|49.995|", "2012/5/3|计件|1111|49.995|", "2012/5/4|计件|1111|49.995|",
                              "2012/5/10|奖励||10.005|", "2012/5/11|扣罚||-0.335|", "合计|基本||149.99|",
                              "合计|奖励||10.01|", "合计|扣罚||-0.34|", "合计|实发||159.66|"}));

        // The order matters below: the statement is the first recorded document, and the pay
        // sheet, from which the slips are built, is the last report.
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnPr2")), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnPr1")), Qt::LeftButton);
        QCOMPARE(prompter.texts(QStringLiteral("error")), QStringList());
        QCOMPARE(presenter.documents.size(), 2);
        const QString statementPdf = m_out.filePath(QStringLiteral("statement.pdf"));
        Report::writePdf(presenter.documents.first(), statementPdf);
        const QStringList statement = ReportTools::lines(pdfPages(statementPdf, true).value(0));
        for (const char *line : {"2012/5/2 计件 1111 49.995", "合计 基本 149.99", "合计 奖励 10.01", "合计 扣罚 -0.34",
                                 "合计 实发 159.66"})
            QVERIFY2(statement.contains(QString::fromUtf8(line)), qPrintable(statement.join('\n')));
        // In a spreadsheet the totals are the numbers paid.
        const QString statementXlsx = m_out.filePath(QStringLiteral("statement.xlsx"));
        Report::writeXlsx(presenter.documents.first(), statementXlsx);
        const Xlsx x = readXlsx(statementXlsx);
        // The row is found by its label, and numbersInRow skips text, so the total must be stored
        // as a number and be the only one outside column A.
        QCOMPARE(numbersInRow(x, rowOf(find(x, QStringLiteral("基本")).value(0))), QStringLiteral("149.99"));
        QCOMPARE(numbersInRow(x, rowOf(find(x, QStringLiteral("实发")).value(0))), QStringLiteral("159.66"));

        const QString slipsPdf = m_out.filePath(QStringLiteral("slips.pdf"));
        Report::writePdf(buildView(presenter.reports.last(), QStringLiteral("工资条")), slipsPdf);
        // The same values as the row checked in lv3, joined by blanks; worker 1's slip is expected
        // on the first page.
        QVERIFY(ReportTools::lines(pdfPages(slipsPdf, true).value(0))
                    .contains(QStringLiteral("1 甲 3333 149.99 10.01 -0.34 159.66")));
    }
};

// Supplies main() with the application object that widgets need. The moc include has to follow the
// class, because a Q_OBJECT class in a .cpp file gets its meta-object code from there.
QTEST_MAIN(TestSettlementMoney)
#include "test_settlementmoney.moc"
