/*
 * Checks the personal statement report, from rows of plain text to the laid-out document and on to
 * PDF, spreadsheet and web page. show() turns the rows into detail records, runs the report and
 * returns the document the presenter caught. The tests then pick boxes out of that document by
 * name, or write it to a file and read the file back. Fonts are installed once before the first
 * test, because column widths and wrapping come from measured text.
 */
#include "data/datetext.h"
#include "data/fonts.h"
#include "report/render.h"
#include "report/reports.h"
#include "report/statement.h"
#include "report/tableexport.h"
#include "report/tablegrid.h"
#include "reporttools.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ReportTools;

namespace {

// The full-width blank U+3000, named here so that the padding in the expected headers can be seen
// and counted.
const QChar kIdeo(0x3000);

// Date, type, quantity, money and description. The empty strings stand for cells that must stay
// blank, and the last description holds bracketed words that must come out as plain text.
QList<QStringList> fourRows() {
    return {{"2012/5/2", "计件", "12.5", "125", ""},
            {"2012/5/3", "计时", "", "80", ""},
            {"2012/5/4", "计件", "10", "100", ""},
            {"2012/5/4", "扣罚", "", "-20", "迟到 [Date] [Page#]"}};
}

QStringList texts(const Report::Document &doc, int page, const QString &name) {
    QStringList out;
    for (const Report::Box &b : doc.pages[page].boxes)
        if (b.name == name)
            out << b.text;
    return out;
}

// Adds up all pages, so a table that breaks across pages is still counted whole.
int count(const Report::Document &doc, const QString &name) {
    int n = 0;
    for (int p = 0; p < doc.pages.size(); ++p)
        n += int(texts(doc, p, name).size());
    return n;
}

QString today() {
    return DateText::shortText(QDate::currentDate());
}

// The header row as it reads back from a PDF: a run of ideographic spaces inside a title has
// become one blank, so both 日 期 and the wider 说 明 show a single gap.
const QString kHeaderLine = QStringLiteral("日 期 类 型 工作量 金额 说 明");

} // namespace

class TestStatement : public QObject {
    Q_OBJECT
    QTemporaryDir m_out;

    // Each call overwrites the same statement.pdf, so the file on disk is that of the last
    // document, while the returned page texts stay with the caller.
    QStringList pdfOf(const Report::Document &doc) {
        const QString path = m_out.filePath(QStringLiteral("statement.pdf"));
        Report::writePdf(doc, path);
        return pdfPages(path, true);
    }

    // The presenter is not passed to the report, so it has to exist before the call to catch the
    // document.
    Report::Document show(const QList<QStringList> &rows) {
        RecordingPresenter presenter;
        AppContext ctx;
        QList<DetailRow> detail;
        for (const QStringList &r : rows) {
            // An empty text becomes "no value" and not zero; that is how the 计时 row keeps a blank
            // quantity instead of printing 0.
            auto number = [](const QString &t) { return t.isEmpty() ? std::nullopt : Money::parse(t); };
            detail << DetailRow{r[0], r[1], number(r[2]), number(r[3]), r[4]};
        }
        Reports::StatementInput in{QDate(2012, 5, 1), QDate(2012, 5, 31), QStringLiteral("张三明细表"), detail};
        Reports::showPersonalStatement(ctx, in);
        // If nothing was presented this gives an empty document, whose page count of 0 fails the
        // callers' first checks.
        return presenter.documents.value(0);
    }

private slots:
    void initTestCase() { Fonts::install(); }

    void headersKeepTheirIdeographicSpaces() {
        const Report::Document doc = show(fourRows());
        const QString s = QString(kIdeo);
        // Compared on the boxes and not on the PDF, since reading a PDF back folds these spaces
        // into one.
        QCOMPARE(texts(doc, 0, QStringLiteral("Cross1.header")),
                 (QStringList{s + "日 " + s + "期" + s, s + s + "类" + s + s + "型" + s + s, s + "工作量" + s,
                              s + "金额" + s, s.repeated(5) + "说" + s + s + "明" + s.repeated(5)}));
    }

