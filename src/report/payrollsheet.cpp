/*
 * Turns settlement rows into a printable table of numbered lines. The rows become Line values
 * either directly, through lines(), or by way of the table that fillTempFfb writes and readTempFfb
 * reads back; build() then makes a band of boxes from each Line and passes the bands to
 * Report::paginate. Positions are in millimetres from the top left of the box's own band.
 * readTempFfb needs the same rows in the same order as fillTempFfb had, because it finds a row's
 * partner by its number.
 */
#include "report/payrollsheet.h"

#include "data/database.h"
#include "data/datetext.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace PayrollSheet {

using Report::Band;
using Report::Box;

namespace {

const QColor kHeaderYellow(255, 211, 38);
const QColor kEvenRowGrey(242, 242, 242);
constexpr Qt::Alignment kCentred = Qt::AlignCenter;
constexpr Qt::Alignment kRightMiddle = Qt::AlignRight | Qt::AlignVCenter;

// Boxes in this file start here. The defaults are those of a table cell, centred with a frame;
// text outside the grid passes false for the frame.
Box memo(const QString &name, double left, double top, double width, double height, const QString &text,
         const QString &font = QStringLiteral("宋体"), Qt::Alignment align = kCentred, bool frame = true) {
    Box b;
    b.name = name;
    b.rect = QRectF(left, top, width, height);
    b.text = text;
    b.font = font;
    b.align = align;
    b.frame = frame;
    return b;
}

// A spreadsheet gets the exact value (the double nearest it) under a two-decimal
// format, so it shows and adds up what the paper shows.
Box moneyCell(const QString &name, double left, double width, const std::optional<Money> &v) {
    // An empty amount sets neither text nor number, so the cell prints as a blank frame and not as
    // 0.00. The height of 7 is a starting value that dataBand may raise.
    Box b = memo(name, left, 0, width, 7, QString(), QStringLiteral("Arial"), kRightMiddle);
    b.shrinkToFit = true;
    if (v) {
        b.text = v->grouped2();
        b.number = v->toDouble();
        b.numberFormat = QStringLiteral("#,##0.00");
    }
    return b;
}

Band titleBand(const QString &totals) {
    Box he = memo(QStringLiteral("MemoHe"), 146.26, 0.21, 32, 18, totals, QStringLiteral("宋体"),
                  Qt::AlignLeft | Qt::AlignVCenter, false);
    // Large totals run on to the right rather than wrap into lines the memo hides.
    he.wordWrap = false;
    he.clip = false;
    return Band{20, {he}};
}

Band headerBand(const QString &title, const QDate &today, const QString &mark) {
    Band band{18, {}};
    // The yellow strip goes in before the titles: paintPage paints boxes in list order, and a fill
    // painted later would cover them.
    Box shape = memo(QStringLiteral("Shape1"), 0, 11, 180, 7, QString());
    shape.fill = kHeaderYellow;
    shape.behind = true;
    band.boxes << shape;
    Box biaoti = memo(QStringLiteral("biaoti"), 4, 0, 173, 7, title, QStringLiteral("黑体"), Qt::AlignHCenter, false);
    biaoti.fontPx = 24;
    // One line of large type: a spreadsheet gives its row the height it needs.
    biaoti.wordWrap = false;
    band.boxes << biaoti;
    band.boxes << memo(QStringLiteral("Date"), 159, 6, 21, 5, DateText::shortText(today), QStringLiteral("宋体"),
                       Qt::AlignRight, false);
    // At top 6 and 5 mm high, the mark ends at 11, exactly where the column titles begin.
    if (!mark.isEmpty())
        band.boxes << markBox(mark, 6);
    struct Title {
        const char *name;
        double left, width;
        const char *text;
    };
    // Each left edge is the one before plus its width: 0+14=14, 14+20=34, and so on to 159+21=180,
    // the width of the strip. dataBand writes the same edges out again, so a column must be moved
    // in both places.
    static const Title titles[] = {
        {"Memo6", 0, 14, "序号"},     {"Memo7", 14, 20, "姓名"},       {"Memo8", 34, 36, "工种"},
        {"Memo16", 70, 13, "工作量"}, {"Memo9", 83, 22, "基本工资"},   {"Memo10", 105, 15, "奖励"},
        {"Memo11", 120, 15, "扣罚"},  {"Memo12", 135, 24, "实发工资"}, {"Memo13", 159, 21, "备注"},
    };
    for (const Title &t : titles)
        band.boxes << memo(QString::fromLatin1(t.name), t.left, 11, t.width, 7, QString::fromUtf8(t.text));
    return band;
}

Band footerBand() {
    // The text stays empty because the page number is not known before the rows are divided into
    // pages; %1 keeps its place.
    Box page = memo(QStringLiteral("Page"), 79, 1, 21, 5, QString(), QStringLiteral("Arial"), kCentred, false);
    page.pageFormat = QStringLiteral("第%1页");
    return Band{6, {page}};
}

// Builds the row at 7 mm, then stretches it to its tallest text. lineNo counts from 1 and decides
// the shading as well as the printed number.
Band dataBand(const Line &l, int lineNo) {
    Band band{7, {}};
    Box back = memo(QStringLiteral("Memo15"), 0, 0, 180, 7, QString(), QStringLiteral("Arial"), Qt::AlignLeft, false);
    back.behind = true;
    if ((lineNo + 1) % 2)
        back.fill = kEvenRowGrey;
    band.boxes << back;
    Box line = memo(QStringLiteral("Line"), 0, 0, 14, 7, QString::number(lineNo));
    line.number = lineNo;
    band.boxes << line;
    // A long name or job type goes on two lines (the row grows to hold them) or is
    // cut with "…", rather than shrink below a size people read.
    Box name = memo(QStringLiteral("frxDBDataset1frxDBDataset1"), 14, 0, 20, 7, l.name);
    Report::fitToWidth(name);
    band.boxes << name;
    Box className = memo(QStringLiteral("Memo1"), 34, 0, 36, 7, l.className);
    Report::fitToWidth(className);
    band.boxes << className;
    Box qty =
        memo(QStringLiteral("Memo17"), 70, 0, 13, 7, moneyText(l.quantity), QStringLiteral("Arial"), kRightMiddle);
    qty.shrinkToFit = true;
    // The numeric value is set only when there is a quantity, so an empty cell does not pass for a
    // zero.
    if (l.quantity)
        qty.number = l.quantity->toDouble();
    band.boxes << qty;
    band.boxes << moneyCell(QStringLiteral("Memo2"), 83, 22, l.base);
    band.boxes << moneyCell(QStringLiteral("Memo3"), 105, 15, l.reward);
    band.boxes << moneyCell(QStringLiteral("Memo4"), 120, 15, l.penalty);
    band.boxes << moneyCell(QStringLiteral("Memo5"), 135, 24, l.paid);
    Box note = memo(QStringLiteral("Memo14"), 159, 0, 21, 7, l.note);
    Report::fitToWidth(note);
    band.boxes << note;
    // Two passes, because the final height is known only after every box is measured. If the name
    // needs 9 mm, the background and all the cells become 9 mm, which keeps the frames and the
    // shading level. The height does not fall below 7.
    for (const Box &b : std::as_const(band.boxes))
        band.height = std::max(band.height, Report::linesHeightMm(b));
    for (Box &b : band.boxes)
        b.rect.setHeight(band.height);
    return band;
}

} // namespace

