/*
 * Paints the pages of a laid-out Document on any Qt paint device and writes them as PDF or JPEG
 * files. paintPage does the drawing for every output; paintDocument repeats it over a paged
 * device, and pageImage runs it on a bitmap. Both writers encode in memory first and pass the
 * finished bytes to FileSteps::writeWhole, and a failed encoding throws with the path in its
 * message.
 */
#include "report/render.h"

#include "maint/stagedfile.h"
#include "report/textflow.h"

#include <QBuffer>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace Report {

namespace {

// The alpha of 90 out of 255 lets the box's own fill show through.
const QColor kHighlight(51, 153, 255, 90);

// Turns millimetres inside the margins into device units. The margin is added to the position
// only: at 96 dpi with a 15 mm margin, x = 0 lands at 15 * 96 / 25.4, about 56.7, while a width is
// just scaled.
struct Mapper {
    double sx, sy, ox, oy;
    QRectF operator()(const QRectF &mm) const {
        return QRectF((mm.x() + ox) * sx, (mm.y() + oy) * sy, mm.width() * sx, mm.height() * sy);
    }
};

void paintText(QPainter &p, const Box &b, const QRectF &dev, const Mapper &m) {
    if (b.text.isEmpty())
        return;
    QRectF inner = dev.adjusted(b.gapX * m.sx, b.gapY * m.sy, -b.gapX * m.sx, -b.gapY * m.sy);
    // Gaps wider than the box would leave a width of zero or less, which neither the layout nor
    // the shrinking ratio below can use.
    if (inner.width() <= 0)
        inner.setWidth(1);
    QFont font = b.qfont();
    if (b.shrinkToFit) {
        const TextFlow probe(b.text, font, p.device(), inner.width(), false, b.align);
        // Scales the font by the ratio of the widths: 10 pt text 125 wide in a space of 100
        // becomes 10 * 100 / 125 * 0.98 = 7.84 pt. The 2 % is slack, as glyph widths need not
        // scale exactly. The font must be sized in points, because pointSizeF() is -1 for one
        // sized in pixels.
        if (probe.naturalWidth() > inner.width())
            font.setPointSizeF(font.pointSizeF() * inner.width() / probe.naturalWidth() * 0.98);
    }
    const bool wrap = b.wordWrap && !b.shrinkToFit;
    const TextFlow flow(b.text, font, p.device(), inner.width(), wrap, b.align);
    double y = inner.top();
    // Centred text taller than its box gets a negative offset and runs over equally at top and
    // bottom. Without either flag the text starts at the top.
    if (b.align & Qt::AlignVCenter)
        y = inner.top() + (inner.height() - flow.height()) / 2;
    else if (b.align & Qt::AlignBottom)
        y = inner.bottom() - flow.height();
    p.save();
    // Clips to the whole box, gaps included. The surrounding save and restore keep the clip from
    // reaching the next box.
    if (b.clip)
        p.setClipRect(dev, Qt::IntersectClip);
    p.setPen(Qt::black);
    flow.draw(&p, QPointF(inner.left(), y));
    p.restore();
}

} // namespace

void paintPage(QPainter &p, const Document &doc, int page, const QString &highlight) {
    if (page < 0 || page >= doc.pages.size())
        return;
    QPaintDevice *dev = p.device();
    // The scale comes from the device being painted, so the same millimetres fit a printer, a PDF
    // or an image.
    const Mapper m{dev->logicalDpiX() / 25.4, dev->logicalDpiY() / 25.4, doc.spec.margins.left(),
                   doc.spec.margins.top()};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QPen line(Qt::black);
    line.setWidthF(kThinLineMm * m.sx);
    // The order within a box matters: fill, highlight, frame, then text, each painted over the one
    // before.
    for (const Box &b : doc.pages[page].boxes) {
        const QRectF r = m(b.rect);
        if (b.fill.isValid())
            p.fillRect(r, b.fill);
        if (!highlight.isEmpty() && b.holds(highlight))
            p.fillRect(r, kHighlight);
        if (b.frame) {
            p.setPen(line);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        paintText(p, b, r, m);
    }
    p.restore();
}

void paintDocument(QPainter &painter, QPagedPaintDevice &device, const Document &doc, const QString &highlight,
                   const Progress &progress) {
    const int n = int(doc.pages.size());
    for (int i = 0; i < n; ++i) {
        // A paged device begins with its first page open; asking for a new one at i = 0 would put
        // a blank page in front.
        if (i > 0)
            device.newPage();
        paintPage(painter, doc, i, highlight);
        if (progress)
            progress(i + 1, n);
    }
}

QImage pageImage(const Document &doc, int page, int dpi) {
    const double dpmm = dpi / 25.4;
    QImage img(qRound(doc.spec.paper.width() * dpmm), qRound(doc.spec.paper.height() * dpmm), QImage::Format_RGB32);
    // paintPage takes its scale from this setting, so it must be made before painting. At 200 dpi
    // an A4 page is 1654 by 2339 pixels with 7874 dots per metre.
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    // A new QImage holds uninitialised pixels, and paintPage does not paint the paper itself.
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, doc, page);
    p.end();
    return img;
}

