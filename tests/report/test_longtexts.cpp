/*
 * Checks that long names and job types show the same lines in the PDF, the spreadsheet and the web
 * page, and that spreadsheet rows are high enough for their type. layOut builds one of three
 * reports, and the resulting Report::Document is the reference. Each test picks a box in it by
 * name, writes the document out, reads the file back through ReportTools and compares it with that
 * box's text and size. Layout sizes are in millimetres and type sizes in pixels, while the files
 * are measured in points, so both are converted before comparing.
 */
#include "data/datetext.h"
#include "data/fonts.h"
#include "report/payrollsheet.h"
#include "report/payslips.h"
#include "report/render.h"
#include "report/statement.h"
#include "report/tableexport.h"
#include "reporttools.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ReportTools;

namespace {

// Travels through the test data as an int and is cast back with Kind(kind).
enum Kind { Sheet, Slips, StatementTitle };

const QDate kFrom(2012, 5, 1), kTo(2012, 5, 31);
// Must spell the period from kFrom to kTo exactly as the statement's title does, because the test
// cuts the name out of the title by this text's length.
const QString kRange = QStringLiteral("2012.5.1——2012.5.31");
const QString kName40 = QStringLiteral("阿卜杜热合曼·买买提依明·艾合买提江·阿不都热依木·吐尔逊·库尔班·艾力·买买提");
const QString kLatin40 = QStringLiteral("Maximilian Alexander Montgomery-Smithson");
const QString kClass36 = QStringLiteral("数控车床精密零件加工及出厂质量检验第二班组（夜班）临时工与学徒及其他辅助");

std::optional<Money> money(const char *text) {
    return Money::parse(QString::fromLatin1(text));
}

// One employee of the given name and job type between two short ones, laid out
// as the chosen report.
Report::Document layOut(Kind kind, const QString &name, const QString &className, int more = 0) {
    // A fixed date keeps the layout the same on whatever day the test runs.
    const QDate today(2012, 6, 1);
    if (kind == StatementTitle) {
        // For a statement only the name matters, as part of the title; className is not used. One
        // row is there in any case, and more adds further ones.
        QList<DetailRow> rows{{QStringLiteral("2012/5/2"), QStringLiteral("计件"), money("12.5"), money("125"), {}}};
        for (int i = 0; i < more; ++i)
            rows << DetailRow{QStringLiteral("2012/5/3"), QStringLiteral("计件"), money("1"), money("10"), {}};
        return Statement::build(rows, Statement::titleText(kFrom, kTo, name + QStringLiteral("明细表")), today);
    }
    auto line = [](const QString &n, const QString &c) {
        PayrollSheet::Line l;
        l.name = n;
        l.className = c;
        l.quantity = money("12.5");
        l.base = money("1234.5");
        l.paid = money("1234.5");
        return l;
    };
    // The long text sits at index 1 of the lines, and the test picks the second box of a name to
    // find it.
    QList<PayrollSheet::Line> lines{line(QStringLiteral("张三"), QStringLiteral("车工")), line(name, className),
                                    line(QStringLiteral("李四"), QStringLiteral("包装"))};
    // The extra short lines follow the three above, so they can fill further pages without moving
    // the long one.
    for (int i = 0; i < more; ++i)
        lines << line(QStringLiteral("工%1").arg(i), QStringLiteral("车工"));
    if (kind == Slips)
        return PaySlips::build(lines, PaySlips::titleText(kFrom, kTo), today);
    return PayrollSheet::build(lines, PayrollSheet::totalsText({}), PayrollSheet::titleText(kFrom, kTo), today);
}

// The line spacing a spreadsheet program may give Chinese (Noto CJK's).
constexpr double kWideLineSpacing = 1.45;

// Removes only the plain blank; line breaks stay. Both sides of a comparison go through it,
// because pdftotext gives words without the blanks between them.
QString noBlanks(QString s) {
    s.remove(QLatin1Char(' '));
    return s;
}

// The words pdftotext finds inside a rectangle (points), line by line from the top,
// each line's words joined without blanks.
QStringList pdfLinesIn(const QList<PdfWord> &words, const QRectF &rect) {
    QList<PdfWord> inside;
    // The centre decides, so a word that sticks out a little still counts as inside. The caller
    // checks its whole box separately.
    for (const PdfWord &w : words)
        if (rect.contains(w.box.center()))
            inside << w;
    // Tops up to 2 pt apart count as one line and are ordered from left to right: words at 100 and
    // 101.5 share a line, words at 100 and 112 do not.
    std::sort(inside.begin(), inside.end(), [](const PdfWord &a, const PdfWord &b) {
        return std::abs(a.box.top() - b.box.top()) > 2 ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
    });
    QStringList lines;
    // Lies far above the page, so the first word opens a line and lines.last() has an entry to add
    // to.
    double top = -100;
    for (const PdfWord &w : inside) {
        if (std::abs(w.box.top() - top) > 2) {
            lines << QString();
            top = w.box.top();
        }
        lines.last() += w.text;
    }
    return lines;
}

} // namespace

