#include "report/reportdoc.h"

#include "report/textflow.h"

#include <QPageSize>
#include <QPaintDevice>
#include <algorithm>

namespace Report {

namespace {
double deviceDotsPerMm(QPaintDevice *d) {
    return d->logicalDpiX() / 25.4;
}
} // namespace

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
        const int p = ((from + step * k) % n + n) % n;
        for (const Box &b : pages[p].boxes)
            if (b.text.contains(text, Qt::CaseInsensitive))
                return p;
    }
    return -1;
}

void placeBand(Page &page, const Band &band, double y) {
    for (Box b : band.boxes) {
        b.rect.translate(0, y);
        page.boxes << b;
    }
}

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
    const double footerTop = report.spec.contentHeight() - report.footer.height;

    double y = 0;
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
    startPage();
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
