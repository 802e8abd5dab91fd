#include "report/tableexport.h"

#include "report/tablegrid.h"

#include "maint/stagedfile.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <xlsxwriter.h>

namespace Report {

namespace {

QString mm(double v) {
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

QString cssAlign(Qt::Alignment a) {
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

QString cssVAlign(Qt::Alignment a) {
    if (a & Qt::AlignVCenter)
        return QStringLiteral("middle");
    if (a & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("top");
}

// The family as named in the layout, then the generic family a browser falls back on.
QString cssFontFamily(const QString &family) {
    const bool serif = family == QLatin1String("宋体");
    return QStringLiteral("'%1',%2").arg(family, serif ? QStringLiteral("serif") : QStringLiteral("sans-serif"));
}

QString htmlCell(const GridCell &c) {
    const Box &b = *c.box;
    QString style = QStringLiteral("font-family:%1;font-size:%2px;text-align:%3;vertical-align:%4;")
                        .arg(cssFontFamily(b.font))
                        .arg(b.shrinkToFit ? b.fittedFontPx() : b.fontPx)
                        .arg(cssAlign(b.align), cssVAlign(b.align));
    if (b.frame)
        style += QStringLiteral("border:1px solid #000;");
    if (!b.wordWrap || b.shrinkToFit)
        style += QStringLiteral("white-space:nowrap;");
    QString attrs;
    if (c.rowSpan > 1)
        attrs += QStringLiteral(" rowspan=\"%1\"").arg(c.rowSpan);
    if (c.colSpan > 1)
        attrs += QStringLiteral(" colspan=\"%1\"").arg(c.colSpan);
    QString text = b.text.toHtmlEscaped();
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<td%1 style=\"%2\">%3</td>").arg(attrs, style, text);
}

} // namespace

QString htmlText(const Document &doc) {
    const Grid g = buildGrid(doc);
    double width = 0;
    for (double w : g.colWidths)
        width += w;
    QString colgroup = QStringLiteral("<colgroup>");
    for (double w : g.colWidths)
        colgroup += QStringLiteral("<col style=\"width:%1\">").arg(mm(w));
    colgroup += QStringLiteral("</colgroup>\n");

    // Printed from a browser, each report page fills one sheet of the report's
    // paper with the report's margins; the bottom one gives 2 mm so that the
    // table's borders never push a page's last row onto a sheet of its own.
    const QMarginsF &m = doc.spec.margins;
    const QString page = QStringLiteral("@page{size:%1 %2;margin:%3 %4 %5 %6;}\n")
                             .arg(mm(doc.spec.paper.width()), mm(doc.spec.paper.height()), mm(m.top()), mm(m.right()),
                                  mm(std::max(0.0, m.bottom() - 2)), mm(m.left()));
    QString out = QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                                 "<title>%1</title>\n"
                                 "<style>\n%2"
                                 "table{border-collapse:collapse;table-layout:fixed;}\n"
                                 // A browser's line box follows the font's own spacing, which for
                                 // the usual CJK fonts (Noto CJK) is taller than our rows: the rows
                                 // grew and a sheet of 2 pages printed on 4.
                                 "td{padding:0 2px;overflow:hidden;color:#000;white-space:pre-wrap;line-height:1.2;}\n"
                                 ".page{page-break-after:always;margin-bottom:8mm;}\n"
                                 ".page:last-child{page-break-after:auto;}\n"
                                 "@media print{body{margin:0;}.page{margin:0;}}\n"
                                 "</style>\n</head>\n<body>\n")
                      .arg(doc.name.toHtmlEscaped(), page);
    for (const GridPage &p : g.pages) {
        out += QStringLiteral("<div class=\"page\">\n<table style=\"width:%1\">\n").arg(mm(width));
        out += colgroup;
        const int cols = int(g.colWidths.size());
        QList<QList<bool>> covered(p.rowHeights.size(), QList<bool>(cols, false));
        QHash<int, const GridCell *> starts; // row * cols + col
        for (const GridCell &c : p.cells) {
            starts.insert(c.row * cols + c.col, &c);
            for (int r = c.row; r < c.row + c.rowSpan; ++r)
                for (int k = c.col; k < c.col + c.colSpan; ++k)
                    covered[r][k] = true;
        }
        for (int r = 0; r < p.rowHeights.size(); ++r) {
            out += QStringLiteral("<tr style=\"height:%1\">").arg(mm(p.rowHeights[r]));
            for (int k = 0; k < cols; ++k) {
                if (const GridCell *c = starts.value(r * cols + k))
                    out += htmlCell(*c);
                else if (!covered[r][k])
                    out += QStringLiteral("<td></td>");
            }
            out += QStringLiteral("</tr>\n");
        }
        out += QStringLiteral("</table>\n</div>\n");
    }
    out += QStringLiteral("</body>\n</html>\n");
    return out;
}

void writeHtml(const Document &doc, const QString &path, const Progress &progress) {
    FileSteps::writeWhole(path, htmlText(doc).toUtf8());
    if (progress)
        progress(int(doc.pages.size()), int(doc.pages.size()));
}

namespace {

// A number cell without a format of its own shows the decimals of its text, as
// the report prints it: a narrow column in the "General" format would round
// 12358.25 to 12358.
QString numberFormat(const Box &b) {
    if (!b.numberFormat.isEmpty())
        return b.numberFormat;
    const QString text = b.text.trimmed();
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return QString();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
    return decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("0");
}

// One spreadsheet format per distinct look, made once.
class Formats {
public:
    explicit Formats(lxw_workbook *wb) : m_wb(wb) {}

