#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

// An amount or a quantity as an exact decimal: a whole number of millionths.
// The file keeps money as doubles; each is taken as the decimal it was written as
// (its shortest round-trip text), so 49.995 is 49.995 and not 49.99499999999999744,
// sums are exact and two decimals round half up on the true value.
// Digits beyond the sixth decimal are rounded half up (away from zero) on reading.
// A value beyond the range (about ±9.2 million million) throws std::overflow_error.
class Money {
public:
    static constexpr std::int64_t kScale = 1'000'000;

    constexpr Money() = default;
    static constexpr Money fromMillionths(std::int64_t m) { return Money(m); }
    // The decimal a stored double was written as. NaN and infinities throw.
    static Money fromDouble(double v);
    // A value read from the file: NULL gives nothing, a number its decimal, a text
    // that is no number 0 (as a sum in the database counts it).
    static std::optional<Money> fromVariant(const QVariant &v);
    // A decimal text ("12.5", "-3", "5.", ".5", "1e-06"); nothing when it is no number.
    static std::optional<Money> parse(QStringView text);
    // A sheet text: empty text and a lone "." are 0, and so is a text that is no number.
    static Money fromText(QStringView text);

    constexpr std::int64_t millionths() const { return m_v; }
    constexpr bool isZero() const { return m_v == 0; }
    // The double nearest the decimal: what the file stores and a spreadsheet gets.
    double toDouble() const;
    // toDouble() unless nothing: NULL.
    static QVariant toVariant(const std::optional<Money> &m);

    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money operator-() const;
    Money &operator+=(Money o) { return *this = *this + o; }
    // The exact product rounded half up to millionths (exact whenever the two
    // factors have six decimals between them, 0.045 × 1111 = 49.995).
    Money times(Money o) const;
    // Whole cents, half up (away from zero) on the exact value: what a worker is
    // paid of an amount (1.005 gives 1.01, -30.505 gives -30.51).
    Money cents() const;

    constexpr auto operator<=>(const Money &) const = default;

    // General decimal form: up to 15 significant digits, no trailing zeros, no
    // grouping, a point only when there is a fraction (100, 12.5, -20, 7015.2).
    QString general() const;
    // "0.00": two decimals rounded half up, no grouping (1.005 gives 1.01).
    QString fixed2() const;
    // "1,234.50": two decimals rounded half up, thousands separators.
    QString grouped2() const;

private:
    constexpr explicit Money(std::int64_t m) : m_v(m) {}
    std::int64_t m_v = 0;
};

Q_DECLARE_METATYPE(Money)
