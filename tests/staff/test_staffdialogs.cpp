/*
 * Drives the employee dialog and the job-type dialog through the real main window and compares
 * what is shown with what is stored. SetClassUi adds to the common fixture the steps for the
 * job-type dialog: open it from the page's button, click or rename rows, press its buttons.
 * Changes gather in the dialog's rows and reach the database only through OK, so many tests read
 * the table after cancelling or after a refused save to see it unchanged. Layout tests compare
 * exact pixels.
 */
#include "staff/tfmsetclass.h"
#include "staff/tfmworker.h"
#include "staffui.h"
#include "widgets/icons.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>

namespace {
const QStringList kClasses{"1:车工", "2:钳工", "3:焊工"};
// 张三 and 王五 are in 钳工, 李四 is in 车工, nobody is in 焊工, and 赵六 has no job type.
const QStringList kWorkers{"1:张三:2", "2:李四:1", "3:王五:2", "4:赵六:0"};

// The job-type dialog opened from the staff page's button.
struct SetClassUi : StaffUi {
    using StaffUi::StaffUi;
    TFmSetClass *dlg() const { return page()->setClassDialog(); }
    QTableView *lv1() const { return dlg()->list(); }
    QModelIndex cell(int row, int column) const { return lv1()->model()->index(row, column); }
    QLineEdit *edt1() const { return dlg()->editor(); }
    void open() {
        click("BtnSetClass");
        QVERIFY(dlg()->isVisible());
        // Showing a window and its activation are separate steps; focus checks and keys sent to
        // the focus widget need the second one as well.
        QTRY_COMPARE(QApplication::activeWindow(), dlg());
    }
    void press(const char *button) const {
        // Looked up from the dialog and not from the main window as click() does, so a button of
        // the same name elsewhere cannot be hit.
        QTest::mouseClick(dlg()->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    }
    QPoint cellCenter(int row, int column = 1) const {
        return lv1()->visualRect(lv1()->model()->index(row, column)).center();
    }
    void clickRow(int row) const { QTest::mouseClick(lv1()->viewport(), Qt::LeftButton, {}, cellCenter(row)); }
    // Clicks the row, which also selects it, and double-clicks its name, leaving the inline editor
    // open on it. An editor still open on another row loses the focus and closes.
    void rename(int row) const {
        clickRow(row);
        QTest::mouseDClick(lv1()->viewport(), Qt::LeftButton, {}, cellCenter(row));
    }
    QStringList numbers() const {
        QStringList out;
        for (int r = 0; r < lv1()->model()->rowCount(); ++r)
            out << cell(r, 0).data().toString();
        return out;
    }
    // The row of the first selected cell, or -1 when nothing is selected.
    int selectedRow() const {
        const auto sel = lv1()->selectionModel()->selectedIndexes();
        return sel.isEmpty() ? -1 : sel.first().row();
    }
    QStringList classes() const {
        // Sorted by rowid, so the texts show the order in which the job types are stored and not
        // the order of their ids.
        return rows(QStringLiteral("select class_id, class_name from worker_class order by rowid"));
    }
};
} // namespace

class TestStaffDialogs : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests, so that sizes and positions are measured with the program's own
    // fonts.
    void initTestCase() { Fonts::install(); }

