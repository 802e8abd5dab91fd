/*
 * Lays out the payroll sheet as bands of boxes, in a plain form and in a net pay form. Settlement
 * rows become Line records either directly, through lines(), or by way of the temp_ffb table,
 * which fillTempFfb() writes and readTempFfb() reads back with the help of the same rows. build()
 * sets Lines in fixed columns, while buildNet() fits its columns to the page width and adds a row
 * of sums. Both put together title, header, footer and row bands and leave the page breaks to
 * Report::paginate(). Amounts go into a box as text for paper and as a number for a spreadsheet.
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

// Positions are millimetres from the band's top left corner. The defaults make a framed, centred
// table cell; titles, dates and backgrounds pass their own alignment and turn the frame off.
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
    Box b = memo(name, left, 0, width, 7, QString(), QStringLiteral("Arial"), kRightMiddle);
    b.shrinkToFit = true;
    // A missing amount leaves text and number unset and prints as a blank cell, while a zero
    // prints as 0.00.
    if (v) {
        b.text = v->grouped2();
        b.number = v->toDouble();
        b.numberFormat = QStringLiteral("#,##0.00");
    }
    return b;
}

// buildNet() moves boxes[0] of this band to suit a wider page, so the totals box has to stay
// first.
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
    // One yellow strip lies behind all the column titles, from 11 mm down to the foot of the 18 mm
    // band.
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
    // The mark fills 6 to 11 mm on the left and ends at 110 mm, clear of the date, which starts at
    // 159 mm, and of the column titles below.
    if (!mark.isEmpty())
        band.boxes << markBox(mark, 6);
    struct Title {
        const char *name;
        double left, width;
        const char *text;
    };
    // The widths add up to 180 mm and each left edge is the sum of the widths before it.
    // dataBand() repeats these numbers, so a column moved here has to be moved there too.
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
    // buildNet() centres boxes[0] again on its own page width, so this box has to stay first.
    Box page = memo(QStringLiteral("Page"), 79, 1, 21, 5, QString(), QStringLiteral("Arial"), kCentred, false);
    page.pageFormat = QStringLiteral("第%1页");
    return Band{6, {page}};
}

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
    // The tallest box sets the row height, never less than 7 mm, and the second loop gives that
    // height to every box, so that frames and background end on one line. This has to come after
    // fitToWidth(), which settles how the long texts are set.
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
        t.rewardPenalty += r.rewards.value_or(none) + r.penalties.value_or(none);
        t.paid += r.pay.value_or(none);
    }
    return t;
}

QString totalsText(const Totals &t) {
    return QStringLiteral("工量合计：%1\n基本合计：%2\n奖扣合计：%3\n实发合计：%4")
        .arg(t.quantity.fixed2(), t.base.fixed2(), t.rewardPenalty.fixed2(), t.paid.fixed2());
}

QString titleText(const QDate &from, const QDate &to) {
    return DateText::dottedText(from) + QStringLiteral("——") + DateText::dottedText(to) + QStringLiteral("工资发放表");
}

QHash<int, QString> jobTypeNames(Database &db) {
    QHash<int, QString> classOf;
    // The LEFT JOIN keeps workers whose job type has no match; their name comes out empty.
    QSqlQuery q = db.exec(QStringLiteral("SELECT worker.id, worker_class.class_name FROM worker"
                                         " LEFT JOIN worker_class ON worker.class_worker = worker_class.class_id"));
    while (q.next())
        classOf.insert(q.value(0).toInt(), q.value(1).toString());
    return classOf;
}

void fillTempFfb(Database &db, const QList<SettleRow> &rows, const std::function<void()> &onRow) {
    // Emptying and refilling belong in one transaction, so that the old rows do not go without the
    // new ones coming in.
    db.transaction([&] {
        db.lockTable(QStringLiteral("temp_ffb"));
        db.exec(QStringLiteral("DELETE FROM temp_ffb"));
        const QHash<int, QString> classOf = jobTypeNames(db);
        QList<QVariantList> values;
        values.reserve(rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const SettleRow &r = rows[i];
            // worknum is a single-precision column: it is written as such.
            const QVariant worknum = r.workNum ? QVariant(float(r.workNum->toDouble())) : QVariant();
            // xu is the row's place in rows, counted from 1. readTempFfb() finds the row again by
            // it, so it must be given the same rows in the same order.
            values.append({i + 1, r.name, classOf.value(r.id), worknum, Money::toVariant(r.basic),
                           Money::toVariant(r.rewards), Money::toVariant(r.penalties),
                           // With net pay, what is handed over.
                           Money::toVariant(r.items.isEmpty() ? r.pay : r.net)});
            // Progress counts rows as they are prepared, with the transaction still open; the
            // insert follows as one call after the last of them.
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
const QString kUnreadableNote = QStringLiteral("金额超出范围");

// "代扣：住宿费 200.00（2026年11月）；借支余额 500.00，扣回 320.00，余 180.00"
QString itemsText(const SettleRow &r) {
    QStringList deductions;
    // Deductions are held as negative amounts and printed as positive ones, as is the repayment
    // below. Items of another kind are passed over.
    for (const NetItem &i : r.items)
        if (i.kind == NetItem::Deduction)
            deductions << QStringLiteral("%1 %2（%3）").arg(i.item, (-i.amount).fixed2(), i.when);
    // Each clause is added only when it has something to tell, so a row without any gives an empty
    // string.
    QStringList parts;
    if (!deductions.isEmpty())
        parts << QStringLiteral("代扣：") + deductions.join(QStringLiteral("、"));
    if (!r.advanceBefore.isZero())
        parts << QStringLiteral("借支余额 %1，扣回 %2，余 %3")
                     .arg(r.advanceBefore.fixed2(), (-r.repay.value_or(Money())).fixed2(), r.advanceAfter().fixed2());
    // What was carried in and what goes on, as amounts; the sheet's 欠款 and 尾数
    // cells are their differences, signed as added to the pay.
    if (!r.owedIn.isZero() || !r.owed.isZero())
        parts << (r.leaving ? QStringLiteral("欠款：上期 %1，未结清 %2") : QStringLiteral("欠款：上期 %1，转下期 %2"))
                     .arg(r.owedIn.fixed2(), r.owed.fixed2());
    if (!r.carryIn.isZero() || !r.remainder.isZero())
        parts << QStringLiteral("尾数：上期 %1，转下期 %2").arg(r.carryIn.fixed2(), r.remainder.fixed2());
    if (const QString open = r.leftOpen(); !open.isEmpty())
        parts << QStringLiteral("离职未结清：%1，以后的结算不再列出").arg(open);
    return parts.join(QStringLiteral("；"));
}
} // namespace

// jobTypes is keyed by worker id, as jobTypeNames() returns it. Pay and net stay apart here:
// buildNet() prints paid under 应发 and net under 实发工资.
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
        l.repay = r.repay;
        l.deducted = r.deducted;
        l.owing = r.owing;
        // The flag looks at both balances and not at their difference: 50.00 taken in and 50.00
        // carried on cancel out, yet the line still calls for the 欠款 column.
        l.owes = !r.owedIn.isZero() || !r.owed.isZero();
        l.carry = r.carry;
        l.net = r.net;
        l.items = itemsText(r);
        out << l;
    }
    return out;
}

// paid comes from the "real" column, which holds net for rows with items, so build() can print it
// under 实发工资 as it is. The fields that only the net sheet uses keep their defaults.
QList<Line> readTempFfb(Database &db, const QList<SettleRow> &rows) {
    QList<Line> out;
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT xu, workername, classname, worknum, bsc, jl, kf, \"real\" FROM temp_ffb ORDER BY xu, rowid"));
    while (q.next()) {
        Line l;
        const int xu = q.value(0).toInt();
        l.name = q.value(1).toString();
        l.className = q.value(2).toString();
        // The single-precision column cannot give back every amount: 1234567.89 is stored as
        // 1234567.875. The exact quantity is therefore taken from rows, and the column serves only
        // when xu lies outside 1 to rows.size().
        l.quantity = xu >= 1 && xu <= rows.size() ? rows[xu - 1].workNum : Money::fromVariant(q.value(3));
        // A double written from an amount reads back as the same decimal.
        l.base = Money::fromVariant(q.value(4));
        l.reward = Money::fromVariant(q.value(5));
        l.penalty = Money::fromVariant(q.value(6));
        l.paid = Money::fromVariant(q.value(7));
        // The table has no column for unreadable amounts, so that has to come from rows as well.
        if (xu >= 1 && xu <= rows.size() && rows[xu - 1].unreadable())
            l.note = kUnreadableNote;
        out << l;
    }
    return out;
}

// Upright A4 leaves 210 - 15 - 15 = 180 mm, which is what the fixed columns of build() add up to.
Report::PageSpec defaultSpec() {
    return Report::PageSpec{{210, 297}, {15, 15, 15, 15}};
}

Box markBox(const QString &mark, double top) {
    Box b = memo(QStringLiteral("ClosedMark"), 0, top, 110, 5, mark, QStringLiteral("宋体"),
                 Qt::AlignLeft | Qt::AlignVCenter, false);
    b.wordWrap = false;
    return b;
}

Report::Document build(const QList<Line> &lines, const QString &totals, const QString &title, const QDate &today,
                       const Report::PageSpec &spec, const QString &mark) {
    // The totals arrive as finished text and are not worked out from lines. The column positions
    // are fixed numbers that do not follow spec.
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

namespace {

// name is also the key by which netDataBand() finds a column's amount. width is a share rather
// than a final size, since netPlaces() scales it.
struct NetColumn {
    const char *name, *title;
    double width; // on the landscape page's 267 mm without 欠款
};
// netDataBand() relies on this order: entries 0 to 3 are number, name, job type and quantity, the
// last is the signing cell, and all between are money.
const NetColumn kNetColumns[] = {{"Memo6", "序号", 11},      {"Memo7", "姓名", 20},      {"Memo8", "工种", 26},
                                 {"Memo16", "工作量", 15},   {"Memo9", "基本工资", 22},  {"Memo10", "奖励", 17},
                                 {"Memo11", "扣罚", 17},     {"MemoEarned", "应发", 22}, {"MemoRepay", "借支扣回", 20},
                                 {"MemoDeduct", "代扣", 20}, {"MemoOwing", "欠款", 18},  {"MemoCarry", "尾数", 15},
                                 {"Memo12", "实发工资", 24}, {"Memo13", "签字", 38}};
// Counts from 0 and has to move along with the MemoOwing entry. It lies among the money columns,
// so leaving it out does not shift the first four.
constexpr int kOwingColumn = 10;

// The columns of the sheet: 欠款 only where some line takes a shortfall in or carries one on.
QList<NetColumn> netColumns(bool owing) {
    QList<NetColumn> out;
    for (int c = 0; c < int(std::size(kNetColumns)); ++c)
        if (owing || c != kOwingColumn)
            out << kNetColumns[c];
    return out;
}

bool anyOwes(const QList<Line> &lines) {
    return std::any_of(lines.cbegin(), lines.cend(), [](const Line &l) { return l.owes; });
}

// Each column's left edge and width on a page this wide.
QList<QPair<double, double>> netPlaces(const QList<NetColumn> &columns, double width) {
    // Scales the shares so that they fill the page exactly. With 欠款 they add up to 285, so on 267
    // mm the signing column gets 38 * 267 / 285 = 35.6 mm.
    double all = 0;
    for (const NetColumn &c : columns)
        all += c.width;
    QList<QPair<double, double>> out;
    double x = 0;
    for (const NetColumn &c : columns) {
        const double w = c.width * width / all;
        out << qMakePair(x, w);
        x += w;
    }
    return out;
}

// Draws a line of the sheet or, with totals set, the row of sums, which ignores lineNo, has no
// grey background and reads 合计 in its first cell. columns and at must match entry by entry.
Band netDataBand(const Line &l, int lineNo, const QList<NetColumn> &columns, const QList<QPair<double, double>> &at,
                 double width, bool totals) {
    Band band{7, {}};
    Box back = memo(QStringLiteral("Memo15"), 0, 0, width, 7, QString(), QStringLiteral("Arial"), Qt::AlignLeft, false);
    back.behind = true;
    if (!totals && (lineNo + 1) % 2)
        back.fill = kEvenRowGrey;
    band.boxes << back;
    auto text = [&](int c, const QString &t) {
        Box b = memo(QString::fromLatin1(columns[c].name), at[c].first, 0, at[c].second, 7, t);
        Report::fitToWidth(b);
        return b;
    };
    Box line = text(0, totals ? QStringLiteral("合计") : QString::number(lineNo));
    if (!totals)
        line.number = lineNo;
    band.boxes << line << text(1, l.name) << text(2, l.className);
    Box qty = memo(QString::fromLatin1(columns[3].name), at[3].first, 0, at[3].second, 7, moneyText(l.quantity),
                   QStringLiteral("Arial"), kRightMiddle);
    qty.shrinkToFit = true;
    if (l.quantity)
        qty.number = l.quantity->toDouble();
    band.boxes << qty;
    // Every column between the quantity and the last needs an entry here: for an absent name
    // value() returns a null pointer, which the loop below would dereference. The pointers lead
    // into l and are used only during this call.
    const QHash<QString, const std::optional<Money> *> money{
        {QStringLiteral("Memo9"), &l.base},      {QStringLiteral("Memo10"), &l.reward},
        {QStringLiteral("Memo11"), &l.penalty},  {QStringLiteral("MemoEarned"), &l.paid},
        {QStringLiteral("MemoRepay"), &l.repay}, {QStringLiteral("MemoDeduct"), &l.deducted},
        {QStringLiteral("MemoOwing"), &l.owing}, {QStringLiteral("MemoCarry"), &l.carry},
        {QStringLiteral("Memo12"), &l.net}};
    const int last = int(columns.size()) - 1;
    for (int c = 4; c < last; ++c) {
        const QString name = QString::fromLatin1(columns[c].name);
        band.boxes << moneyCell(name, at[c].first, at[c].second, *money.value(name));
    }
    // The note goes into the signing cell, which stays empty on lines without one.
    band.boxes << text(last, l.note);
    for (const Box &b : std::as_const(band.boxes))
        band.height = std::max(band.height, Report::linesHeightMm(b));
    for (Box &b : band.boxes)
        b.rect.setHeight(band.height);
    return band;
}

} // namespace

// Sums the Lines and not the settlement rows, so the totals belong to the very amounts that are
// printed. A single line that owes sets owes for the whole sheet.
NetTotals netTotals(const QList<Line> &lines) {
    NetTotals t;
    const Money none;
    for (const Line &l : lines) {
        t.quantity += l.quantity.value_or(none);
        t.base += l.base.value_or(none);
        t.rewards += l.reward.value_or(none);
        t.penalties += l.penalty.value_or(none);
        t.earned += l.paid.value_or(none);
        t.repay += l.repay.value_or(none);
        t.deducted += l.deducted.value_or(none);
        t.owing += l.owing.value_or(none);
        t.owes = t.owes || l.owes;
        t.carry += l.carry.value_or(none);
        t.net += l.net.value_or(none);
    }
    return t;
}

// Repayment and deductions share one figure: -320.00 and -200.00 show as -520.00. The 欠款 line
// appears on the same condition as the 欠款 column in buildNet().
QString netTotalsText(const NetTotals &t) {
    if (t.owes)
        return QStringLiteral("应发合计：%1\n扣回代扣：%2\n欠款合计：%3\n尾数合计：%4\n实发合计：%5")
            .arg(t.earned.fixed2(), (t.repay + t.deducted).fixed2(), t.owing.fixed2(), t.carry.fixed2(),
                 t.net.fixed2());
    return QStringLiteral("应发合计：%1\n扣回代扣：%2\n尾数合计：%3\n实发合计：%4")
        .arg(t.earned.fixed2(), (t.repay + t.deducted).fixed2(), t.carry.fixed2(), t.net.fixed2());
}

// A4 on its side leaves 297 - 15 - 15 = 267 mm, the sum of the column shares without 欠款, so these
// are then used at full size.
Report::PageSpec netSpec() {
    return Report::PageSpec{{297, 210}, {15, 15, 15, 15}};
}

Report::Document buildNet(const QList<Line> &lines, const QString &title, const QDate &today,
                          const Report::PageSpec &spec, const QString &mark) {
    const double width = spec.contentWidth();
    // Columns and places are settled once for the whole sheet and shared by the header, the lines
    // and the row of sums, which keeps them in line on every page.
    const QList<NetColumn> columns = netColumns(anyOwes(lines));
    const QList<QPair<double, double>> at = netPlaces(columns, width);
    const NetTotals sums = netTotals(lines);
    Report::BandReport r;
    r.name = QStringLiteral("工资发放表");
    r.spec = spec;
    Band title0 = titleBand(netTotalsText(sums));
    // On 267 mm this puts the box at 233 mm, so its 32 mm end 2 mm short of the right edge.
    title0.boxes[0].rect.moveLeft(width - 34);
    r.title = title0;
    Band header{18, {}};
    Box shape = memo(QStringLiteral("Shape1"), 0, 11, width, 7, QString());
    shape.fill = kHeaderYellow;
    shape.behind = true;
    header.boxes << shape;
    Box biaoti =
        memo(QStringLiteral("biaoti"), 4, 0, width - 7, 7, title, QStringLiteral("黑体"), Qt::AlignHCenter, false);
    biaoti.fontPx = 24;
    biaoti.wordWrap = false;
    header.boxes << biaoti;
    header.boxes << memo(QStringLiteral("Date"), width - 21, 6, 21, 5, DateText::shortText(today),
                         QStringLiteral("宋体"), Qt::AlignRight, false);
    if (!mark.isEmpty())
        header.boxes << markBox(mark, 6);
    for (int c = 0; c < columns.size(); ++c)
        header.boxes << memo(QString::fromLatin1(columns[c].name), at[c].first, 11, at[c].second, 7,
                             QString::fromUtf8(columns[c].title));
    r.header = header;
    r.footer = footerBand();
    // Centres the 21 mm page box: (267 - 21) / 2 = 123 mm on the page of netSpec().
    r.footer.boxes[0].rect.moveLeft((width - 21) / 2);
    for (int i = 0; i < lines.size(); ++i)
        r.rows << netDataBand(lines[i], i + 1, columns, at, width, false);
    // Under the rows, each column's sum of the cells printed above it.
    Line total;
    // The sums are set even when there are no lines, so an empty sheet still gets this row, with
    // 0.00 in its money cells. Name, job type and note stay empty.
    total.quantity = sums.quantity;
    total.base = sums.base;
    total.reward = sums.rewards;
    total.penalty = sums.penalties;
    total.paid = sums.earned;
    total.repay = sums.repay;
    total.deducted = sums.deducted;
    total.owing = sums.owing;
    total.carry = sums.carry;
    total.net = sums.net;
    // Added as the last row, so it is paged together with the lines and follows the final one.
    r.rows << netDataBand(total, 0, columns, at, width, true);
    return Report::paginate(r);
}

} // namespace PayrollSheet
