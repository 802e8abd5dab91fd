/*
 * Turns change log entries into text, both for the lines of a list and for a paginated printed
 * table. entryTexts and fieldTexts fill one string per Column, and the printed table reuses the
 * entry's line up to 记录 and its note, but writes the changes anew as pieces of text. build fixes
 * the column widths first, because the header and the entry bands are all wrapped and measured
 * against them, then adds title, header, footer and rows and hands the whole to Report::paginate.
 * Nothing is kept between calls.
 */
#include "changelog/changelogreport.h"

#include "data/datetext.h"

#include <algorithm>

namespace ChangeLogReport {

using Report::Band;
using Report::Box;

namespace {

// The printed columns: those of the window up to 记录, then what changed in
// one column (名称 前 → 后, wrapped), then 说明. Widths in millimetres across a
// landscape A4 page with 10 mm margins; another page scales them.
constexpr int kPrinted = 9;
// The widths add up to kFullWidth (32+16+20+20+16+18+24+101+30 = 277), which is what makes the
// scale in build come out right; change one and another has to give.
constexpr double kWidths[kPrinted] = {32, 16, 20, 20, 16, 18, 24, 101, 30};
// Both the index of the printed changes column and the number of window columns copied before it:
// Time to Row are 0 to 6, so mid(0, kChanges) takes exactly those seven.
constexpr int kChanges = 7;
constexpr double kFullWidth = 277;
constexpr double kCellPx = 12;
constexpr double kGapMm = 0.8;
// A band grows no taller than this: a long list of values (a reopening lists
// every employee) goes on in bands below.
constexpr double kMaxBandMm = 60;
const QColor kHeaderFill(255, 211, 38);

QStringList printedHeaders() {
    QStringList h = headers().mid(0, kChanges);
    return h << QStringLiteral("修改内容") << QStringLiteral("说明");
}

// The height stays 0 here, since it depends on the neighbouring cells; line() sets it once the
// whole band has been measured.
Box cell(const QString &text, double x, double width, bool header) {
    Box b;
    b.name = header ? QStringLiteral("LogHeader") : QStringLiteral("LogCell");
    b.rect = QRectF(x, 0, width, 0);
    b.text = text;
    b.fontPx = kCellPx;
    b.align = header ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
    b.frame = true;
    b.gapX = kGapMm;
    b.gapY = kGapMm;
    if (header)
        b.fill = kHeaderFill;
    return b;
}

// One band of cells, as high as its tallest text wrapped in its column.
Band line(const QStringList &texts, const QList<double> &widths, bool header) {
    Band band;
    double x = 0;
    double height = 0;
    // The widths decide how many cells there are; value() gives an empty text where texts is
    // shorter, so the frame is still drawn across the band.
    for (int c = 0; c < widths.size(); ++c) {
        Box b = cell(texts.value(c), x, widths[c], header);
        Report::wrapToWidth(b);
        height = std::max(height, Report::linesHeightMm(b));
        band.boxes << b;
        x += widths[c];
    }
    // A second pass, because the tallest cell is known only after every text has been wrapped;
    // with equal heights the frames line up.
    for (Box &b : band.boxes)
        b.rect.setHeight(height);
    band.height = height;
    return band;
}

// Marks an empty side, so that a value filled in or cleared does not leave a bare arrow: "（空） →
// 25".
QString shownValue(const QString &v) {
    return v.isEmpty() ? QStringLiteral("（空）") : v;
}

// What an entry changed, piece by piece: "工作量 20 → 25"; a row added whole
// leads with "修改后：" and gives each value once, one removed whole "修改前：".
QStringList changePieces(const ChangeLog::Entry &e) {
    QList<ChangeLog::Field> changed;
    for (const ChangeLog::Field &f : e.fields)
        if (f.changed())
            changed << f;
    // all_of is true for an empty list as well, so both flags mean something only together with
    // the size check below.
    const bool allNew = std::all_of(changed.cbegin(), changed.cend(), [](const auto &f) { return f.before.isEmpty(); });
    const bool allGone = std::all_of(changed.cbegin(), changed.cend(), [](const auto &f) { return f.after.isEmpty(); });
    QStringList pieces;
    // A single change keeps the arrow form even when one side is empty; only two or more values
    // count as a whole row.
    if (changed.size() > 1 && (allNew || allGone)) {
        // The two-argument arg() replaces both places in one pass, so a "%2" inside a name is not
        // taken for a placeholder.
        for (const ChangeLog::Field &f : changed)
            pieces << QStringLiteral("%1 %2").arg(f.name, allNew ? f.after : f.before);
        pieces.first().prepend(allNew ? QStringLiteral("修改后：") : QStringLiteral("修改前："));
        return pieces;
    }
    for (const ChangeLog::Field &f : changed)
        pieces << QStringLiteral("%1 %2 → %3").arg(f.name, shownValue(f.before), shownValue(f.after));
    return pieces;
}

// An entry's bands: the entry in the first, its changes wrapped beside it,
// and what does not fit under kMaxBandMm in bands below.
QList<Band> entryBands(const ChangeLog::Stored &s, const QList<double> &widths) {
    const QStringList all = entryTexts(s);
    // Seven texts, then an empty slot at kChanges, then the note: nine in all, matching kPrinted.
    QStringList head = all.mid(0, kChanges);
    head << QString() << all.value(Note);
    const QStringList pieces = changePieces(s.entry);
    const QString separator = QStringLiteral("；");
    QList<Band> out;
    QStringList texts = head;
    QString changes;
    for (const QString &piece : pieces) {
        // Pieces are added greedily: each is tried with those already gathered, wrapped at the
        // real column width, and kept if the result is no higher than kMaxBandMm.
        const QString longer = changes.isEmpty() ? piece : changes + separator + piece;
        Box trial = cell(longer, 0, widths[kChanges], false);
        Report::wrapToWidth(trial);
        // The check for empty changes lets a single piece that is too high by itself have its own
        // band; without it an empty band would be put out first.
        if (!changes.isEmpty() && Report::linesHeightMm(trial) > kMaxBandMm) {
            texts[kChanges] = changes + separator;
            out << line(texts, widths, false);
            // Bands that continue an entry have blank texts in the other columns, so its time,
            // user and note are printed once.
            texts = QStringList(kPrinted);
            changes = piece;
        } else {
            changes = longer;
        }
    }
    // The last band is written outside the loop, so an entry without any changed value still gets
    // its line.
    texts[kChanges] = changes;
    out << line(texts, widths, false);
    return out;
}

} // namespace

QStringList headers() {
    return {QStringLiteral("时间"),   QStringLiteral("电脑"),   QStringLiteral("用户"), QStringLiteral("操作"),
            QStringLiteral("员工"),   QStringLiteral("日期"),   QStringLiteral("记录"), QStringLiteral("项目"),
            QStringLiteral("修改前"), QStringLiteral("修改后"), QStringLiteral("说明")};
}

QString changedNames(const ChangeLog::Entry &e) {
    QStringList names;
    // Both flags start true and are narrowed only by changed values; with no change they stay
    // true, which the size check below makes harmless.
    bool allNew = true, allGone = true;
    for (const ChangeLog::Field &f : e.fields) {
        if (!f.changed())
            continue;
        names << f.name;
        allNew = allNew && f.before.isEmpty();
        allGone = allGone && f.after.isEmpty();
    }
    // A row added or removed whole: every value is on its lines below.
    if (names.size() > 1 && (allNew || allGone))
        return allNew ? QStringLiteral("（新增）") : QStringLiteral("（删除）");
    // With four changed values the text is the first two names joined by "、", then "等 4 项"; three
    // are still written out in full.
    if (names.size() > 3)
        return QStringLiteral("%1等 %2 项").arg(names.mid(0, 2).join(QStringLiteral("、"))).arg(names.size());
    return names.join(QStringLiteral("、"));
}

QStringList entryTexts(const ChangeLog::Stored &s) {
    const ChangeLog::Entry &e = s.entry;
    // Starts with ColumnCount empty strings, so each can be set by its Column value and those not
    // set show as blank.
    QStringList t(ColumnCount);
    t[Time] = s.when.toString(QStringLiteral("yyyy/M/d HH:mm:ss"));
    t[Desk] = s.desk;
    t[User] = s.user;
    t[Action] = e.action;
    t[Worker] = e.workerName;
    t[Day] = e.day.isEmpty() ? QString() : DateText::shortText(DateText::fromDayText(e.day));
    t[Row] = e.rowRef;
    t[Field] = changedNames(e);
    const auto changed = std::count_if(e.fields.cbegin(), e.fields.cend(), [](const auto &f) { return f.changed(); });
    // Before and after fit on the entry's own line only if exactly one value changed; otherwise
    // both stay blank and the Field text sums the change up.
    if (changed == 1) {
        for (const ChangeLog::Field &f : e.fields)
            if (f.changed()) {
                t[Before] = f.before;
                t[After] = f.after;
            }
    }
    t[Note] = e.note;
    return t;
}

QStringList fieldTexts(const ChangeLog::Field &f) {
    QStringList t(ColumnCount);
    t[Field] = f.name;
    t[Before] = f.before;
    t[After] = f.after;
    return t;
}

QString filterText(const ChangeLog::Filter &f, const QString &workerName, qint64 count) {
    QStringList parts;
    // One valid end is enough for the range to appear; the other side of 至 is then left blank.
    if (f.from.isValid() || f.to.isValid())
        parts << QStringLiteral("%1 至 %2")
                     .arg(f.from.isValid() ? DateText::shortText(f.from) : QString(),
                          f.to.isValid() ? DateText::shortText(f.to) : QString());
    if (f.workerId)
        parts << QStringLiteral("员工：%1").arg(workerName);
    if (!f.action.isEmpty())
        parts << QStringLiteral("操作：%1").arg(f.action);
    if (!f.desk.isEmpty())
        parts << QStringLiteral("电脑：%1").arg(f.desk);
    // The count is added whatever the filter, so the line is never empty.
    parts << QStringLiteral("共 %1 条").arg(count);
    return parts.join(QStringLiteral("\u3000"));
}

Report::PageSpec defaultSpec() {
    return Report::PageSpec{{297, 210}, {10, 12, 10, 12}};
}

Report::Document build(const QList<ChangeLog::Stored> &entries, const QString &filter, const QDate &today,
                       const Report::PageSpec &spec) {
    // On a page with 190 mm of content the scale is about 0.686, and the changes column shrinks
    // from 101 to about 69 mm.
    const double scale = spec.contentWidth() / kFullWidth;
    QList<double> widths;
    for (double w : kWidths)
        widths << w * scale;
    // The time and the day always on one line, whatever the font makes of
    // their widest forms; what they need more comes off the changes.
    const QFont font = Report::fontFor(QStringLiteral("宋体"), kCellPx);
    // The width a text needs in a cell: its measured width with about 5% to spare, the gap on both
    // sides and half a millimetre. A text of 30 mm needs 31.58 + 1.6 + 0.5 = 33.68 mm.
    const auto need = [&](const QString &widest) {
        return Report::textWidthMm(font, widest) / 0.95 + 2 * kGapMm + 0.5;
    };
    for (const auto &[column, widest] : {std::pair{int(Time), QStringLiteral("2026/12/29 23:59:59")},
                                         std::pair{int(Day), QStringLiteral("2026/12/29")}}) {
        // Never below zero, so a column that is wide enough keeps its width. If the time needs
        // 33.68 mm of its 32, the changes go from 101 to 99.32 and the sum stays the same.
        const double more = std::max(0.0, need(widest) - widths[column]);
        widths[column] += more;
        widths[kChanges] -= more;
    }
    const double width = spec.contentWidth();

    Report::BandReport r;
    r.name = QStringLiteral("修改记录");
    r.spec = spec;
    Box title;
    title.name = QStringLiteral("LogTitle");
    title.rect = QRectF(0, 0, width, 9);
    title.text = QStringLiteral("修改记录");
    title.font = QStringLiteral("黑体");
    title.fontPx = 22;
    title.align = Qt::AlignCenter;
    Box range;
    range.name = QStringLiteral("LogFilter");
    // Filter and date share the line under the title, 80% and 20% of the width; a long filter
    // shrinks instead of wrapping, as the box has room for one line.
    range.rect = QRectF(0, 10, width * 0.8, 6);
    range.text = filter;
    range.align = Qt::AlignLeft | Qt::AlignVCenter;
    range.wordWrap = false;
    range.shrinkToFit = true;
    Box date;
    date.name = QStringLiteral("Date");
    date.rect = QRectF(width * 0.8, 10, width * 0.2, 6);
    date.text = QStringLiteral("打印日期：") + DateText::shortText(today);
    date.align = Qt::AlignRight | Qt::AlignVCenter;
    r.title = Band{18, {title, range, date}};
    // The header takes the same adjusted widths as the rows, so it must come after the loop above.
    r.header = line(printedHeaders(), widths, true);
    Box page;
    page.name = QStringLiteral("Page");
    page.rect = QRectF(width / 2 - 15, 1, 30, 5);
    page.font = QStringLiteral("Arial");
    page.align = Qt::AlignCenter;
    page.pageFormat = QStringLiteral("第%1页");
    r.footer = Band{7, {page}};
    for (const ChangeLog::Stored &s : entries)
        r.rows << entryBands(s, widths);
    return Report::paginate(r);
}

} // namespace ChangeLogReport
