/*
 * Drives the real main window, its dialogs, the help window and the message boxes through
 * simulated clicks and keys, and compares what then shows with fixed texts and sizes. A typical
 * test fills a temporary database, closes it, puts a recording prompter in place and then builds
 * the window, which opens the data itself. The window is not handed the prompter, so the prompter
 * has to exist before the window does. Widgets are found by object name, so renaming one in the
 * program breaks the tests that look it up. The data and program directories are process-wide
 * settings that outlast a test, so those that change them also put them back.
 */
#include "adjust/tformjk.h"
#include "daily/daypage.h"
#include "data/datapaths.h"
#include "data/fonts.h"
#include "scriptedprompter.h"
#include "settle/settlementpage.h"
#include "shell/formmain.h"
#include "shell/helpwindow.h"
#include "shell/translations.h"
#include "staff/staffpage.h"
#include "staff/tfmsetclass.h"
#include "staff/tfmworker.h"
#include "tempdb.h"
#include "widgets/numberedit.h"
#include "widgets/prompter.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>
#include <QtTest>
#include <memory>

namespace {
// Filters by title because the top-level list also holds the main window and its dialogs. A help
// window that is hidden but not yet deleted is left out, so the size of the result tells how many
// are open to the user.
QList<QWidget *> helpWindows() {
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == HelpWindow::title())
            out << w;
    return out;
}

// The pictures of the page shown that load; those that do not go into missing.
int imagesLoaded(QTextBrowser *browser, QStringList &missing) {
    // Counts occurrences, not files: a picture used twice on a page adds two. The caller's missing
    // list is appended to and not cleared, so one list can gather the failures of several pages.
    int n = 0;
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // A picture inside a text document is a fragment whose character format is an image
            // format; its name is the address as written in the page.
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QUrl url(f.toImageFormat().name());
            // The browser resolves a relative address against the page it is showing, so this has
            // to run before the browser moves on to another page.
            const QVariant v = browser->loadResource(QTextDocument::ImageResource, url);
            QImage img;
            if (v.canConvert<QImage>())
                img = v.value<QImage>();
            // The browser may hand back the undecoded bytes of the file instead of a picture.
            // Those are decoded here, and an address counts as missing only when this fails as
            // well.
            if (img.isNull())
                img.loadFromData(v.toByteArray());
            if (img.isNull())
                missing << browser->source().fileName() + QLatin1Char(':') + url.toString();
            else
                ++n;
        }
    return n;
}
} // namespace

