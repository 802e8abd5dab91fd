#pragma once

#include <QString>
#include <QStringList>

// Finding a Chinese name by its pinyin, as a clerk types it without an input
// method: 张三 by "zs", "zhangsan", "zhang", "zhangs" or "san". The readings
// come from ICU's Han-Latin transliteration, one per character, and each
// name's are kept once worked out (a search runs on every Enter).
namespace Pinyin {

// The reading of each letter or digit of the name, toneless and lower case
// ("zhang", "san"); empty for one that is no Chinese character. Dots and spaces
// between the parts of a name have none and are passed over.
QStringList syllables(const QString &name);

// Does the needle spell consecutive characters of the name, each by a leading
// part of its reading (at least its first letter), or by the character itself?
// Letters of the needle match a reading in either case; a character that has
// no reading matches only itself, exactly. Names without Chinese characters
// never match here (the plain text test is the search for them).
bool matches(const QString &name, const QString &needle);

// Forgets the cached readings (for the benchmark's cold runs).
void clearCache();

} // namespace Pinyin