Totals totals(const QList<SettleRow> &rows) {
    Totals t;
    const Money none;
    for (const SettleRow &r : rows) {
        t.quantity += r.workNum.value_or(none);
        t.base += r.basic.value_or(none);
        // Penalties are added, not subtracted, so a deduction lowers this sum only if its amount
        // is negative: 50.00 and -20.00 give 30.00.
        t.rewardPenalty += r.rewards.value_or(none) + r.penalties.value_or(none);
        t.paid += r.pay.value_or(none);
    }
    return t;
}

QString totalsText(const Totals &t) {
    // The order of the arguments is the order of the printed lines. The line breaks are part of
    // the text, and titleBand turns wrapping off, so these are the only breaks.
    return QStringLiteral("工量合计：%1\n基本合计：%2\n奖扣合计：%3\n实发合计：%4")
        .arg(t.quantity.fixed2(), t.base.fixed2(), t.rewardPenalty.fixed2(), t.paid.fixed2());
}

QString titleText(const QDate &from, const QDate &to) {
    return DateText::dottedText(from) + QStringLiteral("——") + DateText::dottedText(to) + QStringLiteral("工资发放表");
}

QHash<int, QString> jobTypeNames(Database &db) {
    QHash<int, QString> classOf;
    // The left join keeps employees whose job type has no match; their NULL name becomes an empty
    // string. Callers look up with value(), which also gives an empty string for an unknown id.
    QSqlQuery q = db.exec(QStringLiteral("SELECT worker.id, worker_class.class_name FROM worker"
                                         " LEFT JOIN worker_class ON worker.class_worker = worker_class.class_id"));
    while (q.next())
        classOf.insert(q.value(0).toInt(), q.value(1).toString());
    return classOf;
}