    lxw_format *get(const Box *b, const QColor &shade) {
        const QColor fill = b && b->fill.isValid() ? b->fill : shade;
        // Lines broken by the layout show only in a cell that wraps.
        const bool wrap = b && (b->wordWrap || b->text.contains(QLatin1Char('\n')));
        const QString key = b ? QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                    .arg(b->font)
                                    .arg(b->fontPx)
                                    .arg(int(b->align))
                                    .arg(b->frame)
                                    .arg(wrap + 2 * b->shrinkToFit)
                                    .arg(b->number ? numberFormat(*b) : QStringLiteral("-"))
                                    .arg(fill.isValid() ? fill.name() : QString())
                              : QStringLiteral("blank|") + (fill.isValid() ? fill.name() : QString());
        if (lxw_format *f = m_cache.value(key))
            return f;
        lxw_format *f = workbook_add_format(m_wb);
        if (b) {
            const QByteArray font = b->font.toUtf8();
            format_set_font_name(f, font.constData());
            format_set_font_size(f, b->fontPx * 0.75);
            if (b->align & Qt::AlignHCenter)
                format_set_align(f, LXW_ALIGN_CENTER);
            else if (b->align & Qt::AlignRight)
                format_set_align(f, LXW_ALIGN_RIGHT);
            else
                format_set_align(f, LXW_ALIGN_LEFT);
            if (b->align & Qt::AlignVCenter)
                format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            else if (b->align & Qt::AlignBottom)
                format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
            else
                format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
            if (b->frame)
                format_set_border(f, LXW_BORDER_THIN);
            if (b->shrinkToFit)
                format_set_shrink(f);
            else if (wrap)
                format_set_text_wrap(f);
            if (b->number && !numberFormat(*b).isEmpty()) {
                const QByteArray nf = numberFormat(*b).toUtf8();
                format_set_num_format(f, nf.constData());
            }
        }
        if (fill.isValid()) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(fill.rgb() & 0xFFFFFF));
        }
        m_cache.insert(key, f);
        return f;
    }

private:
    lxw_workbook *m_wb;
    QHash<QString, lxw_format *> m_cache;
};

QByteArray sheetName(const QString &name) {
    QString s = name;
    for (QChar c : QStringLiteral("[]:*?/\\"))
        s.remove(c);
    s = s.left(31).trimmed();
    return (s.isEmpty() ? QStringLiteral("Sheet1") : s).toUtf8();
}

void check(lxw_error err, const QString &path) {
    if (err == LXW_NO_ERROR)
        return;
    // The library names only its own step; a full disk is the likely cause worth saying.
    const QString why = errno == ENOSPC ? FileSteps::reason(ENOSPC) : QString::fromUtf8(lxw_strerror(err));
    throw std::runtime_error(QStringLiteral("无法写入文件 %1：%2").arg(FileSteps::shown(path), why).toStdString());
}

void writeXlsxFile(const Document &doc, const QString &made, const QString &path, const Progress &progress);

} // namespace

void writeXlsx(const Document &doc, const QString &path, const Progress &progress) {
    // The library writes its zip itself: into a folder of our own first, then
    // the whole file beside the older one and renamed over it.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throwWriteError(path);
    const QString made = scratch.filePath(QStringLiteral("export.xlsx"));
    writeXlsxFile(doc, made, path, progress);
    QFile f(made);
    if (!f.open(QIODevice::ReadOnly))
        throwWriteError(path);
    FileSteps::writeWhole(path, f.readAll());
}

