/*
 * Does the measuring, text fitting and paging behind a report's documents. Text is laid out by
 * TextFlow on one measuring device and converted to millimetres, so a box breaks the same way
 * whatever the output. Callers fit or wrap a box first, then ask linesHeightMm for its height, and
 * put the result into bands. paginate copies those bands onto pages and numbers them last. The
 * page specification converts to and from Qt's page layout, and the finished document can be
 * searched page by page.
 */
#include "report/reportdoc.h"

#include "report/textflow.h"

#include <QPageSize>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>

namespace Report {

namespace {
double deviceDotsPerMm(QPaintDevice *d) {
    return d->logicalDpiX() / 25.4;
}
} // namespace

// Pixels are 1/96 inch and points 1/72, hence the factor: 13 px becomes 9.75 pt.
QFont fontFor(const QString &family, double px) {
    QFont f(family);
    f.setPointSizeF(px * 0.75);
    // Hinting would make widths depend on the device; the layout is device independent.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont Box::qfont() const {
    return fontFor(font, fontPx);
}

double Box::fittedFontPx() const {
    const double inner = rect.width() - 2 * gapX;
    double widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, textWidthMm(qfont(), line));
    if (widest <= inner || widest <= 0 || inner <= 0)
        return fontPx;
    return fontPx * inner / widest * 0.98;
}

namespace {

// Another program's fonts run a little wider than ours: fitted lines leave it room.
constexpr double kWidthSlack = 0.95;
// Sizes are tried and rounded in quarter pixels.
constexpr double kPxStep = 0.25;
const QString kEllipsis = QStringLiteral("…");

// Gives the lines as TextFlow breaks them, untrimmed; fitToWidth relies on their sizes to find
// where the rest of the text starts.
QStringList wrappedLines(const QString &text, const QFont &font, double widthMm) {
    QPaintDevice *dev = TextFlow::measureDevice();
    return TextFlow(text, font, dev, widthMm * deviceDotsPerMm(dev), true, Qt::AlignLeft).lines();
}

// A character outside the basic plane takes two QChars; removing one would leave half a character
// behind. The text must not be empty.
void chopChar(QString &s) {
    s.chop(s.size() >= 2 && s.back().isLowSurrogate() ? 2 : 1);
}

// The longest start of text that fits the width with "…" and the tail after it.
QString cutToWidth(QString text, const QString &tail, const QFont &font, double widthMm) {
    // Measures again after each character dropped. If nothing fits, the "…" and the tail remain,
    // even when they are wider than the box.
    while (!text.isEmpty() && textWidthMm(font, text + kEllipsis + tail) > widthMm)
        chopChar(text);
    return text.trimmed() + kEllipsis + tail;
}

} // namespace

void fitToWidth(Box &b, const Fit &fit) {
    const QString text = b.text;
    // Size and breaks are settled here, so outputs must neither shrink nor wrap the text again.
    // This holds for empty text too.
    b.shrinkToFit = false;
    b.wordWrap = false;
    if (text.isEmpty())
        return;
    // For a 20 mm column: 20 less two gaps of 0.53 is 18.94, and 95% of that is 17.99 mm.
    const double width = (b.rect.width() - 2 * b.gapX) * kWidthSlack;
    const double natural = textWidthMm(b.qfont(), text);
    if (natural <= width || width <= 0)
        return;
    // Rounded down so the text surely fits. At 13 px and 17.99 mm of room, a 20 mm name gives
    // 11.69, so 11.5 px, and stays on one line. A 22 mm name gives 10.5 px, under the default 11,
    // and goes on to two lines; with maxLines 1 the limit is minPx, and 10.5 would do.
    const double onePx = std::floor(b.fontPx * width / natural / kPxStep) * kPxStep;
    if (onePx >= std::max(fit.minPx, fit.maxLines > 1 ? fit.oneLineMinPx : 0.0)) {
        b.fontPx = onePx;
        return;
    }
    // Set only from here on: up to this point the text itself is still whole.
    b.fullText = text;
    // Tries the largest size first. The small tolerance keeps rounding from skipping minPx itself.
    for (double px = b.fontPx; fit.maxLines > 1 && px >= fit.minPx - 1e-9; px -= kPxStep) {
        const QStringList lines = wrappedLines(text, fontFor(b.font, px), width);
        if (lines.size() <= fit.maxLines) {
            QStringList trimmed;
            for (const QString &l : lines)
                trimmed << l.trimmed();
            b.fontPx = px;
            b.text = trimmed.join(QLatin1Char('\n'));
            return;
        }
    }
    // Too long for the lines at the smallest size: as much as they hold, then "…".
    b.fontPx = fit.minPx;
    const QFont font = b.qfont();
    // Clamped so that a tail longer than the text cannot give a negative length.
    const int keep = std::clamp(fit.keepTail, 0, int(text.size()));
    const QString tail = text.right(keep);
    QString rest = text.left(text.size() - keep);
    QStringList out;
    // Fills all lines but the last with whole wrapped lines; the last takes the cut, the "…" and
    // the tail.
    while (out.size() < fit.maxLines - 1) {
        const QStringList lines = wrappedLines(rest, font, width);
        if (lines.isEmpty())
            break;
        out << lines.first().trimmed();
        // Skips the untrimmed length, or characters trimmed off the line would shift the start of
        // the next.
        rest = rest.mid(lines.first().size());
    }
    out << cutToWidth(rest, tail, font, width);
    b.text = out.join(QLatin1Char('\n'));
}