void fillTempFfb(Database &db, const QList<SettleRow> &rows, const std::function<void()> &onRow) {
    db.transaction([&] {
        db.lockTable(QStringLiteral("temp_ffb"));
        // The old rows must go before the new ones are inserted, since both sets are numbered from
        // 1 and would otherwise mix.
        db.exec(QStringLiteral("DELETE FROM temp_ffb"));
        const QHash<int, QString> classOf = jobTypeNames(db);
        QList<QVariantList> values;
        values.reserve(rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const SettleRow &r = rows[i];
            // worknum is a single-precision column: it is written as such.
            const QVariant worknum = r.workNum ? QVariant(float(r.workNum->toDouble())) : QVariant();
            // The values stand in the order of the column names given to insertRows below; change
            // both together. The leading i + 1 is the number by which readTempFfb finds rows[i]
            // again.
            values.append({i + 1, r.name, classOf.value(r.id), worknum, Money::toVariant(r.basic),
                           Money::toVariant(r.rewards), Money::toVariant(r.penalties), Money::toVariant(r.pay)});
            // Called while the rows are gathered, inside the transaction and before the insert, so
            // a full count does not yet mean that the table is written.
            if (onRow)
                onRow();
        }
        db.insertRows(QStringLiteral("temp_ffb"),
                      {QStringLiteral("xu"), QStringLiteral("workername"), QStringLiteral("classname"),
                       QStringLiteral("worknum"), QStringLiteral("bsc"), QStringLiteral("jl"), QStringLiteral("kf"),
                       QStringLiteral("real")},
                      values);
    });
}

namespace {
// Shared by lines() and readTempFfb, so that both ways to a Line give the same note.
const QString kUnreadableNote = QStringLiteral("金额超出范围");
}

// Gives one Line for each row, even one without amounts, because build() numbers the lines by
// their place in this list.
QList<Line> lines(const QList<SettleRow> &rows, const QHash<int, QString> &jobTypes) {
    QList<Line> out;
    out.reserve(rows.size());
    for (const SettleRow &r : rows) {
        Line l;
        l.name = r.name;
        l.className = jobTypes.value(r.id);
        l.quantity = r.workNum;
        l.base = r.basic;
        l.reward = r.rewards;
        l.penalty = r.penalties;
        l.paid = r.pay;
        if (r.unreadable())
            l.note = kUnreadableNote;
        out << l;
    }
    return out;
}

QList<Line> readTempFfb(Database &db, const QList<SettleRow> &rows) {
    QList<Line> out;
    // "real" is quoted because it is also the name of an SQL type. rowid settles the order of rows
    // that share a number.
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT xu, workername, classname, worknum, bsc, jl, kf, \"real\" FROM temp_ffb ORDER BY xu, rowid"));
    while (q.next()) {
        Line l;
        const int xu = q.value(0).toInt();
        l.name = q.value(1).toString();
        l.className = q.value(2).toString();
        // Numbers start at 1, so xu 1 means rows[0]. A NULL reads as 0 and, like a number past the
        // end of the list, falls back to the stored value instead of indexing outside it.
        l.quantity = xu >= 1 && xu <= rows.size() ? rows[xu - 1].workNum : Money::fromVariant(q.value(3));
        // A double written from an amount reads back as the same decimal.
        l.base = Money::fromVariant(q.value(4));
        l.reward = Money::fromVariant(q.value(5));
        l.penalty = Money::fromVariant(q.value(6));
        l.paid = Money::fromVariant(q.value(7));
        // The table has no column for the note, so it is worked out again from the summary row.
        if (xu >= 1 && xu <= rows.size() && rows[xu - 1].unreadable())
            l.note = kUnreadableNote;
        out << l;
    }
    return out;
}

Report::PageSpec defaultSpec() {
    // 210 mm less two margins of 15 leaves 180, the full width of the columns. Wider margins or a
    // narrower page would need new column widths.
    return Report::PageSpec{{210, 297}, {15, 15, 15, 15}};
}

Box markBox(const QString &mark, double top) {
    Box b = memo(QStringLiteral("ClosedMark"), 0, top, 110, 5, mark, QStringLiteral("宋体"),
                 Qt::AlignLeft | Qt::AlignVCenter, false);
    // Kept to one line, since the space above the column titles has no room for a second.
    b.wordWrap = false;
    return b;
}

// totals is the finished text, as totalsText makes it, and inside this body the parameter hides
// the function of the same name. With no lines, the title, header and footer still go to paginate.
Report::Document build(const QList<Line> &lines, const QString &totals, const QString &title, const QDate &today,
                       const Report::PageSpec &spec, const QString &mark) {
    Report::BandReport r;
    r.name = QStringLiteral("工资发放表");
    r.spec = spec;
    r.title = titleBand(totals);
    r.header = headerBand(title, today, mark);
    r.footer = footerBand();
    for (int i = 0; i < lines.size(); ++i)
        r.rows << dataBand(lines[i], i + 1);
    return Report::paginate(r);
}

} // namespace PayrollSheet