namespace {

// A spreadsheet program sets a row as high as it is told, and its fonts may space
// lines wider than ours (a title in 18 pt lost its lower part in a 7 mm row): the
// rows under a text of set lines grow to hold them in that spacing, and the page
// gives the room back from its rows that hold nothing (the gap above the footer),
// so it still ends where the report's page does.
void holdLines(GridPage &p) {
    QList<bool> holdsText(p.rowHeights.size(), false);
    double grown = 0;
    for (const GridCell &c : std::as_const(p.cells)) {
        for (int r = c.row; r < c.row + c.rowSpan; ++r)
            holdsText[r] = holdsText[r] || !c.box->text.isEmpty();
        // Text the layout wraps was measured for its rows already.
        if (c.box->text.isEmpty() || (c.box->wordWrap && !c.box->shrinkToFit))
            continue;
        double h = 0;
        for (int r = c.row; r < c.row + c.rowSpan; ++r)
            h += p.rowHeights[r];
        const double need = linesHeightMm(*c.box) - h;
        if (need > 0) {
            p.rowHeights[c.row + c.rowSpan - 1] += need;
            grown += need;
        }
    }
    constexpr double kLeast = 0.3; // mm: a row of height 0 would be a hidden row
    for (int r = int(p.rowHeights.size()) - 1; r >= 0 && grown > 0; --r) {
        if (holdsText[r])
            continue;
        const double give = std::min(grown, std::max(0.0, p.rowHeights[r] - kLeast));
        p.rowHeights[r] -= give;
        grown -= give;
    }
}

void writeXlsxFile(const Document &doc, const QString &made, const QString &path, const Progress &progress) {
    Grid g = buildGrid(doc);
    for (GridPage &p : g.pages)
        holdLines(p);
#ifdef Q_OS_WIN
    // libxlsxwriter opens its file through the wide Windows calls from UTF-8.
    const QByteArray file = made.toUtf8();
#else
    const QByteArray file = QFile::encodeName(made);
#endif
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    lxw_workbook *wb = workbook_new_opt(file.constData(), &options);
    if (!wb)
        throwWriteError(path);
    Formats formats(wb);
    const QByteArray name = sheetName(doc.name);
    lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
    if (!ws) {
        workbook_close(wb);
        throwWriteError(path);
    }

    for (int c = 0; c < g.colWidths.size(); ++c)
        worksheet_set_column_pixels(ws, lxw_col_t(c), lxw_col_t(c), uint32_t(qRound(g.colWidths[c] / kPxToMm)),
                                    nullptr);
    worksheet_set_paper(ws, 9); // A4
    if (doc.spec.paper.width() > doc.spec.paper.height())
        worksheet_set_landscape(ws);
    else
        worksheet_set_portrait(ws);
    const QMarginsF &m = doc.spec.margins;
    worksheet_set_margins(ws, m.left() / 25.4, m.right() / 25.4, m.top() / 25.4, m.bottom() / 25.4);
    // One page wide, as the report: a spreadsheet program's fonts run a little
    // wider and would push the last columns onto pages of their own.
    worksheet_fit_to_pages(ws, 1, 0);

    std::vector<lxw_row_t> breaks;
    const int cols = int(g.colWidths.size());
    int base = 0;
    for (int pi = 0; pi < g.pages.size(); ++pi) {
        const GridPage &p = g.pages[pi];
        if (pi > 0 && base > 0)
            breaks.push_back(lxw_row_t(base));
        for (int r = 0; r < p.rowHeights.size(); ++r)
            worksheet_set_row(ws, lxw_row_t(base + r), p.rowHeights[r] * 72.0 / 25.4, nullptr);

        QList<QList<bool>> covered(p.rowHeights.size(), QList<bool>(cols, false));
        for (const GridCell &c : p.cells) {
            const lxw_row_t r0 = lxw_row_t(base + c.row);
            const lxw_col_t c0 = lxw_col_t(c.col);
            lxw_format *f = formats.get(c.box, p.shading[c.row][c.col]);
            if (c.rowSpan > 1 || c.colSpan > 1)
                worksheet_merge_range(ws, r0, c0, lxw_row_t(r0 + c.rowSpan - 1), lxw_col_t(c0 + c.colSpan - 1), "", f);
            if (c.box->number)
                worksheet_write_number(ws, r0, c0, *c.box->number, f);
            else if (!c.box->text.isEmpty())
                worksheet_write_string(ws, r0, c0, c.box->text.toUtf8().constData(), f);
            else
                worksheet_write_blank(ws, r0, c0, f);
            for (int r = c.row; r < c.row + c.rowSpan; ++r)
                for (int k = c.col; k < c.col + c.colSpan; ++k)
                    covered[r][k] = true;
        }
        // Shading where no cell stands (a row's background beyond its cells).
        for (int r = 0; r < p.rowHeights.size(); ++r)
            for (int k = 0; k < cols; ++k)
                if (!covered[r][k] && p.shading[r][k].isValid())
                    worksheet_write_blank(ws, lxw_row_t(base + r), lxw_col_t(k), formats.get(nullptr, p.shading[r][k]));
        base += int(p.rowHeights.size());
        if (progress)
            progress(pi + 1, int(g.pages.size()));
    }
    if (!breaks.empty()) {
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(ws, breaks.data());
    }
    errno = 0;
    check(workbook_close(wb), path);
}

} // namespace

} // namespace Report
