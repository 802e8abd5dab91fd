/*
 * Checks the payroll sheet from the summary rows to the printed page: the fill of temp_ffb, the
 * totals, the laid-out document and its PDF, spreadsheet, HTML and image forms. A Fixture holds a
 * temporary database with three employees, and its show() runs Reports::showPayrollSheet and
 * returns the document that the recording presenter caught. The tests write that document out,
 * read it back with the helpers of ReportTools and compare text, cells and colours with the
 * fixture's numbers. Output files share one directory, while the database and the rows are new for
 * each Fixture.
 */
#include "data/database.h"
#include "data/datetext.h"
#include "data/fonts.h"
#include "report/payrollsheet.h"
#include "report/render.h"
#include "report/reports.h"
#include "report/tableexport.h"
#include "reporttools.h"
#include "tempdb.h"

#include <QProgressBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportTools;

namespace {

// Empty text stands for a missing amount and gives nullopt, not zero. The tests rely on the
// difference: a missing amount is stored as NULL and printed as an empty cell.
std::optional<Money> amount(const QString &text) {
    return text.isEmpty() ? std::nullopt : Money::parse(text);
}

// A summary row of employee id, its numbers written as the list shows them.
SettleRow row(int id, const QString &name, const QString &qty, const QString &base, const QString &reward,
              const QString &penalty, const QString &paid) {
    return {id, name, amount(qty), amount(base), amount(reward), amount(penalty), amount(paid)};
}

// Colours are compared exactly. 242 is F2 in hex, so this is the fill FFF2F2F2 looked for in the
// spreadsheet, and 255, 211, 38 below is FFFFD326.
const QColor kGrey(242, 242, 242);
// Longer than the 20 mm name cell holds at 13 px: it goes on two lines.
const QString kLongName = QStringLiteral("欧阳司马上官慕容长孙");
// Ten characters break five and five. At 96 dpi 13 px is about 3.44 mm, so five full-width
// characters take 17.2 mm and a sixth would need 20.6 mm, more than the cell's 20.
const QString kLongNameLines = QStringLiteral("欧阳司马上\n官慕容长孙");
const QColor kYellow(255, 211, 38);

} // namespace

// totals_data keeps a list of SettleRow in a test column, which needs the element type known to
// Qt's meta-type system. The macro has to stand outside every namespace.
Q_DECLARE_METATYPE(SettleRow)

class TestPayrollSheet : public QObject {
    Q_OBJECT

    // Three employees: 张三 (车工), 李四 without a job type and without
    // rewards or penalties, 王五 (包装).
    struct Fixture {
        TempDb t;
        QProgressBar bar;
        // Borrows pointers to t and bar, which live beside it in the same object, so a Fixture
        // must stay where it was built: a copy would still point at the first one's database and
        // bar.
        AppContext ctx;
        // Not handed to ctx, yet the documents arrive in it, so it has to be alive before a report
        // is shown.
        RecordingPresenter presenter;
        Reports::PayrollInput in;
        Fixture() {
            t.addClass(1, QStringLiteral("车工"));
            t.addClass(2, QStringLiteral("包装"));
            t.addWorker(7, QStringLiteral("张三"), 1);
            t.addWorker(3, QStringLiteral("李四"), 0);
            t.addWorker(9, QStringLiteral("王五"), 2);
            ctx.db = &t.db();
            ctx.progress = &bar;
            in.from = QDate(2012, 5, 1);
            in.to = QDate(2012, 5, 31);
            // The ids run 7, 3, 9, so a sheet sorted by id would fail the order checks. The totals
            // used below follow from these rows: quantity 12.5 + 30 = 42.50, basic pay 1234.5 +
            // 3000 + 800 = 5034.50, rewards and penalties 150 + 20 - 50 = 120.00, paid 1334.5 +
            // 3000 + 820 = 5154.50.
            in.rows = {row(7, "张三", "12.5", "1234.5", "150", "-50", "1334.5"),
                       row(3, "李四", "30", "3000", "", "", "3000"), row(9, "王五", "", "800", "20", "", "820")};
        }
        // Runs the whole report and hands back the newest entry of the presenter's list. The
        // reference belongs to that list, so take it afresh after another report has been shown.
        const Report::Document &show() {
            Reports::showPayrollSheet(ctx, in);
            return presenter.documents.last();
        }
    };

