#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

// A report laid out once, in millimetres, and handed to every output (preview,
// printer, PDF, JPEG, HTML, spreadsheet): pages of positioned text boxes.
namespace Report {

// Font sizes are given in pixels at 96 pixels per inch.
constexpr double kPxToMm = 25.4 / 96.0;
// A thin frame line: one pixel at 96 dpi.
constexpr double kThinLineMm = kPxToMm;

struct Box {
    QRectF rect;  // mm; band boxes from the band's corner, page boxes from the printable area's corner
    QString text; // printed literally: no field expansion ever happens on it
    QString name; // the object's name in the layout ("MemoHe", "biaoti", …)
    QString font = QStringLiteral("宋体");
    double fontPx = 13;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool frame = false;  // thin black line on all four sides
    QColor fill;         // invalid: no fill
    bool behind = false; // a shading under the cells: no text, only its fill matters to tables
    bool wordWrap = true;
    bool clip = true;
    bool shrinkToFit = false;     // one line that must show whole: smaller type rather than wrapped or cut
    double gapX = 2 * kPxToMm;    // inner gap left and right of the text
    double gapY = 1 * kPxToMm;    // inner gap above and below
    std::optional<double> number; // the value of a number cell, for spreadsheets
    QString numberFormat;         // its spreadsheet format ("#,##0.00"); empty: general
    QString pageFormat;           // when set, the pager writes the page number into it (%1)
    QString fullText;             // the whole text when fitting broke or cut it (find looks here too)

    QFont qfont() const;
    // Whether the box holds this text, whole or where fitting broke it (the preview's find).
    bool holds(const QString &what) const {
        return text.contains(what, Qt::CaseInsensitive) || fullText.contains(what, Qt::CaseInsensitive);
    }
    // The font size at which a shrink-to-fit text fits its box on one line.
    double fittedFontPx() const;
};

// The smallest type a name is set in: below it people squint (7.5 pt).
constexpr double kLegiblePx = 10;
// The line spacing a text may get in any output: a spreadsheet program or a
// browser may set Chinese in a font (Noto CJK) whose lines stand 1.45 sizes apart.
constexpr double kWideLineSpacing = 1.45;

struct Fit {
    double minPx = kLegiblePx;
    int maxLines = 2;
    double oneLineMinPx = 11; // one line smaller than this reads worse than two larger ones
    int keepTail = 0;         // characters at the end that a cut keeps ("明细表" after a name)
};
// Fits a name into its box's width: whole on one line at its own size if it can;
// else on one line a little smaller; else on up to maxLines lines at the largest
// size from its own down to fit.minPx; else cut with "…" at that size. The lines
// go into the text (line feeds) and the size into fontPx, so every output shows
// the same; fullText keeps the whole. The height is left to the caller (linesHeightMm).
void fitToWidth(Box &b, const Fit &fit = {});
// Breaks a box's text into the lines its width holds, at its own size, and
// writes them into the text (line feeds), so that every output breaks it at
// the same places; fullText keeps the text as it was. The height is left to
// the caller (linesHeightMm).
void wrapToWidth(Box &b);
// The height a box's lines need in any output, its inner gaps included.
double linesHeightMm(const Box &b);

struct Band {
    double height = 0;
    QList<Box> boxes;
};

struct PageSpec {
    QSizeF paper{210, 297}; // as the page stands (a landscape page is wider than high)
    QMarginsF margins{15, 15, 15, 15};

    double contentWidth() const { return paper.width() - margins.left() - margins.right(); }
    double contentHeight() const { return paper.height() - margins.top() - margins.bottom(); }
    // The page for a printer or dialog: painting starts at the paper's corner
    // (full page), the margins are the report's and no printer minimum bends them.
    QPageLayout pageLayout() const;
    static PageSpec fromPageLayout(const QPageLayout &layout);
};

struct Page {
    QList<Box> boxes; // in painting order
};

struct Document {
    QString name; // the report's name: sheet name of a spreadsheet, title of a PDF
    PageSpec spec;
    QList<Page> pages;

    // Texts of a page in painting order (tests and the find of the preview).
    QStringList pageTexts(int page) const;
    // First page from `from` on (wrapping around) with a box containing text; -1 if none.
    // Backward goes from `from` towards the first page, then on from the last.
    int findPage(const QString &text, int from, bool backward = false) const;
};

// Bands put on pages: the title on the first page above the page header, the
// page header on every page, the rows below it as long as they fit above the
// footer, which stands at the bottom of every page. Rows are kept whole.
struct BandReport {
    QString name;
    PageSpec spec;
    Band title;
    Band header;
    Band footer;
    QList<Band> rows;
};
Document paginate(const BandReport &report);

// Copies a band's boxes onto a page with the band's top at y.
void placeBand(Page &page, const Band &band, double y);
// Writes each page's number into the boxes that carry a page format.
void numberPages(Document &doc);

// Text measured in millimetres (device independent: no hinting).
double textWidthMm(const QFont &font, const QString &text);
double textHeightMm(const QFont &font, const QString &text, double widthMm);
// The font of a given family and pixel size.
QFont fontFor(const QString &family, double px);

} // namespace Report