// Unlike fitToWidth it never changes the size or cuts, so the number of lines has no limit.
void wrapToWidth(Box &b) {
    b.wordWrap = false;
    const double width = (b.rect.width() - 2 * b.gapX) * kWidthSlack;
    if (b.text.isEmpty() || width <= 0 || textWidthMm(b.qfont(), b.text) <= width)
        return;
    QStringList trimmed;
    for (const QString &l : wrappedLines(b.text, b.qfont(), width))
        trimmed << l.trimmed();
    b.fullText = b.text;
    b.text = trimmed.join(QLatin1Char('\n'));
}

// Counts line feeds and does no wrapping of its own, so it is meant for text already broken by
// fitToWidth or wrapToWidth. Empty text counts as one line.
double linesHeightMm(const Box &b) {
    const qsizetype lines = b.text.count(QLatin1Char('\n')) + 1;
    return lines * b.fontPx * kPxToMm * kWideLineSpacing + 2 * b.gapY;
}

// Laid out without wrapping in a practically endless width, which leaves the text's natural width.
double textWidthMm(const QFont &font, const QString &text) {
    QPaintDevice *dev = TextFlow::measureDevice();
    TextFlow flow(text, font, dev, 1e9, false, Qt::AlignLeft);
    return flow.naturalWidth() / deviceDotsPerMm(dev);
}

double textHeightMm(const QFont &font, const QString &text, double widthMm) {
    QPaintDevice *dev = TextFlow::measureDevice();
    const double dpmm = deviceDotsPerMm(dev);
    TextFlow flow(text, font, dev, widthMm * dpmm, true, Qt::AlignLeft);
    return flow.height() / dpmm;
}

// The paper size is handed over upright with the orientation apart, so a 297 × 210 page becomes A4
// landscape. A square page counts as portrait.
QPageLayout PageSpec::pageLayout() const {
    const bool landscape = paper.width() > paper.height();
    const QSizeF portrait = landscape ? paper.transposed() : paper;
    QPageLayout layout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    // Full page: a printer whose minimum margins exceed the report's would
    // otherwise refuse the whole layout and keep its own paper.
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

// The full rectangle already follows the orientation, so a landscape layout comes back wider than
// high, as PageSpec keeps it.
PageSpec PageSpec::fromPageLayout(const QPageLayout &layout) {
    PageSpec s;
    s.paper = layout.fullRect(QPageLayout::Millimeter).size();
    s.margins = layout.margins(QPageLayout::Millimeter);
    return s;
}

QStringList Document::pageTexts(int page) const {
    QStringList out;
    if (page < 0 || page >= pages.size())
        return out;
    for (const Box &b : pages[page].boxes)
        if (!b.text.isEmpty())
            out << b.text;
    return out;
}

int Document::findPage(const QString &text, int from, bool backward) const {
    if (text.isEmpty() || pages.isEmpty())
        return -1;
    const int n = int(pages.size());
    const int step = backward ? -1 : 1;
    for (int k = 0; k < n; ++k) {
        // Adding n before the second remainder keeps the index positive, as % can be negative in
        // C++: backward from page 0 of 5, the second try is -1, which becomes 4. The starting page
        // is tried first.
        const int p = ((from + step * k) % n + n) % n;
        for (const Box &b : pages[p].boxes)
            if (b.holds(text))
                return p;
    }
    return -1;
}

// Boxes are copied before being moved, so the same header and footer can be placed on page after
// page.
void placeBand(Page &page, const Band &band, double y) {
    for (Box b : band.boxes) {
        b.rect.translate(0, y);
        page.boxes << b;
    }
}

// The format stays in the box, so numbering again after a change of pages gives correct numbers.
void numberPages(Document &doc) {
    for (int i = 0; i < doc.pages.size(); ++i)
        for (Box &b : doc.pages[i].boxes)
            if (!b.pageFormat.isEmpty())
                b.text = b.pageFormat.arg(i + 1);
}

Document paginate(const BandReport &report) {
    Document doc;
    doc.name = report.name;
    doc.spec = report.spec;
    // Measured from the top of the printable area, as y is; rows may fill down to here.
    const double footerTop = report.spec.contentHeight() - report.footer.height;

    double y = 0;
    // The title goes on only while the document has no pages yet, so the new page must be appended
    // last.
    auto startPage = [&] {
        Page page;
        y = 0;
        if (doc.pages.isEmpty()) {
            placeBand(page, report.title, y);
            y += report.title.height;
        }
        placeBand(page, report.header, y);
        y += report.header.height;
        placeBand(page, report.footer, footerTop);
        doc.pages << page;
    };
    // Runs before the rows, so a report without any still has one page with its title, header and
    // footer.
    startPage();
    // Without this flag, a row taller than the page would leave a page with no rows in front of
    // it.
    bool pageHasRows = false;
    for (const Band &row : report.rows) {
        // A row that does not fit goes to the next page; one taller than a whole
        // page still gets a page of its own rather than none.
        if (y + row.height > footerTop + 1e-6 && pageHasRows) {
            startPage();
            pageHasRows = false;
        }
        placeBand(doc.pages.last(), row, y);
        y += row.height;
        pageHasRows = true;
    }
    numberPages(doc);
    return doc;
}

} // namespace Report
