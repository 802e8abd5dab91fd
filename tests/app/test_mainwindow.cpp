/*
 * Opens the real main window over a temporary data directory and checks what a user meets: layout,
 * status texts, page switching and messages. The database is prepared first, then a
 * ScriptedPrompter is created, then the window, so that messages raised during construction are
 * recorded too. Widgets are looked up by object name, which makes those names part of what the
 * tests hold fixed.
 */
#include "app/formmain.h"
#include "daily/daypage.h"
#include "data/datapaths.h"
#include "data/fonts.h"
#include "scriptedprompter.h"
#include "settle/settlementpage.h"
#include "tempdb.h"

#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots, so every window is laid out with the installed fonts.
    void initTestCase() { Fonts::install(); }

    void startsOnStaffPageWithDatesAndStatus() {
        TempDb t;
        t.addWorker(1, QStringLiteral("甲"));
        t.addWorker(2, QStringLiteral("乙"));
        t.closeDb();
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        // Geometry and visibility are only settled once the window is on screen, so the checks
        // wait for that.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Quillfen 1.44"));
        QCOMPARE(w.size(), QSize(916, 604));
        QCOMPARE(w.currentPage(), TFormMain::Page::Staff);
        QVERIFY(w.findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->isChecked());
        // The 2 is the number of workers added above.
        QCOMPARE(w.statusText(), QStringLiteral("进入员工管理界面，共有员工2人。"));
        const QDate today = QDate::currentDate();
        QCOMPARE(w.dayPage()->dtp1()->date(), today);
        // The settlement period starts out as the first of the current month up to today.
        QCOMPARE(w.settlementPage()->dtp2()->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(w.settlementPage()->dtp3()->date(), today);
        // A normal start must not raise any message.
        QVERIFY(p.shown.isEmpty());

        // Pixel positions are fixed on purpose, and neighbours overlap slightly: btn3 covers 7 to
        // 89 and btnClose starts at 89, while btnZip reaches 285 and btnBack starts at 282.
        const struct {
            const char *name;
            int left, width;
            const char *caption, *tip;
        } buttons[] = {{"btn3", 7, 83, "帮助", "帮助及视频演示"},
                       {"btnClose", 89, 83, "关闭", "退出工资系统"},
                       {"btnZip", 204, 82, "压缩", "压缩优化数据库"},
                       {"btnBack", 282, 84, "备份", "备份数据库"},
                       {"btnRe", 362, 83, "恢复", "恢复数据库"}};
        for (const auto &b : buttons) {
            auto *btn = w.findChild<QToolButton *>(QLatin1String(b.name));
            // Stops at a missing button and names it, before the null pointer would be used.
            QVERIFY2(btn, b.name);
            QCOMPARE(btn->geometry().left(), b.left);
            QCOMPARE(btn->width(), b.width);
            QCOMPARE(btn->height(), 37);
            QCOMPARE(btn->text(), QString::fromUtf8(b.caption));
            QCOMPARE(btn->toolTip(), QString::fromUtf8(b.tip));
        }
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("pnl12"))->height(), 53);
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("Panel1"))->width(), 147);
        QCOMPARE(w.findChild<QStatusBar *>(QStringLiteral("StatusBar1"))->height(), 22);
    }

    void resizeKeepsProgressBarAndHelpPicture() {
        TempDb t;
        t.closeDb();
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // One size is larger and one smaller than the initial 916 by 604, so both growing and
        // shrinking are covered.
        for (QSize size : {QSize(1000, 700), QSize(800, 520)}) {
            w.resize(size);
            // Lets the event loop deliver the resize and redo the layout before anything is
            // measured.
            QTest::qWait(20);
            auto *bar = w.findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
            auto *pb1 = w.progressBar();
            // The bar lies over the status bar and ends 5 pixels short of the right edge: 995 wide
            // in a window of 1000.
            QCOMPARE(pb1->geometry(), QRect(0, bar->geometry().top(), w.width() - 5, 22));
            auto *panel = w.findChild<QWidget *>(QStringLiteral("Panel1"));
            auto *img18 = w.findChild<QLabel *>(QStringLiteral("img18"));
            // The picture keeps its distance from the bottom of the panel, so its top moves with
            // the panel's height.
            QCOMPARE(img18->y(), panel->height() - 130);
        }
    }

    void pageButtonsSwitchPages() {
        TempDb t;
        t.closeDb();
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The window starts on the staff page, so the order settlement, day, staff makes every
        // click a real change.
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton3")), Qt::LeftButton);
        QCOMPARE(w.currentPage(), TFormMain::Page::Settlement);
        QCOMPARE(w.statusText(), QStringLiteral("进入结算打印界面，可以打印工资发放表、员工的个人明细表"));
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("pnlCountPage"))->isVisible());
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
        QCOMPARE(w.currentPage(), TFormMain::Page::Day);
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("pnl2"))->isVisible());
        // Showing one page must also hide the one before it, not just cover it.
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("pnl1"))->isVisible());
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
        QCOMPARE(w.currentPage(), TFormMain::Page::Staff);
        // With no workers added, coming back to the staff page reports a count of 0.
        QCOMPARE(w.statusText(), QStringLiteral("进入员工管理界面，共有员工0人。"));
        QVERIFY(p.shown.isEmpty());
    }

    void helpWithoutFileSaysSo() {
        TempDb t;
        t.closeDb();
        ScriptedPrompter p;
        TFormMain w;
        // Removed after the window exists but before the click, so the notice depends on the file
        // being absent when help is asked for.
        QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/help.chm"));
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btn3")), Qt::LeftButton);
        QCOMPARE(p.shown.size(), 1);
        QCOMPARE(p.shown[0].kind, QStringLiteral("notice"));
        // The leading space belongs to the expected text.
        QCOMPARE(p.shown[0].text, QStringLiteral(" help.chm 无法找到帮助"));
    }

    void foreignDatabaseFileOpensWithoutData() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        {
            // The inner scope closes the file, so its bytes are on disk before the window looks at
            // it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database");
        }
        // This setting outlives the window, so it is put back at the end of the slot.
        DataPaths::setDataDir(dir.path());
        ScriptedPrompter p;
        {
            // Construction alone must report the file, exactly once; the window is never shown.
            TFormMain w;
            QCOMPARE(p.texts(QStringLiteral("error")).size(), 1);
            QVERIFY(p.texts(QStringLiteral("error")).first().contains(QStringLiteral("不是本程序的数据库")));
        }
        // Read after the window is destroyed, so a write made on closing would be noticed as well.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("not a database"));
        // The temporary directory is deleted when the slot ends, and later code must not be left
        // pointing at it.
        DataPaths::setDataDir(QString());
    }
};

// Real widgets need a full QApplication, unlike the tests that run with the guiless main.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