    QTemporaryDir m_out;

    // The default name is reused from test to test and its file replaced; pass another name where
    // two PDFs are wanted in one test.
    QString pdfOf(const Report::Document &doc, const QString &name = QStringLiteral("sheet.pdf")) {
        const QString path = m_out.filePath(name);
        Report::writePdf(doc, path);
        return path;
    }

private slots:
    // Qt Test runs this once before the other slots. The fonts have to be in place before the
    // first layout, because line breaks depend on them.
    void initTestCase() { Fonts::install(); }

    void fillsTempFfbFromTheRows() {
        Fixture f;
        // A leftover row with the same xu as the first new one: the fill has to clear the table
        // before it inserts.
        f.t.db().exec(QStringLiteral("INSERT INTO temp_ffb (xu, workername) VALUES (1, '旧')"));
        f.show();
        f.show(); // printing twice gives the same table, not a doubled one
        // QCOMPARE leaves the test when it fails, so past this line three rows exist and got[0] to
        // got[2] below can be indexed.
        QCOMPARE(f.t.count(QStringLiteral("temp_ffb")), 3);
        QSqlQuery q = f.t.db().exec(QStringLiteral("SELECT xu, workername, classname, worknum, bsc, jl, kf, \"real\""
                                                   " FROM temp_ffb ORDER BY rowid"));
        QList<QVariantList> got;
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < 8; ++i)
                r << q.value(i);
            got << r;
        }
        QCOMPARE(got[0][0].toInt(), 1);
        QCOMPARE(got[0][1].toString(), QStringLiteral("张三"));
        QCOMPARE(got[0][2].toString(), QStringLiteral("车工"));
        QCOMPARE(got[0][3].toDouble(), 12.5);
        QCOMPARE(got[0][5].toDouble(), 150.0);
        QCOMPARE(got[0][6].toDouble(), -50.0);
        QCOMPARE(got[1][2].toString(), QString()); // no job type: empty
        QVERIFY(got[1][5].isNull());               // empty texts store NULL
        QVERIFY(got[1][6].isNull());
        QVERIFY(got[2][3].isNull());
        QCOMPARE(got[2][0].toInt(), 3);
        QCOMPARE(got[2][2].toString(), QStringLiteral("包装"));
        // pb1 stepped once per row and is hidden again.
        QCOMPARE(f.bar.value(), 15);
        QVERIFY(f.bar.isHidden());
        QCOMPARE(f.presenter.reports.last().caption, QStringLiteral("工资发放表"));
    }

    void failedFillLeavesTheTableAsItWas() {
        Fixture f;
        f.t.db().exec(QStringLiteral("INSERT INTO temp_ffb (xu, workername) VALUES (1, '上次')"));
        // Refuses the insert of the second row only. By then the first new row has gone in, so the
        // failure comes when there is something to undo.
        f.t.refuse(QStringLiteral("refuse"), QStringLiteral("INSERT"), QStringLiteral("temp_ffb"),
                   QStringLiteral("NEW.xu = 2"));
        QVERIFY_THROWS_EXCEPTION(DbError, Reports::showPayrollSheet(f.ctx, f.in));
        QCOMPARE(f.t.count(QStringLiteral("temp_ffb")), 1);
        // The count alone proves little: a fill broken off after its first row would leave one row
        // too, but that one would be 张三.
        QCOMPARE(f.t.db().scalar(QStringLiteral("SELECT workername FROM temp_ffb")).toString(), QStringLiteral("上次"));
        QVERIFY(f.presenter.documents.isEmpty());
        QVERIFY(f.bar.isHidden());
        // A wait cursor left on the override stack would stay for the whole application, so it has
        // to be taken off on the failing path too.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A file opened read-only still prints the sheet and the slips from the rows;
    // temp_ffb keeps the last sheet printed where it could be written.
    void readOnlyFilePrintsWithoutWriting() {
        if (TempDb::serverUrl().size())
            QSKIP("a read-only connection is a file's");
        Fixture f;
        f.t.db().exec(QStringLiteral("INSERT INTO temp_ffb (xu, workername) VALUES (1, '上次')"));
        // The read-only setting applies to a connection when it is opened, hence close, set, open
        // in this order.
        f.t.db().close();
        f.t.db().setReadOnly(true);
        f.t.db().open();
        const QStringList l = lines(pdfPages(pdfOf(f.show()), true).value(0));
        QVERIFY2(l.contains(QStringLiteral("1 张三 车工 12.5 1,234.50 150.00 -50.00 1,334.50")),
                 qPrintable(l.join(QLatin1Char('\n'))));
        QVERIFY(l.contains(QStringLiteral("3 王五 包装 800.00 20.00 820.00")));
        Reports::showPaySlips(f.ctx, f.in);
        QCOMPARE(f.presenter.reports.last().caption, QStringLiteral("工资条"));
        QVERIFY(pdfPages(pdfOf(f.presenter.documents.last(), QStringLiteral("slips.pdf")), true)
                    .value(0)
                    .contains(QStringLiteral("王五")));
        QCOMPARE(f.t.count(QStringLiteral("temp_ffb")), 1);
        QVERIFY(f.bar.isHidden());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void totals_data() {
        QTest::addColumn<QList<SettleRow>>("rows");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<SettleRow>{} << "工量合计：0.00\n基本合计：0.00\n奖扣合计：0.00\n实发合计：0.00";
        // Reward and penalty share one total, the penalty adding its negative amount: 150 - 50 =
        // 100.00. Missing amounts count as nothing, so the quantity is 2.5 alone, and the amount
        // paid is 250 - 50 = 200.00.
        QTest::newRow("reward minus penalty")
            << QList<SettleRow>{row(1, "甲", "2.5", "100", "150", "", "250"), row(2, "乙", "", "", "", "-50", "-50")}
            << "工量合计：2.50\n基本合计：100.00\n奖扣合计：100.00\n实发合计：200.00";
    }
    void totals() {
        QFETCH(QList<SettleRow>, rows);
        QFETCH(QString, text);
        QCOMPARE(PayrollSheet::totalsText(PayrollSheet::totals(rows)), text);
    }

    void sheetReadsBackFromPdf() {
        Fixture f;
        const Report::Document &doc = f.show();
        const QStringList pages = pdfPages(pdfOf(doc), true);
        QCOMPARE(pages.size(), 1);
        const QStringList l = lines(pages[0]);
        const QString all = l.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("2012.5.1——2012.5.31工资发放表")), qPrintable(all));
        QVERIFY(all.contains(DateText::shortText(QDate::currentDate())));
        for (const char *t : {"工量合计：42.50", "基本合计：5034.50", "奖扣合计：120.00", "实发合计：5154.50"})
            QVERIFY2(all.contains(QString::fromUtf8(t)), t);
        QVERIFY(l.contains(QStringLiteral("序号 姓名 工种 工作量 基本工资 奖励 扣罚 实发工资 备注")));
        // Rows in the order written, grouped numbers, empty cells for NULL.
        const int first = int(l.indexOf(QStringLiteral("1 张三 车工 12.5 1,234.50 150.00 -50.00 1,334.50")));
        QVERIFY2(first > 0, qPrintable(all));
        // An empty cell leaves no trace in the extracted text. 李四 has no job type, reward or
        // penalty, so the quantity follows the name directly and the two amounts stand side by
        // side.
        QCOMPARE(l.value(first + 1), QStringLiteral("2 李四 30 3,000.00 3,000.00"));
        QCOMPARE(l.value(first + 2), QStringLiteral("3 王五 包装 800.00 20.00 820.00"));
        QCOMPARE(l.last(), QStringLiteral("第1页"));
    }

    void evenRowsAreGreyAndTheHeaderYellow() {
        Fixture f;
        f.in.rows << row(7, "赵六", "1", "1", "", "", "1");
        const QImage img = Report::pageImage(f.show(), 0, 150);
        // Turns a place in millimetres on the page into a pixel of the 150 dpi image: 179 mm is
        // 179 * 150 / 25.4 = 1057 px.
        auto at = [&](double xmm, double ymm) {
            return img.pixelColor(qRound(xmm * 150 / 25.4), qRound(ymm * 150 / 25.4));
        };
        // Rows start 15 + 20 + 18 mm down the page, 7 mm each; the remarks
        // column (page x 174 to 195 mm) stays empty.
        const double remarks = 15 + 159 + 5;
        // r counts from 0, so the grey rows are the second and the fourth. Adding 3.5 samples the
        // middle of a 7 mm row: for r = 1 that is 53 + 7 + 3.5 = 63.5 mm.
        for (int r = 0; r < 4; ++r)
            QCOMPARE(at(remarks, 53 + 7 * r + 3.5), r % 2 ? kGrey : QColor(Qt::white));
        QCOMPARE(at(15 + 2, 53 + 7 + 3.5), kGrey); // the shading runs under the whole row
        QCOMPARE(at(remarks, 15 + 20 + 11 + 1.5), kYellow);
        QCOMPARE(at(remarks, 15 + 20 + 5), QColor(Qt::white)); // above the band
    }

    void sixtyEmployeesRunOverPagesWithTheHeaderOnEach() {
        Fixture f;
        f.in.rows.clear();
        for (int i = 1; i <= 60; ++i) {
            f.t.addWorker(100 + i, QStringLiteral("员工%1").arg(i), 1);
            f.in.rows << row(100 + i, QStringLiteral("员工%1").arg(i), QString::number(i), "100", "", "", "100");
        }
        const Report::Document &doc = f.show();
        const QStringList pages = pdfPages(pdfOf(doc), true);
        QCOMPARE(pages.size(), doc.pages.size());
        QVERIFY(pages.size() >= 2);
        int expected = 1;
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList l = lines(pages[p]);
            QVERIFY(l.contains(QStringLiteral("序号 姓名 工种 工作量 基本工资 奖励 扣罚 实发工资 备注")));
            QVERIFY(pages[p].contains(QStringLiteral("工资发放表")));
            QCOMPARE(pages[p].contains(QStringLiteral("实发合计")), p == 0);
            QCOMPARE(l.last(), QStringLiteral("第%1页").arg(p + 1));
            // expected moves on only when its own row turns up, over page breaks too. A lost or
            // swapped row leaves it stuck below 61.
            for (const QString &line : l) {
                const QString name = QStringLiteral("员工%1").arg(expected);
                if (line.startsWith(QStringLiteral("%1 %2 ").arg(expected).arg(name)))
                    ++expected;
            }
        }
        QCOMPARE(expected, 61); // every row once, in order, none lost at a page break
    }

    void emptyListPrintsOnePageOfHeaders() {
        Fixture f;
        f.in.rows.clear();
        const QStringList pages = pdfPages(pdfOf(f.show()), true);
        QCOMPARE(pages.size(), 1);
        const QStringList l = lines(pages[0]);
        QVERIFY(l.contains(QStringLiteral("序号 姓名 工种 工作量 基本工资 奖励 扣罚 实发工资 备注")));
        for (const char *t : {"工量合计：0.00", "基本合计：0.00", "奖扣合计：0.00", "实发合计：0.00"})
            QVERIFY(pages[0].contains(QString::fromUtf8(t)));
        QCOMPARE(l.last(), QStringLiteral("第1页"));
        QCOMPARE(f.t.count(QStringLiteral("temp_ffb")), 0);
    }

    // worknum is single precision and used to be printed with %g (12345.8,
    // 1.23457e+06): the sheet shows the summary's quantity as it stands.
    void workQuantityPrintedExactly_data() {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("wrong");
        QTest::newRow("fraction") << "12345.75"
                                  << "12345.8";
        QTest::newRow("millions") << "1234567"
                                  << "1.23457e+06";
        // Quantities are kept to millionths, the finest the sums carry.
        QTest::newRow("six decimals") << "1234.567891"
                                      << "1234.57";
    }
    void workQuantityPrintedExactly() {
        QFETCH(QString, qty);
        QFETCH(QString, wrong);
        Fixture f;
        f.in.rows[0].workNum = Money::parse(qty);
        const QString page = pdfPages(pdfOf(f.show()), true).value(0);
        // The spaces pin the whole cell, so a longer number containing the digits does not pass.
        QVERIFY2(page.contains(QStringLiteral(" %1 ").arg(qty)), qPrintable(page));
        QVERIFY(!page.contains(wrong));
        // The column still holds it as a single (the server hands it back as the
        // shortest text of that single).
        const double stored = f.t.db().scalar(QStringLiteral("SELECT worknum FROM temp_ffb WHERE xu = 1")).toDouble();
        // Of the three quantities only 1234.567891 does not fit a single: it is held as about
        // 1234.567871. Both sides are narrowed to float, which makes them equal whichever way the
        // database returns it.
        QCOMPARE(float(stored), float(qty.toDouble()));
        if (!f.t.isServer())
            QCOMPARE(stored, double(float(qty.toDouble())));
    }

    void spreadsheetHoldsNumbersShadingAndPageBreaks() {
        Fixture f;
        // 37 more rows make 40, enough for a second page. Each adds 1 to the quantity and 10 to
        // the pay, which gives the totals checked below: 42.5 + 37 = 79.50, 5034.5 + 370 = 5404.50
        // and 5154.5 + 370 = 5524.50.
        for (int i = 4; i <= 40; ++i) {
            f.in.rows << row(0, QStringLiteral("工%1").arg(i), "1", "10", "", "", "10");
        }
        const QString path = m_out.filePath(QStringLiteral("sheet.xlsx"));
        QFile::remove(path);
        QFile old(path); // an older file of that name is written over
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        Report::writeXlsx(f.show(), path);
        const Xlsx x = readXlsx(path);

        const QStringList zhang = find(x, QStringLiteral("张三"));
        QCOMPARE(zhang.size(), 1);
        const int r1 = rowOf(zhang[0]);
        // find() returns the places of a text on the whole sheet, and a text such as 1 is in many
        // rows. This picks the place in row r, or an empty string when the row has none.
        auto inRow = [&](int r, const QString &text) {
            for (const QString &ref : find(x, text))
                if (rowOf(ref) == r)
                    return ref;
            return QString();
        };
        const QString base = inRow(r1, QStringLiteral("1234.5"));
        QVERIFY(!base.isEmpty());
        QVERIFY(x.cells[base].isNumber);
        QVERIFY(x.cells[inRow(r1, QStringLiteral("12.5"))].isNumber);
        QVERIFY(x.cells[inRow(r1, QStringLiteral("1"))].isNumber); // the line number
        QCOMPARE(x.fillOf(base), QString());
        // The second row is grey, its reward cell empty (not 0).
        const QString li = find(x, QStringLiteral("李四")).value(0);
        QCOMPARE(rowOf(li), r1 + 1);
        QCOMPARE(x.fillOf(li), QStringLiteral("FFF2F2F2"));
        QVERIFY(inRow(r1 + 1, QStringLiteral("0")).isEmpty());
        QCOMPARE(x.fillOf(find(x, QStringLiteral("实发工资")).value(0)), QStringLiteral("FFFFD326"));
        QVERIFY(!find(x, QStringLiteral("工量合计：79.50\n基本合计：5404.50\n奖扣合计：120.00\n实发合计：5524.50"))
                     .isEmpty());
        // Two pages: each with its header and footer, a page break between.
        QCOMPARE(find(x, QStringLiteral("实发工资")).size(), 2);
        QCOMPARE(find(x, QStringLiteral("第1页")).size(), 1);
        const QString footer2 = find(x, QStringLiteral("第2页")).value(0);
        QVERIFY(!footer2.isEmpty());
        QCOMPARE(x.rowBreaks.size(), 1);
        const int breakRow = x.rowBreaks[0]; // the last row of page 1
        QVERIFY(rowOf(find(x, QStringLiteral("第1页"))[0]) <= breakRow);
        // The header's two places may come in either order from find(), so it is enough that one
        // of them lies after the break.
        QVERIFY(rowOf(find(x, QStringLiteral("实发工资")).value(1)) > breakRow ||
                rowOf(find(x, QStringLiteral("实发工资")).value(0)) > breakRow);
    }

    // A spreadsheet program prints the sheet one page wide; the work quantity shows
    // its decimals, whatever the column's width; a long name keeps its two lines.
    void spreadsheetPrintsOnePageWideAsTheReportShows() {
        Fixture f;
        f.in.rows[0].workNum = amount(QStringLiteral("12358.25"));
        f.in.rows[1].name = kLongName;
        const QString path = m_out.filePath(QStringLiteral("fit.xlsx"));
        Report::writeXlsx(f.show(), path);
        const Xlsx x = readXlsx(path);
        // With fitToPage on, fitToHeight 0 lets the sheet run to as many pages as it needs, while
        // the width is held to one. fitToWidth may be left out of the file, its default being 1.
        // Paper size 9 is A4.
        QCOMPARE(x.pageSetup.value(QStringLiteral("fitToPage")), QStringLiteral("1"));
        QCOMPARE(x.pageSetup.value(QStringLiteral("fitToHeight")), QStringLiteral("0"));
        QCOMPARE(x.pageSetup.value(QStringLiteral("fitToWidth"), QStringLiteral("1")), QStringLiteral("1"));
        QCOMPARE(x.pageSetup.value(QStringLiteral("paperSize")), QStringLiteral("9"));

        const QString qty = find(x, QStringLiteral("12358.25")).value(0);
        QVERIFY(!qty.isEmpty());
        QVERIFY(x.cells[qty].isNumber);
        // The format depends on the value: a quantity with a fraction gets 0.00, the whole 30 of
        // the next row gets 0 and so shows no decimal point.
        QCOMPARE(x.numFmtOf(qty), QStringLiteral("0.00"));
        const int liRow = rowOf(find(x, kLongNameLines).value(0));
        QString whole;
        for (const QString &ref : find(x, QStringLiteral("30")))
            if (rowOf(ref) == liRow)
                whole = ref;
        QCOMPARE(x.numFmtOf(whole), QStringLiteral("0"));
        QCOMPARE(x.numFmtOf(find(x, QStringLiteral("1234.5")).value(0)), QStringLiteral("#,##0.00"));
        // A line break within a cell shows only when wrapping is on, and shrinking to fit would
        // make the name small instead.
        QVERIFY(x.wraps(find(x, kLongNameLines).value(0)));
        QVERIFY(!x.shrinks(find(x, kLongNameLines).value(0)));
        QVERIFY(!x.shrinks(find(x, QStringLiteral("姓名")).value(0)));
    }

    // Printed from a browser: A4 with the sheet's margins, Chinese glyph forms,
    // a long name on its two lines and no others.
    void htmlPrintsOnA4InChinese() {
        Fixture f;
        f.in.rows[1].name = kLongName;
        const QString html = Report::htmlText(f.show());
        QVERIFY(html.contains(QStringLiteral("<html lang=\"zh-CN\">")));
        QVERIFY(html.contains(QStringLiteral("@page{size:210.00mm 297.00mm;margin:15.00mm 15.00mm 13.00mm 15.00mm;}")));
        const QRegularExpression cell(
            QStringLiteral("<td style=\"[^\"]*font-size:([0-9.]+)px;[^\"]*\">%1</td>")
                .arg(QString(kLongNameLines).replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
        const QRegularExpressionMatch m = cell.match(html);
        QVERIFY2(m.hasMatch(), qPrintable(html));
        QVERIFY(m.captured(0).contains(QStringLiteral("white-space:nowrap")));
        const double px = m.captured(1).toDouble();
        QVERIFY2(px >= 10 && px <= 13, qPrintable(m.captured(1)));
        // A short name keeps its size.
        QVERIFY(
            html.contains(QStringLiteral("font-size:13px;text-align:center;vertical-align:middle;border:1px solid #000;"
                                         "white-space:nowrap;\">张三</td>")));
    }

    void longNamePrintsWholeOnTwoLines() {
        Fixture f;
        f.in.rows[1].name = kLongName;
        const QString page = pdfPages(pdfOf(f.show(), QStringLiteral("long.pdf")), true).value(0);
        for (const QString &line : kLongNameLines.split(QLatin1Char('\n')))
            QVERIFY2(page.contains(line), qPrintable(page));
    }

    // The three outputs of a sheet of two pages, kept in $QF_SHOTS when it is set,
    // to be opened in the programs people use.
    void writesEveryOutputOfATwoPageSheet() {
        Fixture f;
        f.in.rows[0].workNum = amount(QStringLiteral("12358.25"));
        f.in.rows[1].name = kLongName;
        for (int i = 4; i <= 45; ++i) {
            f.in.rows << row(i, QStringLiteral("工%1").arg(i), "1", "10", "", "", "10");
        }
        const Report::Document &doc = f.show();
        QCOMPARE(doc.pages.size(), 2);
        const QString dir = qEnvironmentVariableIsEmpty("QF_SHOTS") ? m_out.path() : qEnvironmentVariable("QF_SHOTS");
        const QString pdf = dir + QStringLiteral("/payroll.pdf");
        Report::writePdf(doc, pdf);
        Report::writeXlsx(doc, dir + QStringLiteral("/payroll.xlsx"));
        Report::writeHtml(doc, dir + QStringLiteral("/payroll.html"));
        QCOMPARE(pdfPages(pdf).size(), 2);
    }

    void htmlHasFixedColumnsAndNoBackground() {
        Fixture f;
        const QString html = Report::htmlText(f.show());
        QVERIFY(html.contains(QStringLiteral("table-layout:fixed")));
        // Row heights hold whatever the browser's Chinese font: its line spacing is capped.
        QVERIFY(html.contains(QStringLiteral("line-height:1.2;")));
        QVERIFY(html.contains(QStringLiteral("<col style=\"width:14.00mm\">")));
        // The sheet's grey and yellow are left out of the HTML, though the page image and the
        // spreadsheet have them.
        QVERIFY(!html.contains(QStringLiteral("background")));
        QVERIFY(html.contains(QStringLiteral("2012.5.1——2012.5.31工资发放表")));
        QVERIFY(html.contains(QStringLiteral(">1,234.50</td>")));
        QVERIFY(html.contains(QStringLiteral("工量合计：42.50<br>基本合计")));
        QVERIFY(html.contains(QStringLiteral(">第1页</td>")));
        const int li = int(html.indexOf(QStringLiteral(">李四<")));
        const int wang = int(html.indexOf(QStringLiteral(">王五<")));
        QVERIFY(li > 0 && wang > li);
    }
};

// The test class is declared in this .cpp, so the moc output has to be included after it; without
// that its meta-object would be undefined at link time.
QTEST_MAIN(TestPayrollSheet)
#include "test_payrollsheet.moc"
