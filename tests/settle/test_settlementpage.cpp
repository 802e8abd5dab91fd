/*
 * Drives the settlement page through a real main window, with mouse clicks and key presses, and
 * checks what its widgets then show. Most tests build a Window, which fills a temporary database,
 * sets the date range to May 2012 and usually enters the page. From there, a tree node picks the
 * employees in lv3, a row in lv3 fills the detail in lv4, and a date change recomputes the
 * summary. Expected rows are strings with cells joined by "|", so the figures trace back to the
 * fixture's records. Layout tests measure column widths and font metrics instead.
 */
#include "data/database.h"
#include "data/fonts.h"
#include "scriptedprompter.h"
#include "settle/closingstore.h"
#include "settle/settlementpage.h"
#include "settlefixture.h"
#include "shell/formmain.h"
#include "support/tempdb.h"
#include "widgets/elidedlabel.h"
#include "widgets/icons.h"

#include "listtexts.h"
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <QtTest>
#include <memory>

namespace {

QStringList column(const QTableView *list, int c) {
    QStringList out;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        out << cellText(list, r, c);
    return out;
}

// QIcon has no equality operator, so both icons are rendered at the same size and compared pixel
// by pixel. The size must be one at which the candidates look different, otherwise two distinct
// icons would count as equal.
bool sameIcon(const QIcon &a, const QIcon &b, QSize size) {
    return a.pixmap(size).toImage() == b.pixmap(size).toImage();
}

// The row icons of lv3 as indexes into il2.
QList<int> rowIcons(const QTableView *list) {
    QList<int> out;
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        // A row whose picture matches none of the three icons gives -1, so a missing or foreign
        // icon fails the comparison instead of passing as index 0. The inner loop stops at the
        // first match.
        int found = -1;
        for (int i = 0; i < 3 && found < 0; ++i) {
            if (sameIcon(list->model()->index(r, 0).data(Qt::DecorationRole).value<QIcon>(), Icons::il2(i),
                         QSize(16, 20)))
                found = i;
        }
        out << found;
    }
    return out;
}

// The cells are number, name, quantity, basic wage, bonus, deduction and amount paid. An amount
// paid of zero is blank: 100 - 100 in row 2 shows nothing. A recorded wage of 0 still shows as "0"
// in row 4, while row 6 has no records and stays blank. The paid column adds up to 31 + 80.5 - 20
// = 91.50, the total expected in lblHe1.
const QStringList kMayAll{"1|张三|15.5|31|||31", "2|李四||100||-100|", "3|王五|||80.5||80.5",
                          "4|赵六||0|||",        "5|钱七||||-20|-20",  "6|孙八|||||"};

// The main window on the fixture, the range set to May 2012, on the settlement page.
struct Window {
    // Members are destroyed in reverse order, so the main window goes first, while the prompter
    // and the temporary database still exist. Keep w declared after both.
    TempDb t;
    ScriptedPrompter prompter;
    std::unique_ptr<TFormMain> w;
    SettlementPage *page = nullptr;
    QTreeWidget *tv2 = nullptr;
    QTableView *lv3 = nullptr, *lv4 = nullptr;
    QLabel *lblHe1 = nullptr, *lblMxName = nullptr;
    QPushButton *btnPr2 = nullptr;