    void workerDialogLayout() {
        // Job types but no employees, so a single stored employee at the end would betray a save
        // on Esc.
        StaffUi ui(kClasses);
        TFmWorker *dlg = ui.page()->workerDialog();
        ui.click("btnAddWorker");
        QCOMPARE(dlg->size(), QSize(257, 247));
        QCOMPARE(dlg->parentWidget(), ui.w.get());
        QCOMPARE(places(dlg, {"edt1", "lv1", "btnOk", "btnCancel"}),
                 (QStringList{"edt1 8,27 153x21", "lv1 8,70 241x169", "btnOk 174,8 75x25", "btnCancel 174,39 75x25"}));
        QCOMPARE(dlg->findChild<QLabel *>(QStringLiteral("lbl2"))->pos(), QPoint(8, 8));
        QCOMPARE(dlg->findChild<QLabel *>(QStringLiteral("lbl1"))->pos(), QPoint(8, 51));
        QVERIFY(dlg->findChild<QPushButton *>(QStringLiteral("btnOk"))->isDefault());
        // OK answers Enter as the default button, yet cannot take the focus away from the name
        // field.
        QCOMPARE(dlg->findChild<QPushButton *>(QStringLiteral("btnOk"))->focusPolicy(), Qt::NoFocus);
        // Icons have no equality of their own, so both are drawn at the same size and the pictures
        // compared.
        QCOMPARE(dlg->jobTypeList()->item(0, 0)->icon().pixmap(16, 20).toImage(),
                 Icons::il2(1).pixmap(16, 20).toImage());

        // Esc closes without saving.
        typeText(dlg->nameEdit(), QStringLiteral("abc"));
        QTest::keyClick(dlg->nameEdit(), Qt::Key_Escape);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(ui.count(QStringLiteral("worker")), 0);
    }

    void setClassDisablesMainWindowWhileOpen() {
        SetClassUi ui(kClasses, kWorkers);
        ui.open();
        QCOMPARE(ui.dlg()->size(), QSize(324, 249));
        QCOMPARE(ui.dlg()->windowTitle(), QStringLiteral("工种"));
        // Disabling a widget in Qt disables its children as well, dialogs included. The dialog and
        // its list are therefore checked separately: both must stay usable while the main window
        // is locked.
        QVERIFY(!ui.w->isEnabled());
        QVERIFY(ui.dlg()->isEnabled());
        QVERIFY(ui.lv1()->isEnabled());
        QCOMPARE(places(ui.dlg(), {"lv1", "btnAdd", "btnDel", "btnOK", "btnCancel"}),
                 (QStringList{"lv1 8,8 226x233", "btnAdd 240,16 75x25", "btnDel 240,48 75x25", "btnOK 240,184 75x25",
                              "btnCancel 240,216 75x25"}));
        QCOMPARE(ui.numbers(), (QStringList{"1", "2", "3"}));
        QCOMPARE(ui.dlg()->names(), (QStringList{"车工", "钳工", "焊工"}));
        // Opening selects nothing, so a row has to be clicked before 删除 can act on one.
        QCOMPARE(ui.selectedRow(), -1);
        QCOMPARE(ui.lv1()->columnWidth(0), 40);

        // Removing and cancelling leaves the file alone; Enter presses nothing.
        ui.clickRow(1);
        ui.press("btnDel");
        QTest::keyClick(ui.lv1(), Qt::Key_Return);
        QVERIFY(ui.dlg()->isVisible());
        ui.press("btnCancel");
        QVERIFY(!ui.dlg()->isVisible());
        QVERIFY(ui.w->isEnabled());
        // The removal of 钳工 touched the dialog's rows only; Cancel drops it without writing.
        QCOMPARE(ui.classes(), (QStringList{"1|车工", "2|钳工", "3|焊工"}));

        // A new opening starts from the file again; the close box also re-enables.
        ui.open();
        QCOMPARE(ui.dlg()->names(), (QStringList{"车工", "钳工", "焊工"}));
        // The ids marked for deletion must go with the cancelled edit, or a later OK would delete
        // 钳工 after all.
        QVERIFY(ui.dlg()->deletedIds().isEmpty());
        ui.dlg()->close();
        QVERIFY(ui.w->isEnabled());
    }

