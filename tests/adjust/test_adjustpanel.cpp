/*
 * Drives an AdjustPanel and its TFormJK dialog with simulated clicks and keys, then compares three
 * results: the list, the JK table and the messages the prompter recorded. Each test body builds
 * its own Fixture, so no rows, selection or dialog carry over between tests. The usual path is
 * addJk() to seed entries, select() to fill the list, a click to open the dialog, typing and
 * confirming, then jk() for what was stored and rows() for what is shown. Seeding comes before
 * select(), because that call loads the list. While the dialog is open the main window is
 * disabled, so a test has to close it before clicking in the panel again.
 */
#include "adjust/adjustpanel.h"
#include "adjust/rewardlistmodel.h"
#include "adjust/tformjk.h"
#include "data/fonts.h"
#include "scriptedprompter.h"
#include "staff/staffstore.h"
#include "tempdb.h"
#include "widgets/icons.h"
#include "widgets/numberedit.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// The sheet day in the form the JK table stores it; the list and the dialog show the same day as
// 2012/5/24.
const QString kDay = QStringLiteral("2012-05-24");

// A plain window standing in for the main window, with the panel inside it, and
// employees 1-4; employee 9 was deleted and left an entry behind.
struct Fixture {
    // The member order matters: members are destroyed in reverse, so main goes first and takes the
    // panel with it while the context, the prompter and the database still exist.
    TempDb t;
    ScriptedPrompter p;
    // Has to outlive the panel and stay the same object: entryOfAClosedPeriodIsNotOffered()
    // assigns setStatus after the panel is built and expects the panel to use it.
    AppContext ctx;
    QWidget main;
    // Owned by main through the Qt parent, so it is not deleted here.
    AdjustPanel *panel = nullptr;
    // Serves twice: the constructor creates the workers from it, and select() looks up the names
    // the grid would pass along.
    QMap<int, QString> names{{1, QStringLiteral("张三")},
                             {2, QStringLiteral("李四")},
                             {3, QStringLiteral("王五")},
                             {4, QStringLiteral("赵六")}};

    // The workers and the context come first because the panel is constructed from ctx. The sheet
    // date is set last; without it an added entry would have no day to be booked on.
    Fixture() {
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            t.addWorker(it.key(), it.value());
        ctx.db = &t.db();
        ctx.mainWindow = &main;
        auto *layout = new QVBoxLayout(&main);
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new AdjustPanel(ctx, &main);
        layout->addWidget(panel);
        main.resize(640, 160);
        main.show();
        panel->setSheetDate(kDay);
    }
    // Waits until the window is really on screen. The tests check it before sending mouse events,
    // since item rectangles and clicks need a laid out, visible list.
    bool exposed() { return QTest::qWaitForWindowExposed(&main); }

    // Searches the whole panel by object name and gives null when nothing matches; callers use the
    // result unchecked, so a renamed button crashes the test rather than failing it politely.
    QPushButton *button(const char *name) const { return panel->findChild<QPushButton *>(QLatin1String(name)); }
    QTreeView *lv1() const { return panel->lv1(); }
    QModelIndex cell(int row, int column) const { return lv1()->model()->index(row, column); }
    QIcon icon(int row, int column) const { return cell(row, column).data(Qt::DecorationRole).value<QIcon>(); }
    // The whole row, as a person sees it: its first column may be hidden.
    QRect rowRect(int row) const {
        // Starts as a null rectangle, which QRect's union ignores; a hidden column's null
        // rectangle adds nothing either. The centre of the result therefore always lies in visible
        // cells.
        QRect r;
        for (int c = 0; c < lv1()->model()->columnCount(); ++c)
            r |= lv1()->visualRect(cell(row, c));
        return r;
    }
    TFormJK *dlg() const { return panel->formJK(); }

