#pragma once

#include <QString>
#include <QVariant>

namespace NumText {
// General decimal form: up to 15 significant digits, no grouping, a point only
// when there is a fraction, no trailing zeros (100, 12.5, -20, 37.5).
QString general(double v);
// A stored value as the lists show it: NULL gives empty text.
QString general(const QVariant &v);
// "0.00": exactly two decimals, no grouping.
QString fixed2(double v);
// "1,234.50": two decimals with thousands separators (report cells).
QString grouped2(double v);
// The number a sheet text denotes: empty text and a lone "." are 0.
double value(const QString &text);
// True when text denotes a number as value() reads it (empty and "." included).
bool isNumber(const QString &text);
} // namespace NumText
