/*
 * Sums work lines into a table for screen and paper. compute() first adds the lines exactly, by
 * item and worker and by month, then turns the ids into texts and merges them into sorted groups,
 * and only after that rounds to cents and lays out detail, subtotal and total rows. build() draws
 * the finished rows into page bands. headers(), texts() and the width list in build() must keep
 * the same six columns in the same order.
 */
#include "worklines/outputreport.h"

#include "data/database.h"
#include "data/datetext.h"
#include "worklines/pricestore.h"

#include <QHash>
#include <QSqlQuery>
#include <map>
#include <tuple>

namespace OutputReport {
namespace {
const QString kNoJobType = QStringLiteral("未分类");

// Orders the groups by product, process, unit and then group. compute() depends on this: the rows
// of one subtotal arrive side by side, so a change in the first three fields ends it.
struct Key {
    QString product, process, unit, group;
    bool operator<(const Key &o) const {
        return std::tie(product, process, unit, group) < std::tie(o.product, o.process, o.unit, o.group);
    }
};
struct Sum {
    Money quantity, amount;
};
} // namespace

// The total row is added whatever was found, so for a range without lines rows holds just that
// one.
Result compute(Database &db, const QDate &from, const QDate &to, By by) {
    Result r;
    r.from = from;
    r.to = to;
    r.by = by;
    std::map<Key, Sum> groups;
    std::map<QString, Money> months; // "yyyy-MM" -> exact amount
    db.readSnapshot([&] {
        const QHash<int, WorkLines::PriceItem> items = PriceStore(db).itemsById();
        QHash<int, QString> groupOf; // worker id -> his name or job type
        QSqlQuery w = db.exec(QStringLiteral("SELECT w.id, w.name_worker, c.class_name FROM worker w"
                                             " LEFT JOIN worker_class c ON c.class_id = w.class_worker"
                                             " ORDER BY w.rowid"));
        while (w.next()) {
            const int id = w.value(0).toInt();
            if (groupOf.contains(id))
                continue;
            const QString job = w.value(2).isNull() ? kNoJobType : w.value(2).toString();
            groupOf.insert(id, by == By::Worker ? w.value(1).toString() : job);
        }
        struct Acc {
            Money quantity, amount;
        };
        QHash<qint64, Acc> byItemWorker;
        QHash<QString, Money> byMonth;
        const QVariantList range{DateText::dayText(from), DateText::dayText(to)};
        // Packs two ids into one hash key: item 3 and worker 7 give 3 × 4294967296 + 7 =
        // 12884901895. The cast to quint32 keeps a negative worker id from spreading its sign bits
        // over the item half.
        const auto keyOf = [](qint64 item, qint64 worker) { return (item << 32) | quint32(worker); };
        if (db.isServer()) {
            // The server groups hundreds of thousands of rows faster than it sends
            // them: each value summed exactly as whole millionths, as the money type
            // reads it, by item and worker and by month.
            db.scan(QStringLiteral("SELECT item_id, id, count(*), sum(CAST(round(quantity * 1000000) AS BIGINT)),"
                                   " sum(CAST(round(amount * 1000000) AS BIGINT)) FROM work_line"
                                   " WHERE day >= ? AND day <= ? GROUP BY item_id, id"),
                    range, [&](const Database::ScanRow &row) {
                        byItemWorker.insert(
                            keyOf(row.integer(0), row.integer(1)),
                            {Money::fromMillionths(row.integer(3)), Money::fromMillionths(row.integer(4))});
                        r.lines += int(row.integer(2));
                    });
            db.scan(QStringLiteral("SELECT substr(day, 1, 7), sum(CAST(round(amount * 1000000) AS BIGINT))"
                                   " FROM work_line WHERE day >= ? AND day <= ? GROUP BY substr(day, 1, 7)"),
                    range, [&](const Database::ScanRow &row) {
                        byMonth[row.text(0)] += Money::fromMillionths(row.integer(1));
                    });
        } else {
            // A file's engine groups by sorting every row: read straight through
            // and summed here, exactly, by item and worker and by month.
            QString lastMonth;
            // Points at the current month's sum inside byMonth, which saves a lookup per row. It
            // is fetched again at each month change, the one place in this branch where byMonth
            // can grow, so a rehash does not leave it dangling. Should a month come back later,
            // the lookup finds its earlier sum and adds on.
            Money *monthSum = nullptr;
            db.scan(
                QStringLiteral("SELECT item_id, id, day, quantity, amount FROM work_line WHERE day >= ? AND day <= ?"),
                range, [&](const Database::ScanRow &row) {
                    Acc &a = byItemWorker[keyOf(row.integer(0), row.integer(1))];
                    const Money amount = Money::fromDouble(row.real(4));
                    a.quantity += Money::fromDouble(row.real(3));
                    a.amount += amount;
                    // Rows come in day order: the month changes seldom.
                    const QString month = row.text(2).left(7);
                    if (!monthSum || month != lastMonth) {
                        lastMonth = month;
                        monthSum = &byMonth[month];
                    }
                    *monthSum += amount;
                    ++r.lines;
                });
        }
        for (auto it = byItemWorker.cbegin(); it != byItemWorker.cend(); ++it) {
            // Undoes keyOf: the high half is the item, and the low half goes back through qint32
            // to restore a negative id.
            const int itemId = int(it.key() >> 32), worker = int(qint32(quint32(it.key() & 0xffffffff)));
            const WorkLines::PriceItem item = items.value(itemId);
            // An item id that is not in the price list yields a default PriceItem, so its lines
            // still count, under a text that carries the number.
            Key k{item.id ? item.product : QStringLiteral("（已删除的项目 %1）").arg(itemId), item.process, item.unit,
                  groupOf.value(worker, QStringLiteral("（已删除的员工 %1）").arg(worker))};
            // Pairs with the same four texts add up here, as when several workers share a job
            // type.
            Sum &s = groups[k];
            s.quantity += it->quantity;
            s.amount += it->amount;
        }
        // The ordered map puts the months in time order, since yyyy-MM texts sort like dates.
        for (auto it = byMonth.cbegin(); it != byMonth.cend(); ++it)
            months[it.key()] += it.value();
    });

    // Rows by product × process, each group's cents, a subtotal of the cents above.
    Row total{Row::Total, QStringLiteral("合计"), {}, {}, {}, {}, {}};
    QString totalUnit;
    bool oneUnit = true;
    Row sub;
    bool open = false;
    const auto closeSub = [&] {
        if (!open)
            return;
        r.rows << sub;
        r.byProcess << qMakePair(sub.product + QLatin1Char(' ') + sub.process, sub.amount);
        open = false;
    };
    for (const auto &[k, s] : groups) {
        // A new unit also starts a new subtotal, so quantities in different units are not added
        // together in it.
        if (!open || sub.product != k.product || sub.process != k.process || sub.unit != k.unit) {
            closeSub();
            sub = Row{Row::Subtotal, k.product, k.process, k.unit, QStringLiteral("小计"), {}, {}};
            open = true;
        }
        // Rounding happens once, on the group's exact sum: two lines of 10.004 make 20.008 and
        // print as 20.01, while rounding each line first would give 20.00.
        const Row row{Row::Detail, k.product, k.process, k.unit, k.group, s.quantity, s.amount.cents()};
        r.rows << row;
        // Adds the row's rounded amount, not the exact one in s, so the printed column adds up.
        sub.quantity += row.quantity;
        sub.amount += row.amount;
        total.quantity += row.quantity;
        total.amount += row.amount;
        if (totalUnit.isNull())
            totalUnit = k.unit;
        oneUnit = oneUnit && totalUnit == k.unit;
    }
    // No further group comes to close the last subtotal.
    closeSub();
    total.unit = oneUnit ? totalUnit : QString();
    total.quantityShown = oneUnit;
    r.rows << total;
    // Months are rounded from their own exact sums, so they can differ by cents from the table:
    // two details of 0.005 in one month print 0.01 each and total 0.02, but the month shows 0.01.
    for (const auto &[month, amount] : months) {
        const QDate d = QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate);
        r.byMonth << qMakePair(d.isValid() ? QStringLiteral("%1年%2月").arg(d.year()).arg(d.month()) : month,
                               amount.cents());
    }
    return r;
}