    // With enter set to false the page is left unentered, so a test can change the data or the
    // dates before the first computation. The range is set before entering, so the first summary
    // already covers May.
    explicit Window(bool enter = true) {
        fillSettleFixture(t);
        // The fixture is written through the TempDb connection, which is closed before the main
        // window is created. Later changes to the data go through the window's own database().
        t.closeDb();
        w = std::make_unique<TFormMain>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        page = w->settlementPage();
        // The widgets are found by object name, and findChild returns null for a name it does not
        // find. Renaming one of them in the page therefore breaks the tests that use its pointer.
        tv2 = page->findChild<QTreeWidget *>(QStringLiteral("tv2"));
        lv3 = page->findChild<QTableView *>(QStringLiteral("lv3"));
        lv4 = page->findChild<QTableView *>(QStringLiteral("lv4"));
        lblHe1 = page->findChild<QLabel *>(QStringLiteral("lblHe1"));
        lblMxName = page->findChild<QLabel *>(QStringLiteral("lblMxName"));
        btnPr2 = page->findChild<QPushButton *>(QStringLiteral("btnPr2"));
        page->dtp2()->setDate(QDate(2012, 5, 1));
        page->dtp3()->setDate(QDate(2012, 5, 31));
        if (enter)
            enterPage();
    }
    // Goes through the toolbar button rather than a direct call, so the page switch and the work
    // done on entering are both exercised.
    void enterPage() {
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("SpeedButton3")), Qt::LeftButton);
        QCOMPARE(w->currentPage(), TFormMain::Page::Settlement);
    }
    void clickNode(QTreeWidgetItem *item) {
        // visualItemRect is in viewport coordinates, which is why the click goes to the viewport
        // and not to the tree. It is empty for an item hidden under a collapsed parent, so
        // clicking a child relies on the top node being expanded.
        QTest::mouseClick(tv2->viewport(), Qt::LeftButton, {}, tv2->visualItemRect(item).center());
    }
    void clickRow(int row) {
        QTest::mouseClick(lv3->viewport(), Qt::LeftButton, {}, lv3->visualRect(lv3->model()->index(row, 1)).center());
    }
    // One step of a date picker's section by the arrow keys, as on the keyboard.
    static void stepDate(QDateTimeEdit *dtp, QDateTimeEdit::Section section, Qt::Key key) {
        // The current section decides what one key press changes: Down on the day turns 31 May
        // into 30 May, and Up on the year turns 2012 into 2013.
        dtp->setFocus();
        dtp->setCurrentSection(section);
        QTest::keyClick(dtp, key);
    }
};

} // namespace

