/*
 * Formats doubles for display and reads numbers back from text. An empty text and a lone point
 * count as zero in both value() and isNumber(), so a half-typed entry is accepted.
 */
#include "data/numtext.h"

#include <QLocale>
#include <cmath>

namespace NumText {

QString general(double v) {
    if (!std::isfinite(v))
        return QString::number(v);
    if (v == 0.0)
        return QStringLiteral("0");
    const double a = std::fabs(v);
    if (a < 1e-5 || a >= 1e15) {
        QString s = QString::number(v, 'g', 15);
        return s.toUpper();
    }
    const int intDigits = static_cast<int>(std::floor(std::log10(a))) + 1;
    // Leaves 15 significant digits: 12.5 has two whole digits and gets 13 decimals, whose zeros
    // are then cut.
    const int decimals = std::max(0, 15 - intDigits);
    QString s = QString::number(v, 'f', decimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString general(const QVariant &v) {
    if (v.isNull() || !v.isValid())
        return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text that is no number is shown as it stands.
    if (!ok)
        return v.toString();
    return general(d);
}

QString fixed2(double v) {
    // Rounds the binary value, so 1.005, stored slightly below, gives 1.00 where Money::fixed2()
    // gives 1.01.
    QString s = QString::number(v, 'f', 2);
    if (s == QLatin1String("-0.00"))
        s = QStringLiteral("0.00");
    return s;
}

QString grouped2(double v) {
    QLocale c(QLocale::C);
    // The C locale leaves out group separators unless its options are reset.
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    QString s = c.toString(v, 'f', 2);
    if (s == QLatin1String("-0.00"))
        s = QStringLiteral("0.00");
    return s;
}

double value(const QString &text) {
    if (text.isEmpty() || text == QLatin1String("."))
        return 0.0;
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? d : 0.0;
}

bool isNumber(const QString &text) {
    if (text.isEmpty() || text == QLatin1String("."))
        return true;
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

} // namespace NumText