QString titleText(const QDate &from, const QDate &to) {
    return DateText::dottedText(from) + QStringLiteral("——") + DateText::dottedText(to) + QStringLiteral("产量统计");
}

QStringList headers(By by) {
    return {QStringLiteral("款号/产品"), QStringLiteral("工序"),
            QStringLiteral("单位"),      by == By::Worker ? QStringLiteral("姓名") : QStringLiteral("工种"),
            QStringLiteral("数量"),      QStringLiteral("金额")};
}

QStringList texts(const Row &row) {
    return {
        row.product,        row.process, row.unit, row.group, row.quantityShown ? row.quantity.general() : QString(),
        row.amount.fixed2()};
}

Report::PageSpec defaultSpec() {
    return Report::PageSpec{{210, 297}, {20, 15, 20, 15}};
}

// Works from the finished Result without touching the database, so the same figures can be laid
// out again for another page size.
Report::Document build(const Result &result, const QDate &today, const Report::PageSpec &spec) {
    using Report::Band;
    using Report::Box;
    // Widths in proportion to the printable width (170 mm on A4).
    const QList<double> parts{40, 34, 14, 32, 24, 26};
    // The parts add up to 170, so a printable width of 85 halves each column: the first becomes 85
    // × 40 / 170 = 20.
    double partSum = 0;
    for (double p : parts)
        partSum += p;
    QList<double> widths, lefts;
    double x = 0;
    for (double p : parts) {
        lefts << x;
        widths << spec.contentWidth() * p / partSum;
        x += widths.last();
    }
    const auto cell = [&](int c, const QString &text, double height, bool header) {
        Box b;
        b.name = header ? QStringLiteral("Output.header") : QStringLiteral("Output.cell");
        b.rect = QRectF(lefts[c], 0, widths[c], height);
        b.text = text;
        b.font = QStringLiteral("宋体");
        b.fontPx = 14;
        b.frame = true;
        b.align = header ? Qt::Alignment(Qt::AlignCenter)
                         : (c >= 4 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        if (header)
            b.fill = QColor(255, 211, 38);
        return b;
    };
    Report::BandReport rep;
    rep.name = QStringLiteral("产量统计");
    rep.spec = spec;
    Box title;
    title.name = QStringLiteral("Title");
    title.rect = QRectF(0, 2, spec.contentWidth(), 9);
    title.text = titleText(result.from, result.to);
    title.font = QStringLiteral("黑体");
    title.fontPx = 24;
    title.align = Qt::AlignCenter;
    Box by;
    by.name = QStringLiteral("By");
    by.rect = QRectF(0, 12, spec.contentWidth() / 2, 5);
    by.text = result.by == By::Worker ? QStringLiteral("按员工") : QStringLiteral("按工种");
    by.font = QStringLiteral("宋体");
    Box date;
    date.name = QStringLiteral("Date");
    date.rect = QRectF(spec.contentWidth() / 2, 12, spec.contentWidth() / 2, 5);
    date.text = DateText::shortText(today);
    date.font = QStringLiteral("Arial");
    date.align = Qt::AlignRight;
    // The title reaches down to 11 and the line below it to 17, so the band of 19 leaves 2 free
    // beneath them.
    rep.title = Band{19, {title, by, date}};
    const double rowMm = 7;
    Band header{rowMm, {}};
    const QStringList heads = headers(result.by);
    for (int c = 0; c < heads.size(); ++c)
        header.boxes << cell(c, heads[c], rowMm, true);
    rep.header = header;
    Box page;
    page.name = QStringLiteral("Page");
    page.rect = QRectF(spec.contentWidth() / 2 - 15, 1, 30, 5);
    page.font = QStringLiteral("Arial");
    page.align = Qt::AlignCenter;
    page.pageFormat = QStringLiteral("%1");
    rep.footer = Band{7, {page}};
    for (const Row &row : result.rows) {
        Band b{rowMm, {}};
        const QStringList t = texts(row);
        for (int c = 0; c < t.size(); ++c) {
            Box box = cell(c, t[c], rowMm, false);
            if (row.kind != Row::Detail)
                box.fill = QColor(0xee, 0xee, 0xee);
            // Quantity and amount go to spreadsheets as numbers.
            if (c == 4 && row.quantityShown)
                box.number = row.quantity.toDouble();
            // Here the number is set in each row, while a total without a shown quantity gets none
            // in the column before.
            if (c == 5) {
                box.number = row.amount.toDouble();
                box.numberFormat = QStringLiteral("0.00");
            }
            b.boxes << box;
        }
        rep.rows << b;
    }
    return Report::paginate(rep);
}

} // namespace OutputReport
