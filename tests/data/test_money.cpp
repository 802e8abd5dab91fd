/*
 * Checks Money through its millionths, its printed forms and its conversions from doubles, text
 * and QVariant. The table-driven tests run once per row: a slot ending in _data fills named
 * columns, and the slot of the same name without that ending fetches them. Text parsing also
 * serves as the reference for reading doubles, so both routes must agree on rounding. Text that is
 * no number yields an empty optional from parse, while a magnitude that does not fit throws
 * std::overflow_error.
 */
#include "data/money.h"

#include <QRandomGenerator>
#include <QtTest>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    // A stored double is the decimal it was written as; two decimals round half up
    // on that decimal, not on the binary value below or above it.
    void fromStoredDouble_data() {
        // Fetching goes by column name and exact type, so each row streams its values in this
        // order and wraps the count in qint64.
        QTest::addColumn<double>("stored");
        QTest::addColumn<qint64>("millionths");
        QTest::addColumn<QString>("general");
        QTest::addColumn<QString>("fixed2");
        QTest::addColumn<QString>("grouped2");
        QTest::newRow("49.995 lies below in binary") << 49.995 << qint64(49995000) << "49.995"
                                                     << "50.00"
                                                     << "50.00";
        // The nearest double is about 1.00499999999999989. Rounding that directly gives 1.00;
        // going through the decimal 1.005 gives 1.01.
        QTest::newRow("1.005 lies below in binary") << 1.005 << qint64(1005000) << "1.005"
                                                    << "1.01"
                                                    << "1.01";
        QTest::newRow("8.345") << 8.345 << qint64(8345000) << "8.345"
                               << "8.35"
                               << "8.35";
        // Ties mirror the positive side: -234.5 cents becomes -235, where adding a half and taking
        // the floor would give -234.
        QTest::newRow("negative rounds away from 0") << -2.345 << qint64(-2345000) << "-2.345"
                                                     << "-2.35"
                                                     << "-2.35";
        // The sign has to be decided after rounding: -4000 millionths rounds to zero cents, yet
        // general() still shows the minus.
        QTest::newRow("tiny negative shows no minus") << -0.004 << qint64(-4000) << "-0.004"
                                                      << "0.00"
                                                      << "0.00";
        QTest::newRow("grouped") << 1249572.155 << qint64(1249572155000) << "1249572.155"
                                 << "1249572.16"
                                 << "1,249,572.16";
        QTest::newRow("millions negative") << -1234567.5 << qint64(-1234567500000) << "-1234567.5"
                                           << "-1234567.50"
                                           << "-1,234,567.50";
        QTest::newRow("whole") << 100.0 << qint64(100000000) << "100"
                               << "100.00"
                               << "100.00";
        // The sum is 0.30000000000000004 as a double; the excess is far below half a millionth and
        // disappears.
        QTest::newRow("0.1 + 0.2 in binary") << 0.1 + 0.2 << qint64(300000) << "0.3"
                                             << "0.30"
                                             << "0.30";
        QTest::newRow("below half a millionth") << 4e-7 << qint64(0) << "0"
                                                << "0.00"
                                                << "0.00";
        QTest::newRow("half a millionth rounds up") << 5e-7 << qint64(1) << "1E-06"
                                                    << "0.00"
                                                    << "0.00";
        // Ten whole digits and six decimals make 16 digits. The millionths keep them all, while
        // general() rounds to 15.
        QTest::newRow("15 significant digits") << 1234567890.123456 << qint64(1234567890123456) << "1234567890.12346"
                                               << "1234567890.12"
                                               << "1,234,567,890.12";
        // Rounding the sixteenth digit, 6, turns every 9 before it over, which adds a whole digit
        // and leaves no decimals to print.
        QTest::newRow("carry through the 15th digit") << 9999999999.999996 << qint64(9999999999999996) << "10000000000"
                                                      << "10000000000.00"
                                                      << "10,000,000,000.00";
    }
    // Any stored double is the decimal of its shortest text, whichever way it is
    // read: typed amounts with few decimals, long fractions, large and tiny values.
    void anyDoubleIsItsShortestText() {
        // The fixed seed repeats the same sequence, so a failing value comes back on the next run.
        QRandomGenerator rng(20120524);
        for (int i = 0; i < 200000; ++i) {
            double v = 0;
            switch (i % 4) {
            case 0: // a typed amount: up to seven decimals
                // Seven decimals reach below a millionth and force rounding: 123456785 / 10^7 is
                // 12.3456785, hence 12345679 millionths.
                v = double(qint64(rng.bounded(2000000000)) - 1000000000) / std::pow(10.0, rng.bounded(8));
                break;
            case 1: // a product or quotient of such
                v = double(rng.bounded(100000)) / 100.0 * (double(rng.bounded(100000)) / 1000.0);
                break;
            case 2: // any bits of a double in the money range
                // Draws again on NaN, infinity and magnitudes over 9e12. That bound is 9e18
                // millionths, just under the qint64 limit of about 9.22e18, so neither conversion
                // should throw.
                do {
                    const quint64 bits = rng.generate64();
                    std::memcpy(&v, &bits, sizeof v);
                } while (!std::isfinite(v) || std::abs(v) > 9e12);
                break;
            default: // near the edges of millionths
                // Lands within 0.0000005 of a tie between two millionths, for example 12.5, where
                // a slip in the last binary digits would change the result.
                v = (double(rng.bounded(1000000)) + 0.5 + (rng.generateDouble() - 0.5) * 1e-6) / 1e6;
                break;
            }
            char buf[64];
            // Without a format argument to_chars writes the shortest text that reads back as the
            // same double, possibly with an exponent. It adds no terminating zero, so the length
            // comes from the returned pointer.
            const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
            const QString text = QString::fromLatin1(buf, int(end - buf));
            const auto expected = Money::parse(text);
            QVERIFY(expected);
            // Compared by hand so that the failure message can name the offending text.
            if (Money::fromDouble(v).millionths() != expected->millionths())
                QFAIL(qPrintable(text + QStringLiteral(" read as %1").arg(Money::fromDouble(v).millionths())));
        }
    }

    void fromStoredDouble() {
        QFETCH(double, stored);
        QFETCH(qint64, millionths);
        // QCOMPARE on doubles is approximate, so the round trip below accepts 0.3 for
        // 0.30000000000000004.
        const Money m = Money::fromDouble(stored);
        QCOMPARE(m.millionths(), millionths);
        QTEST(m.general(), "general");
        QTEST(m.fixed2(), "fixed2");
        QTEST(m.grouped2(), "grouped2");
        // The cents paid are the cents shown, to the last digit.
        QTEST(m.cents().fixed2(), "fixed2");
        // fixed2() alone would hide a leftover fraction: 50.001 also prints as 50.00. general()
        // would reveal it.
        QCOMPARE(m.cents().general(), Money::parse(m.fixed2()).value().general());
        // Written back, it is the double nearest the decimal: the one it came from.
        if (millionths > 10 || millionths < -10)
            QCOMPARE(m.toDouble(), stored);
    }

    void parseText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<qint64>("millionths");
        QTest::newRow("typed") << "0.045" << true << qint64(45000);
        QTest::newRow("point last") << "5." << true << qint64(5000000);
        QTest::newRow("point first") << ".5" << true << qint64(500000);
        QTest::newRow("signed") << "-3.5" << true << qint64(-3500000);
        QTest::newRow("exponent") << "1.5e3" << true << qint64(1500000000);
        QTest::newRow("small exponent") << "1E-06" << true << qint64(1);
        QTest::newRow("seventh decimal rounds half up") << "0.0000005" << true << qint64(1);
        QTest::newRow("leading zeros") << "000012.50" << true << qint64(12500000);
        // Rows that are no number carry 0 because fromText is checked against the same column.
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("lone point") << "." << false << qint64(0);
        QTest::newRow("comma") << "1,5" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        // Only ASCII digits count, although Unicode classes these characters as digits too.
        QTest::newRow("full-width digits") << "１２" << false << qint64(0);
        QTest::newRow("bare exponent") << "1e" << false << qint64(0);
    }
    void parseText() {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(qint64, millionths);
        const std::optional<Money> m = Money::parse(text);
        QCOMPARE(m.has_value(), isNumber);
        if (m)
            QCOMPARE(m->millionths(), millionths);
        // A sheet text that is no number counts 0.
        QCOMPARE(Money::fromText(text).millionths(), millionths);
    }

    void sumsAndProductsAreExact() {
        // The sum starts from a default-constructed Money, which must therefore be zero. Adding
        // plain doubles would end near 99.9999999999986.
        Money tenths;
        for (int i = 0; i < 1000; ++i)
            tenths += Money::fromDouble(0.1);
        QCOMPARE(tenths.general(), QStringLiteral("100"));
        QVERIFY((Money::fromDouble(0.7) + Money::fromDouble(0.1) + Money::fromDouble(-0.8)).isZero());
        QVERIFY((Money::fromDouble(150.7) + Money::fromDouble(0.1) - Money::fromDouble(150.8)).isZero());
        // 45000 times 1111000000 millionths, divided by a million, is exactly 49995000.
        QCOMPARE(Money::fromText(u"0.045").times(Money::fromText(u"1111")).general(), QStringLiteral("49.995"));
        QCOMPARE(Money::fromText(u"0.1").times(Money::fromText(u"3")).general(), QStringLiteral("0.3"));
        QCOMPARE(Money::fromText(u"-12.5").times(Money::fromText(u"3")).general(), QStringLiteral("-37.5"));
        // Beyond six decimals the product is rounded half up to millionths.
        QCOMPARE(Money::fromText(u"0.0015").times(Money::fromText(u"0.001")).millionths(), 2);
    }

    void valuesOutOfRangeFailInsteadOfWrapping() {
        // 1e13 would need 1e19 millionths, more than a qint64 holds.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromDouble(1e13));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromDouble(qInf()));
        // Well-formed text that is too large throws; an empty result is kept for text that is no
        // number.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::parse(u"1e400"));
        const Money big = Money::fromDouble(9e12);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, big + big);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, big.times(big));
        // A large exponent alone is no overflow: zero digits stay zero.
        QCOMPARE(Money::parse(u"0e400")->millionths(), 0);
        QCOMPARE(Money::parse(u"5e-400")->millionths(), 0);
    }

    void readFromTheFile() {
        // An empty field stays distinct from zero, whereas text that is no number, such as abc
        // below, reads as 0.
        QVERIFY(!Money::fromVariant(QVariant()).has_value());
        QCOMPARE(Money::fromVariant(QVariant(qlonglong(12)))->general(), QStringLiteral("12"));
        QCOMPARE(Money::fromVariant(QVariant(49.995))->fixed2(), QStringLiteral("50.00"));
        QCOMPARE(Money::fromVariant(QVariant(QStringLiteral("abc")))->millionths(), 0);
        QVERIFY(Money::toVariant(std::nullopt).isNull());
        QCOMPARE(Money::toVariant(Money::fromText(u"7015.2")).toDouble(), 7015.2);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
