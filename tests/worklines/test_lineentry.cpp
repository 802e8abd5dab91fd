/*
 * Plays a clerk who enters piecework lines by keyboard and mouse, then compares the lines panel,
 * the day grid and the stored rows. A test builds its own Window from a seeding function, so ids,
 * prices and counts start afresh. Changes are checked on the grid first and in the database after
 * saving. Dialogs block the call that opens them, so their script is handed to onModal before the
 * key or click that opens them. Keys mostly go to whatever widget has the focus, which makes the
 * order of the steps part of what is tested.
 */
#include "daily/daywindow.h"
#include "worklines/pricestore.h"
#include "worklines/pricetabledialog.h"
#include "worklines/teamworkdialog.h"
#include "worklines/worklinepanel.h"
#include "worklines/worklinestore.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTimer>

using namespace WorkLines;

namespace {
// The parse result is dereferenced unchecked, so text must be a valid amount.
Money m(const char *text) {
    return *Money::parse(QString::fromLatin1(text));
}

// Gives the item a single rate; tests that need a second price add it through the dialogs or the
// import.
PriceItem item(const QString &code, const QString &product, const QString &process, const char *price) {
    PriceItem i;
    i.code = code;
    i.product = product;
    i.process = process;
    i.unit = QStringLiteral("件");
    i.rates = {{QStringLiteral(""), m(price)}};
    return i;
}

// Three styles × the processes a small garment table has.
void priceTable(TempDb &t) {
    // The order matters: storedLines() expects A1 as item 1 and A2 as item 2, and the import test
    // reads items()[1] as A2. 上领 occurs in two styles at different prices, so a process name alone
    // does not identify an item.
    PriceStore(t.db()).save({item(QStringLiteral("A1"), QStringLiteral("T恤8801"), QStringLiteral("上领"), "0.35"),
                             item(QStringLiteral("A2"), QStringLiteral("T恤8801"), QStringLiteral("锁边"), "0.2"),
                             item(QStringLiteral("B1"), QStringLiteral("衬衫6602"), QStringLiteral("上领"), "0.8")});
}

// Runs act on the modal dialog of type T once it is open, as the clerk would.
template <typename T> void onModal(const std::function<void(T *)> &act) {
    // The zero timer fires in the event loop that the dialog itself runs, so this must be called
    // before the dialog is opened. The lambda keeps its own copy of act, but variables that act
    // captures by reference must live until the dialog has closed. If the active modal widget is
    // not a T, act is skipped with a mere warning, so the caller has to check something that act
    // sets.
    QTimer::singleShot(0, [act] {
        auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!d) {
            qWarning("no dialog open");
            return;
        }
        // A failing QCOMPARE or QVERIFY returns from act, not from the test function, so control
        // comes back here with the dialog still open.
        act(d);
        // A failed check leaves no dialog open behind it.
        if (d->isVisible())
            d->reject();
    });
}

void typeInto(QWidget *w, const QString &text) {
    Window::typeInto(w, text);
}

// The focus widget is looked up at each call, so a run of enter() calls follows the focus from
// field to field.
void enter(QWidget *w = nullptr) {
    QTest::keyClick(w ? w : QApplication::focusWidget(), Qt::Key_Return);
}

// One line typed in the open lines panel: item, Enter, quantity, Enter, the
// table's price and no note taken with Enter.
void typeLine(const QString &item, const QString &quantity) {
    // Needs the focus in the panel's item field. The fourth Enter adds the line and brings the
    // focus back there, so calls can follow one another.
    typeInto(QApplication::focusWidget(), item);
    enter();
    typeInto(QApplication::focusWidget(), quantity);
    enter();
    enter();
    enter();
}

// Reads the cell items directly, so every cell must have one. An empty note in the last column
// shows as a trailing "|".
QStringList lineTexts(WorkLinePanel *panel) {
    QStringList out;
    const QTableWidget *t = panel->table();
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c)
            cells << t->item(r, c)->text();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Gives worker:item:quantity:price:amount:note for a day, by worker and then in entry order.