// Qt Test runs the private slots in the order they stand, and a slot ending in _data supplies the
// rows for the slot of the same name. The fonts from initTestCase and the translations from
// standardBoxesSpeakChinese are not taken out again, so they stay in force for the slots that
// follow.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so that the fonts are in place before a widget is built and
    // measured.
    void initTestCase() { Fonts::install(); }

    // A file check can report fifty findings: the real box keeps its buttons on the
    // screen and puts the whole text behind its details button.
    void longErrorTextGoesBehindTheDetails() {
        // Fifty lines joined by 49 line breaks. The first one is kept at hand as the start
        // expected in the visible part and, further down, as the short text.
        QStringList findings;
        for (int i = 1; i <= 50; ++i)
            findings << QStringLiteral("第 %1 页：索引已损坏").arg(i);
        const QString text = findings.join(QLatin1Char('\n'));
        QString shown, details;
        int height = 0;
        // error() blocks until its box is closed, so the timer has to be armed first; it then
        // fires inside the box's own event loop. The captured locals are still alive there,
        // because error() has not returned yet.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->text();
            details = box->detailedText();
            height = box->sizeHint().height();
            // Without this the box would stay open and error() would not return.
            box->accept();
        });
        WidgetPrompter().error(nullptr, text);
        QCOMPARE(details, text);
        QVERIFY(shown.startsWith(findings.first()));
        // Fewer than 12 line breaks means at most 12 lines in the visible part, against the 50
        // that went in.
        QVERIFY(shown.count(QLatin1Char('\n')) < 12);
        QVERIFY2(height < 500, qPrintable(QString::number(height)));
        // A short text is shown whole, with no details.
        QCOMPARE(WidgetPrompter::boxText(findings.first()).details, QString());
    }

    // The two employees added here are the 2 in the expected status text. They are stored and the
    // database is closed before the window is built.
    void startsOnStaffPageWithDatesAndStatus() {
        TempDb t;
        t.addWorker(1, QStringLiteral("甲"));
        t.addWorker(2, QStringLiteral("乙"));
        t.closeDb();
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        // Geometry is final only once the window has been shown and laid out, so the sizes below
        // are read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Quillfen 1.44"));
        QCOMPARE(w.size(), QSize(916, 604));
        QCOMPARE(w.currentPage(), TFormMain::Page::Staff);
        QVERIFY(w.findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->isChecked());
        QCOMPARE(w.statusText(), QStringLiteral("进入员工管理界面，共有员工2人。"));
        const QDate today = QDate::currentDate();
        QCOMPARE(w.dayPage()->dtp1()->date(), today);
        // The settlement period starts as the current month so far: on the 20th it runs from the
        // 1st to the 20th.
        QCOMPARE(w.settlementPage()->dtp2()->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(w.settlementPage()->dtp3()->date(), today);
        QVERIFY(p.shown.isEmpty());

        // Positions are pixels relative to the button's parent widget, so moving a button into
        // another parent changes the number expected here.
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
            // Stops with the button's name in the message, before the null pointer would be used
            // in the next line.
            QVERIFY2(btn, b.name);
            QCOMPARE(btn->geometry().left(), b.left);
            QCOMPARE(btn->width(), b.width);
            QCOMPARE(btn->height(), 37);
            // The table holds plain UTF-8 bytes, which is why the captions are decoded with
            // fromUtf8 and the object names, being ASCII, with QLatin1String.
            QCOMPARE(btn->text(), QString::fromUtf8(b.caption));
            QCOMPARE(btn->toolTip(), QString::fromUtf8(b.tip));
        }
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("pnl12"))->height(), 53);
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("Panel1"))->width(), 147);
        QCOMPARE(w.findChild<QStatusBar *>(QStringLiteral("StatusBar1"))->height(), 22);
    }

    // The window opens within the screen's free area at any scale: as asked when
    // it fits, else shrunk (not below its least size unless the screen is
    // smaller still) and centred.
    void windowFitsTheScreen_data() {
        // available is the free area of the screen with its own origin; placed is the window
        // without its frame.
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        // The wanted place. With a frame of 16 by 40 it reaches to x = 177 + 916 + 16 = 1109 and y
        // = 140 + 604 + 40 = 784, which a 1920 by 1080 screen holds, so it is kept as it is.
        const QRect first(177, 140, 916, 604);
        QTest::newRow("a large screen") << QRect(0, 0, 1920, 1080) << first;
        // The bottom at 784 passes 768, though the size itself fits. The window keeps its size and
        // is centred in what the frame leaves: x = (1366 - 16 - 916) / 2 = 217, y = (768 - 40 -
        // 604) / 2 = 62.
        QTest::newRow("1366x768: moved up") << QRect(0, 0, 1366, 768) << QRect(217, 62, 916, 604);
        // Too small for the wanted size, so the window takes what the frame leaves, 911 - 16 = 895
        // by 512 - 40 = 472, and no room remains to centre in.
        QTest::newRow("1366x768 at 1.5") << QRect(0, 0, 911, 512) << QRect(0, 0, 895, 472);
        // Here the screen wins over the least size: 600 - 16 = 584 by 400 - 40 = 360.
        QTest::newRow("a screen under the least size") << QRect(0, 0, 600, 400) << QRect(0, 0, 584, 360);
        // The wanted place lies on the first screen, so the window is centred on this one, counted
        // from its left edge at 1366: x = 1366 + 174 = 1540, y = 190.
        QTest::newRow("a second screen on the right")
            << QRect(1366, 0, 1280, 1024) << QRect(1366 + (1264 - 916) / 2, (984 - 604) / 2, 916, 604);
    }
    void windowFitsTheScreen() {
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        // The second argument is what the window frame adds in width and height. The calculation
        // works on plain rectangles, so scales and second screens can be checked without having
        // them.
        QCOMPARE(TFormMain::fittedGeometry(QRect(177, 140, 916, 604), QSize(16, 40), available), placed);
    }

    // At its least size the tool bar, the title picture and the page buttons
    // keep apart.
    void leastSizeKeepsThingsApart() {
        TempDb t;
        t.closeDb();
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.minimumSize(), TFormMain::kMinimumSize);
        // Asks for far less than allowed; Qt holds a resize at the widget's minimum size, which is
        // what the comparison below reads back.
        w.resize(100, 100);
        QTest::qWait(20);
        QCOMPARE(w.size(), TFormMain::kMinimumSize);
        // The band left of the picture is the stretched filler only: a column
        // right of the last separator looks as it does in a wide window.
        auto *band = w.findChild<QWidget *>(QStringLiteral("pnl12"));
        // A picture of the band at its least width, kept to be compared with the same band in a
        // wide window.
        const QImage narrow = band->grab().toImage();
        w.resize(1200, 700);
        QTest::qWait(20);
        const QImage wide = band->grab().toImage();
        // Column 461, counted in logical pixels. The grabbed image is in device pixels, so the
        // column is multiplied by the image's pixel ratio before it is read.
        const int x = 444 + 19 - 2;
        for (int y = 0; y < 53; ++y)
            QCOMPARE(narrow.pixel(x * narrow.devicePixelRatio(), y), wide.pixel(x * wide.devicePixelRatio(), y));
        auto *img18 = w.findChild<QLabel *>(QStringLiteral("img18"));
        auto *settle = w.findChild<QToolButton *>(QStringLiteral("SpeedButton3"));
        // Back to the least size, where the room between picture and buttons is tightest; the band
        // comparison had left the window at 1200 by 700.
        w.resize(TFormMain::kMinimumSize);
        QTest::qWait(20);
        // Both rectangles are in the coordinates of the widget's parent, so comparing them relies
        // on the picture and the button having the same parent.
        QVERIFY(img18->geometry().top() > settle->geometry().bottom());
    }

    // A screen reader finds a window, not a filler, and a name on every field,
    // picker, list and grid.
    void controlsHaveAccessibleNames() {
        TempDb t;
        t.closeDb();
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QAccessibleInterface *main = QAccessible::queryAccessibleInterface(&w);
        QVERIFY(main);
        // The role matters as well as the name: a plain widget would be announced as a filler.
        QCOMPARE(main->role(), QAccessible::Window);
        QCOMPARE(main->text(QAccessible::Name), QStringLiteral("Quillfen 1.44"));
        // Object names on the left, spoken names on the right. The three search fields share one
        // spoken name, as do the two job-type trees, so a widget can be told apart only by its
        // object name.
        const struct {
            const char *object, *name;
        } named[] = {{"edtSearch", "搜索姓名"},  {"lvWorker", "员工"},   {"dtp1", "操作日期"},
                     {"edtSearch2", "搜索姓名"}, {"tv1", "工种"},        {"lv2", "日工资表"},
                     {"lv1", "奖励与扣罚"},      {"dtp2", "结算日期从"}, {"dtp3", "结算日期至"},
                     {"edtSearch3", "搜索姓名"}, {"tv2", "工种"},        {"lv3", "总发放表"},
                     {"lv4", "个人明细表"}};
        for (const auto &n : named) {
            QWidget *widget = w.findChild<QWidget *>(QLatin1String(n.object));
            QVERIFY2(widget, n.object);
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
            QVERIFY2(a, n.object);
            QCOMPARE(a->text(QAccessible::Name), QString::fromUtf8(n.name));
        }
        // The employee dialog is asked through the staff page; it need not be shown to have its
        // names.
        QCOMPARE(
            QAccessible::queryAccessibleInterface(w.staffPage()->workerDialog()->nameEdit())->text(QAccessible::Name),
            QStringLiteral("姓名"));
        // The reward dialog is built on its own with a default context and no owner, and its
        // fields are asked without showing it.
        AppContext ctx;
        TFormJK jk(ctx, nullptr);
        QCOMPARE(QAccessible::queryAccessibleInterface(jk.edtMoney())->text(QAccessible::Name), QStringLiteral("金额"));
        QCOMPARE(QAccessible::queryAccessibleInterface(jk.edtExpn())->text(QAccessible::Name), QStringLiteral("说明"));
    }

    // Maximised, the day grid's columns and both settlement halves use the room.
    void wideWindowUsesTheRoom() {
        TempDb t;
        t.addWorker(1, QStringLiteral("甲"));
        t.closeDb();
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The settlement page is opened first so that its summary list is laid out and the width
        // taken below is a real one.
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton3")), Qt::LeftButton);
        auto *lv3 = w.findChild<QTableView *>(QStringLiteral("lv3"));
        const int summaryBefore = lv3->width();
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
        auto *lv2 = w.findChild<QTreeView *>(QStringLiteral("lv2"));
        // Takes the widths as a list of plain numbers, a snapshot that later resizing does not
        // touch.
        const auto sections = [](const QHeaderView *h) {
            QList<int> out;
            for (int c = 0; c < h->count(); ++c)
                out << h->sectionSize(c);
            return out;
        };
        // Taken while the day page is showing and the window still has its opening size; the last
        // comparison of this test returns to these numbers.
        const QList<int> gridBefore = sections(lv2->header());
        w.resize(1800, 1000);
        QTest::qWait(50);
        const QList<int> gridAfter = sections(lv2->header());
        // What the window gained went into the columns, not into empty room.
        const auto emptyRoom = [lv2](const QList<int> &widths) {
            int sum = 0;
            for (int w : widths)
                sum += w;
            return lv2->viewport()->width() - sum;
        };
        // The window nearly doubles, from 916 to 1800, and each column has to pass one and a half
        // times its old width: one of 60 has to end above 90.
        for (int c = 0; c < gridAfter.size(); ++c)
            QVERIFY(gridAfter[c] > gridBefore[c] * 3 / 2);
        QVERIFY(emptyRoom(gridAfter) < 250);
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton3")), Qt::LeftButton);
        QTest::qWait(50);
        // The list has to gain more than 200 pixels of the 884 the window gained, as the page's
        // other half takes its share.
        QVERIFY(lv3->width() > summaryBefore + 200);
        int summarySum = 0;
        for (int c = 0; c < lv3->model()->columnCount(); ++c)
            summarySum += lv3->columnWidth(c);
        // The columns have to fill the list to within 30 pixels.
        QVERIFY(lv3->viewport()->width() - summarySum < 30);
        // Back to the first size, the columns are as they were there.
        w.resize(916, 604);
        QTest::qWait(50);
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
        QTest::qWait(20);
        // An exact match: widths worked out by scaling the current ones up and down again could
        // drift by rounding and would fail here.
        QCOMPARE(sections(lv2->header()), gridBefore);
    }

    void resizeKeepsProgressBarAndHelpPicture() {
        TempDb t;
        t.closeDb();
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // One size above the opening 916 by 604 and one below it, so both growing and shrinking
        // are covered in a single window.
        for (QSize size : {QSize(1000, 700), QSize(800, 520)}) {
            w.resize(size);
            QTest::qWait(20);
            auto *bar = w.findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
            auto *pb1 = w.progressBar();
            // The bar lies over the status bar and ends 5 pixels short of the window's right edge:
            // 995 wide at a window width of 1000, 795 at 800.
            QCOMPARE(pb1->geometry(), QRect(0, bar->geometry().top(), w.width() - 5, 22));
            auto *panel = w.findChild<QWidget *>(QStringLiteral("Panel1"));
            auto *img18 = w.findChild<QLabel *>(QStringLiteral("img18"));
            // The picture hangs from the bottom of the panel, 130 pixels up, whatever the height.
            QCOMPARE(img18->y(), panel->height() - 130);
        }
    }

    // Shift+F10 opens a list's context menu from the keyboard, as the menu key does.
    void shiftF10OpensTheContextMenu_data() {
        // The page column holds the name of the button that opens the page, not that of the page
        // itself.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("menu");
        QTest::newRow("staff list") << "SpeedButton1"
                                    << "lvWorker"
                                    << "PopupMenu1";
        QTest::newRow("day grid") << "SpeedButton2"
                                  << "lv2"
                                  << "pm1";
        QTest::newRow("settlement summary") << "SpeedButton3"
                                            << "lv3"
                                            << "pmSummary";
    }
    void shiftF10OpensTheContextMenu() {
        QFETCH(QString, page);
        QFETCH(QString, list);
        QFETCH(QString, menu);
        TempDb t;
        t.addWorker(1, QStringLiteral("甲"));
        t.closeDb();
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        // Waits for an active window, not just an exposed one, because keyboard focus needs it.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(w.findChild<QToolButton *>(page), Qt::LeftButton);
        // The three lists are different kinds of view, so they are looked up by their common base
        // class.
        auto *view = w.findChild<QAbstractItemView *>(list);
        QVERIFY(view);
        view->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), view);
        QString opened;
        // Armed before the key is sent: a menu run with exec() keeps keyClick from returning until
        // it is closed. The timer notes which menu is up and closes it.
        QTimer::singleShot(50, [&] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                opened = popup->objectName();
                popup->close();
            }
        });
        QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
        // Retries for a while, so a menu that opens without blocking is caught too. If none opens,
        // the name stays empty and the comparison fails.
        QTRY_COMPARE(opened, menu);
    }

    // The window starts on the staff page, so the settlement, day and staff buttons are pressed in
    // an order where each click is a real change of page.
    void pageButtonsSwitchPages() {
        TempDb t;
        t.closeDb();
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton3")), Qt::LeftButton);
        QCOMPARE(w.currentPage(), TFormMain::Page::Settlement);
        QCOMPARE(w.statusText(), QStringLiteral("进入结算打印界面，可以打印工资发放表、员工的个人明细表"));
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("pnlCountPage"))->isVisible());
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
        QCOMPARE(w.currentPage(), TFormMain::Page::Day);
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("pnl2"))->isVisible());
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("pnl1"))->isVisible());
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
        QCOMPARE(w.currentPage(), TFormMain::Page::Staff);
        // No employee was added, and the status text still names the number, 0.
        QCOMPARE(w.statusText(), QStringLiteral("进入员工管理界面，共有员工0人。"));
        // Changing pages with nothing edited has to ask and report nothing.
        QVERIFY(p.shown.isEmpty());
    }

    void helpWithoutManualSaysSo() {
        TempDb t;
        t.closeDb();
        ScriptedPrompter p;
        TFormMain w;
        QTemporaryDir empty;
        // Set after the window was built, so the notice below also shows that the manual is looked
        // for at the click and not at the start.
        DataPaths::setProgramDirForTest(empty.path());
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btn3")), Qt::LeftButton);
        // Put back before the comparisons: a failing one leaves the function at once and would
        // otherwise pass the empty directory on to the tests after it.
        DataPaths::setProgramDirForTest(QString());
        QCOMPARE(p.shown.size(), 1);
        QCOMPARE(p.shown[0].kind, QStringLiteral("notice"));
        // The text starts with a space, and the comparison is exact.
        QCOMPARE(p.shown[0].text, QStringLiteral(" help.chm 无法找到帮助"));
        QCOMPARE(helpWindows().size(), 0);
    }

    // The manual as built beside the program: the window opens on its first page,
    // every page's pictures load, and a second click replaces the open window.
    void helpOpensTheManualWithItsPictures() {
        TempDb t;
        t.closeDb();
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        // QF_BUILD_DIR has to be defined by the build as a string literal, as QStringLiteral takes
        // nothing else.
        DataPaths::setProgramDirForTest(QStringLiteral(QF_BUILD_DIR));
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btn3")), Qt::LeftButton);
        QVERIFY(p.shown.isEmpty());
        QList<QWidget *> open = helpWindows();
        QCOMPARE(open.size(), 1);
        // Becomes null by itself when the window is deleted, which is how the replacement is
        // noticed further down.
        QPointer<QWidget> first = open[0];
        QVERIFY(QTest::qWaitForWindowExposed(first));
        auto *browser = first->findChild<QTextBrowser *>(QStringLiteral("helpBrowser"));
        QVERIFY(browser);
        QCOMPARE(browser->source().fileName(), QStringLiteral("index.html"));
        QVERIFY(browser->toPlainText().contains(QStringLiteral("使用手册")));

        // Every page the contents link to, each with its pictures.
        QStringList pages;
        // The links are gathered before the browser leaves the contents page, since setSource
        // replaces the document they are read from.
        for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor())
                    pages << it.fragment().charFormat().anchorHref();
        // One link can span several fragments with different formats, each giving the same
        // address.
        pages.removeDuplicates();
        QVERIFY2(pages.size() >= 6, qPrintable(pages.join(QLatin1Char(' '))));
        QStringList missing;
        // The contents page's own pictures are counted first, while it is still the page shown.
        int pictures = imagesLoaded(browser, missing);
        for (const QString &page : std::as_const(pages)) {
            browser->setSource(QUrl::fromLocalFile(HelpWindow::manualDir() + QLatin1Char('/') + page));
            // A page that cannot be read leaves the browser empty, so some text is the sign that
            // the link leads somewhere.
            QVERIFY2(!browser->toPlainText().trimmed().isEmpty(), qPrintable(page));
            pictures += imagesLoaded(browser, missing);
        }
        // Failures are collected over the pages and reported together, each as page and address,
        // so one run names them all.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
        QVERIFY(pictures >= 8);

        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btn3")), Qt::LeftButton);
        // Retries because a widget may be deleted only when control returns to the event loop.
        QTRY_VERIFY(first.isNull());
        open = helpWindows();
        QCOMPARE(open.size(), 1);
        // The old window had been left on the last linked page; the new one has to begin at the
        // contents again.
        QCOMPARE(open[0]->findChild<QTextBrowser *>()->source().fileName(), QStringLiteral("index.html"));
        open[0]->close();
        DataPaths::setProgramDirForTest(QString());
    }

    // A start that could not open the database leaves every command usable: a
    // command that fails shows why and disables nothing, and no page changes.
    void failedStartLeavesNoDeadEnds() {
        QTemporaryDir dir;
        {
            // The inner block closes the file, and so writes it out, before the window tries to
            // open it.
            QFile f(dir.filePath(QStringLiteral("db.mdb")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database");
        }
        // Has to come before the window is built, since building it opens the database.
        DataPaths::setDataDir(dir.path());
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Exactly one message for the failed start, not one for each part that finds no data.
        QCOMPARE(p.texts(QStringLiteral("error")).size(), 1);
        for (const char *name : {"BtnSetClass", "btnAddWorker"}) {
            // Forgets the earlier messages, so the count after the click belongs to this command
            // alone.
            p.clear();
            QTest::mouseClick(w.findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
            QCOMPARE(p.texts(QStringLiteral("error")).size(), 1);
            QVERIFY2(w.isEnabled(), name);
            // Dialogs may exist hidden; what must not happen is that one is visible after its
            // command failed.
            for (QWidget *top : QApplication::topLevelWidgets())
                QVERIFY2(!qobject_cast<QDialog *>(top) || !top->isVisible(), name);
        }
        for (const char *name : {"SpeedButton2", "SpeedButton3"}) {
            p.clear();
            QTest::mouseClick(w.findChild<QToolButton *>(QLatin1String(name)), Qt::LeftButton);
            QCOMPARE(p.texts(QStringLiteral("error")).size(), 1);
            QCOMPARE(w.currentPage(), TFormMain::Page::Staff);
            // The click must not leave the button of the refused page pressed: the staff button
            // has to be the checked one again.
            QVERIFY2(w.findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->isChecked(), name);
            QVERIFY(w.findChild<QWidget *>(QStringLiteral("pnl1"))->isVisible());
        }
        // The maintenance commands still answer.
        QVERIFY(w.findChild<QToolButton *>(QStringLiteral("btnRe"))->isEnabled());
        DataPaths::setDataDir(QString());
    }

    // Fixed dialogs: only the close box, and a size that cannot change.
    void dialogsHaveOnlyTheCloseBox_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("font");
        QTest::newRow("employee") << "FmWorker" << QSize(257, 247) << "MS Sans Serif";
        QTest::newRow("job types") << "FmSetClass" << QSize(324, 249) << "MS Sans Serif";
        QTest::newRow("reward") << "FormJK" << QSize(429, 158) << "Tahoma";
    }
    void dialogsHaveOnlyTheCloseBox() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QString, font);
        AppContext ctx;
        // Declared before the smart pointer and therefore destroyed after it. The dialog goes
        // first and takes itself off the owner's list of children; the other way round it would be
        // deleted twice.
        QWidget owner;
        std::unique_ptr<QDialog> made;
        if (name == QLatin1String("FmWorker"))
            made = std::make_unique<TFmWorker>(ctx, &owner);
        else if (name == QLatin1String("FmSetClass"))
            made = std::make_unique<TFmSetClass>(ctx, &owner);
        else
            made = std::make_unique<TFormJK>(ctx, &owner);
        QDialog *d = made.get();
        QCOMPARE(d->objectName(), name);
        const Qt::WindowFlags f = d->windowFlags();
        // The window type shares its bits with other types, so it is compared whole under the mask
        // instead of being tested as a flag.
        QCOMPARE(f & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(f & Qt::CustomizeWindowHint);
        QVERIFY(f & Qt::WindowTitleHint);
        QVERIFY(f & Qt::WindowCloseButtonHint);
        QVERIFY(f & Qt::WindowStaysOnTopHint);
        QVERIFY(!(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(d->minimumSize(), size);
        QCOMPARE(d->maximumSize(), size);
        // family() gives the name that was asked for, so this holds even where that font is not
        // installed.
        QCOMPARE(d->font().family(), font);
        QVERIFY(!d->isModal());

        // What the window manager is told once it shows: the same smallest and largest
        // size (no resizing, no maximising) and the owner's window as its parent, so that
        // minimising it, where a manager offers that anyway, takes the owner along.
        owner.show();
        // The owner is shown first so that it has a window handle for the dialog to name as its
        // parent.
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        // A widget usually has no window handle until it is shown, so this is read only after the
        // wait.
        QWindow *shown = d->windowHandle();
        QCOMPARE(shown->minimumSize(), size);
        QCOMPARE(shown->maximumSize(), size);
        QCOMPARE(d->size(), size);
        QCOMPARE(shown->transientParent(), owner.windowHandle());
        d->hide();
    }

    // Qt's own captions come from its Chinese catalogue; a question box shows no title.
    void standardBoxesSpeakChinese() {
        // Has to succeed before a box is created, as the captions are looked up when the buttons
        // are made.
        QVERIFY(Translations::install());
        QString title;
        QStringList buttons;
        // Armed before question() blocks. It reads the box from inside, then presses No, which
        // ends the call and becomes its answer.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            box->button(QMessageBox::No)->click();
        });
        WidgetPrompter widgets;
        Prompter &real = widgets;
        const auto answer = real.question(nullptr, QStringLiteral("当前日期工资未保存,是否保存?"),
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(answer, QMessageBox::No);
        QCOMPARE(title, QStringLiteral(" "));
        // The order of the buttons follows the platform's style, so both lists are sorted before
        // they are compared.
        buttons.sort();
        QStringList expected{QStringLiteral("取消"), QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")};
        expected.sort();
        // Mnemonics differ between catalogue versions: compare the words.
        for (QString &b : buttons)
            b = b.section(QLatin1Char('('), 0, 0);
        // Keeps what stands before the bracket: 否(&N) becomes 否, while 取消 has no bracket and stays
        // whole.
        for (QString &b : expected)
            b = b.section(QLatin1Char('('), 0, 0);
        QCOMPARE(buttons, expected);

        QLineEdit edit;
        // Qt leaves this menu to the caller, so the smart pointer deletes it.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList items;
        for (QAction *a : menu->actions())
            items << a->text();
        const QString joined = items.join(QLatin1Char('|'));
        // The first word is a single character, so it matches whichever common ending the
        // catalogue gives the undo entry.
        for (const char *word : {"撤", "剪切", "复制", "粘贴"})
            QVERIFY2(joined.contains(QString::fromUtf8(word)), qPrintable(joined));
    }

    void foreignDatabaseFileOpensWithoutData() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database");
        }
        DataPaths::setDataDir(dir.path());
        ScriptedPrompter p;
        {
            TFormMain w;
            // The window is not shown: building it is enough to open the file and report.
            QCOMPARE(p.texts(QStringLiteral("error")).size(), 1);
            QVERIFY(p.texts(QStringLiteral("error")).first().contains(QStringLiteral("不是本程序的数据库")));
        }
        QFile f(path);
        // Read again only after the window is gone, so that something written while closing would
        // be noticed too.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("not a database"));
        DataPaths::setDataDir(QString());
    }
};

// Supplies a main() that creates the application object widgets need and then runs the slots. The
// moc file is included below because the test class, with its Q_OBJECT, is declared in this source
// file.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
