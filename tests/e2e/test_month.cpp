// A month of a small workshop, end to end, through the real windows: job types
// and employees, three days typed in, rewards and penalties, the settlement with
// its detail, both reports exported, a backup and a restore.

#include "adjust/adjustpanel.h"
#include "adjust/tformjk.h"
#include "daily/daypage.h"
#include "data/database.h"
#include "data/fonts.h"
#include "maint/testfiles.h"
#include "report/openpreviews.h"
#include "report/reportpreview.h"
#include "report/reporttools.h"
#include "scriptedprompter.h"
#include "settle/settlementpage.h"
#include "shell/formmain.h"
#include "staff/sqlrows.h"
#include "staff/staffpage.h"
#include "staff/tfmsetclass.h"
#include "staff/tfmworker.h"
#include "tempdb.h"
#include "widgets/numberedit.h"

#include "listtexts.h"
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <QtTest>
#include <memory>

using namespace ReportTools;

namespace {

// Columns of the day grid in the order modelTexts joins them: in "1|张三|件|2.5|42|105" the billing
// method 件 is Unt (2) and 105 is Wage (5). clickCell passes them on as header sections, so the
// order here must stay that of the grid's model.
enum Col { No, Name, Unt, Price, Quantity, Wage };

// Text as a person enters it: plain keys for ASCII, Chinese as the input
// method commits it, a word at a time.
void typeInto(QWidget *target, const QString &text) {
    // Collects a run of Chinese characters, which goes out as one commit string when an ASCII
    // character or the end of the text follows.
    QString word;
    const auto commit = [&] {
        if (word.isEmpty())
            return;
        QInputMethodEvent ev;
        ev.setCommitString(word);
        // sendEvent delivers at once, so the event may live on the stack and the widget has taken
        // the word before the next key is sent.
        QApplication::sendEvent(target, &ev);
        word.clear();
    };
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            // The word waiting in the buffer has to go out before this key, or in a mixed text the
            // Chinese would arrive after the ASCII that follows it.
            commit();
            QTest::keyClicks(target, QString(c));
        } else {
            word += c;
        }
    }
    // A text that ends in Chinese, such as 件, still has its last word in the buffer here; without
    // this call it would never be sent.
    commit();
}

// A missing action fails the running test with the action's name. The QVERIFY2 returns from this
// helper only, so the calling slot runs on to its next line; the same holds for the checks in the
// other helpers.
void trigger(QWidget *window, const char *action) {
    auto *a = window->findChild<QAction *>(QLatin1String(action));
    QVERIFY2(a, action);
    a->trigger();
}

