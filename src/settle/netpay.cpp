/*
 * Rounds a payout with whole-number arithmetic, words the rounding for display, and converts dates
 * and ranges to month keys and names.
 */
#include "settle/netpay.h"

namespace NetPay {

Money roundPayout(Money due, const Settings &s) {
    if (s.unit == RoundUnit::None || due <= Money())
        return due;
    const std::int64_t step = s.unit == RoundUnit::Jiao ? Money::kScale / 10 : Money::kScale;
    const std::int64_t m = due.millionths();
    const std::int64_t whole = m / step;
    const std::int64_t rest = m % step;
    // Rounding 12.50 to 元 gives 12 whole steps and half a step left, so half up makes 13; 12.01
    // stays 12 half up but becomes 13 with Up.
    std::int64_t units = whole;
    if (s.mode == RoundMode::Up ? rest > 0 : rest * 2 >= step)
        ++units;
    return Money::fromMillionths(units * step);
}

QString roundingText(const Settings &s) {
    if (s.unit == RoundUnit::None)
        return QStringLiteral("不取整");
    return QStringLiteral("取整到%1（%2）")
        .arg(s.unit == RoundUnit::Jiao ? QStringLiteral("角") : QStringLiteral("元"),
             s.mode == RoundMode::Up ? QStringLiteral("只入不舍") : QStringLiteral("四舍五入"));
}

QString monthKey(const QDate &d) {
    return d.toString(QStringLiteral("yyyy-MM"));
}

QString monthName(const QString &key) {
    const QDate d = QDate::fromString(key + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    // A key that is no month is shown as it stands.
    return d.isValid() ? QStringLiteral("%1年%2月").arg(d.year()).arg(d.month()) : key;
}

QStringList monthsTouched(const QDate &from, const QDate &to) {
    QStringList out;
    if (!from.isValid() || !to.isValid() || from > to)
        return out;
    // Starting on the 1st matters: from 31 January, monthly steps would pass 1 March and miss that
    // month.
    for (QDate m(from.year(), from.month(), 1); m <= to; m = m.addMonths(1))
        out << monthKey(m);
    return out;
}

} // namespace NetPay