    void removingSelectsTheNextRowAndRenumbers() {
        SetClassUi ui({"1:a", "2:b", "3:c", "4:d"});
        ui.open();
        // Without a selected row the button does nothing, and all four rows stay.
        ui.press("btnDel"); // nothing selected
        QCOMPARE(ui.lv1()->model()->rowCount(), 4);
        ui.clickRow(1);
        // Removes b at row 1. c moves up into that row and is selected, so repeated presses would
        // remove one row after another.
        ui.press("btnDel");
        QCOMPARE(ui.dlg()->names(), (QStringList{"a", "c", "d"}));
        QCOMPARE(ui.numbers(), (QStringList{"1", "2", "3"}));
        QCOMPARE(ui.selectedRow(), 1);
        ui.clickRow(2);
        // d was the last of three rows, so no row follows it and the selection falls back to the
        // new last one, row 1.
        ui.press("btnDel");
        QCOMPARE(ui.selectedRow(), 1);
        // The ids of b and d, in the order of removal; the ids and not the row numbers are what a
        // save needs.
        QCOMPARE(ui.dlg()->deletedIds(), (QList<int>{2, 4}));
        // An added row has no id to remember.
        ui.press("btnAdd");
        QCOMPARE(ui.numbers(), (QStringList{"1", "2", "3"}));
        QCOMPARE(ui.selectedRow(), 2);
        QCOMPARE(ui.cell(2, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 20).toImage(),
                 Icons::il2(0).pixmap(16, 20).toImage());
        ui.press("btnDel");
        QCOMPARE(ui.dlg()->deletedIds(), (QList<int>{2, 4}));
        // Two removals and one added row later the table still has its four job types, because OK
        // was never pressed.
        QCOMPARE(ui.count(QStringLiteral("worker_class")), 4);
    }

    void inlineEditorKeys() {
        SetClassUi ui(kClasses);
        ui.open();
        // A double-click on empty space opens nothing.
        const QPoint empty(20, ui.lv1()->viewport()->height() - 5);
        QTest::mouseDClick(ui.lv1()->viewport(), Qt::LeftButton, {}, empty);
        QVERIFY(!ui.edt1()->isVisible());

        ui.rename(0);
        QVERIFY(ui.edt1()->isVisible());
        QCOMPARE(ui.edt1()->text(), QStringLiteral("车工"));
        QCOMPARE(QApplication::focusWidget(), ui.edt1());
        const QRect cell = ui.lv1()->visualRect(ui.lv1()->model()->index(0, 1));
        // The editor is placed in the dialog's coordinates while visualRect() gives those of the
        // viewport, so the corner is mapped before the comparison.
        QCOMPARE(ui.edt1()->geometry().topLeft(), ui.lv1()->viewport()->mapTo(ui.dlg(), cell.topLeft()));
        QCOMPARE(ui.edt1()->width(), ui.lv1()->columnWidth(1));
        ui.edt1()->selectAll();
        typeText(ui.edt1(), QStringLiteral("车床"));
        QCOMPARE(ui.cell(0, 1).data().toString(), QStringLiteral("车床")); // every change lands at once

        // Enter keeps the text and takes the editor one row down, still open, so names can be
        // typed one after another.
        QTest::keyClick(ui.edt1(), Qt::Key_Return);
        // clickedRow() is the row being edited; it follows the editor and is separate from the
        // selection.
        QCOMPARE(ui.dlg()->clickedRow(), 1);
        QVERIFY(ui.edt1()->isVisible());
        QCOMPARE(ui.edt1()->text(), QStringLiteral("钳工"));
        QTest::keyClick(ui.edt1(), Qt::Key_Up);
        QCOMPARE(ui.dlg()->clickedRow(), 0);
        QTest::keyClick(ui.edt1(), Qt::Key_Up); // already the first row
        QCOMPARE(ui.dlg()->clickedRow(), 0);
        QTest::keyClick(ui.edt1(), Qt::Key_Down);
        QTest::keyClick(ui.edt1(), Qt::Key_Down);
        QCOMPARE(ui.dlg()->clickedRow(), 2);
        QTest::keyClick(ui.edt1(), Qt::Key_Down); // already the last row
        QCOMPARE(ui.dlg()->clickedRow(), 2);
        // Row 0 was selected by the click in rename() and stays so, although the editor has moved
        // to row 2.
        QCOMPARE(ui.selectedRow(), 0);              // the selection does not follow the editor
        QTest::keyClick(ui.edt1(), Qt::Key_Return); // on the last row: only closes
        QVERIFY(!ui.edt1()->isVisible());
        QCOMPARE(ui.dlg()->names(), (QStringList{"车床", "钳工", "焊工"}));

        // Focus leaving the editor closes it; Esc in the editor ends the edit only:
        // the dialog and every change made in it stay. Esc outside the editor cancels.
        ui.rename(1);
        QVERIFY(ui.edt1()->isVisible());
        ui.lv1()->setFocus();
        QVERIFY(!ui.edt1()->isVisible());
        ui.rename(1);
        // Puts the cursor at the end without selecting, so the X is appended to 钳工 and does not
        // replace it.
        ui.edt1()->end(false);
        typeText(ui.edt1(), QStringLiteral("X"));
        QTest::keyClick(ui.edt1(), Qt::Key_Escape);
        QVERIFY(ui.dlg()->isVisible());
        QVERIFY(!ui.edt1()->isVisible());
        // The main window is still locked, which shows that Esc was used up by the editor and did
        // not also reach the dialog.
        QVERIFY(!ui.w->isEnabled());
        QCOMPARE(ui.dlg()->names(), (QStringList{"车床", "钳工X", "焊工"}));
        // Sent to whichever widget has the focus now that the editor is closed, as a real key
        // press would be.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!ui.dlg()->isVisible());
        QVERIFY(ui.w->isEnabled());
        // Cancelling throws away both 车床 and 钳工X, although each was already in the dialog's rows.
        QCOMPARE(ui.classes(), (QStringList{"1|车工", "2|钳工", "3|焊工"}));
    }