// Reads the top-level rows of the model, not what the view paints: a column the view has narrowed
// to nothing is still in the text. An empty cell leaves its bars side by side, so "1|张三||||" is
// six cells with four of them empty.
QStringList modelTexts(const QAbstractItemModel *model) {
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The search is recursive because the job types hang below 全部工种. Gives the first match, or null
// when there is none, which clickNode turns into a failure naming the text.
QTreeWidgetItem *node(QTreeWidget *tree, const QString &text) {
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

void clickNode(QTreeWidget *tree, const QString &text) {
    QTreeWidgetItem *n = node(tree, text);
    QVERIFY2(n, qPrintable(text));
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // tree itself.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(n).center());
}

// The lines of a PDF as pdftotext lays them out, blanks folded.
QStringList pdfLines(const QString &pdf) {
    QStringList out;
    for (const QString &page : pdfPages(pdf, true))
        out << lines(page);
    return out;
}

// The cell of the sheet in the same row as `ref` that holds `text`.
QString inRow(const Xlsx &x, const QString &ref, const QString &text) {
    // Takes the first match in the row of `ref`; an empty string means the row has no such cell,
    // which the callers test with isEmpty().
    for (const QString &cell : ReportTools::find(x, text))
        if (rowOf(cell) == rowOf(ref))
            return cell;
    return QString();
}

// The name a print job from the preview gets in the printer queue.
QString jobName(const ReportPreview *preview) {
    // Nothing is printed: the preview fills in a printer object made for this call, and the name
    // is read back from it.
    QPrinter printer;
    preview->setUpPrinter(printer);
    return printer.docName();
}

} // namespace

// One story told in slots, which Qt Test runs in the order they are declared. Each slot builds on
// the window, the tables and the collected prompts the ones before it left, so a slot cannot be
// run alone, moved or given extra entries without changing the expected values after it.
class TestMonth : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDb> m_t;
    // Answers are queued before the click or key that asks, since the question comes up inside
    // that call. The texts shown pile up over all slots, so the counts of questions and notices
    // are counted from the start of the story.
    std::unique_ptr<ScriptedPrompter> m_p;
    std::unique_ptr<OpenPreviews> m_reports;
    std::unique_ptr<TFormMain> m_w;
    // Takes the exported reports and the backup, and is deleted with its contents when the test
    // object goes.
    QTemporaryDir m_out;

    // Searches all descendants of the main window by object name and type; a wrong name or type
    // gives a warning and null. Inside this class the name hides the `find` of ReportTools, so
    // that one has to be called with its namespace.
    template <typename T = QWidget> T *find(const char *name) const {
        T *w = m_w->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no child %s", name);
        return w;
    }
    // A mouse press and release instead of a call of the button's slot: a disabled button ignores
    // it, just as it would for a user.
    void click(const char *name) const { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    // Starts the search at the dialog given, so a button of the same name elsewhere is not taken
    // for it.
    void clickIn(QWidget *dialog, const char *name) const {
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QLatin1String(name)), Qt::LeftButton);
    }
    // Queries through the window's own database object, so the result is what the program itself
    // sees. Each row comes back as one string with its columns joined by bars.
    QStringList rows(const QString &sql, const QVariantList &params = {}) const {
        return sqlRows(m_w->database(), sql, params);
    }
    // The user clicks back into the main window after a dialog.
    bool backToMain() const {
        // The window system activates a window with some delay, so this waits and gives false if
        // it has not happened within the timeout; callers wrap it in QVERIFY. Later steps send
        // keys to the focus widget and depend on it.
        m_w->activateWindow();
        return QTest::qWaitFor([this] { return m_w->isActiveWindow(); });
    }

    // With QF_SCREENSHOT_DIR set, a picture of the window at this point of the story.
    void shot(const QString &name) const {
        const QString dir = qEnvironmentVariable("QF_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            m_w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // ---- staff page
    QListView *staffList() const { return m_w->staffPage()->list(); }
    // Gives the first employee whose shown name matches, or an invalid index; the names in this
    // story are all different.
    QModelIndex staffItem(const QString &name) const {
        for (const QModelIndex &i : m_w->staffPage()->employees())
            if (i.data().toString() == name)
                return i;
        return {};
    }
    // What the staff list shows from top to bottom, group headers as "[name]".
    QStringList staffShown() const {
        QModelIndexList items;
        // Rows the view hides are left out, as the user does not see them either.
        for (int i = 0; i < staffList()->model()->rowCount(); ++i)
            if (!staffList()->isRowHidden(i))
                items << staffList()->model()->index(i, 0);
        // The order in the model need not be the order on screen, so the items are sorted by where
        // the view has placed them: by top edge, and within one line by left edge. 张三 and 李四 with
        // equal tops therefore come out left to right.
        std::stable_sort(items.begin(), items.end(), [this](const QModelIndex &a, const QModelIndex &b) {
            const QRect ra = staffList()->visualRect(a), rb = staffList()->visualRect(b);
            return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
        });
        QStringList out;
        for (const QModelIndex &i : items)
            out << (StaffPage::isHeader(i) ? QStringLiteral("[%1]").arg(i.data().toString()) : i.data().toString());
        return out;
    }
    // 增加员工: name typed, job type picked by its row in the dialog (-1: none), 新增.
    void addEmployee(const QString &name, int jobTypeRow) {
        QVERIFY(backToMain());
        click("btnAddWorker");
        TFmWorker *dlg = m_w->staffPage()->workerDialog();
        QVERIFY(dlg->isVisible());
        // typeInto sends to the field directly and would work without focus, so it is checked here
        // that a user could start typing at once. The focus arrives through the event loop, hence
        // the waiting form.
        QTRY_COMPARE(QApplication::focusWidget(), dlg->nameEdit());
        typeInto(dlg->nameEdit(), name);
        if (jobTypeRow >= 0) {
            QTableWidget *types = dlg->jobTypeList();
            QTest::mouseClick(types->viewport(), Qt::LeftButton, {},
                              types->visualItemRect(types->item(jobTypeRow, 0)).center());
        }
        auto *ok = dlg->findChild<QPushButton *>(QStringLiteral("btnOk"));
        QCOMPARE(ok->text(), QStringLiteral("新增"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
    }

    // ---- day page
    DayPage *day() const { return m_w->dayPage(); }
    QTreeView *grid() const { return find<QTreeView>("lv2"); }
    // Middle of a cell in viewport coordinates: the height from the row, the horizontal place from
    // the header section. A section that starts at 100 and is 60 wide gives x = 130.
    QPoint cellPoint(int row, int col) const {
        const QRect r = grid()->visualRect(grid()->model()->index(row, 0));
        const QHeaderView *h = grid()->header();
        return {h->sectionViewportPosition(col) + h->sectionSize(col) / 2, r.center().y()};
    }
    void clickCell(int row, int col, Qt::KeyboardModifiers mods = {}) const {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, mods, cellPoint(row, col));
    }
    // Looks up the focus widget afresh at each call, so a run of key() and type() follows the
    // focus as Enter and the arrows move it from field to field. Something must have the focus
    // when it is called.
    static void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    static void type(const QString &text) { typeInto(QApplication::focusWidget(), text); }
    QWidget *editor(const char *name) const { return find(name); }
    QStringList gridRows() const { return modelTexts(grid()->model()); }
    // Lists the rows from top to bottom whatever order they were clicked in. The empty second
    // argument is the invisible root of the model, where the employees' rows lie.
    QList<int> selectedRows() const {
        QList<int> out;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            if (grid()->selectionModel()->isRowSelected(r, {}))
                out << r;
        return out;
    }
    QString dayTotal() const { return find<QLabel>("lblDayHeji")->text(); }
    // One step of dtp1 by the arrow keys, as on the keyboard.
    void stepDay(Qt::Key k, QDateTimeEdit::Section section = QDateTimeEdit::DaySection) const {
        // The arrow keys change the section that is current in the field, so it is set each time.
        // Up on the day turns 4 May into 5 May; Up on the month turns 6 May into 6 June. If the
        // sheet has unsaved edits the question comes up within the key click, so its answer must
        // be queued before.
        QDateTimeEdit *dtp1 = day()->dtp1();
        dtp1->setFocus();
        dtp1->setCurrentSection(section);
        QTest::keyClick(dtp1, k);
    }
    // The rows of one day as stored, by employee; only rows whose day key matches.
    QStringList salaryOf(const QDate &d) const {
        // A row must carry the date in both forms to be found: 4 May is day '2026-05-04' and ord
        // 20260504.
        return rows(QStringLiteral("select id, unt, salary_unt, worknum, salary_day from salary"
                                   " where day = ? and ord = ? order by id"),
                    {d.toString(Qt::ISODate), d.toString(QStringLiteral("yyyyMMdd")).toInt()});
    }
    QStringList jkRows() const {
        return rows(QStringLiteral("select jkid, id, money, jkdate, expn from JK order by rowid"));
    }
    AdjustPanel *adjust() const { return m_w->findChild<AdjustPanel *>(); }
    // 添加奖励 / 添加扣罚 for the selected grid rows: amount by keys, description, 确定.
    void addEntry(const char *button, const QString &amount, const QString &description, const QString &caption,
                  const QString &nameLabel) {
        // Grid rows must be selected before this is called: the button is enabled only then, and
        // the entry is made for each selected employee.
        QVERIFY(find<QPushButton>(button)->isEnabled());
        click(button);
        TFormJK *dlg = adjust()->formJK();
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(dlg->windowTitle(), caption);
        QCOMPARE(dlg->lblName()->text(), nameLabel);
        // The click above has returned while the dialog is still open: it does not block, and the
        // main window is disabled instead. That is what lets the test fill in the dialog from
        // here.
        QVERIFY(!m_w->isEnabled());
        // keyClicks adds to what the field holds, so an amount left from an earlier entry could
        // turn a 20 into 5020.
        QVERIFY(dlg->edtMoney()->text().isEmpty());
        QTest::keyClicks(dlg->edtMoney(), amount);
        typeInto(dlg->edtExpn(), description);
        QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
        QVERIFY(m_w->isEnabled());
        QVERIFY(backToMain());
    }

    // ---- settlement page
    SettlementPage *settle() const { return m_w->settlementPage(); }
    QTableView *lv3() const { return find<QTableView>("lv3"); }
    QTableView *lv4() const { return find<QTableView>("lv4"); }
    QString payTotal() const { return find<QLabel>("lblHe1")->text(); }

private slots:
    void initTestCase() {
        Fonts::install();
        QVERIFY(m_out.isValid());
        m_t = std::make_unique<TempDb>();
        // The TempDb object's own connection is closed before the window is built; from here on
        // the story reads the tables through the window's database.
        m_t->closeDb();
        m_p = std::make_unique<ScriptedPrompter>();
        m_reports = std::make_unique<OpenPreviews>();
        m_w = std::make_unique<TFormMain>();
        m_w->show();
        QApplication::setActiveWindow(m_w.get());
        // Without an active window QApplication::focusWidget() is null, and much of the story
        // compares it or types into it.
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    }

    void cleanupTestCase() {
        // The window is taken down before the prompter and the TempDb, which were both there
        // before it was built.
        m_reports.reset();
        m_w.reset();
        m_p.reset();
        m_t.reset();
    }

    void startsOnAnEmptyStaffPage() {
        QCOMPARE(m_w->currentPage(), TFormMain::Page::Staff);
        QVERIFY(find<QToolButton>("SpeedButton1")->isChecked());
        QCOMPARE(m_w->statusText(), QStringLiteral("进入员工管理界面，共有员工0人。"));
        // The group for employees without a job type shows its header even when nobody is in it.
        QCOMPARE(staffShown(), QStringList{"[未分类]"});
    }

    void jobTypesAndEmployees() {
        // 工种设置: two rows added, named in the inline editor, Enter going down.
        click("BtnSetClass");
        TFmSetClass *types = m_w->staffPage()->setClassDialog();
        QTRY_COMPARE(QApplication::activeWindow(), types);
        QVERIFY(!m_w->isEnabled());
        QCOMPARE(types->findChild<QPushButton *>(QStringLiteral("btnAdd"))->text(), QStringLiteral("增加工种(&A)"));
        clickIn(types, "btnAdd");
        clickIn(types, "btnAdd");
        QTableView *lv1 = types->list();
        QCOMPARE(lv1->model()->rowCount(), 2);
        // Column 1 holds the name; the double click on it opens the inline editor.
        const QPoint firstName = lv1->visualRect(lv1->model()->index(0, 1)).center();
        QTest::mouseClick(lv1->viewport(), Qt::LeftButton, {}, firstName);
        QTest::mouseDClick(lv1->viewport(), Qt::LeftButton, {}, firstName);
        // type() below goes to whatever has the focus, so it has to wait until that is the inline
        // editor.
        QTRY_COMPARE(QApplication::focusWidget(), types->editor());
        type(QStringLiteral("车工"));
        key(Qt::Key_Return);
        // Enter has stored 车工 and moved the editor to the second row, so the next word typed names
        // that one.
        QCOMPARE(types->clickedRow(), 1);
        type(QStringLiteral("包装"));
        key(Qt::Key_Return); // the last row: the editor closes
        QVERIFY(!types->editor()->isVisible());
        QCOMPARE(types->names(), (QStringList{"车工", "包装"}));
        clickIn(types, "btnOK");
        QVERIFY(!types->isVisible());
        QVERIFY(m_w->isEnabled());
        // The numbers follow the rows of the dialog: 车工 is 1 and 包装 is 2. The employees below
        // refer to them, with 0 for no job type.
        QCOMPARE(rows(QStringLiteral("select class_id, class_name from worker_class order by rowid")),
                 (QStringList{"1|车工", "2|包装"}));
        QCOMPARE(staffShown(), (QStringList{"[车工]", "[包装]", "[未分类]"}));

        // 增加员工 four times; 赵六 keeps the books on a monthly wage and has no job
        // type. The dialog keeps the job type chosen last: 李四 needs no choice,
        // 赵六 is put under 不分类.
        addEmployee(QStringLiteral("张三"), 0);
        addEmployee(QStringLiteral("李四"), -1);
        addEmployee(QStringLiteral("王五"), 1);
        addEmployee(QStringLiteral("赵六"), 2);
        QCOMPARE(rows(QStringLiteral("select id, name_worker, class_worker from worker order by rowid")),
                 (QStringList{"1|张三|1", "2|李四|1", "3|王五|2", "4|赵六|0"}));
        QCOMPARE(staffShown(), (QStringList{"[车工]", "张三", "李四", "[包装]", "王五", "[未分类]", "赵六"}));
        QCOMPARE(m_w->statusText(), QStringLiteral("进入员工管理界面，共有员工4人。"));
        // Neither the job types nor the four employees brought up a single message or question.
        QVERIFY(m_p->shown.isEmpty());
        shot(QStringLiteral("month-staff"));
    }

    void firstDayTypedByKeyboard() {
        QVERIFY(backToMain());
        click("SpeedButton2");
        QCOMPARE(m_w->currentPage(), TFormMain::Page::Day);
        day()->dtp1()->setDate(QDate(2026, 5, 4)); // picked in the calendar
        QCOMPARE(m_w->statusText(), QStringLiteral("进入日常工资录入界面，录入的是2026/5/4的工资。"));
        QCOMPARE(gridRows(), (QStringList{"1|张三||||", "2|李四||||", "3|王五||||", "4|赵六||||"}));
        QCOMPARE(dayTotal(), QStringLiteral("当天合计：0.00"));

        // 张三 along the row: billing method, Right, price, Right, quantity, Enter.
        clickCell(0, Unt);
        // Each column has an editor of its own: cbbUnt for the billing method, edtSa for the
        // price, edtNum for the quantity and edtSaDay for the day wage. Comparing the focus with
        // them tells which column is being edited.
        QCOMPARE(QApplication::focusWidget(), editor("cbbUnt"));
        type(QStringLiteral("件"));
        key(Qt::Key_Right);
        type(QStringLiteral("2.5"));
        key(Qt::Key_Right);
        type(QStringLiteral("40"));
        key(Qt::Key_Return);
        // 李四 from the quantity leftwards; Enter keeps the column last chosen.
        QCOMPARE(QApplication::focusWidget(), editor("edtNum"));
        type(QStringLiteral("36"));
        // The caret stands behind the 36, yet Left leaves the field and does not move within it:
        // the 3 typed next lands in the price.
        key(Qt::Key_Left);
        type(QStringLiteral("3"));
        key(Qt::Key_Left);
        type(QStringLiteral("件"));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), editor("cbbUnt"));
        type(QStringLiteral("箱"));
        key(Qt::Key_Right);
        type(QStringLiteral("1.2"));
        key(Qt::Key_Right);
        type(QStringLiteral("50"));
        // Up twice to put 张三's quantity right; the text stepped onto is typed over.
        key(Qt::Key_Up);
        QCOMPARE(find<QLineEdit>("edtNum")->text(), QStringLiteral("36"));
        key(Qt::Key_Up);
        QCOMPARE(find<QLineEdit>("edtNum")->text(), QStringLiteral("40"));
        type(QStringLiteral("42"));
        // Three rows down from 张三 lead past 李四 and 王五 to 赵六, row 3. The corrected 42 is kept on
        // leaving the field.
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        QCOMPARE(selectedRows(), QList<int>{3});
        // 赵六's monthly wage: no price, no quantity, only the day wage.
        QCOMPARE(QApplication::focusWidget(), editor("edtNum"));
        key(Qt::Key_Left);
        key(Qt::Key_Left);
        type(QStringLiteral("月固定工资"));
        QVERIFY(editor("edtSa")->isHidden());
        QVERIFY(editor("edtNum")->isHidden());
        clickCell(3, Wage);
        QCOMPARE(QApplication::focusWidget(), editor("edtSaDay"));
        type(QStringLiteral("120"));
        // The name column has no editor, so a click there ends the editing; it also starts the
        // selection that the Shift click below extends.
        clickCell(0, Name);
        QVERIFY(editor("cbbUnt")->isHidden());
        QCOMPARE(gridRows(),
                 (QStringList{"1|张三|件|2.5|42|", "2|李四|件|3|36|", "3|王五|箱|1.2|50|", "4|赵六|月固定工资|||120"}));
        // Typing a price and a quantity works out no wage by itself: the three piece workers'
        // wages are still empty, and the total is 赵六's 120 alone.
        QCOMPARE(dayTotal(), QStringLiteral("当天合计：120.00"));
        QVERIFY(day()->isUnsaved());

        // The three piece workers selected, 单价×工作量.
        clickCell(2, Name, Qt::ShiftModifier);
        QCOMPARE(selectedRows(), (QList<int>{0, 1, 2}));
        click("btnAuto");
        QCOMPARE(gridRows(), (QStringList{"1|张三|件|2.5|42|105", "2|李四|件|3|36|108", "3|王五|箱|1.2|50|60",
                                          "4|赵六|月固定工资|||120"}));
        // 2.5 × 42 = 105, 3 × 36 = 108 and 1.2 × 50 = 60, with 赵六's 120 make 393.
        QCOMPARE(dayTotal(), QStringLiteral("当天合计：393.00"));
        QCOMPARE(selectedRows(), (QList<int>{0, 1, 2}));
        shot(QStringLiteral("month-day"));
        QVERIFY(m_p->shown.isEmpty());

        click("btnSave");
        QCOMPARE(m_p->texts(), QStringList{"保存完成"});
        QVERIFY(!day()->isUnsaved());
        // 赵六's price and quantity, blank in the grid, are stored as 0.
        QCOMPARE(salaryOf(QDate(2026, 5, 4)),
                 (QStringList{"1|件|2.5|42|105", "2|件|3|36|108", "3|箱|1.2|50|60", "4|月固定工资|0|0|120"}));
    }

    void nextDaysStartFromTheLatestRows() {
        // 5 May: every row shows the billing method and price of the day before.
        stepDay(Qt::Key_Up);
        QCOMPARE(day()->dtp1()->date(), QDate(2026, 5, 5));
        QCOMPARE(m_w->statusText(), QStringLiteral("进入日常工资录入界面，录入的是2026/5/5的工资。"));
        QCOMPARE(gridRows(),
                 (QStringList{"1|张三|件|2.5||", "2|李四|件|3||", "3|王五|箱|1.2||", "4|赵六|月固定工资|||"}));
        auto *choices = find<QComboBox>("cbbUnt");
        // 件 was used by two employees but is offered once. 月固定工资 has to come first; the order of
        // the other two is left open.
        QCOMPARE(choices->count(), 3);
        QCOMPARE(choices->itemText(0), QStringLiteral("月固定工资"));
        QVERIFY(choices->findText(QStringLiteral("件")) > 0 && choices->findText(QStringLiteral("箱")) > 0);
        // The billing methods and prices filled in for the new day do not count as an edit, or
        // leaving an untouched day would ask whether to save it.
        QVERIFY(!day()->isUnsaved());

        // Quantities down the column; on 赵六's fixed-wage row the focus waits in
        // the grid (a quantity typed there is no day wage): Right leads to his wage.
        clickCell(0, Quantity);
        type(QStringLiteral("30"));
        key(Qt::Key_Return);
        type(QStringLiteral("20"));
        key(Qt::Key_Return);
        type(QStringLiteral("45"));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lv2"));
        key(Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), editor("edtSaDay"));
        type(QStringLiteral("120"));
        // With nothing selected 单价×工作量 asks about the whole job type shown.
        clickCell(3, Name, Qt::ControlModifier);
        QVERIFY(selectedRows().isEmpty());
        m_p->answer(QMessageBox::Yes);
        click("btnAuto");
        QCOMPARE(m_p->texts(QStringLiteral("question")), QStringList{"未选择，是否自动计算\"全部工种\"的今日工资额"});
        // 2.5 × 30 = 75, 3 × 20 = 60 and 1.2 × 45 = 54. 赵六 is in the job types shown too, but his
        // typed 120 stays, so the day comes to 309.
        QCOMPARE(gridRows(), (QStringList{"1|张三|件|2.5|30|75", "2|李四|件|3|20|60", "3|王五|箱|1.2|45|54",
                                          "4|赵六|月固定工资|||120"}));
        QCOMPARE(dayTotal(), QStringLiteral("当天合计：309.00"));
        click("btnSave");
        QCOMPARE(m_p->texts(QStringLiteral("notice")), (QStringList{"保存完成", "保存完成"}));
        QCOMPARE(salaryOf(QDate(2026, 5, 5)),
                 (QStringList{"1|件|2.5|30|75", "2|件|3|20|60", "3|箱|1.2|45|54", "4|月固定工资|0|0|120"}));

        // 6 May, job type by job type: 张三 half a shift more, 王五 at a new price, 李四 away.
        stepDay(Qt::Key_Up);
        QCOMPARE(day()->dtp1()->date(), QDate(2026, 5, 6));
        QTreeWidget *tv1 = find<QTreeWidget>("tv1");
        clickNode(tv1, QStringLiteral("车工"));
        QCOMPARE(gridRows(), (QStringList{"1|张三|件|2.5||", "2|李四|件|3||"}));
        clickCell(0, Quantity);
        type(QStringLiteral("16.5"));
        // Escape gives the focus back to the grid and keeps the quantity just typed: 16.5 is still
        // there when all job types are shown again.
        key(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), grid());
        clickNode(tv1, QStringLiteral("包装"));
        // The first column numbers the rows shown, so 王五 is 1 here and 3 among all employees. Row
        // arguments of clickCell count in the list as it is filtered at the time.
        QCOMPARE(gridRows(), QStringList{"1|王五|箱|1.2||"});
        clickCell(0, Price);
        type(QStringLiteral("1.5"));
        key(Qt::Key_Right);
        type(QStringLiteral("40"));
        key(Qt::Key_Return); // the last row: nothing moves
        clickNode(tv1, QStringLiteral("全部工种"));
        clickCell(3, Wage);
        type(QStringLiteral("120"));
        // Selects rows 0 and 2 only: 李四 has a price but no quantity that day, and his wage must
        // stay empty.
        clickCell(0, Name);
        clickCell(2, Name, Qt::ControlModifier);
        click("btnAuto");
        const QStringList sixth{"1|张三|件|2.5|16.5|41.25", "2|李四|件|3||", "3|王五|箱|1.5|40|60",
                                "4|赵六|月固定工资|||120"};
        // The edits made under 车工 and under 包装 have both survived the changes of the tree node.
        // 2.5 × 16.5 = 41.25 and 1.5 × 40 = 60 make 221.25 with 赵六's 120.
        QCOMPARE(gridRows(), sixth);
        QCOMPARE(dayTotal(), QStringLiteral("当天合计：221.25"));

        // On to the next date with these edits unsaved: Cancel stays, Yes saves first.
        m_p->answer(QMessageBox::Cancel);
        stepDay(Qt::Key_Up);
        QCOMPARE(m_p->texts(QStringLiteral("question")).last(), QStringLiteral("2026-05-06 工资未保存,是否保存?"));
        QCOMPARE(day()->dtp1()->date(), QDate(2026, 5, 6));
        QVERIFY(day()->isUnsaved());
        QCOMPARE(gridRows(), sixth);
        m_p->answer(QMessageBox::Yes);
        stepDay(Qt::Key_Up);
        // Three questions so far: the one about calculating for all job types, the one cancelled
        // and the one answered Yes. The three notices are the saves of 4, 5 and 6 May.
        QCOMPARE(m_p->texts(QStringLiteral("question")).size(), 3);
        QCOMPARE(m_p->texts(QStringLiteral("notice")).size(), 3);
        QCOMPARE(day()->dtp1()->date(), QDate(2026, 5, 7));
        QCOMPARE(m_w->statusText(), QStringLiteral("进入日常工资录入界面，录入的是2026/5/7的工资。"));
        // 李四 never got a row that day.
        QCOMPARE(salaryOf(QDate(2026, 5, 6)),
                 (QStringList{"1|件|2.5|16.5|41.25", "3|箱|1.5|40|60", "4|月固定工资|0|0|120"}));
        // Each one's latest row gives the defaults: 王五's new price, 李四's from the 5th.
        QCOMPARE(gridRows(),
                 (QStringList{"1|张三|件|2.5||", "2|李四|件|3||", "3|王五|箱|1.5||", "4|赵六|月固定工资|||"}));
        // Four rows each for 4 and 5 May and three for the 6th. Showing the 7th has stored
        // nothing.
        QCOMPARE(rows(QStringLiteral("select count(*) from salary")), QStringList{"11"});
        QCOMPARE(m_p->unexpected, 0);
    }

    void rewardsAndPenalties() {
        stepDay(Qt::Key_Down); // back to the 6th, nothing unsaved: no question
        QCOMPARE(day()->dtp1()->date(), QDate(2026, 5, 6));
        QCOMPARE(m_p->texts(QStringLiteral("question")).size(), 3);
        QCOMPARE(gridRows(), (QStringList{"1|张三|件|2.5|16.5|41.25", "2|李四|件|3||", "3|王五|箱|1.5|40|60",
                                          "4|赵六|月固定工资|||120"}));
        QTreeView *lv1 = adjust()->lv1();
        // The sheet of the 6th has just been loaded and no row clicked yet.
        QVERIFY(!find<QPushButton>("btnAddJ")->isEnabled());

        // A full-attendance reward for 张三 and 王五 at once.
        clickCell(0, Name);
        clickCell(2, Name, Qt::ControlModifier);
        QCOMPARE(lv1->model()->rowCount(), 0);
        addEntry("btnAddJ", QStringLiteral("50"), QStringLiteral("全勤"), QStringLiteral("添加奖励"),
                 QStringLiteral("姓名:张三...等2人"));
        // One pass through the dialog writes a row of its own for each selected employee, under
        // the date of the day sheet.
        QCOMPARE(jkRows(), (QStringList{"1|1|50|2026-05-06|全勤", "2|3|50|2026-05-06|全勤"}));
        QCOMPARE(modelTexts(lv1->model()), (QStringList{"张三|奖励|2026/5/6|50|全勤", "王五|奖励|2026/5/6|50|全勤"}));
        // The name column of the list is 70 wide while several employees are selected. For a
        // single one, below, it shrinks to 0, though modelTexts still reads the name from the
        // model.
        QCOMPARE(lv1->header()->sectionSize(0), 70);
        shot(QStringLiteral("month-rewards"));

        // A penalty for 李四, typed positive, stored negative.
        clickCell(1, Name);
        addEntry("btnAddK", QStringLiteral("20"), QStringLiteral("迟到"), QStringLiteral("添加扣罚"),
                 QStringLiteral("姓名:李四"));
        QCOMPARE(jkRows().last(), QStringLiteral("3|2|-20|2026-05-06|迟到"));
        QCOMPARE(modelTexts(lv1->model()), QStringList{"李四|扣罚|2026/5/6|-20|迟到"});
        QCOMPARE(lv1->header()->sectionSize(0), 0);

        // One in June for 张三: listed with his others, outside May's settlement.
        stepDay(Qt::Key_Up, QDateTimeEdit::MonthSection);
        QCOMPARE(day()->dtp1()->date(), QDate(2026, 6, 6));
        clickCell(0, Name);
        addEntry("btnAddK", QStringLiteral("5"), QStringLiteral("六月迟到"), QStringLiteral("添加扣罚"),
                 QStringLiteral("姓名:张三"));
        QCOMPARE(jkRows(), (QStringList{"1|1|50|2026-05-06|全勤", "2|3|50|2026-05-06|全勤", "3|2|-20|2026-05-06|迟到",
                                        "4|1|-5|2026-06-06|六月迟到"}));
        QCOMPARE(modelTexts(lv1->model()),
                 (QStringList{"张三|奖励|2026/5/6|50|全勤", "张三|扣罚|2026/6/6|-5|六月迟到"}));
        // Entries are written at once; they leave the day sheet alone.
        QVERIFY(!day()->isUnsaved());
        QCOMPARE(m_p->unexpected, 0);
    }

    void settlementOfTheMonth() {
        click("SpeedButton3");
        QCOMPARE(m_w->currentPage(), TFormMain::Page::Settlement);
        QCOMPARE(m_p->texts(QStringLiteral("question")).size(), 3); // nothing unsaved: no question
        QCOMPARE(m_w->statusText(), QStringLiteral("进入结算打印界面，可以打印工资发放表、员工的个人明细表"));
        // The range stays set for the rest of the story: the reports take their titles from it,
        // and after the restore the same month is settled without setting it again.
        settle()->dtp2()->setDate(QDate(2026, 5, 1));
        settle()->dtp3()->setDate(QDate(2026, 5, 31));
        QTreeWidget *tv2 = find<QTreeWidget>("tv2");
        QTreeWidgetItem *top = tv2->topLevelItem(0);
        QCOMPARE(top->text(0), QStringLiteral("全部工种"));
        QCOMPARE(tv2->currentItem(), top);
        QStringList children;
        for (int i = 0; i < top->childCount(); ++i)
            children << top->child(i)->text(0);
        QCOMPARE(children, (QStringList{"车工", "包装", "未分类"}));

        // By hand, 4 to 6 May (the June penalty lies outside):
        //   张三 quantity 42 + 30 + 16.5 = 88.5, basic 105 + 75 + 41.25 = 221.25, reward 50: pays 271.25
        //   李四 36 + 20 = 56, 108 + 60 = 168, penalty -20: pays 148
        //   王五 50 + 45 + 40 = 135, 60 + 54 + 60 = 174, reward 50: pays 224
        //   赵六 monthly wage, no quantity, 3 × 120 = 360: pays 360
        const QStringList month{"1|张三|88.5|221.25|50||271.25", "2|李四|56|168||-20|148", "3|王五|135|174|50||224",
                                "4|赵六||360|||360"};
        QCOMPARE(tableRowTexts(lv3()), month);
        QCOMPARE(payTotal(), QStringLiteral("实发合计:1003.25")); // 271.25 + 148 + 224 + 360

        clickNode(tv2, QStringLiteral("车工"));
        QCOMPARE(tableRowTexts(lv3()), (QStringList{"1|张三|88.5|221.25|50||271.25", "2|李四|56|168||-20|148"}));
        QCOMPARE(payTotal(), QStringLiteral("实发合计:419.25"));
        // Nobody is chosen yet in the newly shown list, so there is no detail to print; the click
        // on 张三 enables the button.
        QVERIFY(!find<QPushButton>("btnPr2")->isEnabled());
        QTest::mouseClick(lv3()->viewport(), Qt::LeftButton, {},
                          lv3()->visualRect(lv3()->model()->index(0, 1)).center());
        QCOMPARE(find<QLabel>("lblMxName")->text(), QStringLiteral("张三明细表"));
        QVERIFY(find<QPushButton>("btnPr2")->isEnabled());
        // Rows go by date, with the wage of 6 May before the reward of that day, then four lines
        // of totals. These have two decimals even when nothing was entered (0.00): 221.25 + 50 - 0
        // = 271.25.
        QCOMPARE(tableRowTexts(lv4()),
                 (QStringList{"2026/5/4|件|42|105|", "2026/5/5|件|30|75|", "2026/5/6|件|16.5|41.25|",
                              "2026/5/6|奖励||50|全勤", "合计|基本||221.25|", "合计|奖励||50.00|", "合计|扣罚||0.00|",
                              "合计|实发||271.25|"}));
        QCOMPARE(m_p->unexpected, 0);
        shot(QStringLiteral("month-settlement"));
    }

    void statementAndPayrollSheetExported() {
        // 张三's statement, from the button above the detail.
        click("btnPr2");
        QCOMPARE(m_reports->reports.size(), 1);
        ReportPreview *preview = m_reports->preview.get();
        QVERIFY(preview && preview->isVisible());
        QCOMPARE(preview->windowTitle(), QStringLiteral("张三明细表"));
        QCOMPARE(jobName(preview), QStringLiteral("2026.5.1——2026.5.31张三明细表"));
        const QString statementPdf = m_out.filePath(QStringLiteral("张三明细表.pdf"));
        // The file name has to be queued before the action, which asks for it while it runs.
        m_p->answerFile(statementPdf);
        trigger(preview, "actExportPdf");
        m_p->answerFile(m_out.filePath(QStringLiteral("张三明细表"))); // the suffix is added
        trigger(preview, "actExportXlsx");
        trigger(preview, "actClose");
        QVERIFY(!preview->isVisible());
        QCOMPARE(m_p->unexpected, 0);
        QCOMPARE(m_p->texts(QStringLiteral("error")), QStringList());

        const QStringList statement = pdfLines(statementPdf);
        // contains() on a list compares whole lines, so the wage line below must match from the
        // date to its last figure with nothing else on it.
        QVERIFY2(statement.contains(QStringLiteral("2026.5.1——2026.5.31张三明细表")), qPrintable(statement.join('\n')));
        QVERIFY2(statement.contains(QStringLiteral("2026/5/6 件 16.5 41.25")), qPrintable(statement.join('\n')));
        QVERIFY2(statement.contains(QStringLiteral("2026/5/6 奖励 50 全勤")), qPrintable(statement.join('\n')));
        const Xlsx statementSheet = readXlsx(m_out.filePath(QStringLiteral("张三明细表.xlsx")));
        const QString day6 = ReportTools::find(statementSheet, QStringLiteral("41.25")).value(0);
        // The wage has to be stored as a number and not as text, or a spreadsheet could not add it
        // up.
        QVERIFY(statementSheet.cells.value(day6).isNumber);
        QVERIFY(!inRow(statementSheet, day6, QStringLiteral("16.5")).isEmpty());
        QVERIFY(!inRow(statementSheet, ReportTools::find(statementSheet, QStringLiteral("全勤")).value(0),
                       QStringLiteral("50"))
                     .isEmpty());

        // The payroll sheet of everyone, from the button above the summary.
        clickNode(find<QTreeWidget>("tv2"), QStringLiteral("全部工种"));
        click("btnPr1");
        QCOMPARE(m_reports->reports.size(), 2);
        // The sheet is printed from this table, which has the figures of the summary and the job
        // type besides. 赵六's job type is left empty here, not shown as 未分类.
        QCOMPARE(rows(QStringLiteral("select xu, workername, classname, worknum, bsc, jl, kf, \"real\""
                                     " from temp_ffb order by xu")),
                 (QStringList{"1|张三|车工|88.5|221.25|50||271.25", "2|李四|车工|56|168||-20|148",
                              "3|王五|包装|135|174|50||224", "4|赵六|||360|||360"}));
        // Fetched again after the second report was opened and not kept from the first.
        preview = m_reports->preview.get();
        QCOMPARE(preview->windowTitle(), QStringLiteral("工资发放表"));
        QCOMPARE(jobName(preview), QStringLiteral("2026.5.1——2026.5.31工资发放表"));
        const QString sheetPdf = m_out.filePath(QStringLiteral("五月工资.pdf"));
        m_p->answerFile(sheetPdf);
        trigger(preview, "actExportPdf");
        const QString sheetXlsx = m_out.filePath(QStringLiteral("五月工资.xlsx"));
        m_p->answerFile(sheetXlsx);
        trigger(preview, "actExportXlsx");
        trigger(preview, "actClose");
        QCOMPARE(m_p->unexpected, 0);
        QCOMPARE(m_p->texts(QStringLiteral("error")), QStringList());

        const QStringList sheet = pdfLines(sheetPdf);
        const QString all = sheet.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("2026.5.1——2026.5.31工资发放表")), qPrintable(all));
        // Empty cells vanish from the line, so 李四's -20.00 follows his basic wage directly. Money
        // has two decimals here, while quantities stay as entered: 88.5 and 56.
        for (const char *line : {"1 张三 车工 88.5 221.25 50.00 271.25", "2 李四 车工 56 168.00 -20.00 148.00",
                                 "3 王五 包装 135 174.00 50.00 224.00", "4 赵六 360.00 360.00"})
            QVERIFY2(sheet.contains(QString::fromUtf8(line)), qPrintable(QString::fromUtf8(line) + '\n' + all));
        // The totals: quantity 88.5 + 56 + 135; basic 221.25 + 168 + 174 + 360; 50 - 20 + 50.
        for (const char *total : {"工量合计：279.50", "基本合计：923.25", "奖扣合计：80.00", "实发合计：1003.25"})
            QVERIFY2(all.contains(QString::fromUtf8(total)), total);

        const Xlsx x = readXlsx(sheetXlsx);
        const QString zhang = ReportTools::find(x, QStringLiteral("张三")).value(0);
        QVERIFY(!zhang.isEmpty());
        for (const char *number : {"88.5", "221.25", "50", "271.25"}) {
            // A search of the whole sheet would not do: 50 is the reward of 王五 as well, so the
            // cell has to be in 张三's row.
            const QString ref = inRow(x, zhang, QString::fromLatin1(number));
            QVERIFY2(!ref.isEmpty() && x.cells.value(ref).isNumber, number);
        }
        const QString zhao = ReportTools::find(x, QStringLiteral("赵六")).value(0);
        // 360 is both 赵六's basic wage and his pay; the first of the two cells is checked.
        QCOMPARE(x.cells.value(inRow(x, zhao, QStringLiteral("360"))).isNumber, true);
        // All four totals are in one cell, separated by line breaks.
        QVERIFY(!ReportTools::find(
                     x, QStringLiteral("工量合计：279.50\n基本合计：923.25\n奖扣合计：80.00\n实发合计：1003.25"))
                     .isEmpty());
    }

    void backupAndRestore() {
        const QStringList before = dumpTables(m_w->database());
        const QString backup = m_out.filePath(QStringLiteral("五月.gzbk"));
        // Given without a suffix: 五月 becomes 五月.gzbk, the path that `backup` holds.
        m_p->answerFile(m_out.filePath(QStringLiteral("五月")));
        click("btnBack");
        QCOMPARE(m_p->lastText(), QStringLiteral("备份完成\n备份文件：%1").arg(QDir::toNativeSeparators(backup)));
        // A snapshot through SQLite: the same rows, not necessarily the same bytes.
        QCOMPARE(dumpFile(backup), before);

        // Later 王五 leaves the register.
        click("SpeedButton1");
        QTest::mouseClick(staffList()->viewport(), Qt::LeftButton, {},
                          staffList()->visualRect(staffItem(QStringLiteral("王五"))).center());
        // One click brings up two questions, answered in the order queued: the deletion itself,
        // then the unpaid wages. The 224.00 is 王五's pay for May, 174 + 50.
        m_p->answer(QMessageBox::Ok);
        m_p->answer(QMessageBox::Yes); // his May is not closed: deleting him drops it from the sheet
        click("btnDelWorker");
        QCOMPARE(m_p->lastText(),
                 QStringLiteral("该员工还有未结账的工资 224.00 元，删除后将不出现在工资发放表上。是否继续？"));
        QCOMPARE(m_w->statusText(), QStringLiteral("进入员工管理界面，共有员工3人。"));
        QCOMPARE(rows(QStringLiteral("select name_worker from worker order by rowid")),
                 (QStringList{"张三", "李四", "赵六"}));

        // Back to the backup, from the settlement page.
        click("SpeedButton3");
        // Entering the page settles the month anew, so 王五 is already missing from it.
        QCOMPARE(lv3()->model()->rowCount(), 3);
        m_p->answerFile(backup);
        m_p->answer(QMessageBox::Yes);
        click("btnRe");
        // The last three texts are the file filter, the question and the closing message; mid()
        // takes the first two. With 20 texts these are numbers 17 and 18, counted from 0, and
        // lastText() is 19.
        QCOMPARE(m_p->texts().mid(m_p->texts().size() - 3, 2), (QStringList{"*.gzbk", "确实要恢复回以往数据吗"}));
        QVERIFY2(m_p->lastText().startsWith(QStringLiteral("恢复完成\n恢复前的数据保留在文件 ")),
                 qPrintable(m_p->lastText()));
        QCOMPARE(m_w->currentPage(), TFormMain::Page::Staff);
        QVERIFY(find<QToolButton>("SpeedButton1")->isChecked());
        QCOMPARE(m_w->statusText(), QStringLiteral("进入员工管理界面，共有员工4人。"));
        QCOMPARE(staffShown(), (QStringList{"[车工]", "张三", "李四", "[包装]", "王五", "[未分类]", "赵六"}));
        // All the tables are compared, so 王五's wages and reward must be back and not just his name
        // in the staff list.
        QCOMPARE(dumpTables(m_w->database()), before);

        // The month settles as before.
        click("SpeedButton3");
        QCOMPARE(tableRowTexts(lv3()), (QStringList{"1|张三|88.5|221.25|50||271.25", "2|李四|56|168||-20|148",
                                                    "3|王五|135|174|50||224", "4|赵六||360|||360"}));
        QCOMPARE(payTotal(), QStringLiteral("实发合计:1003.25"));
        QCOMPARE(m_p->unexpected, 0);
        QCOMPARE(m_p->texts(QStringLiteral("error")), QStringList());
    }
};

// Provides a full QApplication, which the widgets, the focus and the input events of this story
// need.
QTEST_MAIN(TestMonth)
#include "test_month.moc"