void throwWriteError(const QString &path) {
    throw std::runtime_error(QStringLiteral("无法写入文件 %1").arg(path).toStdString());
}

void writePdf(const Document &doc, const QString &path, const Progress &progress) {
    // Made in memory, then written whole beside the older file and renamed over
    // it: a full disk leaves the older file as it was.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter and the writer before pdf.data() is read, since a PDF
        // is complete only once painting has ended. The layout is set before begin() so that it
        // holds from the first page.
        QPdfWriter writer(&pdf);
        writer.setTitle(doc.name);
        writer.setCreator(QStringLiteral("Quillfen"));
        writer.setPageLayout(doc.spec.pageLayout());
        QPainter p;
        if (!p.begin(&writer))
            throwWriteError(path);
        paintDocument(p, writer, doc, QString(), progress);
        if (!p.end())
            throwWriteError(path);
    }
    FileSteps::writeWhole(path, pdf.data());
}

// Returns the ending as typed, dot included: "pay.JPG" checked against "jpg" gives ".JPG". The
// result is empty when none matches.
QString endingExtension(const QString &path, const QStringList &extensions) {
    for (const QString &ext : extensions) {
        const QString dotted = QLatin1Char('.') + ext;
        if (path.endsWith(dotted, Qt::CaseInsensitive))
            return path.right(dotted.size());
    }
    return QString();
}

// With "pdf" as the first choice, "pay" and "pay." both become "pay.pdf", "pay.PDF" stays, and
// "pay.2012" becomes "pay.2012.pdf".
QString withExtension(const QString &path, const QStringList &extensions) {
    if (extensions.isEmpty() || !endingExtension(path, extensions).isEmpty())
        return path;
    // "pay." means no extension yet, not an empty one.
    return (path.endsWith(QLatin1Char('.')) ? path : path + QLatin1Char('.')) + extensions.first();
}

// The first page keeps the given name and later ones are numbered from 2: "pay.JPG" with three
// pages gives pay.JPG, pay_2.JPG and pay_3.JPG.
QStringList jpegFileNames(const QString &path, int pages) {
    QStringList names{path};
    const QString ext = endingExtension(path, {QStringLiteral("jpg"), QStringLiteral("jpeg")});
    const QString stem = path.left(path.size() - ext.size());
    for (int i = 2; i <= pages; ++i)
        names << stem + QLatin1Char('_') + QString::number(i) + ext; // no arg(): the name may hold "%1"
    return names;
}

QStringList writeJpeg(const Document &doc, const QString &path, int dpi, const Progress &progress) {
    const int n = int(doc.pages.size());
    const QStringList names = jpegFileNames(path, n);
    // Each page is on disk before the next is rendered, so only one page image is held at a time,
    // and a failure leaves the earlier pages written.
    for (int i = 0; i < n; ++i) {
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        if (!pageImage(doc, i, dpi).save(&jpeg, "JPG", 90))
            throwWriteError(names[i]);
        FileSteps::writeWhole(names[i], jpeg.data());
        if (progress)
            progress(i + 1, n);
    }
    return names;
}

} // namespace Report
