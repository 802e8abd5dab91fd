/*
 * Checks small helpers for dates, numbers, ids, key filtering and list search against literal
 * results. Most cases are rows of a slot ending in _data, which Qt Test runs first; the slot of
 * the same name then runs once per row and fetches the columns by name and type, so addColumn and
 * QFETCH must agree. The slots share no state, so a new case is usually just one more row.
 */
#include "daily/numfilter.h"
#include "data/datetext.h"
#include "data/idalloc.h"
#include "data/numtext.h"
#include "staff/searchstep.h"

#include <QtTest>

class TestTexts : public QObject {
    Q_OBJECT
private slots:
    void dateTexts() {
        const QDate d(2012, 3, 5);
        QCOMPARE(DateText::dayText(d), QStringLiteral("2012-03-05"));
        QCOMPARE(DateText::shortText(d), QStringLiteral("2012/3/5"));
        // The key is the date as one decimal number, 2012 * 10000 + 3 * 100 + 5 = 20120305, so
        // keys sort in date order.
        QCOMPARE(DateText::dayKey(d), 20120305);
        QCOMPARE(DateText::dottedText(QDate(2012, 5, 31)), QStringLiteral("2012.5.31"));
        QCOMPARE(DateText::fromDayText(QStringLiteral("2012-03-05")), d);
    }