// Each _data slot fills a table, and Qt Test calls the slot of the same name once per row. m_out
// is removed with the test object, along with the files written into it.
class TestLongTexts : public QObject {
    Q_OBJECT
    QTemporaryDir m_out;

    // When QF_SHOTS is set and not empty, the files go to that directory and outlast the run.
    // Nothing here creates it, so it must exist.
    QString outPath(const QString &file) const {
        const QString dir = qEnvironmentVariableIsEmpty("QF_SHOTS") ? m_out.path() : qEnvironmentVariable("QF_SHOTS");
        return dir + QLatin1Char('/') + file;
    }

private slots:
    // Runs before the first test, since the line breaks and sizes compared below depend on the
    // fonts that measure the text.
    void initTestCase() { Fonts::install(); }

    // A long name or job type shows whole on one line, whole on two lines, or cut
    // with "…" — never below a legible size, and the same lines in the PDF, the
    // spreadsheet and the web page. The statement's title keeps its date range
    // and "明细表" whatever the name between them.
    void longNamesShowTheSameInEveryOutput_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("jobType"); // the long text is the job type, not the name
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        const QString ten = QStringLiteral("欧阳司马上官慕容长孙");
        const QString job13 = QStringLiteral("数控车床精密零件加工检验组");
        // Hides the namespace Report inside this function, which uses nothing from it.
        struct Report {
            Kind kind;
            const char *tag;
        };
        for (const Report r : {Report{Sheet, "sheet"}, Report{Slips, "slips"}}) {
            // The report's tag in front keeps the rows of the two reports apart, as in "sheet, two
            // characters" and "slips, two characters". The output files are named after it too.
            auto row = [&](const char *what) -> QTestData & {
                return QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(r.tag), QLatin1String(what))));
            };
            row("two characters") << int(r.kind) << false << QStringLiteral("张三") << 1 << false;
            row("six characters, a little smaller")
                << int(r.kind) << false << QStringLiteral("司马欧阳长孙") << 1 << false;
            row("ten characters on two lines") << int(r.kind) << false << ten << 2 << false;
            row("forty characters cut") << int(r.kind) << false << kName40 << 2 << true;
            row("forty Latin letters cut") << int(r.kind) << false << kLatin40 << 2 << true;
            row("job type of 13 on two lines") << int(r.kind) << true << job13 << 2 << false;
            row("job type of 36 cut") << int(r.kind) << true << kClass36 << 2 << true;
        }
        QTest::newRow("statement, two characters")
            << int(StatementTitle) << false << QStringLiteral("张三") << 1 << false;
        QTest::newRow("statement, ten characters") << int(StatementTitle) << false << ten << 1 << false;
        QTest::newRow("statement, forty characters cut") << int(StatementTitle) << false << kName40 << 1 << true;
        // The title stays on one line in all four rows. These Latin letters, cut in a table cell,
        // fit there whole at a smaller size.
        QTest::newRow("statement, forty Latin letters, smaller")
            << int(StatementTitle) << false << kLatin40 << 1 << false;
    }

    void longNamesShowTheSameInEveryOutput() {
        QFETCH(int, kind);
        QFETCH(bool, jobType);
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        // The text under test goes in as either the name or the job type, and the other one gets a
        // short value.
        const Report::Document doc =
            layOut(Kind(kind), jobType ? QStringLiteral("王五") : text, jobType ? text : QStringLiteral("车工"));
        // "Memo1" names two different things: the title in a statement and the job type cell in
        // the sheet.
        const QString boxName = kind == StatementTitle ? QStringLiteral("Memo1")
                                : kind == Slips ? (jobType ? QStringLiteral("SlipCell2") : QStringLiteral("SlipCell1"))
                                : jobType       ? QStringLiteral("Memo1")
                                                : QStringLiteral("frxDBDataset1frxDBDataset1");
        // The long one is the second employee's (the statement has one title).
        QList<const Report::Box *> named;
        for (const Report::Box &b : doc.pages[0].boxes)
            if (b.name == boxName)
                named << &b;
        // value gives null when there are too few boxes of that name, so the check below fails
        // instead of reading past the list.
        const Report::Box *box = named.value(kind == StatementTitle ? 0 : 1);
        QVERIFY(box);

        // What shows: the lines, the whole text or its start and "…".
        const QStringList shown = box->text.split(QLatin1Char('\n'));
        QCOMPARE(shown.size(), lines);
        QCOMPARE(box->text.contains(QStringLiteral("…")), cut);
        QString visible = noBlanks(shown.join(QString()));
        if (kind == StatementTitle) {
            QVERIFY2(visible.startsWith(kRange) && visible.endsWith(QStringLiteral("明细表")), qPrintable(visible));
            // Leaves the name alone: "2012.5.1——2012.5.31张三明细表" becomes "张三". kRange has no
            // blanks, so its length still holds after noBlanks.
            visible = visible.mid(kRange.size()).chopped(3);
        }
        if (cut) {
            QVERIFY2(visible.endsWith(QStringLiteral("…")), qPrintable(visible));
            visible.chop(1);
            // What stands before the "…" must be the start of the real text and at least six
            // characters long.
            QVERIFY2(noBlanks(text).startsWith(visible) && visible.size() >= 6, qPrintable(visible));
        } else {
            QCOMPARE(visible, noBlanks(text));
        }
        // The floor is in pixels of 1/96 inch, so times 0.75 gives points: 18 px is 13.5 pt and 10
        // px is 7.5 pt.
        const double leastPx = kind == StatementTitle ? 18 : 10;
        QVERIFY2(box->fontPx >= leastPx, qPrintable(QString::number(box->fontPx)));

        // Makes a file name of the row's tag: each run of other characters becomes one dash, so
        // "sheet, two characters" gives "sheet-two-characters".
        const QString tag = QString::fromUtf8(QTest::currentDataTag())
                                .toLower()
                                .replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
        // The PDF: each line inside the cell, in type no smaller.
        const QString pdf = outPath(tag + QStringLiteral(".pdf"));
        Report::writePdf(doc, pdf);
        constexpr double kPt = 72 / 25.4;
        // Box positions count from the content area, while pdftotext measures from the paper's
        // corner, so the margins are added before the change from millimetres to points.
        const QRectF cell = box->rect.translated(doc.spec.margins.left(), doc.spec.margins.top());
        const QRectF cellPt(cell.topLeft() * kPt, cell.size() * kPt);
        const QList<PdfWord> words = pdfWords(pdf, 0);
        QStringList expected;
        for (const QString &l : shown)
            expected << noBlanks(l);
        QCOMPARE(pdfLinesIn(words, cellPt), expected);
        for (const PdfWord &w : words)
            if (cellPt.contains(w.box.center())) {
                // Allows half a point on each side for rounding.
                QVERIFY2(cellPt.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box), qPrintable(w.text));
                QVERIFY2(w.box.height() >= leastPx * 0.75, qPrintable(w.text));
            }

        // The spreadsheet: the same lines in one cell that wraps only at them, in
        // type no smaller, its rows high enough for them.
        const QString xlsx = outPath(tag + QStringLiteral(".xlsx"));
        Report::writeXlsx(doc, xlsx);
        const Xlsx x = readXlsx(xlsx);
        // find compares the whole text, line breaks included, so the cell must hold the very
        // breaks of the layout.
        const QString ref = find(x, box->text).value(0);
        QVERIFY2(!ref.isEmpty(), qPrintable(box->text));
        // A spreadsheet program shows the breaks in a cell only when wrapping is on, and a single
        // line must not wrap at all.
        QCOMPARE(x.wraps(ref), lines > 1);
        // Shrinking would let the program pick a size of its own, below the floor checked next.
        QVERIFY(!x.shrinks(ref));
        QVERIFY(x.fontPtOf(ref) >= leastPx * 0.75);
        // Two lines of 7.5 pt, for example, need 2 × 7.5 × 1.45 = 21.75 pt.
        QVERIFY2(cellHeightPt(x, ref) >= lines * x.fontPtOf(ref) * kWideLineSpacing,
                 qPrintable(QString::number(cellHeightPt(x, ref))));

        // The web page: the same lines, kept from breaking again.
        const QString html = Report::htmlText(doc);
        Report::writeHtml(doc, outPath(tag + QStringLiteral(".html")));
        QStringList escaped;
        // Each line is escaped before joining; escaping the joined text would turn the <br>
        // between the lines into visible characters.
        for (const QString &l : shown)
            escaped << l.toHtmlEscaped();
        const QRegularExpression td(QStringLiteral("<td[^>]* style=\"([^\"]*)\">%1</td>")
                                        .arg(QRegularExpression::escape(escaped.join(QStringLiteral("<br>")))));
        const QRegularExpressionMatch m = td.match(html);
        QVERIFY2(m.hasMatch(), qPrintable(escaped.join(QStringLiteral("<br>"))));
        QVERIFY(m.captured(1).contains(QStringLiteral("white-space:nowrap;")));
        const QRegularExpression size(QStringLiteral("font-size:([0-9.]+)px;"));
        // If the style names no font size, the capture is empty and reads as 0, so the check
        // fails.
        QVERIFY(size.match(m.captured(1)).captured(1).toDouble() >= leastPx);
    }

    // Large type keeps its rows high enough in a spreadsheet program (an 18 pt
    // title lost its lower part in a 7 mm row), and every page still ends where
    // the report's page does, so the program adds no sheet of its own.
    void spreadsheetRowsHoldTheirType_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("boxName");
        QTest::newRow("sheet title") << int(Sheet) << QStringLiteral("biaoti");
        QTest::newRow("sheet totals") << int(Sheet) << QStringLiteral("MemoHe");
        QTest::newRow("slip title") << int(Slips) << QStringLiteral("SlipTitle");
        QTest::newRow("statement title") << int(StatementTitle) << QStringLiteral("Memo1");
    }

    void spreadsheetRowsHoldTheirType() {
        QFETCH(int, kind);
        QFETCH(QString, boxName);
        // The 80 extra rows push the report past one page; the check below makes sure of it, since
        // the page breaks are tested too.
        const Report::Document doc = layOut(Kind(kind), kName40, kClass36, 80);
        QVERIFY(doc.pages.size() >= 2);
        const QString path = m_out.filePath(QStringLiteral("type.xlsx"));
        Report::writeXlsx(doc, path);
        const Xlsx x = readXlsx(path);
        QString text;
        for (const Report::Box &b : doc.pages[0].boxes)
            if (b.name == boxName)
                text = b.text;
        // A title repeated on several pages or slips gives several cells, and each of them has to
        // be high enough.
        const QStringList refs = find(x, text);
        QVERIFY(!refs.isEmpty());
        for (const QString &ref : refs) {
            // One line of 18 pt type needs 18 × 1.45 = 26.1 pt, while a row of 7 mm has only about
            // 19.8 pt.
            const double need = (text.count(QLatin1Char('\n')) + 1) * x.fontPtOf(ref) * kWideLineSpacing;
            QVERIFY2(cellHeightPt(x, ref) >= need,
                     qPrintable(QStringLiteral("%1: %2 pt").arg(ref).arg(cellHeightPt(x, ref))));
        }
        // Each page but the last ends in a break of its own.
        QCOMPARE(x.rowBreaks.size(), doc.pages.size() - 1);
        const double pagePt = doc.spec.contentHeight() * 72 / 25.4;
        int lastRow = 0;
        // The heights are in a hash without order, so the highest row number is searched for; it
        // closes the last page, which has no break.
        for (auto it = x.rowHeightPt.cbegin(); it != x.rowHeightPt.cend(); ++it)
            lastRow = std::max(lastRow, it.key());
        QList<int> ends = x.rowBreaks;
        ends << lastRow;
        // row runs on from one page to the next and is not reset: ends at 40, 80 and 95 give rows
        // 1 to 40, 41 to 80 and 81 to 95.
        int row = 1;
        for (int end : ends) {
            double h = 0;
            for (; row <= end; ++row)
                h += x.rowHeightPt.value(row, 15);
            // Half a point is left for rounding; a page higher than that would spill onto a sheet
            // of its own.
            QVERIFY2(h <= pagePt + 0.5, qPrintable(QStringLiteral("rows up to %1: %2 pt").arg(end).arg(h)));
        }
    }
};

// The class with Q_OBJECT sits in a .cpp, so the moc output has to be included below it, or its
// meta-object code would be missing at link time.
QTEST_MAIN(TestLongTexts)
#include "test_longtexts.moc"
