/*
 * Drives the staff page from outside, with mouse clicks, key presses and menu actions, and checks
 * what the list, status bar, dialogs and database show afterwards. Most tests build their own
 * StaffUi from the constants below, so changes made by one test do not reach the next. Answers to
 * message boxes are queued in the prompter before the action that raises the question, and the
 * prompter's record of shown messages is read afterwards. Tests that save also read the tables
 * with SQL, because a correct list alone does not prove that the row was written. Focus, window
 * activation and menu opening are awaited with the QTRY macros, since they may need the event
 * loop.
 */
#include "staff/tfmworker.h"
#include "staffui.h"
#include "widgets/icons.h"
#include "widgets/stripedlist.h"

#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>

namespace {
// QIcon has no equality operator, so icons are compared by the pixels they draw at one fixed size.
// Both sides of a comparison need the same size, or equal icons would give different images.
QImage iconImage(const QIcon &icon) {
    return icon.pixmap(45, 45).toImage();
}
// A job type is written as id:name and an employee as id:name:job type id. 王五 has job type 0,
// meaning none, and 赵六 has 9, which matches no entry here. Many expected lists below depend on
// these two cases and on the order of the entries.
const QStringList kClasses{"1:车工", "2:钳工", "3:焊工"};
// Load order differs from the order of the groups.
const QStringList kWorkers{"1:张三:2", "2:李四:1", "3:王五:0", "4:张五:1", "5:赵六:9"};
} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase and the slots ending in _data,
// which supply the rows for the test of the same name.
class TestStaffPage : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so the fonts are installed before any widget is built and
    // measured.
    void initTestCase() { Fonts::install(); }

    // Checks the grouped view in full. Inside a group the load order holds: 李四 (id 2) comes before
    // 张五 (id 4) under 车工. 焊工 has no employees and still gets its header.
    void listGroupsEmployeesByJobType() {
        StaffUi ui(kClasses, kWorkers);
        // The employee whose job type is gone belongs to no group but stays in view.
        QCOMPARE(ui.shown(),
                 (QStringList{"赵六", "[车工]", "李四", "张五", "[钳工]", "张三", "[焊工]", "[未分类]", "王五"}));
        QCOMPARE(ui.w->statusText(), QStringLiteral("进入员工管理界面，共有员工5人。"));
        // Headers are ordinary rows of the model, so the walk covers all rows and picks them out
        // with isHeader. Each must start at the left spacing and fill the viewport to within 10
        // pixels.
        for (int i = 0; i < ui.list()->model()->rowCount(); ++i) {
            const QModelIndex item = ui.list()->model()->index(i, 0);
            if (StaffPage::isHeader(item)) {
                // If headers could be selected, 全选 would pick them up along with the employees.
                QVERIFY(!(item.flags() & Qt::ItemIsSelectable));
                QCOMPARE(ui.list()->visualRect(item).left(), ui.list()->spacing());
                QVERIFY(ui.list()->visualRect(item).width() >= ui.list()->viewport()->width() - 10);
            }
        }
        QCOMPARE(StaffPage::itemClassName(ui.item(QStringLiteral("张三"))), QStringLiteral("钳工"));
        QCOMPARE(StaffPage::itemId(ui.item(QStringLiteral("张五"))), 4);

        // Headers follow the width of the list.
        ui.w->resize(1100, 700);
        // The resize reaches the list through layout and paint events, so the event loop has to
        // run before the new width is measured.
        QTest::qWait(50);
        // Row 1 is the header of 车工, because 赵六 without a group takes row 0.
        const int wide = ui.list()->visualRect(ui.list()->model()->index(1, 0)).width();
        QVERIFY(wide >= ui.list()->viewport()->width() - 10);
        // The upper bound matters as much as the lower one: a header wider than the viewport would
        // stick out of view.
        QVERIFY(wide <= ui.list()->viewport()->width());
    }

    // Without any job types or employees the header of 未分类 is still there, and the status bar
    // counts 0.
    void emptyRegisterHasOnlyTheLastGroup() {
        StaffUi ui;
        QCOMPARE(ui.shown(), QStringList{"[未分类]"});
        QCOMPARE(ui.w->statusText(), QStringLiteral("进入员工管理界面，共有员工0人。"));
    }

    // Pins down the button strip and the popup menu, then opens the menu twice, without and with a
    // selection, to see which actions are enabled.
    void stripAndMenu() {
        StaffUi ui(kClasses, kWorkers);
        // Places are x, y, width and height within the parent widget. The ampersand belongs to the
        // caption, since text() returns it along with the mnemonic letter.
        const struct {
            const char *name;
            QRect place;
            const char *caption;
        } controls[] = {{"btnAddWorker", {8, 8, 97, 25}, "增加员工(&A)"},
                        {"btnDelWorker", {108, 8, 97, 25}, "删除员工(&D)"},
                        {"btnEdtWorker", {208, 8, 97, 25}, "修改信息(&E)"},
                        {"BtnSetClass", {328, 8, 81, 25}, "工种设置"},
                        {"btnSearch", {603, 8, 92, 25}, "搜  索 (Enter)"}};
        for (const auto &c : controls) {
            auto *b = ui.find<QPushButton>(c.name);
            // The pointer has to be checked before geometry() is called on it, and the message
            // names the button that was not found.
            QVERIFY2(b, c.name);
            QCOMPARE(b->geometry(), c.place);
            QCOMPARE(b->text(), QString::fromUtf8(c.caption));
        }
        QCOMPARE(ui.find("edtSearch")->geometry(), QRect(511, 10, 86, 21));
        QCOMPARE(ui.find("pnl1")->height(), 41);

        QMenu *menu = ui.page()->popupMenu();
        QCOMPARE(menu->objectName(), QStringLiteral("PopupMenu1"));
        QStringList captions;
        // Separators are written as a dash, so a single comparison covers the captions, their
        // order and the division into sections.
        for (QAction *a : menu->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(captions, (QStringList{"新增(&A)", "删除(&D)", "修改(&E)", "-", "分组", "-", "全选(&Z)", "-",
                                        "离职(&L)...", "取消离职", "-", "借支(&B)...", "代扣(&K)...", "代发账户(&Y)...",
                                        "-", "导入员工(&I)..."}));
        auto *N10 = menu->findChild<QAction *>(QStringLiteral("N10"));
        // Grouping is switched on when the page opens, which is why the other tests expect headers
        // from the start.
        QVERIFY(N10->isCheckable() && N10->isChecked());
        QCOMPARE(menu->findChild<QAction *>(QStringLiteral("N1"))->icon().pixmap(16).toImage(),
                 Icons::menu(12).pixmap(16).toImage());

        // Delete and edit are offered only with a selection.
        const auto openMenu = [&](QPoint at) {
            // The context menu event is sent in addition to the right click, carrying the position
            // both in the viewport and on the screen. sendEvent delivers it before returning, so
            // the event can live on the stack.
            QTest::mouseClick(ui.list()->viewport(), Qt::RightButton, {}, at);
            QContextMenuEvent ev(QContextMenuEvent::Mouse, at, ui.list()->viewport()->mapToGlobal(at));
            QApplication::sendEvent(ui.list()->viewport(), &ev);
            QTRY_VERIFY(menu->isVisible());
        };
        // Five pixels in from the bottom right corner lies below the few items, so nothing becomes
        // selected by this click.
        openMenu(ui.list()->viewport()->rect().bottomRight() - QPoint(5, 5));
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("N2"))->isEnabled());
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("N3"))->isEnabled());
        QVERIFY(menu->findChild<QAction *>(QStringLiteral("N5"))->isEnabled());
        // trigger() runs the action without a click on the menu, so the menu stays open and has to
        // be hidden by hand before it is opened again.
        menu->findChild<QAction *>(QStringLiteral("N5"))->trigger(); // 全选
        menu->hide();
        // The list has nine rows, five employees and four headers, and only the employees count.
        QCOMPARE(ui.selectedNames().size(), 5);
        openMenu(ui.list()->visualRect(ui.item(QStringLiteral("王五"))).center());
        QVERIFY(menu->findChild<QAction *>(QStringLiteral("N2"))->isEnabled());
        QVERIFY(menu->findChild<QAction *>(QStringLiteral("N3"))->isEnabled());
        menu->hide();
    }

    // Follows the icon and the background of an item through selecting, losing the focus and
    // deselecting. Il3 picture 2 stands for a selected employee and picture 0 for the others.
    void selectionShowsRedIconOnSelectedColour() {
        StaffUi ui(kClasses, kWorkers);
        ui.clickItem(QStringLiteral("李四"));
        ui.clickItem(QStringLiteral("张三"), Qt::ControlModifier);
        // The names come back neither in the order of the clicks nor in that of the list, where 李四
        // stands above 张三. They follow the load order.
        QCOMPARE(ui.selectedNames(), (QStringList{"张三", "李四"}));
        QCOMPARE(iconImage(ui.icon(QStringLiteral("张三"))), iconImage(Icons::il3(2)));
        QCOMPARE(iconImage(ui.icon(QStringLiteral("王五"))), iconImage(Icons::il3(0)));
        // The selected colour shows whether or not the list has the focus.
        ui.find("edtSearch")->setFocus();
        const QRect r = ui.list()->visualRect(ui.item(QStringLiteral("张三")));
        // Grabbing the viewport makes it paint, so the check covers the colour really drawn and
        // not just the state of the selection. The sampled point lies two pixels inside the item's
        // corner.
        const QImage shot = ui.list()->viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(r.left() + 2, r.top() + 2), ListLook::selectedColor());
        // A plain click replaces the whole selection, so 张三 must get the normal icon back while 王五
        // gets the selected one.
        ui.clickItem(QStringLiteral("王五"));
        QCOMPARE(iconImage(ui.icon(QStringLiteral("张三"))), iconImage(Icons::il3(0)));
        QCOMPARE(iconImage(ui.icon(QStringLiteral("王五"))), iconImage(Icons::il3(2)));
    }

    // Switches the grouping off and on again and expects the same employees, order and selection
    // both times.
    void groupingSwitchesWithoutReload() {
        StaffUi ui(kClasses, kWorkers);
        ui.clickItem(QStringLiteral("张五"));
        auto *N10 = ui.page()->popupMenu()->findChild<QAction *>(QStringLiteral("N10"));
        // This row goes into the table behind the page's back. If switching the grouping read the
        // database again, 新来 would turn up in the lists compared below.
        ui.db().exec(QStringLiteral("insert into worker (id, name_worker, class_worker) values (7, '新来', 0)"));
        N10->trigger();
        QVERIFY(!N10->isChecked());
        // Without groups there are no headers, and the employees stand in plain load order.
        QCOMPARE(ui.shown(), (QStringList{"张三", "李四", "王五", "张五", "赵六"}));
        QCOMPARE(ui.selectedNames(), QStringList{"张五"});
        N10->trigger();
        QVERIFY(N10->isChecked());
        QCOMPARE(ui.shown(),
                 (QStringList{"赵六", "[车工]", "李四", "张五", "[钳工]", "张三", "[焊工]", "[未分类]", "王五"}));
        QCOMPARE(ui.selectedNames(), QStringList{"张五"});
        // The icon has to follow the selection through the rebuilt list, so it is checked apart
        // from the selected names.
        QCOMPARE(iconImage(ui.icon(QStringLiteral("张五"))), iconImage(Icons::il3(2)));
    }

    // Each row gives a starting selection, the text to look for and the employee expected after
    // each press of Enter.
    void searchStepsThroughLoadOrder_data() {
        QTest::addColumn<QString>("start"); // selected before the search, "" for none
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("steps"); // the selection after each Enter
        // The search goes on from the selected employee and wraps round at the end: 张三 is followed
        // by 张五, and the third Enter returns to 张三.
        QTest::newRow("two matches in turn") << ""
                                             << "张" << QStringList{"张三", "张五", "张三"};
        // 赵六 is last in load order, so the search has to wrap to the top to reach 张三.
        QTest::newRow("last selected, match first") << "赵六"
                                                    << "三" << QStringList{"张三"};
        // With a single match, a repeated Enter goes round the list and comes back to the same
        // employee.
        QTest::newRow("only match already selected") << "王五"
                                                     << "王" << QStringList{"王五", "王五"};
        // An empty text does not count as matching everybody; the selection stays as it is.
        QTest::newRow("empty text") << "李四"
                                    << "" << QStringList{"李四"};
        QTest::newRow("no match") << "李四"
                                  << "钱" << QStringList{"李四"};
        QTest::newRow("case and exact text") << ""
                                             << "张 " << QStringList{QStringList{}};
    }
    // Presses Enter once per expected step. Every time it checks the selection, the search text,
    // the keyboard focus and the current item of the list.
    void searchStepsThroughLoadOrder() {
        QFETCH(QString, start);
        QFETCH(QString, text);
        QFETCH(QStringList, steps);
        StaffUi ui(kClasses, kWorkers);
        if (!start.isEmpty()) {
            ui.clickItem(start);
            ui.clickItem(QStringLiteral("王五"), Qt::ControlModifier); // a later selection does not count
            // For a start such as 李四 the two Ctrl-clicks add 王五 and take him out again. Only 李四 is
            // then selected, while the last item clicked is 王五, so a search that went on from the
            // last click would start in the wrong place.
            if (start != QStringLiteral("王五"))
                ui.clickItem(QStringLiteral("王五"), Qt::ControlModifier);
        }
        // The search is meant to change the selection and leave the current item alone, so the
        // current item is noted before the first Enter.
        const QModelIndex focused = ui.list()->currentIndex();
        auto *edit = ui.find<QLineEdit>("edtSearch");
        edit->setFocus();
        typeText(edit, text);
        for (const QString &expected : steps) {
            QTest::keyClick(edit, Qt::Key_Return);
            QCOMPARE(ui.selectedNames(), expected.isEmpty() ? QStringList{} : QStringList{expected});
            QCOMPARE(edit->text(), text); // Enter is consumed
            QCOMPARE(QApplication::focusWidget(), edit);
            // Without a starting employee nothing was clicked, and there may be no current item to
            // compare.
            if (focused.isValid())
                QCOMPARE(ui.list()->currentIndex(), focused);
        }
        QVERIFY(ui.prompter.shown.isEmpty());
    }

    // A match far down the list is scrolled into view; no match says so in the
    // status bar, and the next match puts the usual text back.
    void searchShowsTheMatchOrSaysThereIsNone() {
        QStringList workers;
        // Eighty employees in one group push 钱多多, who is loaded last, below the visible part of
        // the list.
        for (int i = 1; i <= 80; ++i)
            workers << QStringLiteral("%1:员工%2:1").arg(i).arg(i);
        workers << QStringLiteral("81:钱多多:1");
        StaffUi ui({"1:车工"}, workers);
        auto *edit = ui.find<QLineEdit>("edtSearch");
        edit->setFocus();
        typeText(edit, QStringLiteral("钱"));
        // Makes sure that the match really is out of view first; otherwise the check after Enter
        // would pass without any scrolling.
        QVERIFY(!ui.list()->viewport()->rect().contains(ui.list()->visualRect(ui.item(QStringLiteral("钱多多")))));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(ui.selectedNames(), QStringList{QStringLiteral("钱多多")});
        QVERIFY(ui.list()->viewport()->rect().contains(ui.list()->visualRect(ui.item(QStringLiteral("钱多多")))));
        QCOMPARE(ui.w->statusText(), QStringLiteral("进入员工管理界面，共有员工81人。"));

        // typeText adds to what the field already holds, so the field is emptied before the next
        // name.
        edit->clear();
        typeText(edit, QStringLiteral("孙"));
        QTest::keyClick(edit, Qt::Key_Return);
        // A search without a match keeps the earlier selection.
        QCOMPARE(ui.selectedNames(), QStringList{QStringLiteral("钱多多")});
        QCOMPARE(ui.w->statusText(), QStringLiteral("没有找到姓名含“孙”的员工。"));
        QVERIFY(ui.prompter.shown.isEmpty());
        edit->clear();
        // This text is also part of 员工70 to 员工79. Going on from 钱多多 at the end, the search wraps
        // to the top and meets 员工7 first.
        typeText(edit, QStringLiteral("员工7"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(ui.selectedNames(), QStringList{QStringLiteral("员工7")});
        QCOMPARE(ui.w->statusText(), QStringLiteral("进入员工管理界面，共有员工81人。"));
    }

    // A second employee of one name is asked about, in both modes; No leaves
    // the dialog open on the name.
    void aSecondEmployeeOfOneNameIsAskedAbout_data() {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<int>("answer");
        QTest::newRow("adding, no") << true << int(QMessageBox::No);
        QTest::newRow("adding, yes") << true << int(QMessageBox::Yes);
        QTest::newRow("renaming, no") << false << int(QMessageBox::No);
        QTest::newRow("renaming, yes") << false << int(QMessageBox::Yes);
    }
    // Enters the name 张三, which is already taken, for a newcomer or for 李四, and follows the answer
    // through to the table.
    void aSecondEmployeeOfOneNameIsAskedAbout() {
        QFETCH(bool, adding);
        QFETCH(int, answer);
        StaffUi ui(kClasses, kWorkers);
        TFmWorker *dlg = ui.page()->workerDialog();
        if (adding)
            ui.click("btnAddWorker");
        else
            ui.doubleClickItem(QStringLiteral("李四"));
        QVERIFY(dlg->isVisible());
        dlg->nameEdit()->clear();
        typeText(dlg->nameEdit(), QStringLiteral("张三"));
        // The question comes up while the Enter key below is being handled, so its answer must be
        // queued beforehand.
        ui.prompter.answer(QMessageBox::StandardButton(answer));
        QTest::keyClick(dlg->nameEdit(), Qt::Key_Return);
        QCOMPARE(ui.prompter.texts(QStringLiteral("question")),
                 QStringList{adding ? QStringLiteral("已有名叫“张三”的员工，是否仍然新增？")
                                    : QStringLiteral("已有名叫“张三”的员工，是否仍然改用这个姓名？")});
        // With No as the default, a second Enter pressed by habit does not create the double name.
        QCOMPARE(ui.prompter.shown.last().defaultButton, QMessageBox::No);
        const bool yes = answer == QMessageBox::Yes;
        QCOMPARE(dlg->isVisible(), !yes);
        // After Yes there are two employees called 张三 in both modes. Adding brings the register
        // from 5 to 6, while renaming 李四 leaves it at 5.
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from worker where name_worker = '张三'")),
                 QStringList{yes ? QStringLiteral("2") : QStringLiteral("1")});
        QCOMPARE(ui.count(QStringLiteral("worker")), adding && yes ? 6 : 5);
        // Keeping one's own name asks nothing.
        if (!adding && !yes) {
            // The earlier question is cleared from the record, so that an empty record below
            // proves that nothing new was asked.
            ui.prompter.clear();
            // 李四 is in the register, but as the very employee being edited, so he must not count
            // as a second one.
            dlg->nameEdit()->setText(QStringLiteral("李四"));
            QTest::keyClick(dlg->nameEdit(), Qt::Key_Return);
            QVERIFY(ui.prompter.shown.isEmpty());
            QVERIFY(!dlg->isVisible());
        }
    }

    // The button starts a search just as Enter does, and a list without employees must cope with
    // it and select nothing.
    void searchButtonAndEmptyList() {
        StaffUi ui;
        auto *edit = ui.find<QLineEdit>("edtSearch");
        typeText(edit, QStringLiteral("张"));
        ui.click("btnSearch");
        QVERIFY(!ui.list()->selectionModel()->hasSelection());
    }

    // Adds two employees in a row and checks the id given, the stored row, the place in the list,
    // the focus and what the dialog remembers between openings.
    void addEmployeeThroughTheDialog() {
        StaffUi ui(kClasses, {"1:甲:1", "2:乙:0", "4:丁:2"});
        // Employee 3 was deleted but its wages remain: the newcomer must not inherit them.
        ui.db().exec(QStringLiteral("insert into salary (ord, id, unt, salary_unt, worknum, salary_day, day)"
                                    " values (20120524, 3, '月固定工资', 100, 1, 100, '2012-05-24')"));
        ui.click("btnAddWorker");
        TFmWorker *dlg = ui.page()->workerDialog();
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->windowTitle(), QStringLiteral("新增员工"));
        QCOMPARE(dlg->findChild<QPushButton *>(QStringLiteral("btnOk"))->text(), QStringLiteral("新增"));
        QTRY_COMPARE(QApplication::focusWidget(), dlg->nameEdit());
        QVERIFY(dlg->jobTypeList()->selectedItems().isEmpty());
        // The apostrophe would end a string in SQL if the name were pasted into the statement, so
        // it has to arrive in the table unchanged.
        typeText(dlg->nameEdit(), QStringLiteral("O'Neil 戊"));
        QTableWidget *types = dlg->jobTypeList();
        // The three job types are followed by the extra row 不分类, which therefore has index 3.
        QCOMPARE(types->rowCount(), 4);
        QCOMPARE(types->item(3, 0)->text(), QStringLiteral("不分类"));
        // Row 1 is 钳工 with id 2, the value expected in class_worker below.
        QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(types->item(1, 0)).center());
        QCOMPARE(iconImage(types->item(1, 0)->icon()), Icons::il2(2).pixmap(45, 45).toImage());
        QTest::keyClick(dlg->nameEdit(), Qt::Key_Return);

        QVERIFY(!dlg->isVisible());
        QCOMPARE(
            ui.rows(QStringLiteral("select id, name_worker, class_worker from worker where name_worker like 'O%'")),
            QStringList{QStringLiteral("5|O'Neil 戊|2")});
        QCOMPARE(ui.selectedNames(), QStringList{QStringLiteral("O'Neil 戊")});
        QCOMPARE(ui.w->statusText(), QStringLiteral("进入员工管理界面，共有员工4人。"));
        // The two rows skipped are the header of 车工 and 甲. The newcomer stands after 丁 because he
        // was loaded later.
        QCOMPARE(ui.shown().mid(2, 3), (QStringList{"[钳工]", "丁", "O'Neil 戊"}));
        QTRY_COMPARE(QApplication::focusWidget(), ui.list());
        QVERIFY(ui.prompter.shown.isEmpty());

        // A second opening starts with an empty name and the job type chosen last,
        // for the next of several newcomers; "不分类" puts one into 未分类.
        ui.click("btnAddWorker");
        QCOMPARE(dlg->nameEdit()->text(), QString());
        QCOMPARE(types->selectedItems(), QList<QTableWidgetItem *>{types->item(1, 0)});
        typeText(dlg->nameEdit(), QStringLiteral("己"));
        QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(types->item(3, 0)).center());
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        // 不分类 is stored as job type 0, and the next free id after 5 is 6.
        QCOMPARE(ui.rows(QStringLiteral("select id, class_worker from worker where name_worker = '己'")),
                 QStringList{QStringLiteral("6|0")});
        QCOMPARE(ui.shown().last(), QStringLiteral("己"));
        ui.click("btnAddWorker");
        QCOMPARE(types->selectedItems(), QList<QTableWidgetItem *>{types->item(3, 0)});
        // Closes the dialog without saving; this opening served only to check that 不分类 was
        // remembered.
        dlg->close();
    }

    // Tries an empty name first with Enter while adding, then with the button while editing. Both
    // texts are compared at the end, so neither attempt may be skipped or reported twice.
    void emptyNameIsRefusedInBothModes() {
        StaffUi ui(kClasses, kWorkers);
        TFmWorker *dlg = ui.page()->workerDialog();
        ui.click("btnAddWorker");
        QTest::keyClick(dlg->nameEdit(), Qt::Key_Return);
        // The dialog is still open from the refused addition, and the double-click turns the same
        // dialog to editing 李四.
        ui.doubleClickItem(QStringLiteral("李四"));
        QVERIFY(dlg->isVisible());
        dlg->nameEdit()->clear();
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        QCOMPARE(ui.prompter.texts(QStringLiteral("validation")),
                 (QStringList{"姓名无填写，请输入员工的姓名。", "姓名无填写，请输入员工的姓名。"}));
        QVERIFY(dlg->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), dlg->nameEdit());
        // The emptied field must not have reached the table, so the old name is still there.
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from worker where name_worker = '李四'")), QStringList{"1"});
        QCOMPARE(ui.count(QStringLiteral("worker")), 5);
    }

    // Edits two employees: 张三 gets a new name and loses his job type, while 赵六 is renamed and
    // keeps a job type id that no longer exists.
    void editEmployeeThroughTheDialog() {
        StaffUi ui(kClasses, kWorkers);
        TFmWorker *dlg = ui.page()->workerDialog();
        ui.doubleClickItem(QStringLiteral("张三"));
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->windowTitle(), QStringLiteral("修改信息"));
        QCOMPARE(dlg->findChild<QPushButton *>(QStringLiteral("btnOk"))->text(), QStringLiteral("确定"));
        QCOMPARE(dlg->nameEdit()->text(), QStringLiteral("张三"));
        QCOMPARE(dlg->jobTypeList()->selectedItems().value(0)->text(), QStringLiteral("钳工"));
        // The dialog opens relative to the mouse pointer, 50 pixels to the right and 105 above it.
        QCOMPARE(dlg->pos(), QCursor::pos() + QPoint(50, -105));
        QTRY_COMPARE(QApplication::focusWidget(), dlg->nameEdit());

        // A new name and "不分类" by double-click, which saves like OK.
        dlg->nameEdit()->setText(QStringLiteral("张三丰"));
        QTableWidget *types = dlg->jobTypeList();
        const QPoint noClass = types->visualItemRect(types->item(3, 0)).center();
        // The single click selects the row, and the double-click that follows on the same spot
        // saves and closes the dialog.
        QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, noClass);
        QTest::mouseDClick(types->viewport(), Qt::LeftButton, {}, noClass);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(ui.rows(QStringLiteral("select id, name_worker, class_worker from worker where id = 1")),
                 QStringList{QStringLiteral("1|张三丰|0")});
        // 赵六, three headers, 李四 and 张五 fill the first six rows. 张三丰 stands before 王五 because he is
        // loaded earlier.
        QCOMPARE(ui.shown().mid(6), (QStringList{"[未分类]", "张三丰", "王五"}));

        // An employee without a job type opens with nothing selected, and OK keeps it so.
        ui.doubleClickItem(QStringLiteral("赵六"));
        QVERIFY(dlg->jobTypeList()->selectedItems().isEmpty());
        typeText(dlg->nameEdit(), QStringLiteral("X"));
        QTest::keyClick(dlg->nameEdit(), Qt::Key_Return);
        // The 9 has to survive. With nothing selected, saving leaves the stored job type alone
        // instead of writing 0.
        QCOMPARE(ui.rows(QStringLiteral("select name_worker, class_worker from worker where id = 5")),
                 QStringList{QStringLiteral("赵六X|9")});
        QVERIFY(ui.prompter.shown.isEmpty());
    }

    // Without a highlighted employee neither the button nor a double-click opens the dialog; after
    // a click on 李四 the button does.
    void editNeedsAHighlightedItem() {
        StaffUi ui(kClasses, kWorkers);
        TFmWorker *dlg = ui.page()->workerDialog();
        ui.click("btnEdtWorker");
        QVERIFY(!dlg->isVisible());
        // A double-click on empty space does nothing either.
        const QPoint empty = ui.list()->viewport()->rect().bottomRight() - QPoint(5, 5);
        QTest::mouseDClick(ui.list()->viewport(), Qt::LeftButton, {}, empty);
        QVERIFY(!dlg->isVisible());
        ui.clickItem(QStringLiteral("李四"));
        ui.click("btnEdtWorker");
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->nameEdit()->text(), QStringLiteral("李四"));
        QCOMPARE(dlg->workerId(), 2);
    }

    // 修改信息 edits the employee highlighted, however he was highlighted: after
    // a click on another, by the search, or with the keyboard alone (Alt+E).
    void editTakesTheHighlightedEmployee_data() {
        QTest::addColumn<bool>("clickedFirst");
        QTest::newRow("another clicked before") << true;
        QTest::newRow("keyboard alone") << false;
    }
    // Highlights 王五 by the search, opens the dialog with Alt+E and changes the name, then reads
    // both rows that could have been hit.
    void editTakesTheHighlightedEmployee() {
        QFETCH(bool, clickedFirst);
        StaffUi ui(kClasses, kWorkers);
        TFmWorker *dlg = ui.page()->workerDialog();
        // The search leaves the current item where the click put it, on 李四. An edit that went by
        // the current item instead of the selection would open the wrong employee.
        if (clickedFirst)
            ui.clickItem(QStringLiteral("李四"));
        auto *search = ui.find<QLineEdit>("edtSearch");
        search->setFocus();
        typeText(search, QStringLiteral("王五"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(ui.selectedNames(), QStringList{"王五"});
        // Through the window, as the keyboard delivers it, so the button's mnemonic is found.
        QTest::keyClick(ui.w->windowHandle(), Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(dlg->isVisible());
        QCOMPARE(dlg->nameEdit()->text(), QStringLiteral("王五"));
        QCOMPARE(dlg->workerId(), 3);
        typeText(dlg->nameEdit(), QStringLiteral("X"));
        QTest::keyClick(dlg->nameEdit(), Qt::Key_Return);
        // 李四 is read as well, to show that the change went to 王五 alone.
        QCOMPARE(ui.rows(QStringLiteral("select id, name_worker from worker where id in (2, 3) order by id")),
                 (QStringList{"2|李四", "3|王五X"}));
    }

    // Going back to the main window dismisses the dialog and drops the half-typed name without
    // saving. The main window must also be the dialog's parent.
    void workerDialogHidesWhenMainWindowIsActivated() {
        StaffUi ui(kClasses, kWorkers);
        TFmWorker *dlg = ui.page()->workerDialog();
        ui.click("btnAddWorker");
        typeText(dlg->nameEdit(), QStringLiteral("半途"));
        ui.w->activateWindow();
        QTRY_VERIFY(!dlg->isVisible());
        QCOMPARE(ui.count(QStringLiteral("worker")), 5);
        QVERIFY(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(dlg->parentWidget(), ui.w.get());
    }

    void deleteAsksOnceForAllSelected_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        // 张三, 王五 and 张五 have the ids 1, 3 and 4, so 2 and 5 are left.
        QTest::newRow("ok") << int(QMessageBox::Ok) << QStringList{"2", "5"};
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << QStringList{"1", "2", "3", "4", "5"};
    }
    // Deletes three employees with one question for all of them, plus a second one for 王五, who has
    // an entry in JK.
    void deleteAsksOnceForAllSelected() {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        StaffUi ui(kClasses, kWorkers);
        ui.db().exec(
            QStringLiteral("insert into JK (jkid, id, money, jkdate, expn) values (1, 3, 50, '2012-05-24', '')"));
        ui.click("btnDelWorker"); // nothing selected: nothing asked
        QVERIFY(ui.prompter.shown.isEmpty());
        ui.clickItem(QStringLiteral("张三"));
        ui.clickItem(QStringLiteral("王五"), Qt::ControlModifier);
        ui.clickItem(QStringLiteral("张五"), Qt::ControlModifier);
        ui.prompter.answer(QMessageBox::StandardButton(answer));
        // Used only if the first answer was OK. After Cancel the second question does not come up,
        // which is why one message is expected there instead of two.
        ui.prompter.answer(QMessageBox::Yes); // 王五's unpaid reward: delete all the same
        ui.click("btnDelWorker");
        QCOMPARE(ui.prompter.shown.size(), answer == QMessageBox::Ok ? 2 : 1);
        const auto &q = ui.prompter.shown[0];
        QCOMPARE(q.kind, QStringLiteral("question"));
        QCOMPARE(q.text, QStringLiteral("将删除：张三、王五、张五\n删除员工是不可复原的，是否继续？"));
        QCOMPARE(q.title, QStringLiteral("删除员工"));
        QCOMPARE(q.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(q.defaultButton, QMessageBox::Cancel);
        QCOMPARE(ui.rows(QStringLiteral("select id from worker order by id")), left);
        // The page keeps its own count, which has to agree with the table after a deletion and
        // after a cancelled one.
        QCOMPARE(ui.page()->staffCount(), left.size());
        QCOMPARE(ui.w->statusText(), QStringLiteral("进入员工管理界面，共有员工%1人。").arg(left.size()));
        QCOMPARE(ui.count(QStringLiteral("JK")), 1); // the rewards stay
    }
};

// Widgets need a full QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestStaffPage)
#include "test_staffpage.moc"
