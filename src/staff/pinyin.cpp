/*
 * Finds names from typed pinyin, where each character may be given as itself or by the leading
 * letters of its reading. keyOf splits a name into units and caches them, with readings from the
 * ICU transliterator; matches then tries each unit as a starting point, and spells does the
 * backtracking. Both caches are static and have no lock, so calls must stay on one thread.
 */
#include "staff/pinyin.h"

#include <QHash>
#include <QList>
#include <memory>

#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace Pinyin {

namespace {

struct Unit {
    QString text;     // the character as written (two UTF-16 units beyond the BMP)
    QString syllable; // its reading; empty when it has none
};
struct Key {
    QList<Unit> units;
    bool hasReading = false;
};

// Built on first use and kept. If ICU cannot create it, the null is kept too, and reading then
// gives empty syllables.
icu::Transliterator *transliterator() {
    static std::unique_ptr<icu::Transliterator> t = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII; Lower"), UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return t.get();
}

QHash<char32_t, QString> &readingCache() {
    static QHash<char32_t, QString> cache;
    return cache;
}
QHash<QString, Key> &keyCache() {
    static QHash<QString, Key> cache;
    return cache;
}

QString reading(char32_t c) {
    auto &cache = readingCache();
    auto it = cache.constFind(c);
    if (it != cache.cend())
        return *it;
    QString out;
    if (icu::Transliterator *t = transliterator()) {
        icu::UnicodeString s(static_cast<UChar32>(c));
        t->transliterate(s);
        std::string utf8;
        s.toUTF8String(utf8);
        for (char ch : utf8) {
            // Keeping only a to z drops anything the transliterator left unconverted. An empty
            // result is cached like any other.
            if (ch >= 'a' && ch <= 'z')
                out += QLatin1Char(ch);
        }
    }
    cache.insert(c, out);
    return out;
}

// The returned reference points into the cache: a later insert or clearCache may invalidate it.
const Key &keyOf(const QString &name) {
    auto &cache = keyCache();
    auto it = cache.constFind(name);
    if (it != cache.cend())
        return *it;
    Key key;
    for (qsizetype i = 0; i < name.size();) {
        const bool pair = name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(name.at(i), name.at(i + 1)) : name.at(i).unicode();
        const qsizetype width = pair ? 2 : 1;
        // A dot or space between the parts of a name is passed over ("阿依·买买提" by "ayimmt").
        if (!QChar::isLetterOrNumber(c)) {
            i += width;
            continue;
        }
        Unit u;
        u.text = name.mid(i, width);
        // Letters and digits of other scripts get no syllable and can be matched only as written.
        if (QChar::script(c) == QChar::Script_Han)
            u.syllable = reading(c);
        key.hasReading = key.hasReading || !u.syllable.isEmpty();
        key.units.append(u);
        i += width;
    }
    return *cache.insert(name, key);
}

// Can needle[pos..] be spelled from units[i..]? (names are a few characters long)
bool spells(const QList<Unit> &units, qsizetype i, const QString &needle, const QString &lower, qsizetype pos) {
    if (pos == needle.size())
        return true;
    if (i == units.size())
        return false;
    const Unit &u = units.at(i);
    // Compares with the needle as typed, so a Latin letter in a name is case-sensitive; syllables
    // use the lowercase copy.
    if (QStringView(needle).mid(pos).startsWith(u.text) && spells(units, i + 1, needle, lower, pos + u.text.size()))
        return true;
    const qsizetype most = qMin(u.syllable.size(), lower.size() - pos);
    // Longest prefix first, then shorter ones. For 张三 (zhang, san) and "zhs", "zhs" fails against
    // "zha", "zh" fits, and the remaining "s" begins "san".
    for (qsizetype k = most; k >= 1; --k) {
        if (QStringView(lower).mid(pos, k) == QStringView(u.syllable).left(k) &&
            spells(units, i + 1, needle, lower, pos + k))
            return true;
    }
    return false;
}

} // namespace

QStringList syllables(const QString &name) {
    QStringList out;
    for (const Unit &u : keyOf(name).units)
        out << u.syllable;
    return out;
}

bool matches(const QString &name, const QString &needle) {
    if (needle.isEmpty())
        return false;
    const Key &key = keyOf(name);
    // A name without any reading never matches, even on its own text.
    if (!key.hasReading)
        return false;
    // Folding A to Z one for one keeps both strings the same length, so one position serves both.
    QString lower = needle;
    for (QChar &c : lower) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    for (qsizetype i = 0; i < key.units.size(); ++i) {
        if (spells(key.units, i, needle, lower, 0))
            return true;
    }
    return false;
}

void clearCache() {
    readingCache().clear();
    keyCache().clear();
}

} // namespace Pinyin
