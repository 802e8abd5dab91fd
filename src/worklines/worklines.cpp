/*
 * Works out the figures of piece work without touching the database: the price that holds on a
 * day, the sums of a worker's lines, the items a typed needle means, and the shares of a team's
 * work. splitTeam and resplit both go through distribute, which rounds shares down with proportion
 * and hands the leftover to one worker. teamProblem is the gate in front of splitTeam, so a caller
 * can show its text when the split comes back empty. Divisions and roundings are done on whole
 * millionths in 128-bit integers, so no binary fraction creeps into an amount.
 */
#include "worklines/worklines.h"

#include "daily/numfilter.h"
#include "staff/pinyin.h"

namespace WorkLines {

// Days are compared as text, so they must be written in a form that sorts by date; an empty
// fromDay sorts before every day. The scan doesn't rely on the order of the rates, and of two
// rates from the same day the later in the list wins. Nothing comes back when every rate starts
// after dayText.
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

std::optional<Money> typedNumber(const QString &text) {
    QString t = NumFilter::asciiDigits(text.trimmed());
    t.remove(QLatin1Char(','));
    return Money::parse(t);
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
        // The sign comes from the operands because a small negative quotient truncates to 0 and
        // loses it.
        const bool negative = (num < 0) != (den < 0);
        const __int128 twice = (r < 0 ? -r : r) * 2;
        if (twice >= (den < 0 ? -den : den))
            q += negative ? -1 : 1;
        // One ten-thousandth is 100 millionths.
        s.price = Money::fromMillionths(std::int64_t(q) * 100);
    }
    return s;
}

namespace {
// The needle spells the process, the product, or a part of the product followed
// by the process ("cscp" for 衬衫6602 裁片: the style number in between is skipped).
bool spelled(const PriceItem &item, const QString &typed) {
    // Latin letters of a style (the T of T恤) in either case, as the readings are.
    const QString needle = typed.toLower(), product = item.product.toLower(), process = item.process.toLower();
    if (Pinyin::matches(process, needle) || Pinyin::matches(product, needle) ||
        Pinyin::matches(product + process, needle))
        return true;
    // Tries each cut of the needle into two non-empty parts, the first against the product and the
    // second against the process.
    for (qsizetype k = 1; k < needle.size(); ++k)
        if (Pinyin::matches(product, needle.left(k)) && Pinyin::matches(process, needle.mid(k)))
            return true;
    return false;
}
} // namespace

QList<int> matchItems(const QList<PriceItem> &items, const QString &needle, bool withRetired) {
    const QString n = needle.trimmed();
    if (n.isEmpty())
        return {};
    // Without its blanks the needle can run across product and process, which title() separates
    // with a space.
    QString squeezed = n;
    squeezed.remove(QLatin1Char(' '));
    // Four tiers, each in the table's order.
    QList<int> tiers[4];
    for (int i = 0; i < items.size(); ++i) {
        const PriceItem &item = items[i];
        if (item.retired && !withRetired)
            continue;
        const QString title = item.title();
        // The else-if chain puts an item only into the best tier it reaches, so no index is
        // returned twice. For "a1", code A1 lands in the first tier and A12 in the second.
        if (!item.code.isEmpty() && item.code.compare(n, Qt::CaseInsensitive) == 0)
            tiers[0] << i;
        else if (!item.code.isEmpty() && item.code.startsWith(n, Qt::CaseInsensitive))
            tiers[1] << i;
        else if (title.contains(n, Qt::CaseInsensitive) || (item.product + item.process).contains(squeezed))
            tiers[2] << i;
        else if (spelled(item, squeezed))
            tiers[3] << i;
    }
    return tiers[0] + tiers[1] + tiers[2] + tiers[3];
}

} // namespace WorkLines