    // After a rename that ended on another row, the menu renames the row
    // highlighted, not the row the editor was last on.
    void menuRenamesTheHighlightedRowAfterARename() {
        SetClassUi ui(kClasses);
        ui.open();
        auto *pm1 = ui.dlg()->findChild<QMenu *>(QStringLiteral("pm1"));
        auto *N1 = pm1->findChild<QAction *>(QStringLiteral("N1"));
        ui.rename(0);
        ui.edt1()->selectAll();
        typeText(ui.edt1(), QStringLiteral("车床"));
        QTest::keyClick(ui.edt1(), Qt::Key_Return); // the editor moves on to 钳工
        // Taking the focus away closes the editor on row 1, while the selection is still on row 0
        // from the first click. The two rows differ from here on.
        ui.lv1()->setFocus();
        QVERIFY(!ui.edt1()->isVisible());
        // The arrow keys highlight 焊工; the menu from the keyboard renames it.
        QTest::keyClick(ui.lv1(), Qt::Key_Down);
        // The second press brings the selection from row 0 by way of 1 to 2, with no mouse click
        // that would set the edited row.
        QTest::keyClick(ui.lv1(), Qt::Key_Down);
        QCOMPARE(ui.selectedRow(), 2);
        // Emitting the signal opens the menu as a request from the user would. It is hidden again
        // at once, and the action is triggered directly.
        emit ui.lv1()->customContextMenuRequested(ui.cellCenter(2));
        pm1->hide();
        N1->trigger();
        QVERIFY(ui.edt1()->isVisible());
        // 钳工 here would mean that the menu used the row the editor was last on.
        QCOMPARE(ui.edt1()->text(), QStringLiteral("焊工"));
        ui.edt1()->selectAll();
        typeText(ui.edt1(), QStringLiteral("电焊"));
        ui.lv1()->setFocus();
        QCOMPARE(ui.dlg()->names(), (QStringList{"车床", "钳工", "电焊"}));
    }

    void renameFromTheContextMenu() {
        SetClassUi ui(kClasses);
        ui.open();
        auto *pm1 = ui.dlg()->findChild<QMenu *>(QStringLiteral("pm1"));
        auto *N1 = pm1->findChild<QAction *>(QStringLiteral("N1"));
        QCOMPARE(N1->text(), QStringLiteral("重命名(&R)"));
        // Nothing is selected yet, so renaming is switched off, whatever point the menu was asked
        // for at.
        emit ui.lv1()->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(!N1->isEnabled());
        pm1->hide();
        ui.lv1()->selectRow(2); // from the keyboard: no row pressed
        emit ui.lv1()->customContextMenuRequested(ui.cellCenter(2));
        QVERIFY(N1->isEnabled());
        pm1->hide();
        // trigger() does nothing on a disabled action, so the open editor below also depends on
        // the menu having enabled it.
        N1->trigger();
        QVERIFY(ui.edt1()->isVisible());
        QCOMPARE(ui.edt1()->text(), QStringLiteral("焊工"));
    }

