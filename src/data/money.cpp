#include "data/money.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using Wide = __int128;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

[[noreturn]] void outOfRange() {
    throw std::overflow_error(QStringLiteral("金额超出范围").toStdString());
}

std::int64_t narrow(Wide v) {
    // The range is symmetric: the lowest 64-bit value is refused too, so whatever passes can be
    // negated without overflow.
    if (v > kMax || v < -kMax)
        outOfRange();
    return std::int64_t(v);
}

// The millionths a decimal denotes: digits (no sign) times ten to exp, rounded half
// up beyond the sixth decimal.
std::int64_t scaled(std::string_view digits, int exp) {
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos)
        return 0;
    // Leading zeros would count as significant digits in the size test below.
    digits.remove_prefix(first);
    const int shift = exp + 6; // the place of the last digit, counted in millionths
    Wide v = 0;
    // How many digits stand at or above the millionths place. For 1.0000005 the digits are
    // 10000005 and shift is -1, so 7 are kept, giving 1000000, and the dropped 5 rounds it up to
    // 1000001.
    const long keep = long(digits.size()) + std::min(shift, 0);
    // The largest 64-bit value has 19 digits. Testing before the loops keeps v within 128 bits and
    // stops a huge exponent from running the zero loop; narrow() settles the exact limit.
    if (keep + std::max(shift, 0) > 19)
        outOfRange();
    for (long i = 0; i < keep; ++i)
        v = v * 10 + (digits[size_t(i)] - '0');
    for (int i = 0; i < shift; ++i)
        v *= 10;
    // With keep at 0 the first digit itself decides, so 0.0000005 becomes one millionth. A
    // negative keep means less than a tenth of a millionth, which stays 0.
    if (keep >= 0 && size_t(keep) < digits.size() && digits[size_t(keep)] >= '5')
        v += 1;
    return narrow(v);
}

// Parses [sign] digits [. digits] [e [sign] digits]; at least one digit before the exponent.
std::optional<std::int64_t> parseDecimal(std::string_view s) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    std::string digits;
    int exp = 0;
    bool seenPoint = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            if (seenPoint)
                --exp;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (digits.empty())
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool minus = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        long long e = 0;
        const char *start = s.data() + i;
        const auto [end, err] = std::from_chars(start, s.data() + s.size(), e);
        // An exponent mark with no digits after it, as in "1e", is no number.
        if (end == start)
            return std::nullopt;
        // Past a few hundred places every exponent means the same: overflow or 0.
        e = err == std::errc::result_out_of_range ? 100000 : std::min(e, 100000LL);
        exp += int(minus ? -e : e);
        i = size_t(end - s.data());
    }
    // Anything left over, such as the second point of "1.2.3", rejects the whole text.
    if (i != s.size())
        return std::nullopt;
    const std::int64_t m = scaled(digits, exp);
    // The sign goes on after rounding, so halves move away from zero on both sides.
    return negative ? -m : m;
}

Wide pow10(int n) {
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// |m| rounded half up to cents, as "integer part" and two decimals.
struct Cents {
    bool negative;
    std::uint64_t whole;
    int cents;
};
Cents toCents(std::int64_t m) {
    // Adding 1 before negating keeps the lowest 64-bit value from overflowing.
    const std::uint64_t a = m < 0 ? std::uint64_t(-(m + 1)) + 1 : std::uint64_t(m);
    // A cent is 10000 millionths: 1.005 is 1005000, plus 5000 and divided gives 101 cents.
    const std::uint64_t c = (a + 5000) / 10000;
    // The sign is dropped when nothing is left, so -0.004 shows as 0.00.
    return {m < 0 && c != 0, c / 100, int(c % 100)};
}

QString twoDecimals(std::int64_t m, bool grouped) {
    const Cents c = toCents(m);
    QString whole = QString::number(c.whole);
    if (grouped) {
        // Goes from the right, so earlier insertions do not shift later places: 1234567, then
        // 1234,567, then 1,234,567.
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, QLatin1Char(','));
    }
    return (c.negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') +
           QStringLiteral("%1").arg(c.cents, 2, 10, QLatin1Char('0'));
}

} // namespace

