/*
 * Runs pdftotext, pdfinfo and unzip on written reports and turns their output into pages, words,
 * cells and styles that a test can compare with what was laid out. The file readers all get their
 * data through run, so a tool that cannot start leads to empty results instead of an error. For a
 * spreadsheet, readXlsx fills one Xlsx, and the helpers after it look things up there by cell
 * reference. RecordingPresenter stands apart from the readers: it installs itself for its lifetime
 * and keeps each report handed to present together with the document built from it.
 */
#pragma once

// Reading the written reports back the way another program would.

#include "report/reportpresenter.h"

#include <QColor>
#include <QHash>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace ReportTools {

// Blocks until the program ends or 60 seconds have passed, then returns what it wrote to standard
// output. The exit code and standard error are not looked at.
inline QByteArray run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// The text of each page of a PDF (pdftotext separates pages by form feeds).
inline QStringList pdfPages(const QString &pdf, bool layout = false) {
    QStringList args;
    // With -layout the cells of one table row come out on one text line, which the line
    // comparisons rely on.
    if (layout)
        args << QStringLiteral("-layout");
    // The lone "-" as output file sends the text to standard output, where run collects it.
    args << pdf << QStringLiteral("-");
    QStringList pages = QString::fromUtf8(run(QStringLiteral("pdftotext"), args)).split(QLatin1Char('\f'));
    // A form feed also follows the last page, so "A\fB\f" splits into A, B and an empty piece,
    // which is dropped here. Only one piece goes, so a blank page before it still counts. No
    // output at all gives an empty list.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A word pdftotext finds on a page, its box in points from the paper's corner.
struct PdfWord {
    QString text;
    QRectF box;
};

inline QList<PdfWord> pdfWords(const QString &pdf, int page) {
    // Callers count pages from 0 and pdftotext from 1, so page 0 becomes "-f 1 -l 1".
    const QString n = QString::number(page + 1);
    QXmlStreamReader r(run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                                                         QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    QList<PdfWord> words;
    // atEnd also becomes true on malformed or empty XML, so the loop ends there with the words
    // found so far.
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement() || r.name() != QLatin1String("word"))
            continue;
        // The attributes are taken first, because readElementText moves the reader on to the end
        // tag.
        const auto a = r.attributes();
        const QPointF from(a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("yMin")).toDouble());
        const QPointF to(a.value(QLatin1String("xMax")).toDouble(), a.value(QLatin1String("yMax")).toDouble());
        words << PdfWord{r.readElementText(), QRectF(from, to)};
    }
    return words;
}

