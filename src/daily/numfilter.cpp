#include "daily/numfilter.h"

namespace NumFilter {

bool isNum(const QString &text, int selStart, int selLength, QChar k) {
    const ushort c = k.unicode();
    const bool digit = c >= '0' && c <= '9';
    if (!(c == 8 || c == '.' || digit))
        return false;
    QString t = text;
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

} // namespace NumFilter