namespace WorkLines {
namespace {
// value × part / whole rounded down to `unit` millionths (toward zero).
Money proportion(Money value, Money part, Money whole, std::int64_t unit) {
    // `whole` must not be zero: teamProblem demands positive weights and resplit returns early on
    // a zero sum.
    const __int128 exact = __int128(value.millionths()) * part.millionths() / whole.millionths();
    const __int128 floored = exact / unit * unit;
    return Money::fromMillionths(std::int64_t(floored));
}

QList<TeamShare> distribute(Money quantity, Money amount, const QList<std::pair<int, Money>> &weights,
                            int remainderWorker, bool splitQuantity) {
    Money whole;
    for (const auto &w : weights)
        whole += w.second;
    QList<TeamShare> out;
    Money qtyLeft = quantity, amountLeft = amount;
    qsizetype rest = -1;
    for (const auto &w : weights) {
        TeamShare s{w.first, Money(), Money()};
        // Only the first entry of the remainder worker is held back; its share is filled in after
        // the loop, once the others have been taken off. Without such an entry the leftover would
        // go to nobody.
        if (w.first == remainderWorker && rest < 0) {
            rest = out.size();
        } else {
            s.quantity = splitQuantity ? proportion(quantity, w.second, whole, 10'000) : Money();
            s.amount = proportion(amount, w.second, whole, 10'000);
            qtyLeft = qtyLeft - s.quantity;
            amountLeft = amountLeft - s.amount;
        }
        out << s;
    }
    if (rest >= 0) {
        out[rest].quantity = splitQuantity ? qtyLeft : Money();
        out[rest].amount = amountLeft;
    }
    return out;
}
} // namespace

QString splitName(Split s) {
    switch (s) {
    case Split::Equal:
        return QStringLiteral("平均");
    case Split::Shares:
        return QStringLiteral("按份数");
    case Split::Hours:
        return QStringLiteral("按工时");
    }
    return QString();
}

// Returns the text of the first problem found, or an empty string when the team can be split.
QString teamProblem(Money quantity, const QList<TeamMember> &members, int remainderWorker) {
    if (members.size() < 2)
        return QStringLiteral("集体计件至少要有两人");
    if (quantity <= Money())
        return QStringLiteral("请输入集体的数量");
    bool found = false;
    QList<int> seen;
    for (const TeamMember &m : members) {
        if (m.weight <= Money())
            return QStringLiteral("每人的份数或工时都要大于 0");
        if (seen.contains(m.workerId))
            return QStringLiteral("同一人不能出现两次");
        seen << m.workerId;
        found = found || m.workerId == remainderWorker;
    }
    if (!found)
        return QStringLiteral("请选择分得尾数的人");
    return QString();
}

QList<TeamShare> splitTeam(Money quantity, Money amount, const QList<TeamMember> &members, int remainderWorker) {
    if (!teamProblem(quantity, members, remainderWorker).isEmpty())
        return {};
    QList<std::pair<int, Money>> weights;
    for (const TeamMember &m : members)
        weights.append({m.workerId, m.weight});
    return distribute(quantity, amount, weights, remainderWorker, true);
}

QList<TeamShare> resplit(const QList<TeamShare> &shares, Money amount, int remainderWorker) {
    QList<std::pair<int, Money>> weights;
    Money quantity;
    for (const TeamShare &s : shares) {
        weights.append({s.workerId, s.quantity});
        quantity += s.quantity;
    }
    // Also covers an empty list, so shares.first() below has an element.
    if (quantity.isZero())
        return shares;
    bool found = false;
    for (const TeamShare &s : shares)
        found = found || s.workerId == remainderWorker;
    // A remainder worker without a share is replaced by the first one, so the new amount is still
    // given out in full.
    QList<TeamShare> out =
        distribute(quantity, amount, weights, found ? remainderWorker : shares.first().workerId, false);
    for (qsizetype k = 0; k < out.size(); ++k)
        out[k].quantity = shares[k].quantity;
    return out;
}

} // namespace WorkLines