// Values appear as stored, so an amount the panel shows as 35.00 is 35 here. The arg() overload
// with several strings fills the places in one pass, so a "%1" inside a note would not be replaced
// again.
QStringList storedLines(TempDb &t, const QString &day) {
    QSqlQuery q = t.db().exec(
        QStringLiteral(
            "SELECT id, item_id, quantity, price, amount, note FROM work_line WHERE day = ? ORDER BY id, seq"),
        {day});
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1:%2:%3:%4:%5:%6")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString(), q.value(5).toString());
    return out;
}
} // namespace

class TestLineEntry : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot once, before the first test.
    void initTestCase() { Fonts::install(); }

    // F3 on 张三's row, two lines by keyboard (a code, then pinyin), the day
    // wage follows; nothing written until 保存, then lines and day row together.
    void linesTypedOnTheDayGrid() {
        Window d(priceTable);
        // The keys below are sent to QApplication::focusWidget(), which is null while no window of
        // the program has the focus.
        QVERIFY(d.active);
        d.clickCell(0, Name);
        d.key(Qt::Key_F3);
        WorkLinePanel *panel = d.page()->linesPanel();
        QVERIFY(panel->isVisible());
        QCOMPARE(QApplication::focusWidget(), panel->itemEdit());

        d.type(QStringLiteral("a1"));
        enter();
        d.type(QStringLiteral("100"));
        enter();
        // The focus is now in the price field, already filled from the table.
        QCOMPARE(qobject_cast<QLineEdit *>(QApplication::focusWidget())->text(), QStringLiteral("0.35"));
        enter();
        enter(); // no note: the line is added
        QCOMPARE(QApplication::focusWidget(), panel->itemEdit());

        // Part of the name in pinyin: the match list offers 锁边 first.
        d.type(QStringLiteral("sb"));
        auto *matches = panel->findChild<QListWidget *>(QStringLiteral("lstLineItems"));
        QVERIFY(matches->isVisible());
        QVERIFY(matches->item(0)->text().contains(QStringLiteral("锁边")));
        enter();
        d.type(QStringLiteral("20"));
        enter();
        // Selects the price filled in from the table, so that 0.25 replaces 0.2 instead of being
        // added to its text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        d.type(QStringLiteral("0.25"));
        // 0.25 typed against 0.2 in the table.
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("lblLineDiff"))->text(), QStringLiteral("比工价表 +0.05"));
        enter();
        d.type(QStringLiteral("返工"));
        enter();
        QCOMPARE(lineTexts(panel), (QStringList{QStringLiteral("A1|T恤8801|上领|件|100|0.35|35.00|"),
                                                QStringLiteral("A2|T恤8801|锁边|件|20|0.25（表 0.2）|5.00|返工")}));
        // The day row sums the lines: quantity 100 + 20 = 120, wage 35 + 5 = 40, and the unit
        // price is their quotient, 40 / 120 = 0.3333 to four places.
        QCOMPARE(d.rowTexts(0), (QStringList{"1", "张三", "计件明细", "0.3333", "120", "40"}));
        QVERIFY(d.total().contains(QStringLiteral("140")));
        // Grid and total already show the lines while the table is still empty: nothing is stored
        // before the save.
        QCOMPARE(d.t.count(QStringLiteral("work_line")), 0);
        d.shot(QStringLiteral("lines"));

        // Enter on the empty item: back to the grid, on the next worker.
        enter();
        QVERIFY(!panel->isVisible());
        QCOMPARE(QApplication::focusWidget(), d.grid);
        QCOMPARE(d.grid->currentIndex().row(), 1);

        QTest::keyClick(d.grid, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(d.p.lastText(), QStringLiteral("保存完成"));
        // Both lines belong to worker 1 and keep the order of typing; the differing price is
        // stored with the line, not in the price table.
        QCOMPARE(storedLines(d.t, kDay),
                 (QStringList{QStringLiteral("1:1:100:0.35:35:"), QStringLiteral("1:2:20:0.25:5:返工")}));
        QVERIFY(dayRows(d.t, kDay).contains(QStringLiteral("1:计件明细:0.3333:120:40")));
    }

    // Ctrl+D over a block that holds a worker of work lines: his row is left to
    // his lines, the others are filled (before, the whole fill was refused).
    void fillDownPassesOverARowOfLines() {
        Window d(priceTable);
        d.clickCell(1, Name);
        d.key(Qt::Key_F3);
        typeLine(QStringLiteral("a1"), QStringLiteral("10"));
        // Enter on the empty item field closes the panel and returns to the grid.
        enter();
        QCOMPARE(d.rowTexts(1), (QStringList{"2", "王五", "计件明细", "0.35", "10", "3.5"}));
        d.clickCell(0, Quantity);
        d.type(QStringLiteral("12"));
        // Escape ends the typing but the 12 stays; the status text below quotes it as the value
        // filled in.
        d.key(Qt::Key_Escape);
        QTest::mouseClick(d.grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, d.cellPoint(2, Quantity));
        QCOMPARE(d.selectedRows(), QList<int>({0, 1, 2}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
        // A question raised by the fill would have found no queued answer and been counted here.
        QCOMPARE(d.p.unexpected, 0);
        QCOMPARE(d.rowTexts(1), (QStringList{"2", "王五", "计件明细", "0.35", "10", "3.5"}));
        QCOMPARE(d.rowTexts(2).value(Quantity), QStringLiteral("12"));
        // Three rows are chosen: row 0 gives the value, row 2 takes it and row 1 is passed over,
        // hence 1 filled and 1 not. section() keeps the text up to the first "。", so later
        // sentences may change freely.
        QCOMPARE(d.w.statusText().section(QStringLiteral("。"), 0, 0),
                 QStringLiteral("向下填充：第一行的工作量“12”填入了 1 行；1 行按计件明细计工资，没有填"));
    }

    // Ctrl+Z in the lines takes back the last line, in the list and on the grid.
    void undoInTheLines() {
        Window d(priceTable);
        d.clickCell(0, Name);
        d.key(Qt::Key_F3);
        WorkLinePanel *panel = d.page()->linesPanel();
        // Adds 10 × 0.35 = 3.5 and 10 × 0.8 = 8; undoing the second leaves the 3.5 checked below.
        for (const char *code : {"a1", "b1"})
            typeLine(QString::fromLatin1(code), QStringLiteral("10"));
        QCOMPARE(panel->table()->rowCount(), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(panel->table()->rowCount(), 1);
        QCOMPARE(d.cell(0, Wage), QStringLiteral("3.5"));
        // After the undo the clerk can type the next line without a click.
        QCOMPARE(QApplication::focusWidget(), panel->itemEdit());
    }

    // A line is changed (Enter on it) and removed (Delete) from the list.
    void linesChangedAndRemoved() {
        Window d(priceTable);
        d.clickCell(0, Name);
        d.key(Qt::Key_F3);
        WorkLinePanel *panel = d.page()->linesPanel();
        for (const char *code : {"a1", "b1"})
            typeLine(QString::fromLatin1(code), QStringLiteral("10"));
        // 10 × 0.35 + 10 × 0.8 = 11.5.
        QCOMPARE(d.cell(0, Wage), QStringLiteral("11.5"));
        QTest::keyClick(panel->itemEdit(), Qt::Key_Down); // into the list, on the last line
        QCOMPARE(QApplication::focusWidget(), panel->table());
        // Enter on a listed line opens it for change with the focus in the quantity. Ctrl+A lets
        // the 5 replace the old 10, and the three Enters after it accept quantity, price and note.
        enter();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        d.type(QStringLiteral("5"));
        enter();
        enter();
        enter();
        // B1 now gives 5 × 0.8 = 4, beside the 3.5 of A1.
        QCOMPARE(d.cell(0, Wage), QStringLiteral("7.5"));
        panel->table()->setFocus();
        // Delete acts on the current row, so the first line, A1, is made current.
        panel->table()->setCurrentCell(0, 0);
        QTest::keyClick(panel->table(), Qt::Key_Delete);
        QCOMPARE(lineTexts(panel), QStringList{QStringLiteral("B1|衬衫6602|上领|件|5|0.8|4.00|")});
        QCOMPARE(d.cell(0, Wage), QStringLiteral("4"));
        // The last line gone: the day row goes with it.
        QTest::keyClick(panel->table(), Qt::Key_Delete);
        // The cells turn blank rather than 0: the worker has no day row any more.
        QCOMPARE(d.cell(0, Unt), QString());
        QCOMPARE(d.cell(0, Wage), QString());
        d.click("btnSave");
        QCOMPARE(d.t.count(QStringLiteral("work_line")), 0);
        // Day rows start with the worker's id and a colon, so no "1:" in the joined text means
        // none was saved for worker 1.
        QVERIFY(!dayRows(d.t, kDay).join(' ').contains(QStringLiteral("1:")));
    }

    // An unknown item is said so; a closed day shows its lines and takes none.
    void unknownItemsAndClosedDays() {
        // The seed runs before the page is used, so the window already finds May 2012, which holds
        // its day, closed.
        Window d([](TempDb &t) {
            priceTable(t);
            t.db().exec(QStringLiteral("INSERT INTO closed_period (period_id, day_from, day_to, closed_on)"
                                       " VALUES (1, '2012-05-01', '2012-05-31', '2012-06-01')"));
        });
        d.clickCell(0, Name);
        d.key(Qt::Key_F3);
        WorkLinePanel *panel = d.page()->linesPanel();
        QVERIFY(panel->isVisible());
        // The panel opens on a closed day so that its lines can be read, but the item field is
        // disabled.
        QVERIFY(!panel->itemEdit()->isEnabled());

        // A second window with an open day, built while the first still exists; its own prompter
        // receives the message checked below.
        Window open(priceTable);
        open.clickCell(0, Name);
        open.key(Qt::Key_F3);
        open.type(QStringLiteral("zz"));
        enter();
        QCOMPARE(open.p.texts(QStringLiteral("validation")), QStringList{QStringLiteral("工价表中没有“zz”。")});
        // The focus stays on the item field, so the wrong entry can be corrected at once.
        QCOMPARE(QApplication::focusWidget(), open.page()->linesPanel()->itemEdit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Checked after both Escapes; the state between them is left open.
        QVERIFY(!open.page()->linesPanel()->isVisible());
    }

    // The price table kept from the day page: add, search (pinyin), sort,
    // retire, and a new price from tomorrow that leaves today's lines alone.
    void priceTableDialog() {
        Window d(priceTable);
        // Today's line at the table's price.
        d.clickCell(0, Name);
        d.key(Qt::Key_F3);
        d.type(QStringLiteral("a1"));
        enter();
        d.type(QStringLiteral("10"));
        enter();
        enter();
        enter();
        d.click("btnSave");

        // Set on the last lines of the dialog script. A check that fails in there returns early,
        // or the dialog may not open at all, and in both cases this stays false.
        bool checked = false;
        onModal<PriceTableDialog>([&](PriceTableDialog *dlg) {
            // Fixes the dialog's day, so the dates expected below do not depend on the clock.
            dlg->setToday(QDate(2012, 5, 24));
            QTableWidget *t = dlg->table();
            QCOMPARE(t->rowCount(), 3);
            // Search in pinyin: 衬衫 by "chenshan".
            auto *search = dlg->findChild<QLineEdit *>(QStringLiteral("edtSearch"));
            search->setFocus();
            // A part of the pinyin is enough to find the style.
            typeInto(search, QStringLiteral("chens"));
            enter(search);
            QCOMPARE(t->selectedItems().value(1)->text(), QStringLiteral("衬衫6602"));
            // Sorted by price, highest last.
            QTest::mouseClick(t->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(t->horizontalHeader()->sectionViewportPosition(4) + 5, 5));
            // The click on the header of column 4 sorted the rows by price: 0.2, 0.35, 0.8. Row
            // numbers have changed, so items are looked up by code from here on.
            QCOMPARE(t->item(0, 4)->text(), QStringLiteral("0.2"));
            QCOMPARE(t->item(2, 4)->text(), QStringLiteral("0.8"));

            // A new price of 上领 from tomorrow.
            for (int r = 0; r < t->rowCount(); ++r)
                if (t->item(r, 0)->text() == QLatin1String("A1"))
                    t->setCurrentCell(r, 0);
            // Scripts nest: this one is queued from within the outer dialog and runs when the
            // click on btnNewPrice opens the inner one.
            onModal<PriceItemDialog>([](PriceItemDialog *item) {
                auto *from = item->findChild<QDateEdit *>(QStringLiteral("dtpFrom"));
                // The start date offered is the day after the one given to setToday().
                QCOMPARE(from->date(), QDate(2012, 5, 25));
                auto *price = item->findChild<QLineEdit *>(QStringLiteral("edtPrice"));
                QCOMPARE(item->focusWidget(), price);
                typeInto(price, QStringLiteral("0.4"));
                QTest::mouseClick(item->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
            });
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnNewPrice")), Qt::LeftButton);
            // The click returns after the inner dialog has closed, so the table already shows the
            // new price. The row is read again instead of being kept from the search above.
            const int r = t->currentRow();
            // Column 4 stays at the price valid today; the coming 0.4 appears in column 5 with its
            // date.
            QCOMPARE(t->item(r, 4)->text(), QStringLiteral("0.35"));
            QCOMPARE(t->item(r, 5)->text(), QStringLiteral("—（2012/5/25 起 0.4）"));

            // A new item of the same style, then one that is there already.
            onModal<PriceItemDialog>([](PriceItemDialog *item) {
                // A new item starts with the style of the row that is current, here that of A1.
                QCOMPARE(item->findChild<QComboBox *>(QStringLiteral("cbbProduct"))->currentText(),
                         QStringLiteral("T恤8801"));
                typeInto(item->findChild<QLineEdit *>(QStringLiteral("edtCode")), QStringLiteral("A3"));
                typeInto(item->findChild<QLineEdit *>(QStringLiteral("edtProcess")), QStringLiteral("钉扣"));
                typeInto(item->findChild<QLineEdit *>(QStringLiteral("edtPrice")), QStringLiteral("0.1"));
                QTest::mouseClick(item->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
            });
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);
            QCOMPARE(t->rowCount(), 4);
            onModal<PriceItemDialog>([](PriceItemDialog *item) {
                // 锁边 already exists for this style as A2, so style and process clash although no
                // code is typed.
                typeInto(item->findChild<QLineEdit *>(QStringLiteral("edtProcess")), QStringLiteral("锁边"));
                typeInto(item->findChild<QLineEdit *>(QStringLiteral("edtPrice")), QStringLiteral("1"));
                QTest::mouseClick(item->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
                // Refused, the dialog stays open for the clerk to correct.
                QVERIFY(item->isVisible());
                // The refused dialog has to be closed by hand, or the click that opened it would
                // not return.
                item->reject();
            });
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);

            // 锁边 retired: hidden from the list, and from entry.
            for (int r = 0; r < t->rowCount(); ++r)
                if (t->item(r, 0)->text() == QLatin1String("A2"))
                    t->setCurrentCell(r, 0);
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnRetire")), Qt::LeftButton);
            // Four items less the retired one. It is kept, not deleted: ticking chkRetired brings
            // the count back to 4.
            QCOMPARE(t->rowCount(), 3);
            dlg->findChild<QCheckBox *>(QStringLiteral("chkRetired"))->setChecked(true);
            QCOMPARE(t->rowCount(), 4);
            checked = true;
            dlg->accept();
        });
        // Blocks until the script accepts the dialog, so `checked` can be tested right after it.
        d.page()->openPriceTable();
        QVERIFY(checked);
        // The dialog took the activation; the main window needs it back for the focus checks that
        // follow.
        QApplication::setActiveWindow(&d.w);
        // Comparing the whole list also proves that the 锁边 refusal was the sole validation message
        // so far.
        QCOMPARE(d.p.texts(QStringLiteral("validation")), QStringList{QStringLiteral("T恤8801 锁边 已在工价表中。")});

        // Today's line keeps its price; tomorrow takes the new one.
        QCOMPARE(storedLines(d.t, kDay), QStringList{QStringLiteral("1:1:10:0.35:3.5:")});
        // Moves the page to the first day of the new price.
        d.page()->dtp1()->setDateTime(QDateTime(QDate(2012, 5, 25), QTime(10, 0)));
        d.clickCell(0, Name);
        d.key(Qt::Key_F3);
        d.type(QStringLiteral("a1"));
        enter();
        d.type(QStringLiteral("10"));
        enter();
        QCOMPARE(qobject_cast<QLineEdit *>(QApplication::focusWidget())->text(), QStringLiteral("0.4"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the entry starts again
        QCOMPARE(QApplication::focusWidget(), d.page()->linesPanel()->itemEdit());
        d.type(QStringLiteral("a2"));
        enter();
        // A retired item is reported just like an unknown one. last() is used because the refusal
        // from the dialog is still in the record.
        QCOMPARE(d.p.texts(QStringLiteral("validation")).last(), QStringLiteral("工价表中没有“a2”。"));
    }

    // 集体计件 of 100 pieces for three workers chosen on the grid: the shares add
    // up to the team's amount; removed from a member's lines, it leaves all three.
    void teamWorkFromTheGrid() {
        Window d(priceTable);
        d.clickCell(0, Name);
        QTest::mouseClick(d.grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, d.cellPoint(2, Name));
        QCOMPARE(d.selectedRows(), (QList<int>{0, 1, 2}));
        QStringList shares;
        onModal<TeamWorkDialog>([&](TeamWorkDialog *team) {
            typeInto(team->findChild<QLineEdit *>(QStringLiteral("edtTeamQty")), QStringLiteral("100"));
            // Hands the remainder to 王五, as the shares below show.
            team->findChild<QComboBox *>(QStringLiteral("cbbRemainder"))->setCurrentIndex(1);
            // 100 × 0.35: the dialog stands on item A1 without one being chosen.
            QCOMPARE(team->findChild<QLabel *>(QStringLiteral("lblTeamTotal"))->text(),
                     QStringLiteral("合计：数量 100，金额 35.00（平均）"));
            for (int r = 0; r < 3; ++r)
                shares << team->table()->item(r, 0)->text() + QLatin1Char(':') + team->table()->item(r, 2)->text() +
                              QLatin1Char('/') + team->table()->item(r, 3)->text();
            QTest::mouseClick(team->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        });
        // Opens the dialog and returns when it has closed; `shares` is filled by then.
        QTest::keyClick(d.grid, Qt::Key_T, Qt::ControlModifier);
        // 100 / 3 is cut to 33.33, and the missing 0.01 goes to 王五. The amounts are cut too, 35 /
        // 3 to 11.66, and he gets what is left: 35.00 − 2 × 11.66 = 11.68. Rounding each share to
        // 11.67 would give 35.01.
        QCOMPARE(shares, (QStringList{"张三:33.33/11.66", "王五:33.34/11.68", "赵六:33.33/11.66"}));
        QCOMPARE(d.cell(0, Wage), QStringLiteral("11.66"));
        QCOMPARE(d.cell(1, Wage), QStringLiteral("11.68"));
        QCOMPARE(d.cell(2, Wage), QStringLiteral("11.66"));
        d.click("btnSave");
        // The stored wages must add up to the team's amount with no cent lost.
        QCOMPARE(
            d.t.db().scalar(QStringLiteral("SELECT sum(salary_day) FROM salary WHERE unt = '计件明细'")).toDouble(),
            35.0);

        QApplication::setActiveWindow(&d.w);
        d.clickCell(0, Name);
        d.key(Qt::Key_F3);
        WorkLinePanel *panel = d.page()->linesPanel();
        // Column 7 is the note, where a share of team work is marked.
        QVERIFY(panel->table()->item(0, 7)->text().startsWith(QStringLiteral("[集体]")));
        panel->table()->setFocus();
        panel->table()->setCurrentCell(0, 0);
        // Queued before the key press, because the question is answered while the key is handled;
        // with an empty queue it would get Cancel.
        d.p.answer(QMessageBox::Yes);
        QTest::keyClick(panel->table(), Qt::Key_Delete);
        QVERIFY(d.p.lastText().contains(QStringLiteral("张三、王五、赵六")));
        // One member's line was deleted, yet the wages of all three are gone.
        for (int r = 0; r < 3; ++r)
            QCOMPARE(d.cell(r, Wage), QString());
        d.click("btnSave");
        QCOMPARE(d.t.count(QStringLiteral("work_line")), 0);
        // The team job itself must go as well, not just the shares in work_line.
        QCOMPARE(d.t.count(QStringLiteral("team_work")), 0);
    }

    // 定价 of a provisional item at month end: the preview lists each worker's
    // old and new amounts, 确定定价 writes them, the day page shows them.
    void finalPriceFromThePriceTable() {
        Window d([](TempDb &t) {
            // Seeds this one item instead of priceTable(), so it is row 0 of the dialog. Its price
            // is 0 until the final one is set.
            PriceItem pending = item(QStringLiteral("P1"), QStringLiteral("T恤8801"), QStringLiteral("绣花"), "0");
            pending.provisional = true;
            PriceStore(t.db()).save({pending});
        });
        d.clickCell(0, Name);
        d.key(Qt::Key_F3);
        d.type(QStringLiteral("p1"));
        enter();
        d.type(QStringLiteral("40"));
        enter();
        enter();
        enter();
        d.click("btnSave");
        // 40 × 0 shows as 0, not blank: the line and its day row exist and wait for the price.
        QCOMPARE(d.cell(0, Wage), QStringLiteral("0"));

        QStringList rows;
        onModal<PriceTableDialog>([&](PriceTableDialog *dlg) {
            dlg->setToday(QDate(2012, 5, 31));
            dlg->table()->setCurrentCell(0, 0);
            onModal<FinalPriceDialog>([&](FinalPriceDialog *fp) {
                // The range offered starts on the first day of the month given by setToday().
                QCOMPARE(fp->findChild<QDateEdit *>(QStringLiteral("dtpFrom"))->date(), QDate(2012, 5, 1));
                typeInto(fp->findChild<QLineEdit *>(QStringLiteral("edtPrice")), QStringLiteral("0.55"));
                auto *apply = fp->findChild<QPushButton *>(QStringLiteral("btnApply"));
                // Applying is locked until a preview has been made.
                QVERIFY(!apply->isEnabled());
                QTest::mouseClick(fp->findChild<QPushButton *>(QStringLiteral("btnPreview")), Qt::LeftButton);
                for (int r = 0; r < fp->table()->rowCount(); ++r) {
                    QStringList cells;
                    // The five columns are worker, quantity, old amount, new amount and
                    // difference; the last row holds the totals.
                    for (int c = 0; c < 5; ++c)
                        cells << fp->table()->item(r, c)->text();
                    rows << cells.join(QLatin1Char('|'));
                }
                // Read straight from the database between preview and apply: the preview has
                // written nothing.
                QCOMPARE(d.t.db().scalar(QStringLiteral("SELECT amount FROM work_line")).toDouble(), 0.0);
                QTest::mouseClick(apply, Qt::LeftButton);
            });
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnFinalPrice")), Qt::LeftButton);
            dlg->accept();
        });
        d.page()->openPriceTable();
        // 40 × 0.55 = 22.00 against 0.00 before.
        QCOMPARE(rows, (QStringList{"张三|40|0.00|22.00|22.00", "合计|40|0.00|22.00|22.00"}));
        QCOMPARE(d.p.lastText(), QStringLiteral("定价完成：1 条明细、1 人的工资已更新。"));
        // The open day page shows the new wage without being reloaded by the test.
        QCOMPARE(d.cell(0, Wage), QStringLiteral("22"));
        QVERIFY(dayRows(d.t, kDay).contains(QStringLiteral("1:计件明细:0.55:40:22")));
    }

    // Import from a .csv: every row's problem shown, nothing written until 导入.
    void priceTableImport() {
        Window d(priceTable);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("工价.csv"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The heading counts as row 1, so the results below start at 2. Row 5 has no code and is
        // matched to A2 by style and process; row 6 reuses the code of row 2 and row 7 its style
        // and process.
        f.write("编号,款号,工序,单位,单价,起用日期\n"
                "C1,裤子3301,上腰,件,1.5,\n"
                "C2,裤子3301,锁边,,abc,\n"
                "A1,T恤8801,上领,件,0.35,\n"
                ",T恤8801,锁边,件,0.3,2012-06-01\n"
                "C1,裤子3301,钉扣,件,1,\n"
                ",裤子3301,上腰,件,2,\n");
        // Closing flushes the text to disk before the dialog reads the file.
        f.close();
        QList<QStringList> preview;
        QString summary;
        onModal<PriceTableDialog>([&](PriceTableDialog *dlg) {
            // The scripted file dialog returns at once without an event loop, so this script first
            // gets to run when the import dialog is open.
            onModal<PriceImportDialog>([&](PriceImportDialog *imp) {
                summary = imp->findChild<QLabel *>(QStringLiteral("lblSummary"))->text();
                const QTableWidget *t = imp->table();
                for (int r = 0; r < t->rowCount(); ++r) {
                    QStringList cells;
                    for (int c = 0; c < t->columnCount(); ++c)
                        cells << t->item(r, c)->text();
                    preview << cells;
                }
                // Still the three seeded items: the preview alone stores nothing.
                QCOMPARE(PriceStore(d.t.db()).items().size(), 3);
                QTest::mouseClick(imp->findChild<QPushButton *>(QStringLiteral("btnImport")), Qt::LeftButton);
            });
            d.p.answerFile(file);
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnImport")), Qt::LeftButton);
            dlg->accept();
        });
        d.page()->openPriceTable();
        // Rows 2 and 5 are written, rows 3, 6 and 7 have problems. Row 4 repeats the present price
        // and is counted in neither number.
        QCOMPARE(summary, QStringLiteral("共 6 行：2 行将写入工价表，3 行有问题不导入。"));
        QStringList results;
        for (const QStringList &row : std::as_const(preview))
            results << row.first() + QLatin1Char(':') + row.last();
        QCOMPARE(results,
                 (QStringList{"2:新增", "3:单价不是数字：abc", "4:已在工价表中，单价相同，不变",
                              "5:2012/6/1 起单价 0.3", "6:编号 C1 已经用于 裤子3301 上腰", "7:与第 2 行重复"}));
        const QList<PriceItem> items = PriceStore(d.t.db()).items();
        // Three seeded items plus C1; row 5 adds a rate to A2 and no new item.
        QCOMPARE(items.size(), 4);
        // The imported price holds from its start date, and the day before still has the old one.
        QCOMPARE(items[1].priceOn(QStringLiteral("2012-06-01")), m("0.3"));
        QCOMPARE(items[1].priceOn(QStringLiteral("2012-05-31")), m("0.2"));
        QCOMPARE(items[3].title(), QStringLiteral("裤子3301 上腰"));
    }
};

// Supplies main() with the QApplication that the widgets need. The .moc file is included after it
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLineEntry)
#include "test_lineentry.moc"