    void general_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << 100.0 << "100";
        QTest::newRow("fraction") << 12.5 << "12.5";
        QTest::newRow("negative") << -20.0 << "-20";
        QTest::newRow("product") << 12.5 * 3 << "37.5";
        // In binary 0.1 * 3 comes out slightly above 0.3; printing all 17 digits would give
        // 0.30000000000000004.
        QTest::newRow("binary noise") << 0.1 * 3 << "0.3";
        QTest::newRow("zero") << 0.0 << "0";
        // -0.0 equals 0.0 in a comparison but keeps its sign bit, so a plain conversion could
        // print a minus.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("small") << 0.05 << "0.05";
        QTest::newRow("fifteen digits") << 123456789012.345 << "123456789012.345";
        QTest::newRow("large") << 1234567.0 << "1234567";
        QTest::newRow("tiny") << 0.000001 << "1E-06";
    }
    void general() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumText::general(value), text);
    }

    void fixedForms() {
        QCOMPARE(NumText::fixed2(0), QStringLiteral("0.00"));
        QCOMPARE(NumText::fixed2(1234.5), QStringLiteral("1234.50"));
        QCOMPARE(NumText::fixed2(-12), QStringLiteral("-12.00"));
        // Rounding to two decimals leaves zero here, and the minus has to go with the lost digits.
        QCOMPARE(NumText::fixed2(-0.001), QStringLiteral("0.00"));
        QCOMPARE(NumText::grouped2(1234.5), QStringLiteral("1,234.50"));
        QCOMPARE(NumText::grouped2(-20), QStringLiteral("-20.00"));
        QCOMPARE(NumText::general(QVariant()), QString());
        // A lone point or an empty string is no number and reads as 0 instead of failing.
        QCOMPARE(NumText::value(QStringLiteral(".")), 0.0);
        QCOMPARE(NumText::value(QString()), 0.0);
        QCOMPARE(NumText::value(QStringLiteral("10.5")), 10.5);
    }

    void lowestGap_data() {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("next");
        QTest::newRow("none") << QList<int>{} << 1;
        QTest::newRow("gap") << QList<int>{1, 2, 4} << 3;
        // Ids count from 1, so a list that starts at 2 has its gap in front.
        QTest::newRow("from two") << QList<int>{2, 3} << 1;
        QTest::newRow("full") << QList<int>{1, 2, 3} << 4;
        QTest::newRow("one to five") << QList<int>{1, 2, 3, 4, 5} << 6;
    }
    void lowestGap() {
        QFETCH(QList<int>, ids);
        QFETCH(int, next);
        QCOMPARE(IdAlloc::lowestGap(ids), next);
    }

    void classMarks() {
        IdAlloc::ClassIdMarks marks;
        marks.mark(1);
        marks.mark(3);
        QCOMPARE(marks.takeLowest(), 2);
        // takeLowest marks the id it hands out: after 2 is taken, 1 to 3 are in use and the next
        // call gives 4.
        QCOMPARE(marks.takeLowest(), 4);
        IdAlloc::ClassIdMarks full;
        for (int i = 1; i <= 1000; ++i)
            full.mark(i);
        // With 1 to 1000 all marked, 0 reports that no id is left.
        QCOMPARE(full.takeLowest(), 0);
    }

    void numFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digit") << "" << 0 << 0 << "5" << true;
        QTest::newRow("backspace") << "5" << 1 << 0 << "\b" << true;
        QTest::newRow("point first") << "" << 0 << 0 << "." << false;
        QTest::newRow("point after digit") << "10" << 2 << 0 << "." << true;
        QTest::newRow("second point") << "1.5" << 3 << 0 << "." << false;
        // The selection counts as already removed: "1.5" without its point is "15", so a new point
        // is allowed.
        QTest::newRow("point replacing the point") << "1.5" << 1 << 1 << "." << true;
        QTest::newRow("zero in front") << "5" << 0 << 0 << "0" << false;
        QTest::newRow("zero alone") << "" << 0 << 0 << "0" << true;
        QTest::newRow("second leading zero") << "0" << 1 << 0 << "0" << false;
        QTest::newRow("zero after zero point") << "0." << 2 << 0 << "0" << true;
        QTest::newRow("zero replacing all") << "55" << 0 << 2 << "0" << true;
        QTest::newRow("minus") << "" << 0 << 0 << "-" << false;
        QTest::newRow("letter") << "1" << 1 << 0 << "a" << false;
        QTest::newRow("enter") << "1" << 1 << 0 << "\r" << false;
        // This is the full-width five, a digit to Unicode but not one of the ASCII digits.
        QTest::newRow("wide digit") << "" << 0 << 0 << "５" << false;
    }
    void numFilter() {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, key);
        QFETCH(bool, accepted);
        const QChar k = key.at(0);
        QCOMPARE(NumFilter::isNum(text, selStart, selLength, k), accepted);
    }

    void pastedTextIsFiltered() {
        int caret = 0;
        // The minus, the second point and the letters are dropped one by one, leaving 1, 2, point,
        // 5 and 3, so the caret ends at 5.
        QCOMPARE(NumFilter::filteredInsert(QString(), 0, 0, QStringLiteral("-12.5.3abc"), &caret),
                 QStringLiteral("12.53"));
        QCOMPARE(caret, 5);
        QCOMPARE(NumFilter::filteredInsert(QStringLiteral("7"), 0, 1, QStringLiteral("0.05"), &caret),
                 QStringLiteral("0.05"));
        // Each zero would stand in front of the 5, so both are refused and the text stays.
        QCOMPARE(NumFilter::filteredInsert(QStringLiteral("5"), 0, 0, QStringLiteral("00"), &caret),
                 QStringLiteral("5"));
    }

    void searchStep_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("match");
        const QStringList names{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("张五"),
                                QStringLiteral("王六")};
        QTest::newRow("first from none") << names << -1 << "张" << 0;
        // The search starts below the selected row, so row 0 is passed over although it matches.
        QTest::newRow("after selected") << names << 0 << "张" << 2;
        QTest::newRow("wraps") << names << 2 << "张" << 0;
        QTest::newRow("last selected, match first") << names << 3 << "三" << 0;
        // The selected row is tried last, after the wrap, so a sole match is found again.
        QTest::newRow("only match already selected") << names << 1 << "李" << 1;
        QTest::newRow("empty needle") << names << -1 << "" << -1;
        QTest::newRow("no match") << names << -1 << "赵" << -1;
        QTest::newRow("empty list") << QStringList{} << -1 << "张" << -1;
        QTest::newRow("case sensitive") << QStringList{QStringLiteral("Anna")} << -1 << "anna" << -1;
    }
    void searchStep() {
        QFETCH(QStringList, texts);
        QFETCH(int, selected);
        QFETCH(QString, needle);
        QFETCH(int, match);
        QCOMPARE(SearchStep::next(texts, selected, needle), match);
    }
};

QTEST_GUILESS_MAIN(TestTexts)
#include "test_texts.moc"