    void tableReadsBackFromPdf() {
        const Report::Document doc = show(fourRows());
        const QStringList pages = pdfOf(doc);
        // A failed QCOMPARE leaves the test, so pages[0] below is reached with exactly one page.
        QCOMPARE(pages.size(), 1);
        const QStringList l = lines(pages[0]);
        QCOMPARE(l.mid(0, 2), (QStringList{QStringLiteral("2012.5.1——2012.5.31张三明细表"), today()}));
        // indexOf gives -1 for a missing header, and 0 would put it above the title, so the check
        // asks for more than 0.
        const int head = int(l.indexOf(kHeaderLine));
        QVERIFY2(head > 0, qPrintable(l.join('\n')));
        // Rows in the detail's order, empty cells left empty, text printed as typed.
        QCOMPARE(l.mid(head + 1, 4), (QStringList{"2012/5/2 计件 12.5 125", "2012/5/3 计时 80", "2012/5/4 计件 10 100",
                                                  "2012/5/4 扣罚 -20 迟到 [Date] [Page#]"}));
        QCOMPARE(l.last(), QStringLiteral("1"));
    }

    void printingTwiceNeverDoublesTheTable() {
        const Report::Document first = show(fourRows());
        const Report::Document second = show(fourRows());
        // 4 rows of 5 columns make 20 boxes, because empty cells get a box too. Cells left over
        // from the first print would raise the second count.
        QCOMPARE(count(first, QStringLiteral("Cross1.cell")), 20);
        QCOMPARE(count(second, QStringLiteral("Cross1.cell")), 20);
        QCOMPARE(second.pageTexts(0), first.pageTexts(0));
    }

    void emptyListPrintsTitleAndDateOnly() {
        const Report::Document doc = show({});
        QCOMPARE(doc.pages.size(), 1);
        // With no rows even the column headers are dropped; the page keeps its title, print date
        // and page number.
        QCOMPARE(count(doc, QStringLiteral("Cross1.header")), 0);
        const QStringList l = lines(pdfOf(doc).value(0));
        QCOMPARE(l, (QStringList{QStringLiteral("2012.5.1——2012.5.31张三明细表"), today(), "1"}));
    }

    // Short contents get the header widths; a long description widens its
    // column up to the cap and wraps inside it.
    void columnWidths() {
        const QFont font = Report::fontFor(QStringLiteral("宋体"), Statement::kCellFontPx);
        const QList<double> narrow = Statement::columnWidths(fourRows());
        const QStringList heads = Statement::headers();
        // All of fourRows() is narrower than the headers, so each width is the header text plus
        // one gap on either side.
        for (int c = 0; c < 5; ++c)
            QCOMPARE(narrow[c], Report::textWidthMm(font, heads[c]) + 2 * Statement::kGapMm);

        QList<QStringList> rows = fourRows();
        rows[1][4] = QStringLiteral("说明").repeated(10); // wider than the header, narrower than the cap
        const double mid = Statement::columnWidths(rows)[4];
        QVERIFY(mid > narrow[4] && mid < Statement::kMaxColumnMm);
        rows[1][4] = QStringLiteral("很长的说明").repeated(20);
        // 100 characters would need more than the cap, so the width stops exactly there; the date
        // column must not change with it.
        QCOMPARE(Statement::columnWidths(rows)[4], Statement::kMaxColumnMm);
        QCOMPARE(Statement::columnWidths(rows)[0], narrow[0]);
    }

    // The outputs of a month's statement, kept in $QF_SHOTS when it is set, to be
    // opened in the programs people use; the spreadsheet prints one page wide.
    void writesEveryOutputOfAStatement() {
        QList<QStringList> rows;
        for (int d = 1; d <= 26; ++d)
            rows << QStringList{QStringLiteral("2012/5/%1").arg(d), QStringLiteral("计件"), "617.5", "1673.8", ""};
        rows << QStringList{"2012/5/3", "奖励", "", "360.5", QStringLiteral("全勤奖励，五月份另有三天加班到晚上十点")};
        rows << QStringList{"2012/5/9", "扣罚", "", "-50", QStringLiteral("迟到")};
        const Report::Document doc = show(rows);
        // A variable that is set but empty counts as unset, and the files then go to the temporary
        // directory.
        const QString dir = qEnvironmentVariableIsEmpty("QF_SHOTS") ? m_out.path() : qEnvironmentVariable("QF_SHOTS");
        Report::writePdf(doc, dir + QStringLiteral("/statement.pdf"));
        Report::writeXlsx(doc, dir + QStringLiteral("/statement.xlsx"));
        Report::writeHtml(doc, dir + QStringLiteral("/statement.html"));
        const Xlsx x = readXlsx(dir + QStringLiteral("/statement.xlsx"));
        QCOMPARE(x.pageSetup.value(QStringLiteral("fitToPage")), QStringLiteral("1"));
        // The number format follows the decimals of the amount: 617.5 gets one, -50 gets none.
        QCOMPARE(x.numFmtOf(find(x, QStringLiteral("617.5")).value(0)), QStringLiteral("0.0"));
        QCOMPARE(x.numFmtOf(find(x, QStringLiteral("-50")).value(0)), QStringLiteral("0"));
    }

