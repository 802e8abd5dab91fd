/*
 * Checks how names are found by their pinyin, from the bottom up. First come the syllables read
 * from a name, then whether a typed text matches one name, and last the step through a list of
 * names that combines pinyin with plain text search. All of it works on strings alone, so the
 * tests run without a GUI application.
 */
#include "staff/pinyin.h"
#include "staff/searchstep.h"

#include <QtTest>

class TestPinyin : public QObject {
    Q_OBJECT
private slots:
    void readings() {
        QCOMPARE(Pinyin::syllables(QStringLiteral("张三")), (QStringList{"zhang", "san"}));
        // A Latin letter keeps its place with an empty reading, so syllables still line up with
        // characters.
        QCOMPARE(Pinyin::syllables(QStringLiteral("A组李")), (QStringList{"", "zu", "li"}));
        // The dot inside a name gets no entry at all, unlike a letter: six characters give five
        // syllables.
        QCOMPARE(Pinyin::syllables(QStringLiteral("阿依·买买提")), (QStringList{"a", "yi", "mai", "mai", "ti"}));
    }

    void matches_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("found");
        // A character may be typed as itself, by its initial or by its full syllable, and the ways
        // mix freely: "zhangs" is zhang plus s. A match may begin at a later character, but not
        // inside a syllable, and may not leave a character out.
        const QString zs = QStringLiteral("张三");
        QTest::newRow("initials") << zs << "zs" << true;
        QTest::newRow("full") << zs << "zhangsan" << true;
        QTest::newRow("surname") << zs << "zhang" << true;
        QTest::newRow("full and initial") << zs << "zhangs" << true;
        QTest::newRow("initial and full") << zs << "zsan" << true;
        QTest::newRow("given name") << zs << "san" << true;
        QTest::newRow("capitals") << zs << "ZS" << true;
        QTest::newRow("character and pinyin") << zs << "张s" << true;
        QTest::newRow("not in order") << zs << "sz" << false;
        QTest::newRow("inside a syllable") << zs << "hang" << false;
        QTest::newRow("too long") << zs << "zhangsana" << false;
        QTest::newRow("three characters") << QStringLiteral("欧阳修") << "oyx" << true;
        QTest::newRow("skips a character") << QStringLiteral("欧阳修") << "ox" << false;
        QTest::newRow("latin part exact") << QStringLiteral("A组李") << "Azl" << true;
        // Case is ignored for pinyin only; a Latin letter in the name must be typed exactly.
        QTest::newRow("latin part case") << QStringLiteral("A组李") << "azl" << false;
        QTest::newRow("no Chinese") << QStringLiteral("Anna") << "anna" << false;
        // Read as a, yi, m, m, t, with the dot needing no key.
        QTest::newRow("dot passed over") << QStringLiteral("阿依·买买提") << "ayimmt" << true;
        QTest::newRow("space passed over") << QStringLiteral("张 三") << "zs" << true;
        QTest::newRow("empty") << zs << "" << false;
    }
    void matches() {
        QFETCH(QString, name);
        QFETCH(QString, needle);
        QFETCH(bool, found);
        QCOMPARE(Pinyin::matches(name, needle), found);
    }

    // The list search steps through pinyin matches as through plain ones.
    void searchStep_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("match");
        // A selection of -1 means nothing is selected, so the search begins with the first name.
        QTest::newRow("first") << -1 << "zs" << 0;
        // Both 张三 at 0 and 周顺 at 2 have the initials zs. The search starts after the selected
        // name, giving 2 from 0, and going round the end gives 0 from 2.
        QTest::newRow("next") << 0 << "zs" << 2;
        QTest::newRow("wraps") << 2 << "zs" << 0;
        QTest::newRow("full pinyin") << -1 << "lisi" << 1;
        QTest::newRow("plain text still") << -1 << "Wang" << 3;
        // Plain text search keeps its case, and a Latin name has no pinyin to fall back on, so the
        // result is -1 for no match.
        QTest::newRow("plain text case") << -1 << "wang" << -1;
    }
    void searchStep() {
        QFETCH(int, selected);
        QFETCH(QString, needle);
        QFETCH(int, match);
        const QStringList names{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("周顺"),
                                QStringLiteral("Wang")};
        QCOMPARE(SearchStep::next(names, selected, needle), match);
    }
};

QTEST_GUILESS_MAIN(TestPinyin)
#include "test_pinyin.moc"
