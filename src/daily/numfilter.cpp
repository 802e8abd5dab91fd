/*
 * Guards what may enter a number edit, character by character or as a whole insertion, and
 * explains why a finished number cannot be kept. isNum holds the typing rules; filteredInsert
 * replays them over an insertion, and wholeInsert accepts that result only if nothing was dropped.
 * The two refusal functions run the Money arithmetic and turn its std::overflow_error into a
 * sentence for the user.
 */
#include "daily/numfilter.h"

#include "data/money.h"

#include <stdexcept>

#include <cmath>

namespace NumFilter {

bool isNum(const QString &text, int selStart, int selLength, QChar k) {
    const ushort c = k.unicode();
    const bool digit = c >= '0' && c <= '9';
    if (!(c == 8 || c == '.' || digit))
        return false;
    QString t = text;
    // The rules below judge the text left once the selection is gone: with ".5" selected in "1.5",
    // a new "." passes because only "1" remains.
    const int p = selStart;
    if (selLength > 0)
        t.remove(selStart, selLength);
    if (c == '.' && p == 0)
        return false;
    if (c == '.' && t.contains(QLatin1Char('.')))
        return false;
    if (c == '0' && p == 0 && !t.isEmpty())
        return false;
    if (c == '0' && t.startsWith(QLatin1Char('0')) && !t.contains(QLatin1Char('.')))
        return false;
    return true;
}

QString filteredInsert(const QString &text, int selStart, int selLength, const QString &insert, int *caret) {
    QString t = text;
    int pos = selStart;
    int sel = selLength;
    for (QChar k : insert) {
        if (k.unicode() == 8 || !isNum(t, pos, sel, k))
            continue;
        // The first accepted character replaces the selection; if none is accepted, the selected
        // text stays. Inserting "a3.b4" at the end of "12" gives "123.4" with the caret at 5.
        if (sel > 0) {
            t.remove(pos, sel);
            sel = 0;
        }
        t.insert(pos, k);
        ++pos;
    }
    if (caret)
        *caret = pos;
    return t;
}

QString asciiDigits(const QString &text) {
    QString out = text;
    for (QChar &k : out) {
        const char16_t c = k.unicode();
        if (c >= 0xFF10 && c <= 0xFF19)
            k = QChar(char16_t('0' + (c - 0xFF10)));
        else if (c == 0xFF0E)
            k = QLatin1Char('.');
    }
    return out;
}

bool wholeInsert(const QString &text, int selStart, int selLength, const QString &insert, QString *result, int *caret) {
    const QString typed = asciiDigits(insert).trimmed();
    if (typed.isEmpty())
        return false;
    int pos = selStart;
    // pos advances once per kept character, so its distance from selStart counts them: "1,234"
    // keeps 4 of 5 and is refused, leaving *result and *caret untouched.
    const QString t = filteredInsert(text, selStart, selLength, typed, &pos);
    // Each character the filter drops would change the number meant.
    if (pos - selStart != typed.size())
        return false;
    *result = t;
    *caret = pos;
    return true;
}

bool isNumberText(const QString &text) {
    int points = 0;
    for (QChar k : text) {
        if (k == QLatin1Char('.'))
            ++points;
        else if (k < QLatin1Char('0') || k > QLatin1Char('9'))
            return false;
    }
    if (points > 1)
        return false;
    // Hundreds of digits pass the filter one by one but are no number a double can hold.
    if (text.isEmpty() || text == QLatin1String("."))
        return true;
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v);
}

namespace {
QString shortened(const QString &text) {
    return text.size() > 24 ? text.left(24) + QChar(0x2026) : text;
}
const QString kRangeNote = QStringLiteral("超出金额范围（不能超过约 9.2 万亿），没有录入");
} // namespace

QString rangeRefusal(const QString &what, const QString &text) {
    try {
        // The parsed value is discarded; only whether it overflows matters. Other exceptions pass
        // through to the caller.
        Money::parse(text);
        return QString();
    } catch (const std::overflow_error &) {
        return QStringLiteral("%1 %2 %3。").arg(what, shortened(text), kRangeNote);
    }
}

QString productRefusal(const QString &price, const QString &quantity) {
    try {
        // An overflow in either conversion or in the multiplication ends in the same refusal.
        Money::fromText(price).times(Money::fromText(quantity));
        return QString();
    } catch (const std::overflow_error &) {
        return QStringLiteral("单价×工作量（%1 × %2）%3。").arg(shortened(price), shortened(quantity), kRangeNote);
    }
}

} // namespace NumFilter