    // Over a table narrower than the page, the print date still shows whole in a
    // spreadsheet and a web page: its cell takes the free columns beside it.
    void printDateShowsWholeInTableOutputs() {
        const Report::Document doc = show(fourRows());
        // The date pointer found below points into this grid, so the grid has to outlive it.
        const Report::Grid g = Report::buildGrid(doc);
        const Report::GridCell *date = nullptr;
        for (const Report::GridCell &c : g.pages[0].cells)
            if (c.box->name == QStringLiteral("Date"))
                date = &c;
        QVERIFY(date);
        // Sums the columns the cell spans, then asks for the text's width plus the gap on both
        // sides.
        double width = 0;
        for (int c = date->col; c < date->col + date->colSpan; ++c)
            width += g.colWidths[c];
        QVERIFY2(width >= Report::textWidthMm(date->box->qfont(), today()) + 2 * date->box->gapX,
                 qPrintable(QString::number(width)));
        QCOMPARE(date->col + date->colSpan, g.colWidths.size()); // still at the right edge
    }

    void longDescriptionGoesAcrossThenDown() {
        QList<QStringList> rows;
        // Only row 1 has a description, long enough to widen its column to the cap and push that
        // column onto a page of its own. Days wrap after 31, so row 31 is again 2012/5/1.
        for (int i = 0; i < 80; ++i)
            rows << QStringList{QStringLiteral("2012/5/%1").arg(i % 31 + 1), QStringLiteral("行%1").arg(i), "1", "2",
                                i == 1 ? QStringLiteral("很长的说明").repeated(20) : QString()};
        const Report::Document doc = show(rows);
        QVERIFY(doc.pages.size() >= 4);
        // Each band of rows takes two pages, one for the first four columns and one for the
        // description, so the total is even.
        QCOMPARE(doc.pages.size() % 2, 0);
        // The long cell wraps: its row is taller than the others.
        QList<double> heights;
        // Boxes at x 0 belong to the first column, which gives one height per row, in row order.
        for (const Report::Box &b : doc.pages[0].boxes)
            if (b.name == QStringLiteral("Cross1.cell") && b.rect.x() == 0)
                heights << b.rect.height();
        QVERIFY(heights[1] > 2 * heights[0]);
        // Page 1 and 2 hold the same rows, side by side; page 3 goes on down.
        const QStringList p1 = texts(doc, 0, QStringLiteral("Cross1.cell"));
        const QStringList p2 = texts(doc, 1, QStringLiteral("Cross1.cell"));
        const QStringList p3 = texts(doc, 2, QStringLiteral("Cross1.cell"));
        QVERIFY(p1.contains(QStringLiteral("行0")) && !p1.contains(QStringLiteral("很长的说明").repeated(20)));
        QVERIFY(p2.contains(QStringLiteral("很长的说明").repeated(20)) && !p2.contains(QStringLiteral("行0")));
        // The quantity is "1" in each row and no other cell on this page reads just "1", so this
        // counts the rows. Types are numbered from 0: with 30 rows here, page 3 must hold 行30.
        const int rowsOnFirst = int(p1.count(QStringLiteral("1")));
        QVERIFY(p3.contains(QStringLiteral("行%1").arg(rowsOnFirst)));
        // The column header at the top of every page of the table, the page
        // number at the bottom of each, the title on the first only.
        const QStringList pages = pdfOf(doc);
        QCOMPARE(pages.size(), doc.pages.size());
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList l = lines(pages[p]);
            // Under the date: the header of the columns this page holds.
            const QString header = l.value(int(l.indexOf(today())) + 1);
            // p counts from 0, so odd values are the right-hand pages, which carry the description
            // column alone.
            QCOMPARE(header, p % 2 ? QStringLiteral("说 明") : QStringLiteral("日 期 类 型 工作量 金额"));
            QCOMPARE(l.last(), QString::number(p + 1));
            QCOMPARE(pages[p].contains(QStringLiteral("张三明细表")), p == 0);
        }
    }
};

QTEST_MAIN(TestStatement)
#include "test_statement.moc"
