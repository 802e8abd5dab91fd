#pragma once

#include <QStringList>

namespace SearchStep {
// The list search: start after the first selected row (or before the first row),
// wrap around, at most one full turn; a case-sensitive substring test on the
// texts as they stand, or a Chinese name spelled in pinyin (Pinyin::matches).
// An empty needle matches nothing. Returns -1 for no match.
int next(const QStringList &texts, int firstSelected, const QString &needle);
} // namespace SearchStep