// Each test sets up its own database and window, so a test may drop tables or rename employees
// without affecting the others.
class TestSettlementPage : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The fonts have to be in place before a window is built, because
    // several tests compare text widths with column widths and expect exact pixel sizes.
    void initTestCase() { Fonts::install(); }

    // A date typed in full over a picker's text is taken whole, year included.
    void pickersTakeATypedDateWhole() {
        // The page is not entered, so the typing is tested on the pickers alone. Ctrl+A selects
        // the whole text, and the date is typed without leading zeros, as a user would write it.
        Window f(false);
        for (QDateTimeEdit *dtp : {f.page->dtp2(), f.page->dtp3()}) {
            dtp->setFocus();
            QTest::keyClick(dtp, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dtp, QStringLiteral("2025/3/4"));
            QCOMPARE(dtp->date(), QDate(2025, 3, 4));
        }
    }

    void enteringBuildsTreeAndSummary() {
        Window f(false);
        // Before the tree exists a date change computes nothing.
        Window::stepDate(f.page->dtp3(), QDateTimeEdit::DaySection, Qt::Key_Down);
        QCOMPARE(f.lv3->model()->rowCount(), 0);
        QCOMPARE(f.lblHe1->text(), QStringLiteral("合计:"));
        // The key press above moved the end to 30 May. It is put back so that the summary after
        // entering matches kMayAll, which includes the records of 31 May.
        f.page->dtp3()->setDate(QDate(2012, 5, 31));

        f.enterPage();
        QCOMPARE(f.tv2->topLevelItemCount(), 1);
        QTreeWidgetItem *top = f.tv2->topLevelItem(0);
        QCOMPARE(top->text(0), QStringLiteral("全部工种"));
        QStringList children;
        for (int i = 0; i < top->childCount(); ++i) {
            children << top->child(i)->text(0);
            QVERIFY(sameIcon(top->child(i)->icon(0), Icons::il1(2), QSize(16, 24)));
        }
        // The job types come between the top node and the closing 未分类 node. Two of them bear the
        // names 全部工种 and 未分类 on purpose, so a node cannot be told apart by its text alone, and one
        // contains apostrophes to test how the name reaches the statements.
        QCOMPARE(children, (QStringList{"木工", "O'Brien's 组", "全部工种", "未分类", "空工种", "未分类"}));
        QVERIFY(top->isExpanded());
        QCOMPARE(f.tv2->currentItem(), top);
        QVERIFY(sameIcon(top->icon(0), Icons::il1(0), QSize(16, 24)));

        QCOMPARE(tableRowTexts(f.lv3), kMayAll);
        // The ids follow the displayed rows, not numeric order: row 0 is employee 3. Tests that
        // change 张三 in the database therefore use id 3.
        QCOMPARE(f.page->workerIds(), (QList<int>{3, 1, 2, 5, 4, 6}));
        QCOMPARE(f.lblHe1->text(), QStringLiteral("实发合计:91.50"));
        QCOMPARE(rowIcons(f.lv3), (QList<int>{0, 0, 0, 0, 0, 0}));
        QCOMPARE(f.lblMxName->text(), QStringLiteral("个人明细表"));
        QVERIFY(!f.btnPr2->isEnabled());
        QVERIFY(!f.w->progressBar()->isVisible());
        // overrideCursor() is null when no override is set, so this shows that a wait cursor set
        // during the computation was also taken back.
        QVERIFY(!QGuiApplication::overrideCursor());

        const char *titles3[] = {"序号", "姓名", "工作量", "基本工资", "奖励", "扣罚", "实发工资"};
        for (int c = 0; c < 7; ++c) {
            QCOMPARE(f.lv3->model()->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(titles3[c]));
            const Qt::Alignment align(f.lv3->model()->index(0, c).data(Qt::TextAlignmentRole).toInt());
            // The number and name columns are not right-aligned; the five columns from the
            // quantity onwards are.
            QCOMPARE(bool(align & Qt::AlignRight), c >= 2);
        }
        const char *titles4[] = {"日期", "类型", "工作量", "金额", "说明"};
        for (int c = 0; c < 5; ++c)
            QCOMPARE(f.lv4->model()->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(titles4[c]));
        QCOMPARE(f.tv2->width(), 96);
        // The summary half is as wide as its columns and the scroll bar; the detail has the rest.
        QCOMPARE(f.lv3->width(), 366);
        QCOMPARE(f.lblMxName->width(), 131);
    }

    // Forty employees with large sums at the window's first size: the list scrolls
    // down, and every column with its whole figures and the row numbers is in sight.
    void everyFigureShowsAtTheWindowSize() {
        TempDb t;
        // One transaction covers all 960 inserts (40 employees with 24 records each, counting the
        // employee), which saves a commit per record.
        t.db().transaction([&t] {
            for (int id = 1; id <= 40; ++id) {
                // One name has three characters, so that the name column is also measured with
                // something longer than the usual short ones.
                t.addWorker(id, id == 7 ? QStringLiteral("欧阳娜") : QStringLiteral("张%1").arg(id));
                // A month of ordinary days adding up to large sums: 12358.25 and 33476.04.
                for (int day = 1; day <= 20; ++day)
                    t.addSalary(id, QStringLiteral("2012-05-%1").arg(day + 4, 2, 10, QLatin1Char('0')),
                                QStringLiteral("计件"), 2.71, 617.5, 1673.8);
                t.addSalary(id, QStringLiteral("2012-05-30"), QStringLiteral("月固定工资"), 0, 8.25, 0.04);
                t.addJk(2 * id - 1, id, 360.5, QStringLiteral("2012-05-03"), QStringLiteral("全勤奖励，另有加班"));
                t.addJk(2 * id, id, -360.5, QStringLiteral("2012-05-04"), QStringLiteral("迟到"));
            }
        });
        t.closeDb();
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), QSize(916, 604));
        SettlementPage *page = w.settlementPage();
        page->dtp2()->setDate(QDate(2012, 5, 1));
        page->dtp3()->setDate(QDate(2012, 5, 31));
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton3")), Qt::LeftButton);
        auto *lv3 = page->findChild<QTableView *>(QStringLiteral("lv3"));
        auto *lv4 = page->findChild<QTableView *>(QStringLiteral("lv4"));
        QCOMPARE(lv3->model()->rowCount(), 40);
        QCOMPARE(cellText(lv3, 39, 6), QStringLiteral("33476.04"));
        lv3->selectRow(6);
        QCOMPARE(lv4->model()->rowCount(), 27); // 21 days, 2 adjustments, 4 totals
        // Lets pending layout and paint events run before any geometry is measured.
        QTest::qWait(20);
        // A picture of the window is saved only when QF_SHOTS names a folder; the checks do not
        // depend on it.
        if (!qEnvironmentVariableIsEmpty("QF_SHOTS"))
            w.grab().save(qEnvironmentVariable("QF_SHOTS") + QStringLiteral("/settlement-fit.png"));
        QVERIFY(lv3->verticalScrollBar()->isVisible());
        QVERIFY(!lv3->horizontalScrollBar()->isVisible());

        // Where the text of a cell starts and ends, as the row delegate lays it out:
        // the picture two pixels from the edge, the style's margin to the text, the
        // grid line at the right. A figure fits whole, or in type at most a little smaller.
        const int margin = lv3->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lv3) + 1;
        // In column 0 the picture replaces the left margin: 2 pixels, 16 for the picture and 1 of
        // gap. With a margin of 3, a column 40 pixels wide leaves 40 - 1 - 6 = 33 pixels for text,
        // but as column 0 only 33 - 16 = 17.
        auto textRoom = [margin](const QTableView *list, int c) {
            return list->columnWidth(c) - 1 - 2 * margin - (c == 0 ? 2 + 16 + 1 - margin : 0);
        };
        // The factor 0.85 is the allowed reduction in type size: a text 100 pixels wide in the
        // list's font passes if the room is at least 85.
        auto fits = [&](const QTableView *list, int c, const QString &text) {
            return QFontMetrics(list->font()).horizontalAdvance(text) * 0.85 <= textRoom(list, c);
        };
        for (int c = 0; c < lv3->model()->columnCount(); ++c) {
            QVERIFY2(lv3->columnViewportPosition(c) + lv3->columnWidth(c) <= lv3->viewport()->width(),
                     qPrintable(QString::number(c)));
            // The name column is exempt here, as its width is checked below with the
            // three-character name.
            for (int r = 0; r < lv3->model()->rowCount(); ++r)
                QVERIFY2(c == 1 || fits(lv3, c, cellText(lv3, r, c)), qPrintable(cellText(lv3, r, c)));
        }
        QVERIFY(fits(lv3, 0, QStringLiteral("99")));
        QVERIFY(fits(lv3, 1, QStringLiteral("欧阳娜")));
        // The detail: the date, the type (月固定工资 too), the quantity and the amount
        // whole; the description fills the rest of the list, beside its scroll bar.
        // With a fixed-wage row the first size has no room left for it: maximised
        // (1366 x 768) it has room for a few words and no sideways scrolling.
        QVERIFY(lv4->verticalScrollBar()->isVisible());
        // Column 4, the description, is left out because at this size it may lie outside the
        // viewport. It is checked after the resize.
        for (int c : {0, 1, 2, 3}) {
            QVERIFY(lv4->columnViewportPosition(c) + lv4->columnWidth(c) <= lv4->viewport()->width());
            for (int r = 0; r < lv4->model()->rowCount(); ++r) {
                const QString text = cellText(lv4, r, c);
                QVERIFY2(fits(lv4, c, text), qPrintable(text));
            }
        }
        QVERIFY(fits(lv4, 0, QStringLiteral("2012/12/30")));
        QVERIFY(fits(lv4, 3, QStringLiteral("1673.84")));
        QVERIFY(fits(lv4, 3, QStringLiteral("-360.5")));
        w.resize(1366 - 16, 768 - 40);
        QTest::qWait(50);
        QVERIFY(!lv4->horizontalScrollBar()->isVisible());
        QCOMPARE(lv4->columnViewportPosition(4) + lv4->columnWidth(4), lv4->viewport()->width());
        // Rows 0 to 20 are the 21 wage days, so row 21 is the first adjustment. It is dated 3 May,
        // before all the wages, which shows that adjustments follow the wages instead of being
        // merged by date.
        QCOMPARE(cellText(lv4, 21, 4), QStringLiteral("全勤奖励，另有加班"));
        QVERIFY(QFontMetrics(lv4->font()).horizontalAdvance(QStringLiteral("全勤奖励")) <= textRoom(lv4, 4));
        // Titles whole in the headers of both lists.
        for (const QTableView *list : {lv3, lv4})
            for (int c = 0; c < list->model()->columnCount(); ++c) {
                const QHeaderView *head = list->horizontalHeader();
                const int room = head->sectionSize(c) - 2 * head->style()->pixelMetric(QStyle::PM_HeaderMargin);
                const QString title = list->model()->headerData(c, Qt::Horizontal).toString();
                QVERIFY2(QFontMetrics(head->font()).horizontalAdvance(title) <= room, qPrintable(title));
            }
    }

    // Qt Test calls this before the test of the same name and runs that test once per row. The
    // first value is the child's position under the top node, in the order checked by
    // enteringBuildsTreeAndSummary.
    void treeNodeListsItsEmployees_data() {
        QTest::addColumn<int>("child");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("total");
        QTest::newRow("job type") << 0 << QStringList{"张三", "孙八"} << "实发合计:31.00";
        QTest::newRow("apostrophes") << 1 << QStringList{"李四"} << "实发合计:0.00";
        // This node is an ordinary child by position, yet it lists all the employees, as the top
        // node does. Likewise the job type named 未分类 gives the same list as the closing node of
        // that name.
        QTest::newRow("job type named 全部工种")
            << 2 << QStringList{"张三", "李四", "王五", "赵六", "钱七", "孙八"} << "实发合计:91.50";
        QTest::newRow("job type named 未分类") << 3 << QStringList{"王五"} << "实发合计:80.50";
        QTest::newRow("no employees") << 4 << QStringList{} << "实发合计:0.00";
        QTest::newRow("未分类") << 5 << QStringList{"王五"} << "实发合计:80.50";
    }

    void treeNodeListsItsEmployees() {
        QFETCH(int, child);
        QFETCH(QStringList, names);
        QFETCH(QString, total);
        Window f;
        QTreeWidgetItem *top = f.tv2->topLevelItem(0);
        QTreeWidgetItem *node = top->child(child);
        f.clickNode(node);
        QCOMPARE(f.tv2->currentItem(), node);
        QCOMPARE(column(f.lv3, 1), names);
        QStringList numbers;
        for (int i = 1; i <= names.size(); ++i)
            numbers << QString::number(i);
        // Row numbers start again from 1 within the chosen node; they are not carried over from
        // the full list.
        QCOMPARE(column(f.lv3, 0), numbers);
        QCOMPARE(f.lblHe1->text(), total);
        // The icon follows the selection: il1(0) marks the current node, il1(1) the top node when
        // it is not current, and il1(2) a child that is not current.
        QVERIFY(sameIcon(node->icon(0), Icons::il1(0), QSize(16, 24)));
        QVERIFY(sameIcon(top->icon(0), Icons::il1(1), QSize(16, 24)));

        // Back to the top node: everyone again.
        f.clickNode(top);
        QCOMPARE(tableRowTexts(f.lv3), kMayAll);
        QVERIFY(sameIcon(node->icon(0), Icons::il1(2), QSize(16, 24)));
    }

    void reenteringRebuildsTheTreeAndKeepsTheRange() {
        Window f;
        // A child is selected first, so that the later check on the current item proves that
        // entering again goes back to the top node.
        f.clickNode(f.tv2->topLevelItem(0)->child(0));
        f.w->database().exec(QStringLiteral("insert into worker_class (class_id, class_name) values (?, ?)"),
                             {6, QStringLiteral("新工种")});
        QTest::mouseClick(f.w->findChild<QToolButton *>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
        f.enterPage();
        QTreeWidgetItem *top = f.tv2->topLevelItem(0);
        QCOMPARE(top->childCount(), 7);
        // The new job type takes position 5, ahead of the closing 未分类 node, which moves to
        // position 6.
        QCOMPARE(top->child(5)->text(0), QStringLiteral("新工种"));
        QCOMPARE(f.tv2->currentItem(), top);
        QCOMPARE(f.page->dtp2()->date(), QDate(2012, 5, 1));
        QCOMPARE(f.page->dtp3()->date(), QDate(2012, 5, 31));
        QCOMPARE(tableRowTexts(f.lv3), kMayAll);
    }

    void dateChangesRecompute() {
        Window f;
        f.clickNode(f.tv2->topLevelItem(0)->child(0)); // 木工
        Window::stepDate(f.page->dtp3(), QDateTimeEdit::DaySection, Qt::Key_Down);
        QCOMPARE(f.page->dtp3()->date(), QDate(2012, 5, 30));
        // Losing 31 May takes off a quantity of 5.5 and a wage of 11: 15.5 becomes 10 and 31
        // becomes 20. The list still holds only the two employees of the selected node, so a
        // recomputation keeps the tree selection.
        QCOMPARE(tableRowTexts(f.lv3), (QStringList{"1|张三|10|20|||20", "2|孙八|||||"}));
        QCOMPARE(f.lblHe1->text(), QStringLiteral("实发合计:20.00"));

        f.clickNode(f.tv2->topLevelItem(0));
        // Compared with 91.50, the last day's wage of 11 and bonus of 50 are gone: 91.50 - 11 - 50
        // = 30.50.
        QCOMPARE(f.lblHe1->text(), QStringLiteral("实发合计:30.50"));
        // A start after the end leaves every sum empty.
        Window::stepDate(f.page->dtp2(), QDateTimeEdit::YearSection, Qt::Key_Up);
        QCOMPARE(f.page->dtp2()->date(), QDate(2013, 5, 1));
        // The employees stay listed without any records. Even the "0" of 赵六 turns blank, since his
        // zero wage now lies outside the range.
        QCOMPARE(tableRowTexts(f.lv3), (QStringList{"1|张三|||||", "2|李四|||||", "3|王五|||||", "4|赵六|||||",
                                                    "5|钱七|||||", "6|孙八|||||"}));
        QCOMPARE(f.lblHe1->text(), QStringLiteral("实发合计:0.00"));
        QVERIFY(!f.w->progressBar()->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void selectingAnEmployeeShowsTheDetail() {
        Window f;
        f.clickRow(0);
        QCOMPARE(f.lblMxName->text(), QStringLiteral("张三明细表"));
        QVERIFY(f.btnPr2->isEnabled());
        // The days, then his totals in the cents the summary pays.
        QCOMPARE(tableRowTexts(f.lv4),
                 (QStringList{"2012/5/1|计件|10|20|", "2012/5/31|计件|5.5|11|", "合计|基本||31.00|", "合计|奖励||0.00|",
                              "合计|扣罚||0.00|", "合计|实发||31.00|"}));
        // il2(2) marks the selected row and il2(0) the others, so these lists also show which row
        // is selected.
        QCOMPARE(rowIcons(f.lv3), (QList<int>{2, 0, 0, 0, 0, 0}));
        QCOMPARE(rowIcons(f.lv4), (QList<int>{0, 0, 0, 0, 0, 0}));

        f.clickRow(1);
        QCOMPARE(f.lblMxName->text(), QStringLiteral("李四明细表"));
        QCOMPARE(tableRowTexts(f.lv4),
                 (QStringList{"2012/5/10|月固定工资||100|", "2012/5/20|扣罚||-100|迟到", "合计|基本||100.00|",
                              "合计|奖励||0.00|", "合计|扣罚||-100.00|", "合计|实发||0.00|"}));
        QCOMPARE(rowIcons(f.lv3), (QList<int>{0, 2, 0, 0, 0, 0}));

        // The empty area below the rows drops the selection; the rows shown stay.
        QTest::mouseClick(f.lv3->viewport(), Qt::LeftButton, {}, QPoint(20, f.lv3->viewport()->height() - 5));
        QVERIFY(!f.lv3->selectionModel()->hasSelection());
        QCOMPARE(f.lblMxName->text(), QStringLiteral("个人明细表"));
        QVERIFY(!f.btnPr2->isEnabled());
        QCOMPARE(f.lv4->model()->rowCount(), 6);
        QCOMPARE(rowIcons(f.lv3), (QList<int>{0, 0, 0, 0, 0, 0}));

        // Nothing in the range: an empty detail, still printable.
        f.clickRow(5);
        QCOMPARE(f.lblMxName->text(), QStringLiteral("孙八明细表"));
        // Without records even the four total rows are absent. The print button depends on an
        // employee being selected, not on the detail having rows.
        QCOMPARE(f.lv4->model()->rowCount(), 0);
        QVERIFY(f.btnPr2->isEnabled());

        // A recomputation empties both lists' selection and the detail.
        f.clickRow(0);
        Window::stepDate(f.page->dtp3(), QDateTimeEdit::DaySection, Qt::Key_Down);
        QVERIFY(!f.lv3->selectionModel()->hasSelection());
        QCOMPARE(f.lv4->model()->rowCount(), 0);
        QCOMPARE(f.lblMxName->text(), QStringLiteral("个人明细表"));
        QVERIFY(!f.btnPr2->isEnabled());
    }

    // Eight-digit amounts with cents, a partly closed range and a deleted employee's
    // wages at the window's first size: every figure whole in the list's own type,
    // the total and each mark drawn whole without hovering; a name of 40 characters
    // ends in "…" left of the print button, whole in the tooltip.
    void largeFiguresAndMarksShowWhole() {
        // The data is changed before the page is entered, so the first computation already sees
        // the large sums, the deleted employee and the closed days.
        Window f(false);
        Database &db = f.w->database();
        db.exec(QStringLiteral("update salary set salary_day=? where id=3 and day='2012-05-31'"), {12345678.9});
        db.exec(QStringLiteral(
            "insert into JK (jkid, id, money, jkdate, expn) values (8, 3, 123456.78, '2012-05-02', '')"));
        db.exec(QStringLiteral(
            "insert into JK (jkid, id, money, jkdate, expn) values (9, 1, -98765.43, '2012-05-03', '')"));
        db.exec(QStringLiteral("delete from worker where id=2"));
        const QString longName = QString(40, QChar(0x738B));
        db.exec(QStringLiteral("update worker set name_worker=? where id=3"), {longName});
        // Only 1 to 10 May are closed, part of the range shown, which is what brings up the mark
        // for a partly closed range in the total.
        ClosingStore(db).close(QDate(2012, 5, 1), QDate(2012, 5, 10));
        f.enterPage();
        QTest::qWait(20);
        // The wage of 31 May is replaced and the 20 of 1 May stays, giving 12345698.9. With the
        // bonus of 123456.78 the amount paid is 12469155.68.
        QCOMPARE(tableRowTexts(f.lv3).first(),
                 QStringLiteral("1|") + longName + QStringLiteral("|15.5|12345698.9|123456.78||12469155.68"));
        QCOMPARE(tableRowTexts(f.lv3).at(1), QStringLiteral("2|李四||100||-98865.43|-98765.43"));
        if (!qEnvironmentVariableIsEmpty("QF_SHOTS"))
            f.w->grab().save(qEnvironmentVariable("QF_SHOTS") + QStringLiteral("/settlement-large.png"));
        const int margin = f.lv3->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, f.lv3) + 1;
        const QFontMetrics fm(f.lv3->font());
        // Starts at the quantity, since the name of 40 characters is not expected to fit. Unlike
        // the fits check of the earlier test, no smaller type is allowed here.
        for (int c = 2; c < f.lv3->model()->columnCount(); ++c) {
            QVERIFY(f.lv3->columnViewportPosition(c) + f.lv3->columnWidth(c) <= f.lv3->viewport()->width());
            for (int r = 0; r < f.lv3->model()->rowCount(); ++r) {
                const QString text = cellText(f.lv3, r, c);
                QVERIFY2(fm.horizontalAdvance(text) + 2 * margin < f.lv3->columnWidth(c), qPrintable(text));
            }
        }
        QVERIFY(!f.lv3->horizontalScrollBar()->isVisible());
        // The total is 12469155.68 - 98765.43 - 20 = 12370370.25. The 80.50 of the deleted
        // employee, id 2, is left out of it and named separately.
        const QString label =
            QStringLiteral("实发合计:12370370.25  部分已结账（现在的数据）  另有已删除员工1人的工资80.50元未列出");
        QCOMPARE(f.lblHe1->text(), label);
        auto *total = qobject_cast<ElidedLabel *>(f.lblHe1);
        // text() holds the full text even when the label cuts it, so shownText() is compared to
        // prove that nothing was elided.
        QCOMPARE(total->shownText(), label);
        const QWidget *strip = total->parentWidget();
        QVERIFY(total->geometry().bottom() < strip->height());
        QVERIFY(total->geometry().right() < f.lv3->parentWidget()->width());
        if (!qEnvironmentVariableIsEmpty("QF_SHOTS"))
            f.w->grab().save(qEnvironmentVariable("QF_SHOTS") + QStringLiteral("/settlement-large.png"));

        f.clickRow(0);
        auto *title = qobject_cast<ElidedLabel *>(f.lblMxName);
        QCOMPARE(title->text(), longName + QStringLiteral("明细表"));
        QCOMPARE(title->toolTip(), title->text());
        QVERIFY(title->shownText().endsWith(QChar(0x2026)));
        QVERIFY(title->x() + title->contentsRect().right() < f.btnPr2->x());
    }

    void longNameIsCutToTheTitleWidth() {
        Window f;
        auto *db = &f.w->database();
        db->exec(QStringLiteral("update worker set name_worker=? where id=3"),
                 {QStringLiteral("一个非常非常非常非常非常非常长的名字")});
        // The name was changed after the page was entered, so the node is clicked to load the list
        // again before the row is selected.
        f.clickNode(f.tv2->topLevelItem(0)->child(0));
        f.clickRow(0);
        QVERIFY(f.lblMxName->text().endsWith(QStringLiteral("明细表")));
        // The same width as with the short default title, so a long name does not push the layout
        // wider.
        QCOMPARE(f.lblMxName->width(), 131);
    }

    // Tab and Shift+Tab leave either list for the next or previous control; the
    // arrows still move within it.
    void tabLeavesTheLists() {
        Window f;
        // Qt reports a focus widget only while a window of the application is active, so the focus
        // checks need this wait.
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        f.clickRow(1);
        // The detail must have rows, otherwise a Tab that moved from cell to cell inside lv4 could
        // not be noticed.
        QVERIFY(f.lv4->model()->rowCount() > 0);
        for (QTableView *list : {f.lv3, f.lv4}) {
            // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, hence the second pair.
            for (const auto &[key, mods] :
                 {std::pair{Qt::Key_Tab, Qt::NoModifier}, std::pair{Qt::Key_Backtab, Qt::ShiftModifier}}) {
                list->setFocus();
                QCOMPARE(QApplication::focusWidget(), list);
                const QModelIndex current = list->currentIndex();
                QTest::keyClick(list, key, mods);
                QVERIFY2(QApplication::focusWidget() != list, qPrintable(list->objectName()));
                // The current cell must stay the same too: a list that moved its cell and then
                // lost the focus would fail here.
                QCOMPARE(list->currentIndex(), current);
            }
        }
        f.lv3->setFocus();
        QTest::keyClick(f.lv3, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), f.lv3);
        QCOMPARE(f.lv3->currentIndex().row(), 2);
    }

    void searchSelectsByName() {
        Window f;
        auto *edit = f.page->findChild<QLineEdit *>(QStringLiteral("edtSearch3"));
        QCOMPARE(f.page->findChild<QPushButton *>(QStringLiteral("btnSearch3"))->text(),
                 QStringLiteral("搜  索 (Enter)"));
        QTest::mouseClick(edit, Qt::LeftButton);
        // Chinese text arrives from the input method as a committed string.
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("王"));
        QApplication::sendEvent(edit, &typed);
        QTest::keyClick(edit, Qt::Key_Return);
        // One character is enough to find 王五 in row 2, so the search takes part of a name. The row
        // is selected as by a click, which also fills the title and the detail.
        QCOMPARE(rowIcons(f.lv3), (QList<int>{0, 0, 2, 0, 0, 0}));
        QCOMPARE(f.lblMxName->text(), QStringLiteral("王五明细表"));
        QCOMPARE(tableRowTexts(f.lv4).mid(0, 2), (QStringList{"2012/5/15|奖励||30.5|加班", "2012/5/31|奖励||50|全勤"}));
        QCOMPARE(edit->text(), QStringLiteral("王"));
    }

    void failedStatementShowsTheErrorAndRestores() {
        Window f;
        // The page has already been computed once. With the table gone, the next date change makes
        // a statement fail in the middle of a recomputation.
        f.w->database().exec(QStringLiteral("drop table JK"));
        Window::stepDate(f.page->dtp3(), QDateTimeEdit::DaySection, Qt::Key_Down);
        // Exactly one message is expected, so the failure must not be reported again by later
        // steps. The progress bar and the cursor have to be restored on this path as well as after
        // a success.
        QCOMPARE(f.prompter.texts(QStringLiteral("error")).size(), 1);
        QVERIFY(f.prompter.texts(QStringLiteral("error")).first().contains(QStringLiteral("JK")));
        QVERIFY(!f.w->progressBar()->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

// Creates the application object and runs the tests. The moc file is included below because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestSettlementPage)
#include "test_settlementpage.moc"
