/*
 * Runs the pinyin search through the real main window, once for each of three pages. A temporary
 * database is filled and closed, the window is opened on it, and the page is chosen by its button.
 * Text is then typed into the page's search box, and what Enter selects is read from the page's
 * list.
 */
#include "scriptedprompter.h"
#include "shell/formmain.h"
#include "tempdb.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>
#include <memory>

// "zs" typed into the search box of each page finds 张三, and the next Enter
// the next name of those initials.
class TestPinyinSearch : public QObject {
    Q_OBJECT

private slots:
    void everyPage_data() {
        QTest::addColumn<QString>("pageButton");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("list");
        // The column holding the name differs: 0 in the staff list, 1 in the other two.
        QTest::addColumn<int>("nameColumn");
        QTest::newRow("staff") << "SpeedButton1"
                               << "edtSearch"
                               << "lvWorker" << 0;
        QTest::newRow("day") << "SpeedButton2"
                             << "edtSearch2"
                             << "lv2" << 1;
        QTest::newRow("settlement") << "SpeedButton3"
                                    << "edtSearch3"
                                    << "lv3" << 1;
    }
    void everyPage() {
        QFETCH(QString, pageButton);
        QFETCH(QString, edit);
        QFETCH(QString, list);
        QFETCH(int, nameColumn);
        TempDb t;
        t.addClass(1, QStringLiteral("车工"));
        t.addWorker(1, QStringLiteral("李四"), 1);
        // 张三 and 周顺 share the initials zs. 李四 and 王小三 stand around and between them by id as names
        // that must be passed over.
        t.addWorker(2, QStringLiteral("张三"), 1);
        t.addWorker(3, QStringLiteral("王小三"), 1);
        t.addWorker(4, QStringLiteral("周顺"), 1);
        t.closeDb();
        ScriptedPrompter prompter;
        Prompter::install(&prompter);
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(w.findChild<QToolButton *>(pageButton), Qt::LeftButton);
        auto *search = w.findChild<QLineEdit *>(edit);
        auto *view = w.findChild<QAbstractItemView *>(list);
        QVERIFY(search && view);
        const auto selected = [&] {
            QStringList names;
            // A selected table row yields one index per selected cell, so only the name column is
            // kept; otherwise one employee would show up as several texts.
            for (const QModelIndex &i : view->selectionModel()->selectedIndexes()) {
                if (i.column() == nameColumn)
                    names << i.data().toString();
            }
            return names;
        };
        QTest::mouseClick(search, Qt::LeftButton);
        QTest::keyClicks(search, QStringLiteral("zs"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(selected(), QStringList{QStringLiteral("张三")});
        // The text is unchanged, so this Enter goes on from the selected 张三 instead of finding him
        // again.
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(selected(), QStringList{QStringLiteral("周顺")});
        search->clear();
        // Two full syllables and an initial, wang, xiao and s, reach a name of three characters.
        QTest::keyClicks(search, QStringLiteral("wangxiaos"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(selected(), QStringList{QStringLiteral("王小三")});
        // The prompter lives on this function's stack, so it is taken out before it goes away.
        Prompter::install(nullptr);
    }
};

QTEST_MAIN(TestPinyinSearch)
#include "test_pinyinsearch.moc"
