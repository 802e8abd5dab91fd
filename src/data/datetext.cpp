/*
 * Converts dates to text or a number and back without the user's locale.
 */
#include "data/datetext.h"

namespace DateText {

QString dayText(const QDate &d) {
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString shortText(const QDate &d) {
    return QStringLiteral("%1/%2/%3").arg(d.year()).arg(d.month()).arg(d.day());
}

int dayKey(const QDate &d) {
    // Month and day get two digits each, so keys compare in date order.
    return d.year() * 10000 + d.month() * 100 + d.day();
}

QDate fromDayText(const QString &text) {
    // Text of another form gives an invalid date.
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

QString dottedText(const QDate &d) {
    return QStringLiteral("%1.%2.%3").arg(d.year()).arg(d.month()).arg(d.day());
}

} // namespace DateText
