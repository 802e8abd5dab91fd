/*
 * Lays a person's detail rows out as a framed table over as many pages as the paper needs. build()
 * turns the rows into texts, measures column widths from them, then row heights from those widths,
 * and only then splits rows into vertical chunks and columns into horizontal groups. Each pairing
 * of a chunk with a group becomes one page. Measuring and drawing share the same font and gap
 * constants, so a change to one side must be made on the other too.
 */
#include "report/statement.h"

#include "data/datetext.h"
#include "report/payrollsheet.h"

#include <algorithm>

namespace Statement {

using Report::Band;
using Report::Box;

namespace {

const QColor kHeaderYellow(255, 211, 38);
constexpr double kHeaderBandMm = 15.08;
constexpr double kFooterBandMm = 7;
constexpr double kTableTopMm = 35.09; // on the first page, under the title
constexpr double kTitleMinPx = 18;
constexpr double kCellRoom = 1.03;
// A title ending in these three characters has them kept when build() shortens it; for any other
// title the kept tail is 0 characters.
const QString kCaptionEnd = QStringLiteral("明细表");

// A row with fewer texts than columns yields empty cells instead of an index out of range.
QString cellText(const QStringList &row, int col) {
    return col < row.size() ? row[col] : QString();
}

// The gaps set here are the 2 * kGapMm that columnWidths() adds and rowHeight() takes off again;
// if they differed, text would wrap at another width than the one measured.
Box tableCell(const QString &text, const QRectF &rect, bool header) {
    Box b;
    b.name = header ? QStringLiteral("Cross1.header") : QStringLiteral("Cross1.cell");
    b.rect = rect;
    b.text = text;
    b.font = QStringLiteral("宋体");
    b.fontPx = kCellFontPx;
    b.align = header ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
    b.frame = true;
    b.gapX = kGapMm;
    b.gapY = kGapMm;
    if (header)
        b.fill = kHeaderYellow;
    return b;
}

// The tallest cell, wrapped to its column's inner width, sets the height for the whole row.
// Starting from a single space gives a row of empty texts the height of one line.
double rowHeight(const QStringList &texts, const QList<double> &widths) {
    const QFont font = Report::fontFor(QStringLiteral("宋体"), kCellFontPx);
    double h = Report::textHeightMm(font, QStringLiteral(" "), 100);
    for (int c = 0; c < widths.size(); ++c)
        h = std::max(h, Report::textHeightMm(font, cellText(texts, c), widths[c] - 2 * kGapMm));
    return h + 2 * kGapMm;
}

// Columns grouped so that each group fits the printable width.
QList<QPair<int, int>> columnGroups(const QList<double> &widths, double available) {
    // Each pair is half open: first column, one past the last. Widths 60, 60, 60 with 130
    // available give (0,2) and (2,3), since 120 + 60 exceeds 130 at the third column.
    QList<QPair<int, int>> groups;
    int start = 0;
    double used = 0;
    for (int c = 0; c < widths.size(); ++c) {
        // c > start lets a column wider than the page stand in a group of its own instead of
        // closing an empty one; 1e-6 absorbs rounding when the columns fill the width exactly.
        if (c > start && used + widths[c] > available + 1e-6) {
            groups << qMakePair(start, c);
            start = c;
            used = 0;
        }
        used += widths[c];
    }
    if (start < widths.size())
        groups << qMakePair(start, int(widths.size()));
    return groups;
}

} // namespace

QStringList headers() {
    return {QStringLiteral("\u3000日 \u3000期\u3000"), QStringLiteral("\u3000\u3000类\u3000\u3000型\u3000\u3000"),
            QStringLiteral("\u3000工作量\u3000"), QStringLiteral("\u3000金额\u3000"),
            QStringLiteral("\u3000\u3000\u3000\u3000\u3000说\u3000\u3000明\u3000\u3000\u3000\u3000\u3000")};
}

QString titleText(const QDate &from, const QDate &to, const QString &caption) {
    return DateText::dottedText(from) + QStringLiteral("——") + DateText::dottedText(to) + caption;
}

QStringList texts(const DetailRow &row) {
    return row.texts();
}

QList<double> columnWidths(const QList<QStringList> &rows) {
    const QFont font = Report::fontFor(QStringLiteral("宋体"), kCellFontPx);
    const QStringList heads = headers();
    QList<double> widths;
    for (int c = 0; c < heads.size(); ++c) {
        double w = Report::textWidthMm(font, heads[c]);
        // The PDF writer sets a line a little wider than it is measured here: the
        // widest cell of a column keeps room for it instead of wrapping its last
        // character below the row.
        for (const QStringList &r : rows)
            w = std::max(w, Report::textWidthMm(font, cellText(r, c)) * kCellRoom);
        // The cap includes the gaps. A text of 200 mm would need 200 * 1.03 + 1.58 = 207.58 mm, so
        // its column gets 132.29 and the text wraps at 130.71, which rowHeight() turns into a
        // taller row.
        widths << std::min(w + 2 * kGapMm, kMaxColumnMm);
    }
    return widths;
}

Report::PageSpec defaultSpec() {
    // Margins run left, top, right, bottom. They leave 210 - 40 = 170 mm across, the width of the
    // title box in build().
    return Report::PageSpec{{210, 297}, {20, 15, 20, 15}};
}

Report::Document build(const QList<DetailRow> &detail, const QString &title, const QDate &today,
                       const Report::PageSpec &spec, const QString &mark) {
    Report::Document doc;
    doc.name = QStringLiteral("明细表");
    doc.spec = spec;

    Box date;
    date.name = QStringLiteral("Date");
    date.rect = QRectF(146, 10, 21, 5);
    date.text = DateText::shortText(today);
    date.font = QStringLiteral("Arial");
    date.align = Qt::AlignRight;
    Band header{kHeaderBandMm, {date}};
    if (!mark.isEmpty())
        header.boxes << PayrollSheet::markBox(mark, 10.3);
    Box page;
    page.name = QStringLiteral("Page");
    page.rect = QRectF(74, 1.06, 23, 5);
    page.font = QStringLiteral("Arial");
    page.align = Qt::AlignCenter;
    page.pageFormat = QStringLiteral("%1");
    const Band footer{kFooterBandMm, {page}};
    Box memo1;
    memo1.name = QStringLiteral("Memo1");
    memo1.rect = QRectF(0, 3.88, 170, 8);
    memo1.text = title;
    memo1.font = QStringLiteral("黑体");
    memo1.fontPx = 24;
    memo1.align = Qt::AlignCenter;
    // One line at a title's size: a long name is set smaller, then cut, and the
    // date range before it and "明细表" after it stay whole.
    Report::fitToWidth(memo1, {kTitleMinPx, 1, kTitleMinPx, title.endsWith(kCaptionEnd) ? int(kCaptionEnd.size()) : 0});

    // Rows must end above this line; on the default page it lies at 297 - 30 - 7 = 260 mm.
    const double footerTop = spec.contentHeight() - kFooterBandMm;
    // Only the first page made gets the title. The returned reference points into doc.pages, so
    // use it only until the next call, which may move the pages.
    auto newPage = [&]() -> Report::Page & {
        Report::Page p;
        Report::placeBand(p, header, 0);
        if (doc.pages.isEmpty())
            p.boxes << memo1;
        Report::placeBand(p, footer, footerTop);
        doc.pages << p;
        return doc.pages.last();
    };

    // No rows still give one page with title, date and footer but no table.
    if (detail.isEmpty()) {
        newPage();
        Report::numberPages(doc);
        return doc;
    }

    QList<QStringList> rows;
    for (const DetailRow &r : detail)
        rows << texts(r);
    const QStringList heads = headers();
    const QList<double> widths = columnWidths(rows);
    const double headHeight = rowHeight(heads, widths);
    QList<double> heights;
    for (const QStringList &r : rows)
        heights << rowHeight(r, widths);

    // Rows per page down the table: each chunk under a repeated header.
    QList<QPair<int, int>> chunks;
    int first = 0;
    // With a header and rows of 6 mm each on the default page, the first chunk starts at 35.09 + 6
    // = 41.09 and holds 36 rows up to 260; later ones start at 21.08 and hold 39. last == first
    // takes a row even if it is too tall for the page, as otherwise first would never advance and
    // the loop would not end.
    while (first < rows.size()) {
        double y = (chunks.isEmpty() ? kTableTopMm : kHeaderBandMm) + headHeight;
        int last = first;
        while (last < rows.size() && (last == first || y + heights[last] <= footerTop + 1e-6)) {
            y += heights[last];
            ++last;
        }
        chunks << qMakePair(first, last);
        first = last;
    }

    const auto groups = columnGroups(widths, spec.contentWidth());
    for (int k = 0; k < chunks.size(); ++k) {
        // Depends on the chunk, not on whether the page has the title: the first chunk's further
        // column groups start at the same height, so their rows line up when the sheets are laid
        // side by side.
        const double top = k == 0 ? kTableTopMm : kHeaderBandMm;
        for (const auto &g : groups) {
            Report::Page &p = newPage();
            double x = 0;
            QList<double> lefts;
            for (int c = g.first; c < g.second; ++c) {
                // lefts restarts at 0 for each group, hence the c - g.first in its index.
                lefts << x;
                x += widths[c];
            }
            double y = top;
            for (int c = g.first; c < g.second; ++c)
                p.boxes << tableCell(heads[c], QRectF(lefts[c - g.first], y, widths[c], headHeight), true);
            y += headHeight;
            for (int r = chunks[k].first; r < chunks[k].second; ++r) {
                for (int c = g.first; c < g.second; ++c) {
                    Box b =
                        tableCell(cellText(rows[r], c), QRectF(lefts[c - g.first], y, widths[c], heights[r]), false);
                    // Quantity and amount go to spreadsheets as numbers.
                    const std::optional<Money> &number = c == 2 ? detail[r].workNum : detail[r].amount;
                    // For columns other than 2, number refers to the amount, so the column check
                    // keeps it out of the date, type and remark cells. A row without the value
                    // keeps just its text.
                    if ((c == 2 || c == 3) && number)
                        b.number = number->toDouble();
                    p.boxes << b;
                }
                y += heights[r];
            }
        }
    }
    // Runs once all pages exist, so the numbering covers every one of them.
    Report::numberPages(doc);
    return doc;
}

} // namespace Statement
