/*
 * Turns payroll lines into a paginated document of strips to cut apart. Both public builders go
 * through slips(), which picks the lines, settles the pay to show and has the plain or the net
 * form make a band. A form supplies its column table and a callback that fills value cells; the
 * shared strip() lays out the boxes, fits their texts and works out the band's height. That height
 * must be final before Report::paginate stacks the bands, because pagination moves boxes but does
 * not measure their text. Nothing is kept between calls but the constant column tables.
 */
#include "report/payslips.h"

#include "data/datetext.h"

#include <algorithm>
#include <functional>

namespace PaySlips {

using Report::Band;
using Report::Box;

namespace {

// A minimum for the value line and the items line, which grow with their text; the column titles
// stay at this height.
constexpr double kLine = 7;       // a header or value line
constexpr double kTitleLine = 6;  // range and date above each strip
// Split in strip() as 2 mm of space, a 4.5 mm box for the dashes and 2 mm before the next strip.
constexpr double kCutSpace = 8.5; // the gap that holds the cut line
const QColor kHeaderFill(255, 211, 38);

// A table entry as written in the source. The widths of one table must add up to kWidth: strip()
// places columns by a running sum and neither scales them nor checks the total.
struct Column {
    const char *title;
    double width;
};
// 180 mm across, as the payroll sheet.
constexpr double kWidth = 180;

// Left and top count from the band's corner; paginate later moves the box down the page. The font
// stays at Box's defaults (宋体, 13 px) unless the caller changes it.
Box textBox(double left, double top, double width, double height, const QString &text, Qt::Alignment align,
            bool frame) {
    Box b;
    b.rect = QRectF(left, top, width, height);
    b.text = text;
    b.align = align;
    b.frame = frame;
    return b;
}

// A money cell written as the payroll sheet writes it, so both agree to the cent.
void setMoney(Box &b, const std::optional<Money> &v) {
    // No amount leaves the cell blank, while an amount of zero is still written out as 0.00.
    if (!v)
        return;
    // The printed text comes from the Money itself; the double below serves number cells in
    // spreadsheets.
    b.text = v->grouped2();
    b.number = v->toDouble();
    b.numberFormat = QStringLiteral("#,##0.00");
}

// One column of a strip: its title, width, and whether it holds a figure.
struct SlipColumn {
    QString title;
    double width;
    // Decides the treatment in strip(): figures are right-aligned Arial that shrinks to one line,
    // other cells are centred and go through fitToWidth, which may break or cut them.
    bool numeric;
};

// A strip's title line, its column titles, the value line and the cut line;
// cell(c, box) fills the value box of column c. under (optional) is a line of
// text below the values.
Band strip(const QList<SlipColumn> &columns, const std::function<void(int, Box &)> &cell, const QString &title,
           const QDate &today, const QString &mark, const QString &under = {}) {
    Band band{0, {}};
    // The title gets 126 mm of the 180 and the date the remaining 54, so the two never overlap.
    Box head = textBox(0, 0, kWidth * 0.7, kTitleLine, title, Qt::AlignLeft | Qt::AlignVCenter, false);
    head.name = QStringLiteral("SlipTitle");
    head.font = QStringLiteral("黑体");
    head.fontPx = 15;
    if (!mark.isEmpty()) {
        // The mark shares the title's single line, so the type shrinks when both together are too
        // wide.
        head.text += QStringLiteral("  ") + mark;
        head.shrinkToFit = true;
    }
    band.boxes << head;
    Box date = textBox(kWidth * 0.7, 0, kWidth * 0.3, kTitleLine, QStringLiteral("日期：") + DateText::shortText(today),
                       Qt::AlignRight | Qt::AlignVCenter, false);
    date.name = QStringLiteral("SlipDate");
    band.boxes << date;

    // Value boxes are held back here because their common height is known only once the last one
    // is filled and fitted.
    QList<Box> cells;
    double x = 0;
    for (int c = 0; c < columns.size(); ++c) {
        Box h = textBox(x, kTitleLine, columns[c].width, kLine, columns[c].title, Qt::AlignCenter, true);
        h.name = QStringLiteral("SlipHead%1").arg(c);
        h.fill = kHeaderFill;
        band.boxes << h;
        Box v = textBox(x, kTitleLine + kLine, columns[c].width, kLine, QString(),
                        columns[c].numeric ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter, true);
        v.name = QStringLiteral("SlipCell%1").arg(c);
        if (columns[c].numeric) {
            v.font = QStringLiteral("Arial");
            v.shrinkToFit = true;
        }
        // The callback has to run before the fitting, which measures the text it put in. It runs
        // within this call, so callbacks may safely hold references to the caller's locals.
        cell(c, v);
        // A long name or job type: two lines (the value line grows) or cut with "…".
        if (!columns[c].numeric)
            Report::fitToWidth(v);
        cells << v;
        x += columns[c].width;
    }
    // The tallest cell sets the line. A one-line cell at 13 px needs about 5.5 mm and stays within
    // the 7; two lines at 13 px need about 10.5 mm and push the whole line to that.
    double valueLine = kLine;
    for (const Box &v : std::as_const(cells))
        valueLine = std::max(valueLine, Report::linesHeightMm(v));
    // The same height for all cells, or their frames would end at different levels.
    for (Box &v : cells)
        v.rect.setHeight(valueLine);
    band.boxes << cells;
    double bottom = kTitleLine + kLine + valueLine;
    if (!under.isEmpty()) {
        // Starts below the grown value line, not at a fixed offset, and adds its own height to
        // bottom so that the cut line moves down with it.
        Box u = textBox(0, bottom, kWidth, kLine, under, Qt::AlignLeft | Qt::AlignVCenter, false);
        u.name = QStringLiteral("SlipItems");
        Report::fitToWidth(u);
        u.rect.setHeight(std::max(kLine, Report::linesHeightMm(u)));
        bottom += u.rect.height();
        band.boxes << u;
    }
    // The cut line: dashes across the page in the gap below the strip.
    Box cut = textBox(0, bottom + 2, kWidth, kCutSpace - 4, QStringLiteral("- ").repeated(60).trimmed(),
                      Qt::AlignCenter, false);
    cut.name = QStringLiteral("CutLine");
    cut.font = QStringLiteral("Arial");
    // The dashes are separated by spaces, where wrapping could otherwise break them into several
    // lines.
    cut.wordWrap = false;
    band.boxes << cut;
    // A strip with nothing grown and no items line is 6 + 7 + 7 + 8.5 = 28.5 mm high. The default
    // page has 267 mm less the 6 mm footer, 261 in all, so nine such strips fit.
    band.height = bottom + kCutSpace;
    return band;
}

// The figure columns are one unbroken run, given by the zero-based indexes of its first and last
// column, both included. Adding a column before or inside the run means adjusting them.
QList<SlipColumn> columnsOf(std::initializer_list<Column> columns, int firstFigure, int lastFigure) {
    QList<SlipColumn> out;
    int c = 0;
    for (const Column &col : columns) {
        out << SlipColumn{QString::fromUtf8(col.title), col.width, c >= firstFigure && c <= lastFigure};
        ++c;
    }
    return out;
}

// The plain form. Columns 0 to 3 come from values, 4 to 7 from money, and the signing column 8
// holds the note if there is one; the order must match the table.
Band strip(const PayrollSheet::Line &l, int lineNo, const QString &title, const QDate &today, const QString &mark) {
    static const QList<SlipColumn> columns = columnsOf({{"序号", 12},
                                                        {"姓名", 20},
                                                        {"工种", 26},
                                                        {"工作量", 16},
                                                        {"基本工资", 22},
                                                        {"奖励", 18},
                                                        {"扣罚", 18},
                                                        {"实发工资", 24},
                                                        {"签字", 24}},
                                                       3, 7);
    const QString values[] = {QString::number(lineNo), l.name, l.className, moneyText(l.quantity)};
    // Pointers into l, good for as long as the line lives, which covers the strip() call below.
    const std::optional<Money> *money[] = {&l.base, &l.reward, &l.penalty, &l.paid};
    const auto cell = [&](int c, Box &v) {
        if (c < 4)
            v.text = values[c];
        else if (c < 8)
            setMoney(v, *money[c - 4]);
        else if (!l.note.isEmpty())
            v.text = l.note;
        // The line number and the quantity are written as text above, so their spreadsheet values
        // are set here, without a number format.
        if (c == 0)
            v.number = lineNo;
        else if (c == 3 && l.quantity)
            v.number = l.quantity->toDouble();
    };
    return strip(columns, cell, title, today, mark);
}

// The net form. owing picks the table and the list of amounts together, so the two have the same
// number of columns.
Band netStrip(const PayrollSheet::Line &l, int lineNo, const QString &title, const QDate &today, const QString &mark,
              bool owing) {
    static const QList<SlipColumn> columns = columnsOf({{"序号", 10},
                                                        {"姓名", 18},
                                                        {"基本工资", 18},
                                                        {"奖励", 15},
                                                        {"扣罚", 15},
                                                        {"应发", 18},
                                                        {"借支扣回", 17},
                                                        {"代扣", 16},
                                                        {"尾数", 12},
                                                        {"实发", 19},
                                                        {"签字", 22}},
                                                       2, 9);
    // 欠款 before 尾数 where some slip of the range owes, the others a little narrower.
    static const QList<SlipColumn> owingColumns = columnsOf({{"序号", 9},
                                                             {"姓名", 17},
                                                             {"基本工资", 17},
                                                             {"奖励", 13},
                                                             {"扣罚", 13},
                                                             {"应发", 17},
                                                             {"借支扣回", 16},
                                                             {"代扣", 15},
                                                             {"欠款", 15},
                                                             {"尾数", 12},
                                                             {"实发", 18},
                                                             {"签字", 18}},
                                                            2, 10);
    // In the order of the table's columns from index 2 on, after the number and the name.
    QList<const std::optional<Money> *> money{&l.base, &l.reward, &l.penalty, &l.paid, &l.repay, &l.deducted};
    if (owing)
        money << &l.owing;
    money << &l.carry << &l.net;
    // The signing column follows the amounts: 8 of them put it at index 10, and with 欠款 9 put it
    // at 11.
    const int sign = int(money.size()) + 2;
    const auto cell = [&](int c, Box &v) {
        if (c == 0) {
            v.text = QString::number(lineNo);
            v.number = lineNo;
        } else if (c == 1) {
            v.text = l.name;
        } else if (c < sign) {
            setMoney(v, *money[c - 2]);
        } else if (!l.note.isEmpty()) {
            v.text = l.note;
        }
    };
    return strip(owing ? owingColumns : columns, cell, title, today, mark, l.items);
}

// The text is left empty here; numberPages fills it from the page format once the footer has been
// copied onto a page.
Band footerBand() {
    Box page = textBox(79, 1, 21, 5, QString(), Qt::AlignCenter, false);
    page.name = QStringLiteral("Page");
    page.font = QStringLiteral("Arial");
    page.pageFormat = QStringLiteral("第%1页");
    return Band{6, {page}};
}

} // namespace

QString titleText(const QDate &from, const QDate &to) {
    return DateText::dottedText(from) + QStringLiteral("——") + DateText::dottedText(to) + QStringLiteral("工资条");
}

Report::PageSpec defaultSpec() {
    return Report::PageSpec{{210, 297}, {15, 15, 15, 15}};
}

namespace {
// Walks the lines in list order. net chooses the strip, the pay field to complete and whether
// advances and deductions count as something to show.
Report::Document slips(const QList<PayrollSheet::Line> &lines, const QString &title, const QDate &today,
                       const Report::PageSpec &spec, const QString &mark, bool net) {
    Report::BandReport r;
    r.name = QStringLiteral("工资条");
    r.spec = spec;
    r.footer = footerBand();
    // Decided over the whole list, so all slips of a run share the same columns even if a single
    // line owes.
    const bool owing = std::any_of(lines.cbegin(), lines.cend(), [](const PayrollSheet::Line &l) { return l.owes; });
    for (int i = 0; i < lines.size(); ++i) {
        // A copy, because the missing pay may be filled in below while the caller's list stays as
        // it was.
        PayrollSheet::Line l = lines[i];
        // Tests whether amounts are present, not whether they differ from zero: a stored 0.00
        // earns a slip. A quantity alone does not.
        const bool anyMoney =
            l.base || l.reward || l.penalty || l.paid || (net && (l.repay || l.deducted || l.owing || l.carry));
        // Nothing to pay and nothing to say: no slip to hand out.
        if (!anyMoney && l.note.isEmpty() && (!net || l.items.isEmpty()))
            continue;
        // Parts that cancel out are still a pay, of 0.00, signed for like any other.
        std::optional<Money> &paid = net ? l.net : l.paid;
        // A reward of 50 against a penalty of 50 with no pay given shows 0.00. With a note the pay
        // stays blank, and the note in the signing column says why.
        if (!paid && l.note.isEmpty())
            paid = Money();
        // The number is the sheet's, so a slip is found on the sheet.
        r.rows << (net ? netStrip(l, i + 1, title, today, mark, owing) : strip(l, i + 1, title, today, mark));
    }
    // No title or header band is set, so the strips start at the top of each page.
    return Report::paginate(r);
}
} // namespace

// Repayments and deductions play no part here: a line holding just a repayment and no note gets no
// slip, though buildNet makes one.
Report::Document build(const QList<PayrollSheet::Line> &lines, const QString &title, const QDate &today,
                       const Report::PageSpec &spec, const QString &mark) {
    return slips(lines, title, today, spec, mark, false);
}

// Completes net rather than paid, and a line with nothing but an items text still gets its slip.
Report::Document buildNet(const QList<PayrollSheet::Line> &lines, const QString &title, const QDate &today,
                          const Report::PageSpec &spec, const QString &mark) {
    return slips(lines, title, today, spec, mark, true);
}

} // namespace PaySlips