// What pdfinfo says of a PDF: "Pages", "Page size" (of the first page), "Title", …
inline QHash<QString, QString> pdfInfo(const QString &pdf) {
    QHash<QString, QString> info;
    for (const QString &line : QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf})).split(QLatin1Char('\n'))) {
        const int colon = line.indexOf(QLatin1Char(':'));
        // Only the first colon separates, so "Title: a: b" gives the key "Title" and the value "a:
        // b". Lines with no colon, or with nothing before it, are skipped.
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

// Lines of a page with runs of blanks folded to one: the row order and the
// cells' order within a row, whatever the spacing.
inline QStringList lines(const QString &page) {
    QStringList out;
    for (QString l : page.split(QLatin1Char('\n'))) {
        // simplified trims the ends as well, so "  1   甲  10 " becomes "1 甲 10" and a line of
        // blanks becomes empty and is left out.
        l = l.simplified();
        if (!l.isEmpty())
            out << l;
    }
    return out;
}

// value holds the text itself once shared strings are resolved, or a number as written in the XML.
// style is the index into the style lists of Xlsx.
struct XlsxCell {
    QString value;
    bool isNumber = false;
    int style = 0;
};

// The first sheet of an .xlsx: cells by reference ("B7"), the fill colour of
// each style ("FFF2F2F2"), the rows after which pages break.
struct Xlsx {
    QHash<QString, XlsxCell> cells;
    // The five style lists run in parallel: readXlsx adds one entry to each per cell format, so
    // one index serves them all.
    QList<QString> styleFill;
    QList<QString> styleNumFmt; // the format code of each style; empty: General
    QList<bool> styleShrink;
    QList<bool> styleWrap;
    QList<double> styleFontPt;
    QHash<int, double> rowHeightPt; // rows (from 1) given a height of their own
    QStringList merges;             // merged ranges ("A3:B5")
    QList<int> rowBreaks;
    QHash<QString, QString> pageSetup; // attributes of pageSetup and pageSetUpPr
    // A reference with no cell reads as a default cell and so answers for style 0. An index past
    // the end of the list gives an empty value instead of failing.
    QString numFmtOf(const QString &ref) const { return styleNumFmt.value(cells.value(ref).style); }
    bool shrinks(const QString &ref) const { return styleShrink.value(cells.value(ref).style); }
    bool wraps(const QString &ref) const { return styleWrap.value(cells.value(ref).style); }
    double fontPtOf(const QString &ref) const { return styleFontPt.value(cells.value(ref).style); }
    QString fillOf(const QString &ref) const {
        const int s = cells.value(ref).style;
        return s < styleFill.size() ? styleFill[s] : QString();
    }
};

// Reads the shared strings before the sheet, because cells refer to them by index. A part that
// unzip cannot deliver arrives empty, so its loop ends at once and its lists stay empty.
inline Xlsx readXlsx(const QString &file) {
    auto part = [&](const char *name) {
        return run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QString::fromLatin1(name)});
    };
    Xlsx x;
    QStringList shared;
    {
        QXmlStreamReader r(part("xl/sharedStrings.xml"));
        QString current;
        bool inSi = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (r.isStartElement() && r.name() == QLatin1String("t") && inSi) {
                // One string may be split into several formatted runs, each with its own t, so the
                // pieces are joined until the si closes: "ab" and "c" make the single entry "abc".
                current += r.readElementText();
            } else if (r.isEndElement() && r.name() == QLatin1String("si")) {
                // Appending at the end tag keeps an empty si in the list too, so the indexes after
                // it still match.
                shared << current;
                inSi = false;
            }
        }
    }
    {
        QXmlStreamReader r(part("xl/styles.xml"));
        QStringList fills;
        QList<double> fonts;
        // Built-in formats may be used without being declared in the part, so these two are filled
        // in beforehand. An undeclared id that is not here gives an empty code.
        QHash<int, QString> numFmts{{2, QStringLiteral("0.00")}, {1, QStringLiteral("0")}};
        QString section;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            const auto n = r.name();
            const auto a = r.attributes();
            // xf occurs under both cellStyleXfs and cellXfs, but a cell's style index counts only
            // the latter, so the list opened last is remembered.
            if (n == QLatin1String("fills") || n == QLatin1String("cellXfs") || n == QLatin1String("cellStyleXfs") ||
                n == QLatin1String("fonts"))
                section = n.toString();
            else if (n == QLatin1String("font") && section == QLatin1String("fonts"))
                fonts << 0;
            else if (n == QLatin1String("sz") && section == QLatin1String("fonts"))
                fonts.last() = a.value(QLatin1String("val")).toDouble();
            else if (n == QLatin1String("numFmt"))
                numFmts.insert(a.value(QLatin1String("numFmtId")).toInt(),
                               a.value(QLatin1String("formatCode")).toString());
            else if (n == QLatin1String("fill") && section == QLatin1String("fills"))
                fills << QString();
            else if (n == QLatin1String("fgColor") && section == QLatin1String("fills"))
                fills.last() = a.value(QLatin1String("rgb")).toString();
            else if (n == QLatin1String("xf") && section == QLatin1String("cellXfs")) {
                // Fonts, fills and number formats stand before cellXfs in the part, so these
                // lookups by id already find their entries.
                x.styleFill << fills.value(a.value(QLatin1String("fillId")).toInt());
                x.styleNumFmt << numFmts.value(a.value(QLatin1String("numFmtId")).toInt());
                // An xf without an alignment child keeps these two values; one that has it
                // overwrites them in the next branch.
                x.styleShrink << false;
                x.styleWrap << false;
                x.styleFontPt << fonts.value(a.value(QLatin1String("fontId")).toInt());
            } else if (n == QLatin1String("alignment") && section == QLatin1String("cellXfs") &&
                       !x.styleShrink.isEmpty()) {
                x.styleShrink.last() = a.value(QLatin1String("shrinkToFit")) == QLatin1String("1");
                x.styleWrap.last() = a.value(QLatin1String("wrapText")) == QLatin1String("1");
            }
        }
    }
    {
        QXmlStreamReader r(part("xl/worksheets/sheet1.xml"));
        QString ref;
        XlsxCell cell;
        QString type;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("row") &&
                r.attributes().hasAttribute(QLatin1String("ht"))) {
                // Only rows with a stored height are entered; cellHeightPt takes 15 pt for the
                // others.
                x.rowHeightPt.insert(r.attributes().value(QLatin1String("r")).toInt(),
                                     r.attributes().value(QLatin1String("ht")).toDouble());
            } else if (r.isStartElement() && r.name() == QLatin1String("c")) {
                ref = r.attributes().value(QLatin1String("r")).toString();
                type = r.attributes().value(QLatin1String("t")).toString();
                cell = XlsxCell{};
                cell.style = r.attributes().value(QLatin1String("s")).toInt();
                // A cell without a t attribute is numeric by the format's default.
                cell.isNumber = type.isEmpty() || type == QLatin1String("n");
            } else if (r.isStartElement() && r.name() == QLatin1String("v")) {
                const QString v = r.readElementText();
                // For type "s" the v element holds an index into the shared strings, not the text.
                cell.value = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
            } else if (r.isEndElement() && r.name() == QLatin1String("c")) {
                // A cell that carries only a style has no type either and would otherwise pass for
                // a number.
                if (cell.value.isEmpty())
                    cell.isNumber = false;
                x.cells.insert(ref, cell);
            } else if (r.isStartElement() && r.name() == QLatin1String("mergeCell")) {
                x.merges << r.attributes().value(QLatin1String("ref")).toString();
            } else if (r.isStartElement() && r.name() == QLatin1String("brk")) {
                x.rowBreaks << r.attributes().value(QLatin1String("id")).toInt();
            } else if (r.isStartElement() &&
                       (r.name() == QLatin1String("pageSetup") || r.name() == QLatin1String("pageSetUpPr"))) {
                for (const QXmlStreamAttribute &a : r.attributes())
                    x.pageSetup.insert(a.name().toString(), a.value().toString());
            }
        }
    }
    return x;
}