Money Money::fromDouble(double v) {
    if (!std::isfinite(v))
        outOfRange();
    // Most stored amounts have at most six decimals: the millionths whose double is
    // v are then those of its shortest text. Below 2^50 millionths the product is
    // within a fraction of a millionth of them, and the check below is exact.
    constexpr double kFast = double(std::int64_t(1) << 50);
    if (const double scaledV = v * double(kScale); scaledV > -kFast && scaledV < kFast) {
        const std::int64_t m = std::llround(scaledV);
        if (double(m) / double(kScale) == v)
            return Money(m);
    }
    char buf[64];
    const auto [end, err] = std::to_chars(buf, buf + sizeof buf, v); // shortest round trip
    if (err != std::errc())
        outOfRange();
    return Money(*parseDecimal(std::string_view(buf, size_t(end - buf))));
}

std::optional<Money> Money::fromVariant(const QVariant &v) {
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money(narrow(Wide(v.toLongLong()) * kScale));
    default:
        return parse(v.toString().trimmed()).value_or(Money());
    }
}

std::optional<Money> Money::parse(QStringView text) {
    const QByteArray latin = text.toLatin1(); // anything outside Latin-1 becomes '?': no number
    const auto m = parseDecimal(std::string_view(latin.constData(), size_t(latin.size())));
    return m ? std::optional<Money>(Money(*m)) : std::nullopt;
}

Money Money::fromText(QStringView text) {
    if (text.isEmpty() || text == u".")
        return Money();
    return parse(text).value_or(Money());
}

double Money::toDouble() const {
    // Both are exact doubles below 2^53, and division rounds to the nearest.
    if (m_v > -(std::int64_t(1) << 53) && m_v < (std::int64_t(1) << 53))
        return double(m_v) / double(kScale);
    // Beyond 2^53 converting m_v would round once and the division again; reading the decimal text
    // rounds only once.
    const std::string text = std::to_string(m_v) + "e-6";
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
}

QVariant Money::toVariant(const std::optional<Money> &m) {
    return m ? QVariant(m->toDouble()) : QVariant();
}

Money Money::operator+(Money o) const {
    std::int64_t r;
    if (__builtin_add_overflow(m_v, o.m_v, &r))
        outOfRange();
    return Money(r);
}

Money Money::operator-(Money o) const {
    return *this + (-o);
}

Money Money::operator-() const {
    return Money(narrow(-Wide(m_v)));
}

Money Money::times(Money o) const {
    const Wide p = Wide(m_v) * Wide(o.m_v);
    const Wide a = p < 0 ? -p : p;
    // The product counts millionths of millionths, so one scale is divided out: 45000 × 1111000000
    // gives 49995000, which is 49.995. Rounding the magnitude treats both signs alike.
    const Wide q = (a + kScale / 2) / kScale;
    return Money(narrow(p < 0 ? -q : q));
}

Money Money::cents() const {
    const Cents c = toCents(m_v);
    const Wide w = Wide(c.whole * 100 + std::uint64_t(c.cents)) * 10000;
    // Rounding up to a cent can pass the limit even though m_v was within it.
    return Money(narrow(c.negative ? -w : w));
}

QString Money::general() const {
    if (m_v == 0)
        return QStringLiteral("0");
    Wide a = m_v < 0 ? -Wide(m_v) : Wide(m_v);
    if (a < 10) // below 0.00001: the scientific form, as for any tiny number
        return QString::number(toDouble(), 'g', 15).toUpper();
    // At most 15 significant digits, rounded half up; only decimals can go.
    int digits = 0;
    for (Wide t = a; t > 0; t /= 10)
        ++digits;
    if (digits > 15) {
        const Wide p = pow10(digits - 15);
        // 1234567890.123456 has 16 digits, so p is 10 and the result ends in .12346. With 19
        // digits at most, p reaches 10000 and never touches the whole part.
        a = (a + p / 2) / p * p;
    }
    const std::uint64_t whole = std::uint64_t(a / kScale);
    std::uint64_t frac = std::uint64_t(a % kScale);
    QString s = (m_v < 0 ? QStringLiteral("-") : QString()) + QString::number(whole);
    if (frac != 0) {
        // Padding to six places keeps the leading zeros: 50000 millionths become "050000", then
        // "05".
        QString f = QStringLiteral("%1").arg(frac, 6, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return s;
}

QString Money::fixed2() const {
    return twoDecimals(m_v, false);
}

QString Money::grouped2() const {
    return twoDecimals(m_v, true);
}
