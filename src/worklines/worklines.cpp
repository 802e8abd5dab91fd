#include "worklines/worklines.h"

#include "staff/pinyin.h"

namespace WorkLines {

std::optional<Money> PriceItem::priceOn(const QString &dayText) const {
    std::optional<Money> found;
    QString best;
    for (const Rate &r : rates) {
        if (r.fromDay <= dayText && (!found || r.fromDay >= best)) {
            found = r.price;
            best = r.fromDay;
        }
    }
    return found;
}

QString PriceItem::title() const {
    const QString p = product.trimmed(), s = process.trimmed();
    if (s.isEmpty())
        return p;
    if (p.isEmpty())
        return s;
    return p + QLatin1Char(' ') + s;
}

DaySum daySum(const QList<Line> &lines) {
    DaySum s;
    for (const Line &l : lines) {
        s.quantity += l.quantity;
        s.wage += l.amount;
    }
    if (!s.quantity.isZero()) {
        // wage / quantity in ten-thousandths, half up away from zero.
        const __int128 num = __int128(s.wage.millionths()) * 10'000;
        const __int128 den = s.quantity.millionths();
        __int128 q = num / den;
        const __int128 r = num % den;
        const bool negative = (num < 0) != (den < 0);
        const __int128 twice = (r < 0 ? -r : r) * 2;
        if (twice >= (den < 0 ? -den : den))
            q += negative ? -1 : 1;
        s.price = Money::fromMillionths(std::int64_t(q) * 100);
    }
    return s;
}

QList<int> matchItems(const QList<PriceItem> &items, const QString &needle, bool withRetired) {
    const QString n = needle.trimmed();
    if (n.isEmpty())
        return {};
    QString squeezed = n;
    squeezed.remove(QLatin1Char(' '));
    // Four tiers, each in the table's order.
    QList<int> tiers[4];
    for (int i = 0; i < items.size(); ++i) {
        const PriceItem &item = items[i];
        if (item.retired && !withRetired)
            continue;
        const QString title = item.title();
        if (!item.code.isEmpty() && item.code.compare(n, Qt::CaseInsensitive) == 0)
            tiers[0] << i;
        else if (!item.code.isEmpty() && item.code.startsWith(n, Qt::CaseInsensitive))
            tiers[1] << i;
        else if (title.contains(n, Qt::CaseInsensitive) || (item.product + item.process).contains(squeezed))
            tiers[2] << i;
        else if (Pinyin::matches(item.product + item.process, squeezed) || Pinyin::matches(item.process, squeezed))
            tiers[3] << i;
    }
    return tiers[0] + tiers[1] + tiers[2] + tiers[3];
}

} // namespace WorkLines