// The references of the cells holding exactly this text.
inline QStringList find(const Xlsx &x, const QString &text) {
    // cells is a hash, so the references come in no fixed order. No match gives an empty list.
    QStringList refs;
    for (auto it = x.cells.cbegin(); it != x.cells.cend(); ++it)
        if (it->value == text)
            refs << it.key();
    return refs;
}

// "B7" → row 7 (from 1).
inline int rowOf(const QString &ref) {
    return QStringView(ref).mid(ref.indexOf(QRegularExpression(QStringLiteral("[0-9]")))).toInt();
}
inline QString colOf(const QString &ref) {
    return ref.left(ref.indexOf(QRegularExpression(QStringLiteral("[0-9]"))));
}

// The height in points of the cell at ref, over all the rows its merge spans.
inline double cellHeightPt(const Xlsx &x, const QString &ref) {
    int last = rowOf(ref);
    // The colon belongs to the test: without it "B1" would also match a merge that starts at B12.
    // ref must be the top left cell of its merge.
    for (const QString &m : x.merges)
        if (m.startsWith(ref + QLatin1Char(':')))
            last = rowOf(m.mid(m.indexOf(QLatin1Char(':')) + 1));
    double h = 0;
    // For "A3" with the merge "A3:B5" this adds rows 3, 4 and 5, which makes 45 pt if none has a
    // height of its own.
    for (int r = rowOf(ref); r <= last; ++r)
        h += x.rowHeightPt.value(r, 15);
    return h;
}

} // namespace ReportTools

// Shows nothing: keeps what it was asked to present and lays it out once.
class RecordingPresenter : public ReportPresenter {
public:
    // Keep one alive at a time: the destructor installs null, not whatever was installed before.
    RecordingPresenter() { install(this); }
    ~RecordingPresenter() override { install(nullptr); }
    void present(QWidget *, const PreparedReport &report) override {
        // Both lists grow together, so documents[i] was built from reports[i] with the spec that
        // report came with.
        reports << report;
        documents << report.build(report.spec);
    }
    QList<PreparedReport> reports;
    QList<Report::Document> documents;
};