    // What the day grid does on a change of its selection.
    void select(const QList<int> &ids) {
        // The two lists run in parallel and keep the order given: {3, 1} passes 王五 before 张三, and
        // the dialog's name label starts with the first one.
        QStringList shown;
        for (int id : ids)
            shown << names.value(id);
        panel->setSelectedEmployees(ids, shown);
    }
    // Reads the list as display text, in the order name, kind, date, amount, description. The name
    // is included even while its column is hidden.
    QList<QStringList> rows() const {
        QList<QStringList> out;
        for (int i = 0; i < lv1()->model()->rowCount(); ++i) {
            QStringList r;
            for (int c = 0; c < 5; ++c)
                r << cell(i, c).data().toString();
            out << r;
        }
        return out;
    }
    // Without modifiers the click replaces the selection by this row; with Qt::ControlModifier it
    // adds the row to what is already selected.
    void clickRow(int row, Qt::KeyboardModifiers mods = {}) {
        const QRect r = rowRect(row);
        QTest::mouseClick(lv1()->viewport(), Qt::LeftButton, mods, r.center());
    }
    void doubleClickRow(int row) {
        // A real double click: press and release, then the second press.
        const QRect r = rowRect(row);
        QTest::mouseClick(lv1()->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(lv1()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // jkid, id, money, jkdate, expn of every JK row in file order.
    QList<QVariantList> jk() {
        QList<QVariantList> out;
        // Sorting by rowid rather than jkid keeps new entries at the end even when they take a
        // free lower jkid, so tests can use mid() and last() to find them.
        QSqlQuery q = t.db().exec(QStringLiteral("select jkid, id, money, jkdate, expn from JK order by rowid"));
        while (q.next())
            out << QVariantList{q.value(0).toInt(), q.value(1).toInt(), q.value(2), q.value(3).toString(),
                                q.value(4).toString()};
        return out;
    }
    // Tests the pointer first, so a panel that has no dialog yet counts as closed.
    bool dialogOpen() const { return dlg() && dlg()->isVisible(); }
    // Opens the dialog on the first list row (modify) or with the given add button.
    TFormJK *open(bool modify, const char *addButton) {
        // The row is clicked first because btnEdJK is enabled only with a single row selected.
        // addButton plays no part in this case.
        if (modify) {
            clickRow(0);
            QTest::mouseClick(button("btnEdJK"), Qt::LeftButton);
        } else {
            QTest::mouseClick(button(addButton), Qt::LeftButton);
        }
        return dlg();
    }
};

// Chinese text arrives from the input method as one committed string.
void typeCommitted(QWidget *w, const QString &text) {
    // sendEvent() delivers at once and does not take ownership, so the event can live on the
    // stack. The text goes in at the cursor and replaces a selection, which is why a test that
    // wants to overwrite calls selectAll() before.
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QApplication::sendEvent(w, &ev);
}

// QIcon has no comparison of its own, so both icons are rendered at the same size and compared
// pixel by pixel.
bool sameIcon(const QIcon &a, const QIcon &b) {
    return a.pixmap(16, 20).toImage() == b.pixmap(16, 20).toImage();
}
} // namespace

// Qt Test runs the private slots in the order declared and calls a slot ending in _data first to
// supply the rows for its namesake. A failing check returns from the slot, and the Fixture on the
// stack cleans up.
class TestAdjustPanel : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests. The fonts have to be there before the first widget is created;
    // dialogLooksAsDesigned() checks the family and pixel size that result.
    void initTestCase() { Fonts::install(); }

    // Walks the selection through none, one, two and none again. The add buttons need a selected
    // employee, the other two need a selected list row.
    void buttonsAndNameColumnFollowTheGrid() {
        Fixture f;
        QVERIFY(f.exposed());
        f.t.addJk(1, 1, 5, kDay);
        f.t.addJk(2, 2, 3, kDay);
        for (const char *b : {"btnAddJ", "btnAddK", "btnEdJK", "btnDelJK"})
            QVERIFY2(!f.button(b)->isEnabled(), b);
        QHeaderView *header = f.lv1()->header();

        f.select({1});
        QVERIFY(f.button("btnAddJ")->isEnabled());
        QVERIFY(f.button("btnAddK")->isEnabled());
        QVERIFY(!f.button("btnEdJK")->isEnabled());
        QVERIFY(!f.button("btnDelJK")->isEnabled());
        // With one employee the name would repeat in every row, so its column has width 0; with
        // two employees, below, it is 70 wide.
        QCOMPARE(header->sectionSize(0), 0);
        QCOMPARE(f.lv1()->model()->rowCount(), 1);

        f.select({1, 2});
        QCOMPARE(header->sectionSize(0), 70);
        QCOMPARE(f.lv1()->model()->rowCount(), 2);
        QCOMPARE(header->sectionSize(1), 70);
        QCOMPARE(header->sectionSize(2), 100);
        QCOMPARE(header->sectionSize(3), 50);

        // Selects a row so that btnDelJK is on before the employees are deselected; emptying the
        // list must switch it off again.
        f.clickRow(0);
        QVERIFY(f.button("btnDelJK")->isEnabled());
        f.select({});
        QCOMPARE(f.lv1()->model()->rowCount(), 0);
        QCOMPARE(header->sectionSize(0), 0);
        for (const char *b : {"btnAddJ", "btnAddK", "btnEdJK", "btnDelJK"})
            QVERIFY2(!f.button(b)->isEnabled(), b);
        QVERIFY(f.p.shown.isEmpty());
    }

    // Five entries are stored and three are expected: employee 3 is not selected, and employee 9
    // is no longer among the workers.
    void listShowsEntriesOfSelectedEmployees() {
        Fixture f;
        QVERIFY(f.exposed());
        f.t.addJk(1, 1, 5, kDay, QStringLiteral("好"));
        f.t.addJk(2, 2, 0, QStringLiteral("2012-03-05"));
        f.t.addJk(3, 9, 8, kDay, QStringLiteral("已删员工"));
        f.t.addJk(4, 3, 1, kDay);
        f.t.addJk(5, 1, -3.5, QStringLiteral("2011-12-31"), QStringLiteral("迟到"));
        // The ids go in as 2, 1, but the rows come out as entries 1, 2, 5: the order of the
        // employees does not decide the order of the list.
        f.select({2, 1});
        // The kind follows the sign of the amount, and only an amount above 0 is 奖励: 5 gives 奖励,
        // while 0 and -3.5 give 扣罚. Dates lose their leading zeros, so 2012-03-05 reads 2012/3/5.
        const QList<QStringList> expected{
            {QStringLiteral("张三"), QStringLiteral("奖励"), QStringLiteral("2012/5/24"), "5", QStringLiteral("好")},
            {QStringLiteral("李四"), QStringLiteral("扣罚"), QStringLiteral("2012/3/5"), "0", ""},
            {QStringLiteral("张三"), QStringLiteral("扣罚"), QStringLiteral("2011/12/31"), "-3.5",
             QStringLiteral("迟到")}};
        QCOMPARE(f.rows(), expected);
        // The ids travel in item roles on column 0, so a row can be traced to its entry without
        // showing the number: the third row is entry 5.
        QCOMPARE(f.cell(2, 0).data(AdjustPanel::JkidRole).toInt(), 5);
        QCOMPARE(f.cell(1, 0).data(AdjustPanel::WorkerIdRole).toInt(), 2);

        // Pencil on every row; the arrow follows the selection.
        for (int i = 0; i < 3; ++i)
            QVERIFY(sameIcon(f.icon(i, 0), Icons::il2(1)));
        f.clickRow(1);
        QVERIFY(sameIcon(f.icon(1, 0), Icons::il2(2)));
        QVERIFY(sameIcon(f.icon(0, 0), Icons::il2(1)));
        QVERIFY(f.button("btnEdJK")->isEnabled());
        QVERIFY(f.button("btnDelJK")->isEnabled());
        // Two selected rows leave deleting possible but switch editing off, because the dialog
        // edits a single entry.
        f.clickRow(2, Qt::ControlModifier);
        QVERIFY(sameIcon(f.icon(2, 0), Icons::il2(2)));
        QVERIFY(!f.button("btnEdJK")->isEnabled());
        QVERIFY(f.button("btnDelJK")->isEnabled());

        // With one employee the name column is hidden and the picture moves along.
        f.select({1});
        // Selecting employees again rebuilds the list without a selection, so both row buttons are
        // off although two rows had been selected before.
        QCOMPARE(f.rows().size(), 2);
        QVERIFY(sameIcon(f.icon(0, 1), Icons::il2(1)));
        QVERIFY(!f.button("btnEdJK")->isEnabled());
        QVERIFY(!f.button("btnDelJK")->isEnabled());
    }

    // Each row gives the button, the employees in selection order, the keys typed, the amount to
    // be stored, the label and the jkids to be handed out.
    void addStoresOneEntryPerSelectedEmployee_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<int>>("employees");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<double>("money");
        QTest::addColumn<QString>("nameLabel");
        QTest::addColumn<QList<int>>("jkids");
        // In adding, the button decides the sign: 5 typed under btnAddK is stored as -5. More than
        // one employee shortens the label to the first name and the count.
        QTest::newRow("penalty of 5 for three") << "btnAddK" << QList<int>{1, 2, 3} << "5" << -5.0
                                                << QStringLiteral("姓名:张三...等3人") << QList<int>{3, 5, 6};
        QTest::newRow("reward for one") << "btnAddJ" << QList<int>{2} << "12.5" << 12.5 << QStringLiteral("姓名:李四")
                                        << QList<int>{3};
        QTest::newRow("penalty of 0 stays 0")
            << "btnAddK" << QList<int>{3} << "0" << 0.0 << QStringLiteral("姓名:王五") << QList<int>{3};
        // Typing "-0.5." stores 0.5: neither the minus nor the second point has an effect on the
        // amount, so a reward cannot be turned into a penalty here.
        QTest::newRow("keys filtered") << "btnAddJ" << QList<int>{3, 1} << "-0.5." << 0.5
                                       << QStringLiteral("姓名:王五...等2人") << QList<int>{3, 5};
    }
    void addStoresOneEntryPerSelectedEmployee() {
        QFETCH(QString, button);
        QFETCH(QList<int>, employees);
        QFETCH(QString, keys);
        QFETCH(double, money);
        QFETCH(QString, nameLabel);
        QFETCH(QList<int>, jkids);
        Fixture f;
        QVERIFY(f.exposed());
        // The jkids 1, 2, 4 leave a gap at 3. One new entry gets 3; three new ones get 3, 5 and 6,
        // filling the gap first and then going on after 4. The seeded rows belong to employee 4,
        // who is never selected, so they stay out of the list.
        for (int jkid : {1, 2, 4})
            f.t.addJk(jkid, 4, 1, QStringLiteral("2012-01-01"));
        f.select(employees);
        QPushButton *b = f.button(button.toLatin1().constData());
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(f.dialogOpen());
        TFormJK *d = f.dlg();
        // The button's caption without its mnemonic: "添加奖励(&J)".
        const QString caption = b->text().left(4);
        QCOMPARE(d->windowTitle(), caption);
        QCOMPARE(d->lblName()->text(), nameLabel);
        // The last two characters of the caption are the kind: "添加奖励" gives "奖励". When modifying,
        // the same label reads "类型:" and the kind instead.
        QCOMPARE(d->lblType()->text(), caption.right(2));
        // The day the entries are booked on, as the picker shows dates.
        QCOMPARE(d->lblDate()->text(), QStringLiteral("日期:2012/5/24"));
        QVERIFY(d->edtMoney()->text().isEmpty());
        // The owner is disabled, the dialog itself is not.
        QVERIFY(!f.main.isEnabled());
        QVERIFY(d->isEnabled());
        QVERIFY(d->edtMoney()->isEnabled());

        QTest::keyClicks(d->edtMoney(), keys);
        typeCommitted(d->edtExpn(), QStringLiteral("周末"));
        // Return in the description edit confirms the dialog just as a click on btnOk would.
        QTest::keyClick(d->edtExpn(), Qt::Key_Return);

        QVERIFY(!f.dialogOpen());
        QVERIFY(f.main.isEnabled());
        // Skips the three seeded rows. What remains are the new entries in the order the employees
        // were selected, and the loop matches them by position.
        const QList<QVariantList> rows = f.jk().mid(3);
        QCOMPARE(rows.size(), employees.size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows.at(i).at(0).toInt(), jkids.at(i));
            QCOMPARE(rows.at(i).at(1).toInt(), employees.at(i));
            QCOMPARE(rows.at(i).at(2).toDouble(), money);
            QCOMPARE(rows.at(i).at(3).toString(), kDay);
            QCOMPARE(rows.at(i).at(4).toString(), QStringLiteral("周末"));
        }
        // The list was rebuilt with the new entries, nothing selected.
        QCOMPARE(f.lv1()->model()->rowCount(), employees.size());
        for (const QStringList &r : f.rows()) {
            // An amount of 0 takes the 扣罚 branch, which agrees with the row that adds a penalty of
            // 0.
            QCOMPARE(r.at(1), money > 0 ? QStringLiteral("奖励") : QStringLiteral("扣罚"));
            QCOMPARE(r.at(2), QStringLiteral("2012/5/24"));
        }
        QVERIFY(!f.button("btnEdJK")->isEnabled());
        QVERIFY(f.p.shown.isEmpty());
    }

    // The day grid still shows 王五 when another desk has deleted him and given
    // his number to a new employee: the reward typed for 王五 is refused, saying
    // so, and nothing is booked to the new one.
    void addForAnEmployeeAnotherDeskReplacedIsRefused() {
        Fixture f;
        QVERIFY(f.exposed());
        // Comes before the other desk's change on purpose: the panel must still hold 王五 for number
        // 3 when the reward is confirmed.
        f.select({3});
        {
            auto other = f.t.secondDesk();
            StaffStore(*other).deleteWorkers({3});
            // The check on 3 secures the premise of the test. Since the number is reused, a lookup
            // by id alone would find an employee and book to the wrong one; only the name tells
            // the two apart.
            QCOMPARE(StaffStore(*other).addWorker(QStringLiteral("新人"), 0), 3);
        }
        TFormJK *d = f.open(false, "btnAddJ");
        QTest::keyClicks(d->edtMoney(), QStringLiteral("5"));
        QTest::keyClick(d->edtMoney(), Qt::Key_Return);
        // The table is read directly because the list would not show whether something had been
        // booked to the new employee.
        QVERIFY(f.jk().isEmpty());
        QCOMPARE(f.p.texts(QStringLiteral("error")).size(), 1);
        QVERIFY2(f.p.lastText().contains(QStringLiteral("另一台电脑")) &&
                     f.p.lastText().contains(QStringLiteral("王五")),
                 qPrintable(f.p.lastText()));
        QVERIFY(f.dialogOpen()); // what was typed is still there
    }

    // An amount the program cannot hold as money is refused with the reason, and
    // nothing is written: stored, it would break every settlement of the day.
    void amountBeyondTheMoneyRangeIsRefused_data() {
        QTest::addColumn<bool>("modify");
        QTest::newRow("add") << false;
        QTest::newRow("modify") << true;
    }
    void amountBeyondTheMoneyRangeIsRefused() {
        QFETCH(bool, modify);
        Fixture f;
        QVERIFY(f.exposed());
        f.t.addJk(1, 2, 5, kDay);
        f.select({2});
        TFormJK *d = f.open(modify, "btnAddJ");
        QVERIFY(f.dialogOpen());
        // When modifying, the edit already holds "5" and the typed digits replace it; when adding,
        // it is empty and this does nothing.
        d->edtMoney()->selectAll();
        // Twenty digits are far beyond the limit of about 9.2e12. The message has to repeat them
        // exactly as typed, not as a rounded number.
        const QString nines = QStringLiteral("9").repeated(20);
        QTest::keyClicks(d->edtMoney(), nines);
        QTest::mouseClick(d->btnOk(), Qt::LeftButton);
        QCOMPARE(f.p.texts(QStringLiteral("validation")),
                 QStringList{QStringLiteral("金额 %1 超出金额范围（不能超过约 9.2 万亿），没有录入。").arg(nines)});
        QVERIFY(f.dialogOpen());
        // Holds for both rows of the table: adding has created no second entry, and modifying has
        // left the first at 5.
        QCOMPARE(f.jk().size(), 1);
        QCOMPARE(f.jk().first().at(2).toDouble(), 5.0);
        // The largest amounts that fit are taken.
        d->edtMoney()->selectAll();
        // 9e12 lies just under the limit and is exact in a double, so it can be compared directly.
        // The last entry is the new one when adding and the only one when modifying.
        QTest::keyClicks(d->edtMoney(), QStringLiteral("9000000000000"));
        QTest::mouseClick(d->btnOk(), Qt::LeftButton);
        QVERIFY(!f.dialogOpen());
        QCOMPARE(f.jk().last().at(2).toDouble(), 9e12);
    }

    // The entry starts as "-5". Home and Delete leave "5", a reward; End and Backspace leave "-",
    // and typing "2.5" makes it "-2.5". Unlike in adding, the sign comes from the text.
    void modifyKeepsTheSignAsShown_data() {
        QTest::addColumn<bool>("byDoubleClick");
        QTest::addColumn<QList<int>>("amountKeys"); // keys pressed in the amount edit
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("money");
        QTest::addColumn<QString>("kind");
        QTest::newRow("description only") << false << QList<int>{} << "" << -5.0 << QStringLiteral("扣罚");
        QTest::newRow("sign deleted") << true << QList<int>{Qt::Key_Home, Qt::Key_Delete} << "" << 5.0
                                      << QStringLiteral("奖励");
        QTest::newRow("amount replaced") << false << QList<int>{Qt::Key_End, Qt::Key_Backspace} << "2.5" << -2.5
                                         << QStringLiteral("扣罚");
    }
    void modifyKeepsTheSignAsShown() {
        QFETCH(bool, byDoubleClick);
        QFETCH(QList<int>, amountKeys);
        QFETCH(QString, typed);
        QFETCH(double, money);
        QFETCH(QString, kind);
        Fixture f;
        QVERIFY(f.exposed());
        // Belongs to another employee and must come through unchanged. The edited entry below is
        // dated 2012-05-01, not on the sheet day, so a modification that rebooked it to kDay would
        // be noticed.
        f.t.addJk(1, 2, 3, QStringLiteral("2012-04-01"));
        f.t.addJk(7, 1, -5, QStringLiteral("2012-05-01"), QStringLiteral("迟到"));
        f.select({1});
        // Both ways must lead to the same dialog with the same contents, so all checks after this
        // are shared.
        if (byDoubleClick) {
            f.doubleClickRow(0);
        } else {
            f.clickRow(0);
            QTest::mouseClick(f.button("btnEdJK"), Qt::LeftButton);
        }
        QVERIFY(f.dialogOpen());
        TFormJK *d = f.dlg();
        QCOMPARE(d->windowTitle(), QStringLiteral("修改"));
        QCOMPARE(d->lblName()->text(), QStringLiteral("姓名:张三"));
        QCOMPARE(d->lblType()->text(), QStringLiteral("类型:扣罚"));
        QCOMPARE(d->edtMoney()->text(), QStringLiteral("-5"));
        QCOMPARE(d->edtExpn()->text(), QStringLiteral("迟到"));
        QVERIFY(!f.main.isEnabled());

        // The keys go in before the text, so that "2.5" lands behind the minus that Backspace left
        // over.
        for (int key : amountKeys)
            QTest::keyClick(d->edtMoney(), Qt::Key(key));
        QTest::keyClicks(d->edtMoney(), typed);
        d->edtExpn()->selectAll();
        typeCommitted(d->edtExpn(), QStringLiteral("早退"));
        QTest::mouseClick(d->btnOk(), Qt::LeftButton);

        QVERIFY(!f.dialogOpen());
        QVERIFY(f.main.isEnabled());
        const QList<QVariantList> rows = f.jk();
        // The extra parentheses are needed: the preprocessor would otherwise split the braced list
        // at its commas into several macro arguments.
        QCOMPARE(rows.at(0), (QVariantList{1, 2, 3.0, QStringLiteral("2012-04-01"), QString()}));
        QCOMPARE(rows.at(1), (QVariantList{7, 1, money, QStringLiteral("2012-05-01"), QStringLiteral("早退")}));
        QCOMPARE(f.rows().size(), 1);
        QCOMPARE(f.rows().first().at(1), kind);
        QCOMPARE(f.rows().first().at(4), QStringLiteral("早退"));
        QVERIFY(f.p.shown.isEmpty());
    }

    void doubleClickWithTwoRowsSelectedDoesNothing() {
        Fixture f;
        QVERIFY(f.exposed());
        f.t.addJk(1, 1, 5, kDay);
        f.t.addJk(2, 1, 6, kDay);
        f.select({1});
        f.clickRow(0);
        f.clickRow(1, Qt::ControlModifier);
        QCOMPARE(f.lv1()->selectionModel()->selectedRows().size(), 2);
        // Called directly, because the clicks of a real double click would first reduce the
        // selection to one row and the case would not arise.
        f.panel->lv1DblClick();
        QVERIFY(!f.dialogOpen());
        QVERIFY(f.main.isEnabled());
    }

    // An entry dated in a closed period is listed but offered for no change:
    // 修改 and 删除 stay off and say why, a double click opens nothing and says
    // why in the status bar; an open entry beside it is offered as before.
    void entryOfAClosedPeriodIsNotOffered() {
        Fixture f;
        QString status;
        f.ctx.setStatus = [&status](const QString &text) { status = text; };
        QVERIFY(f.exposed());
        // The period has to be stored before select() loads the entries. Its last day is included:
        // the entry of 2012-04-30 counts as closed.
        f.t.db().exec(QStringLiteral("insert into closed_period (period_id, day_from, day_to, closed_on)"
                                     " values (1, '2012-04-01', '2012-04-30', '2012-05-01')"));
        f.t.addJk(1, 1, 5, QStringLiteral("2012-04-30"));
        f.t.addJk(2, 1, -3, kDay);
        f.select({1});
        const QString refusal = QStringLiteral("2012年4月已结账，不能修改。如需修改请先反结账。");
        // Both buttons carry the same tip: the refusal when a closed entry is selected, empty
        // otherwise. A failing check leaves only the lambda; the test is marked as failed but runs
        // on.
        const auto offered = [&f](bool edit, bool remove, const QString &tip) {
            QCOMPARE(f.button("btnEdJK")->isEnabled(), edit);
            QCOMPARE(f.button("btnDelJK")->isEnabled(), remove);
            QCOMPARE(f.button("btnEdJK")->toolTip(), tip);
            QCOMPARE(f.button("btnDelJK")->toolTip(), tip);
        };

        f.clickRow(0);
        offered(false, false, refusal);
        // The reason is also the tooltip of the closed row's cell. The open row gives an invalid
        // variant, not an empty text.
        QCOMPARE(f.cell(0, RewardListModel::ColKind).data(Qt::ToolTipRole).toString(), refusal);
        QVERIFY(!f.cell(1, RewardListModel::ColKind).data(Qt::ToolTipRole).isValid());
        f.doubleClickRow(0);
        QVERIFY(!f.dialogOpen());
        QCOMPARE(status, refusal);
        // With an open entry beside it, the closed one is still not deleted.
        f.clickRow(1, Qt::ControlModifier);
        QCOMPARE(f.lv1()->selectionModel()->selectedRows().size(), 2);
        offered(false, false, refusal);
        // One closed entry blocks the whole selection, so the open one beside it must not be
        // deleted either; both rows remain stored.
        QTest::mouseClick(f.button("btnDelJK"), Qt::LeftButton);
        QCOMPARE(f.jk().size(), 2);

        // A click without Control drops the closed row from the selection, and the buttons come
        // back with their tips cleared.
        f.clickRow(1);
        offered(true, true, QString());
        f.doubleClickRow(1);
        QVERIFY(f.dialogOpen());
        QVERIFY(f.p.shown.isEmpty());
    }

    void deleteRemovesSelectedRowsWithoutAsking() {
        Fixture f;
        QVERIFY(f.exposed());
        f.t.addJk(1, 1, 5, kDay);
        f.t.addJk(2, 2, -1, kDay);
        f.t.addJk(3, 1, 6, kDay);
        f.t.addJk(4, 1, 7, kDay);
        f.t.addJk(5, 3, 8, kDay);
        // Employee 3 is left out, so the list shows entries 1 to 4 as rows 0 to 3. Clicking rows
        // 0, 2 and 3 picks entries 1, 3 and 4; entry 2 and the unlisted entry 5 must survive.
        f.select({1, 2});
        QCOMPARE(f.rows().size(), 4);
        f.clickRow(0);
        f.clickRow(2, Qt::ControlModifier);
        f.clickRow(3, Qt::ControlModifier);
        QTest::mouseClick(f.button("btnDelJK"), Qt::LeftButton);
        // Deleting is immediate: no question may have been asked through the prompter.
        QVERIFY(f.p.shown.isEmpty());
        const QList<QVariantList> rows = f.jk();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).at(0).toInt(), 2);
        QCOMPARE(rows.at(1).at(0).toInt(), 5);
        QCOMPARE(f.rows().size(), 1);
        QCOMPARE(f.rows().first().at(0), QStringLiteral("李四"));
        QVERIFY(!f.button("btnEdJK")->isEnabled());
        QVERIFY(!f.button("btnDelJK")->isEnabled());
    }

    void popupMenuOffersSelectAllOnlyWithRows() {
        Fixture f;
        QVERIFY(f.exposed());
        f.t.addJk(1, 1, 5, kDay);
        f.t.addJk(2, 1, 6, kDay);
        auto *n17 = f.panel->pm2()->findChild<QAction *>(QStringLiteral("N17"));
        QVERIFY(n17);
        QCOMPARE(n17->text(), QStringLiteral("全选"));
        // Sends the context menu event straight to the viewport. The call has to return with the
        // menu open, so the panel must show it without an event loop of its own; a blocking menu
        // would hang the test here.
        auto openMenu = [&] {
            const QPoint at = f.lv1()->viewport()->rect().center();
            QContextMenuEvent ev(QContextMenuEvent::Mouse, at, f.lv1()->viewport()->mapToGlobal(at));
            QApplication::sendEvent(f.lv1()->viewport(), &ev);
        };
        // Employee 2 has no entries, so the list is empty and 全选 is hidden.
        f.select({2});
        openMenu();
        QVERIFY(!n17->isVisible());
        // Closed again so that the second opening starts afresh and has to work out the visibility
        // of N17 anew.
        f.panel->pm2()->hide();

        f.select({1});
        openMenu();
        QVERIFY(f.panel->pm2()->isVisible());
        QVERIFY(n17->isVisible());
        n17->trigger();
        f.panel->pm2()->hide();
        QCOMPARE(f.lv1()->selectionModel()->selectedRows().size(), 2);
        QVERIFY(!f.button("btnEdJK")->isEnabled());
        QVERIFY(f.button("btnDelJK")->isEnabled());
    }

    // Rows whose edit ends up without a number. When adding, "5." loses its first character and
    // leaves "."; when modifying, "-5" becomes empty after two Backspaces, "-" after one, and "."
    // when a point is added and the first two characters are deleted.
    void badAmountIsRefusedAndDialogStays_data() {
        QTest::addColumn<bool>("modify");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("keys"); // pressed after typing
        QTest::newRow("add, nothing typed") << false << "" << QList<int>{};
        QTest::newRow("add, lone point") << false << "5." << QList<int>{Qt::Key_Home, Qt::Key_Delete};
        QTest::newRow("modify, emptied") << true << "" << QList<int>{Qt::Key_End, Qt::Key_Backspace, Qt::Key_Backspace};
        QTest::newRow("modify, lone point") << true << "." << QList<int>{Qt::Key_Home, Qt::Key_Delete, Qt::Key_Delete};
        QTest::newRow("modify, lone minus") << true << "" << QList<int>{Qt::Key_End, Qt::Key_Backspace};
    }
    void badAmountIsRefusedAndDialogStays() {
        QFETCH(bool, modify);
        QFETCH(QString, typed);
        QFETCH(QList<int>, keys);
        Fixture f;
        QVERIFY(f.exposed());
        f.t.addJk(1, 1, -5, kDay, QStringLiteral("迟到"));
        // Two employees are selected, so a successful add writes two entries and brings the table
        // from one row to three.
        f.select({1, 2});
        TFormJK *d = f.open(modify, "btnAddK");
        QVERIFY(f.dialogOpen());
        // The text goes in before the keys here, the other way round than in
        // modifyKeepsTheSignAsShown(), because the keys cut down what was typed.
        QTest::keyClicks(d->edtMoney(), typed);
        for (int key : keys)
            QTest::keyClick(d->edtMoney(), Qt::Key(key));
        const QString left = d->edtMoney()->text();
        // Makes sure the keys really left one of the three unusable texts; otherwise the refusal
        // below would prove nothing.
        QVERIFY2(left.isEmpty() || left == "." || left == "-", qPrintable(left));
        const QList<QVariantList> before = f.jk();

        QTest::mouseClick(d->btnOk(), Qt::LeftButton);
        QCOMPARE(f.p.texts(QStringLiteral("validation")), QStringList{QStringLiteral("请输入金额")});
        QCOMPARE(f.p.shown.size(), 1);
        QVERIFY(f.dialogOpen());
        QVERIFY(!f.main.isEnabled());
        QCOMPARE(f.jk(), before);

        // Putting a number in then stores it.
        d->edtMoney()->clear();
        QTest::keyClicks(d->edtMoney(), QStringLiteral("2"));
        QTest::keyClick(d->edtMoney(), Qt::Key_Return);
        QVERIFY(!f.dialogOpen());
        QVERIFY(f.main.isEnabled());
        QCOMPARE(f.jk().size(), modify ? 1 : 3);
        QCOMPARE(f.jk().last().at(2).toDouble(), modify ? 2.0 : -2.0);
    }

    // Covers the ways out besides 确定; all of them must also enable the main window again.
    void closingWithoutOkStoresNothing_data() {
        QTest::addColumn<bool>("modify");
        QTest::addColumn<QString>("way");
        QTest::newRow("add, 取消") << false << "button";
        QTest::newRow("add, Esc") << false << "escape";
        QTest::newRow("add, close box") << false << "close";
        QTest::newRow("modify, 取消") << true << "button";
        QTest::newRow("modify, Esc") << true << "escape";
    }
    void closingWithoutOkStoresNothing() {
        QFETCH(bool, modify);
        QFETCH(QString, way);
        Fixture f;
        QVERIFY(f.exposed());
        f.t.addJk(1, 1, -5, kDay, QStringLiteral("迟到"));
        f.select({1});
        const QList<QStringList> listBefore = f.rows();
        TFormJK *d = f.open(modify, "btnAddJ");
        QVERIFY(f.dialogOpen());
        // Changes both fields first, so that a way out that stored the contents would show up in
        // the table.
        d->edtMoney()->selectAll();
        QTest::keyClicks(d->edtMoney(), QStringLiteral("9"));
        typeCommitted(d->edtExpn(), QStringLiteral("改"));
        const QList<QVariantList> before = f.jk();
        if (way == "button")
            QTest::mouseClick(d->btn2(), Qt::LeftButton);
        else if (way == "escape")
            QTest::keyClick(d->edtExpn(), Qt::Key_Escape);
        else
            QVERIFY(d->close());
        QVERIFY(!f.dialogOpen());
        QVERIFY(f.main.isEnabled());
        QCOMPARE(f.jk(), before);
        if (modify)
            QCOMPARE(f.rows(), listBefore);
        QVERIFY(f.p.shown.isEmpty());
    }

    // The trigger lets employees 1 and 2 in and aborts at 3. The count of 0 afterwards shows that
    // the entries are written as a unit: one failure takes back the inserts before it.
    void failedStoreKeepsDialogOpenAndFileUnchanged() {
        Fixture f;
        QVERIFY(f.exposed());
        f.t.db().exec(QStringLiteral("create trigger refuse before insert on JK when new.id = 3"
                                     " begin select raise(abort, 'refused'); end"));
        f.select({1, 2, 3});
        QTest::mouseClick(f.button("btnAddK"), Qt::LeftButton);
        QTest::keyClicks(f.dlg()->edtMoney(), QStringLiteral("5"));
        QTest::mouseClick(f.dlg()->btnOk(), Qt::LeftButton);
        QCOMPARE(f.p.texts(QStringLiteral("error")).size(), 1);
        // The database's own reason has to reach the user as part of the message.
        QVERIFY(f.p.texts(QStringLiteral("error")).first().contains(QStringLiteral("refused")));
        QVERIFY(f.dialogOpen());
        QVERIFY(!f.main.isEnabled());
        QCOMPARE(f.t.count(QStringLiteral("JK")), 0);
        QCOMPARE(f.dlg()->edtMoney()->text(), QStringLiteral("5"));
        // The dialog is still usable after the failure, and cancelling it gives the main window
        // back.
        QTest::mouseClick(f.dlg()->btn2(), Qt::LeftButton);
        QVERIFY(f.main.isEnabled());
    }

    void dialogLooksAsDesigned() {
        Fixture f;
        QVERIFY(f.exposed());
        f.select({1});
        QTest::mouseClick(f.button("btnAddJ"), Qt::LeftButton);
        TFormJK *d = f.dlg();
        QVERIFY(d->isWindow());
        QCOMPARE(d->parentWidget(), &f.main);
        // The dialog is not modal for Qt, so nothing but the panel's own disabling of the main
        // window keeps the user out of it. A new way of closing the dialog has to undo that too.
        QCOMPARE(d->windowModality(), Qt::NonModal);
        QCOMPARE(d->size(), QSize(429, 158));
        QCOMPARE(d->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(QFontInfo(d->font()).pixelSize(), 11);
        QVERIFY(qobject_cast<NumberEdit *>(d->edtMoney()));
        QCOMPARE(d->edtMoney()->geometry(), QRect(37, 62, 87, 21));
        QCOMPARE(d->edtExpn()->geometry(), QRect(38, 97, 383, 21));
        QCOMPARE(d->btnOk()->geometry(), QRect(264, 124, 75, 25));
        QCOMPARE(d->btn2()->geometry(), QRect(345, 124, 75, 25));
        QCOMPARE(d->btnOk()->text(), QStringLiteral("确定"));
        QCOMPARE(d->btn2()->text(), QStringLiteral("取消"));
        // The default button is what makes Return in either edit confirm the dialog.
        QVERIFY(d->btnOk()->isDefault());
        QCOMPARE(d->lblName()->pos(), QPoint(8, 8));
        QCOMPARE(d->lblType()->pos(), QPoint(8, 35));
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("lbl3"))->text(), QStringLiteral("金额:"));
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("lbl4"))->text(), QStringLiteral("说明:"));
        QCOMPARE(d->edtMoney()->nextInFocusChain(), d->edtExpn());
        QCOMPARE(d->edtExpn()->nextInFocusChain(), d->btnOk());
        // Reused at the next opening.
        d->reject();
        QTest::mouseClick(f.button("btnAddK"), Qt::LeftButton);
        QCOMPARE(f.dlg(), d);
        QCOMPARE(d->windowTitle(), QStringLiteral("添加扣罚"));
        d->reject();
    }

    void stripHoldsButtonsAndDayTotal() {
        Fixture f;
        QVERIFY(f.exposed());
        auto *total = new QLabel(QStringLiteral("当天合计：1234.50"));
        // The panel takes the label into the strip pnl5, which becomes its parent and so deletes
        // it; the test must not.
        f.panel->setTotalLabel(total);
        QWidget *pnl5 = f.panel->pnl5();
        // Lets pending layout events run, so that the sizes read below are final.
        QTest::qWait(0);
        QCOMPARE(pnl5->height(), 34);
        QCOMPARE(total->parentWidget(), pnl5);
        QCOMPARE(total->font().pixelSize(), 13);
        QCOMPARE(total->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QVERIFY(total->width() > pnl5->width() - 20);
        const struct {
            const char *name, *text;
            QRect geometry;
        } buttons[] = {{"btnAddJ", "添加奖励(&J)", QRect(6, 5, 75, 25)},
                       {"btnAddK", "添加扣罚(&K)", QRect(87, 6, 74, 25)},
                       {"btnEdJK", "修改", QRect(191, 6, 74, 25)},
                       {"btnDelJK", "删除", QRect(271, 5, 74, 25)}};
        // The label is as wide as the strip and lies behind the buttons. If it were stacked above
        // them it would catch their clicks, which the childAt() check would reveal.
        for (const auto &b : buttons) {
            QPushButton *btn = f.button(b.name);
            QCOMPARE(btn->parentWidget(), pnl5);
            QCOMPARE(btn->geometry(), b.geometry);
            QCOMPARE(btn->text(), QString::fromUtf8(b.text));
            // On top of the label that fills the strip.
            QCOMPARE(pnl5->childAt(b.geometry.center()), btn);
        }
        f.select({1});
        QTest::mouseClick(f.button("btnAddJ"), Qt::LeftButton);
        QVERIFY(f.dialogOpen());

        // Pictures are saved only when this variable names a folder; the normal run skips the
        // block.
        const QString shots = qEnvironmentVariable("QUILLFEN_SHOTS");
        if (!shots.isEmpty()) {
            f.dlg()->edtMoney()->setText(QStringLiteral("12.5"));
            f.dlg()->edtExpn()->setText(QStringLiteral("周末加班"));
            f.dlg()->grab().save(shots + QStringLiteral("/formjk.png"));
            // The main window is disabled while the dialog is open, so it is closed before a row
            // is clicked for the second picture.
            f.dlg()->reject();
            f.t.addJk(1, 1, 5, kDay, QStringLiteral("好"));
            f.t.addJk(2, 2, -3.5, QStringLiteral("2012-03-05"), QStringLiteral("迟到"));
            f.t.addJk(3, 1, 0, QStringLiteral("2012-03-06"));
            f.select({1, 2});
            f.clickRow(1);
            f.main.grab().save(shots + QStringLiteral("/adjustpanel.png"));
        }
        // Closes the dialog when no pictures were taken; after the block above it is already
        // hidden.
        f.dlg()->reject();
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestAdjustPanel)
#include "test_adjustpanel.moc"