    // Renaming without the mouse: F2 opens the name, typing replaces it (keys
    // or an input method's text), a space still only selects.
    void renameFromTheKeyboard_data() {
        QTest::addColumn<QString>("how");
        // The text expected in the editor once it is open; empty means that the editor must stay
        // closed.
        QTest::addColumn<QString>("edited");
        QTest::newRow("F2") << "F2"
                            << "焊工";
        QTest::newRow("a letter") << "key"
                                  << "x";
        QTest::newRow("an input method") << "im"
                                         << "铣";
        QTest::newRow("space") << "space"
                               << "";
    }
    void renameFromTheKeyboard() {
        QFETCH(QString, how);
        QFETCH(QString, edited);
        SetClassUi ui(kClasses);
        ui.open();
        ui.lv1()->setFocus();
        // Selected by code and not by a click, so the dialog has to take the row from the
        // selection.
        ui.lv1()->selectRow(2);
        if (how == QLatin1String("F2")) {
            QTest::keyClick(ui.lv1(), Qt::Key_F2);
        } else if (how == QLatin1String("key")) {
            // The key that opens the editor must not be lost: it becomes the first letter and
            // replaces 焊工.
            QTest::keyClick(ui.lv1(), 'x');
        } else if (how == QLatin1String("space")) {
            QTest::keyClick(ui.lv1(), Qt::Key_Space);
        } else {
            QInputMethodEvent ev;
            // An input method sends no usable key press, so the list itself has to take the
            // committed text and pass it on to the editor.
            ev.setCommitString(QStringLiteral("铣"));
            QApplication::sendEvent(ui.lv1(), &ev);
        }
        QCOMPARE(ui.edt1()->isVisible(), !edited.isEmpty());
        if (edited.isEmpty())
            return;
        QCOMPARE(QApplication::focusWidget(), ui.edt1());
        QCOMPARE(ui.edt1()->text(), edited);
        // The typed text is in the model as soon as the editor opens, before Enter.
        QCOMPARE(ui.cell(2, 1).data().toString(), edited);
        // Enter takes the name and stays in the list; OK stores it.
        QTest::keyClick(ui.edt1(), Qt::Key_Return);
        ui.press("btnOK");
        // Renaming keeps the id: row 2 is still job type 3, now with the new name.
        QCOMPARE(ui.classes().last(), QStringLiteral("3|") + edited);
    }

