/*
 * Steps a circular search through a list: the row after the start is tried first and the start row
 * last, so passing each hit back in walks through all matches.
 */
#include "staff/searchstep.h"

#include "staff/pinyin.h"

namespace SearchStep {

int next(const QStringList &texts, int firstSelected, const QString &needle) {
    const int n = static_cast<int>(texts.size());
    if (needle.isEmpty() || n == 0)
        return -1;
    int s = firstSelected;
    for (int i = 0; i < n; ++i) {
        ++s;
        if (s >= n)
            s = 0;
        if (texts.at(s).contains(needle, Qt::CaseSensitive) || Pinyin::matches(texts.at(s), needle))
            return s;
    }
    return -1;
}

} // namespace SearchStep