    void checksRefuseBeforeWriting_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("row");
        // The blank in row 1 comes before the second A in row 2, yet the repeat is the one
        // reported. Repeats are thus looked for in all rows before blanks are, and the row marked
        // is the later of the two equal names.
        QTest::newRow("repeat reported before the blank") << QStringList{"A", "", "A"} << "名称重复" << 2;
        QTest::newRow("blank first row") << QStringList{"", "B", "C"} << "不要留空行" << 0;
    }
    void checksRefuseBeforeWriting() {
        QFETCH(QStringList, names);
        QFETCH(QString, message);
        QFETCH(int, row);
        SetClassUi ui(kClasses, kWorkers);
        ui.open();
        for (int r = 0; r < names.size(); ++r) {
            // The editor of the previous row may still be open here. The click closes it, and its
            // text is kept because each change is already in the row.
            ui.rename(r);
            ui.edt1()->selectAll();
            if (names[r].isEmpty())
                QTest::keyClick(ui.edt1(), Qt::Key_Delete);
            else
                typeText(ui.edt1(), names[r]);
        }
        ui.press("btnOK");
        QCOMPARE(ui.prompter.texts(), QStringList{message});
        QCOMPARE(ui.prompter.shown[0].kind, QStringLiteral("validation"));
        // The offending row is selected and the list gets the focus, so the user can correct the
        // name straight away.
        QCOMPARE(ui.selectedRow(), row);
        QCOMPARE(QApplication::focusWidget(), ui.lv1());
        QVERIFY(ui.dlg()->isVisible());
        // The other new names must not be stored either: the checks come before the first write.
        QCOMPARE(ui.classes(), (QStringList{"1|车工", "2|钳工", "3|焊工"}));
    }

    void saveReusesFreedIdAndMovesEmployees() {
        SetClassUi ui(kClasses, kWorkers);
        ui.open();
        ui.clickRow(1); // 钳工, the job type of 张三 and 王五
        ui.press("btnDel");
        ui.press("btnAdd");
        // Two rows are left after the removal, so the added one is row 2. Its name is blank, which
        // is why nothing has to be selected before typing.
        ui.rename(2);
        typeText(ui.edt1(), QStringLiteral("电工"));
        ui.rename(0);
        ui.edt1()->selectAll();
        typeText(ui.edt1(), QStringLiteral("车床工"));
        ui.press("btnOK"); // the editor is still open: its text is already in the row
        QVERIFY(ui.prompter.shown.isEmpty());
        QVERIFY(!ui.dlg()->isVisible());
        QVERIFY(ui.w->isEnabled());
        // 电工 takes over id 2, freed by 钳工, and stands last because it was stored last, as the
        // third row in the dialog.
        QCOMPARE(ui.classes(), (QStringList{"1|车床工", "3|焊工", "2|电工"}));
        // 张三 and 王五 go to 0 and do not land in 电工, although it now carries their old id 2.
        // Employees of a removed job type must therefore be moved before its id is given out
        // again.
        QCOMPARE(ui.rows(QStringLiteral("select id, class_worker from worker order by id")),
                 (QStringList{"1|0", "2|1", "3|0", "4|0"}));
        // Job types without employees keep their headers, and 赵六, who had none before, joins the
        // two moved ones.
        QCOMPARE(ui.shown(), (QStringList{"[车床工]", "李四", "[焊工]", "[电工]", "[未分类]", "张三", "王五", "赵六"}));

        // Removing every job type leaves everyone in 未分类.
        ui.open();
        while (ui.lv1()->model()->rowCount() > 0) {
            // Row 0 each time: the rows below move up, so the loop ends when the last one is gone.
            ui.clickRow(0);
            ui.press("btnDel");
        }
        ui.press("btnOK");
        QCOMPARE(ui.count(QStringLiteral("worker_class")), 0);
        QCOMPARE(ui.shown(), (QStringList{"[未分类]", "张三", "李四", "王五", "赵六"}));
    }

    void saveBeyondThousandJobTypesIsRefused() {
        SetClassUi ui;
        // One transaction for the thousand inserts, which would be slow committed singly. They are
        // made after the window is up, so the dialog has to read the table when it opens.
        ui.db().transaction([&] {
            for (int id = 1; id <= 1000; ++id)
                ui.db().exec(QStringLiteral("insert into worker_class (class_id, class_name) values (?, ?)"),
                             {id, QStringLiteral("c%1").arg(id)});
        });
        ui.open();
        ui.rename(0);
        ui.edt1()->selectAll();
        typeText(ui.edt1(), QStringLiteral("改名"));
        ui.press("btnAdd");
        // Rows count from 0, so this is the added one, the 1001st.
        ui.rename(1000);
        typeText(ui.edt1(), QStringLiteral("第1001个"));
        ui.press("btnOK");
        // One message for the whole save, and it has to name the limit.
        QCOMPARE(ui.prompter.texts(QStringLiteral("validation")).size(), 1);
        QVERIFY(ui.prompter.lastText().contains(QStringLiteral("1000")));
        QVERIFY(ui.dlg()->isVisible());
        QCOMPARE(ui.count(QStringLiteral("worker_class")), 1000);
        // The rename of the first row was valid in itself but is not stored: a refused save writes
        // nothing, not even the part that would fit.
        QCOMPARE(ui.rows(QStringLiteral("select class_name from worker_class where class_id = 1")), QStringList{"c1"});
    }
};

QTEST_MAIN(TestStaffDialogs)
#include "test_staffdialogs.moc"
