// Every way a person puts input into the day grid: the wheel, paging keys, the
// billing method's list, keys, pastes, the X selection, drops and input methods,
// the date picker typed into, and getting back into the grid from the keyboard.
#include "daily/daygridmodel.h"
#include "daywindow.h"

#include <QAccessible>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Forty more employees after the fixture's four, so the grid scrolls.
void manyEmployees(TempDb &t) {
    for (int id = 10; id < 50; ++id)
        t.addWorker(id, QStringLiteral("员工%1").arg(id));
}

void wheel(QWidget *target, int notches) {
    const QPoint at = target->rect().center();
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

void commitIme(QWidget *target, const QString &text) {
    QInputMethodEvent composing(text, {});
    QApplication::sendEvent(target, &composing);
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(target, &e);
}

void middleClick(QWidget *target, const QString &selection) {
    QGuiApplication::clipboard()->setText(selection, QClipboard::Selection);
    QTest::mouseClick(target, Qt::MiddleButton, {}, target->rect().center());
}

void drop(QWidget *target, const QString &text) {
    QMimeData data;
    data.setText(text);
    const QPointF at = target->rect().center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDropEvent e(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &e);
}

} // namespace

class TestDayEntry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }

    // A screen reader meets the field being typed into: the grid's focused child
    // is the cell's editor, named by the row's employee and the column.
    void screenReaderMeetsTheEditorTypedInto_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::newRow("计费方式") << int(Unt) << QStringLiteral("米");
        QTest::newRow("单价") << int(Price) << QStringLiteral("3");
        QTest::newRow("工作量") << int(Quantity) << QStringLiteral("12");
        QTest::newRow("今日工资") << int(Wage) << QStringLiteral("30");
    }

    void screenReaderMeetsTheEditorTypedInto() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        Window d;
        QVERIFY(d.active);
        d.clickCell(0, column); // 张三
        d.type(typed);
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(d.grid);
        QVERIFY(grid);
        QWidget *editor = d.editor(column);
        QAccessibleInterface *focused = grid->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->object(), QApplication::focusWidget());
        QVERIFY(focused->object() == editor || editor->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(focused->text(QAccessible::Name),
                 QStringLiteral("张三 ") + d.grid->model()->headerData(column, Qt::Horizontal).toString());
        QVERIFY(focused->state().focused);
        QVERIFY2(focused->text(QAccessible::Value).contains(typed), qPrintable(focused->text(QAccessible::Value)));
        // Found by walking down from the grid, as a screen reader's tree does.
        const int index = grid->indexOfChild(QAccessible::queryAccessibleInterface(editor));
        QVERIFY(index >= 0);
        QCOMPARE(grid->child(index)->object(), editor);
        QCOMPARE(QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Name),
                 focused->text(QAccessible::Name));
        // Closed, the editors leave the tree.
        d.key(Qt::Key_Escape);
        for (int i = 0; i < grid->childCount(); ++i)
            QVERIFY(grid->child(i)->object() != editor);
    }

    // Ctrl+S in an open cell editor commits the row and saves the day, as 保存 does.
    void ctrlSSavesFromTheEditor() {
        Window d;
        d.clickCell(2, Wage); // 赵六: nothing yet
        auto *e = qobject_cast<QLineEdit *>(d.editor(Wage));
        QCOMPARE(QApplication::focusWidget(), e);
        Window::typeInto(e, QStringLiteral("88"));
        d.p.answer(QMessageBox::No); // should the day wage be asked about: kept as typed
        QTest::keyClick(d.w.windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(d.p.texts(QStringLiteral("notice")), QStringList{QStringLiteral("保存完成")});
        QVERIFY(!d.page()->isUnsaved());
        QVERIFY2(dayRows(d.t, kDay)
                     .filter(QRegularExpression(QStringLiteral("^4:")))
                     .value(0)
                     .endsWith(QLatin1String(":88")),
                 qPrintable(dayRows(d.t, kDay).join(QLatin1Char(' '))));
    }

    // Whatever way text arrives in a number editor, only a number gets in, and
    // what the grid and the file then hold is exactly what the editor showed.
    void numberEditorsTakeOnlyNumbersByEveryPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown"); // the editor's text afterwards
        const struct {
            const char *input, *keys, *whole;
        } inputs[] = {
            {"12.5", "12.5", "12.5"}, {"１２．５", "12.5", "12.5"}, // full-width, as an input method types them
            {"-1,5x", "15", ""}, // typed, each bad key is dropped; put in at once, all is refused
            {"-5", "5", ""},          {"-3五", "3", ""},
            {" 40\n", "40", "40"}, // a cell copied from a spreadsheet
        };
        const char *paths[] = {"keys", "ctrl+v", "shift+insert", "middle button", "drop", "input method"};
        for (int column : {int(Price), int(Quantity), int(Wage)}) {
            for (const char *path : paths) {
                for (const auto &in : inputs) {
                    const bool keys = QByteArray(path) == "keys";
                    if (keys && QByteArray(in.input).contains('\n'))
                        continue; // Enter steps to the next row
                    QTest::addRow("%s %d %s", path, column, in.input)
                        << QString::fromLatin1(path) << column << QString::fromUtf8(in.input)
                        << QString::fromUtf8(keys ? in.keys : in.whole);
                }
            }
        }
    }
    void numberEditorsTakeOnlyNumbersByEveryPath() {
        QFETCH(QString, path);
        QFETCH(int, column);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        if (path == QLatin1String("middle button") && !QGuiApplication::clipboard()->supportsSelection())
            QSKIP("this platform has no X selection");
        Window d;
        d.clickCell(2, column); // 赵六: nothing yet
        auto *e = qobject_cast<QLineEdit *>(d.editor(column));
        QCOMPARE(QApplication::focusWidget(), e);
        if (path == QLatin1String("keys")) {
            Window::typeInto(e, input);
        } else if (path == QLatin1String("ctrl+v")) {
            QGuiApplication::clipboard()->setText(input);
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        } else if (path == QLatin1String("shift+insert")) {
            QGuiApplication::clipboard()->setText(input);
            QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (path == QLatin1String("middle button")) {
            middleClick(e, input);
        } else if (path == QLatin1String("drop")) {
            drop(e, input);
        } else {
            commitIme(e, input);
        }
        QCOMPARE(e->text(), shown);
        d.clickCell(0, Name); // leaves the row: committed
        QCOMPARE(d.rowTexts(2)[column], shown);
        d.click("btnSave");
        QCOMPARE(d.p.texts(QStringLiteral("error")), QStringList());
        const QStringList rows = dayRows(d.t, kDay);
        const QString own = rows.filter(QRegularExpression(QStringLiteral("^4:"))).value(0);
        if (shown.isEmpty()) {
            QVERIFY2(own.isEmpty(), qPrintable(own)); // nothing typed, nothing stored
        } else {
            QStringList values{"4", "", "0", "0", "0"};
            values[column - 1] = shown;
            QCOMPARE(own, values.join(QLatin1Char(':')));
        }
    }

    // The wheel over an open editor scrolls the grid, the editors moving with their
    // row; it never takes the focus or picks another billing method.
    void wheelOverTheEditorsScrollsTheGrid_data() {
        QTest::addColumn<int>("focused");
        QTest::addColumn<int>("under");
        QTest::addColumn<int>("notches");
        for (int focused : {int(Unt), int(Price), int(Quantity), int(Wage)}) {
            for (int under : {int(Unt), int(Price), int(Wage)}) {
                QTest::addRow("focus %d, wheel over %d, down", focused, under) << focused << under << -2;
                QTest::addRow("focus %d, wheel over %d, up", focused, under) << focused << under << 2;
            }
        }
    }
    void wheelOverTheEditorsScrollsTheGrid() {
        QFETCH(int, focused);
        QFETCH(int, under);
        QFETCH(int, notches);
        Window d(manyEmployees);
        QScrollBar *bar = d.grid->verticalScrollBar();
        const int row = 1;
        d.clickCell(row, Price);
        d.key(Qt::Key_Left);
        d.type(QStringLiteral("件"));
        d.clickCell(row, focused);
        QCOMPARE(d.focusedColumn(), focused);
        const QStringList before = {d.cbbUnt->currentText(), d.edtSa->text(), d.edtNum->text(), d.edtSaDay->text()};
        if (notches > 0) // first down, to have room upwards
            wheel(d.editor(under), -2);
        const int scrolled = bar->value();
        wheel(d.editor(under), notches);
        wheel(d.editor(under), notches);
        QVERIFY(bar->value() != scrolled);
        QCOMPARE(d.focusedColumn(), focused);
        QCOMPARE(QStringList({d.cbbUnt->currentText(), d.edtSa->text(), d.edtNum->text(), d.edtSaDay->text()}), before);
        QVERIFY(d.edtSa->isVisibleTo(d.grid));
        // Still laid over their row, wherever it went.
        QCOMPARE(d.cbbUnt->geometry().top(), d.rowRect(row).top());
        d.key(Qt::Key_Escape);
        QCOMPARE(d.cell(row, Unt), QStringLiteral("件"));
    }

    // Only the keys the grid gives the editors do anything; PageUp, PageDown, Up on
    // the first row and Down on the last never reach the billing method's list.
    void pagingKeysNeverChangeTheMethod_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("endsOn");
        for (int column : {int(Unt), int(Price), int(Quantity), int(Wage)}) {
            QTest::addRow("PageDown in %d", column) << 1 << column << int(Qt::Key_PageDown) << 1;
            QTest::addRow("PageUp in %d", column) << 1 << column << int(Qt::Key_PageUp) << 1;
            QTest::addRow("Up on the first row in %d", column) << 0 << column << int(Qt::Key_Up) << 0;
        }
        // The last row is the fixed-wage one: its billing method and day wage.
        QTest::addRow("Down on the last row in the method") << 3 << int(Unt) << int(Qt::Key_Down) << 3;
        QTest::addRow("Down on the last row in the wage") << 3 << int(Wage) << int(Qt::Key_Down) << 3;
        QTest::addRow("Up steps") << 1 << int(Unt) << int(Qt::Key_Up) << 0;
    }
    void pagingKeysNeverChangeTheMethod() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, key);
        QFETCH(int, endsOn);
        Window d;
        const QStringList rows = {d.rowTexts(0).join('|'), d.rowTexts(1).join('|'), d.rowTexts(3).join('|')};
        d.clickCell(row, column);
        QCOMPARE(d.focusedColumn(), column);
        for (int i = 0; i < 3; ++i)
            d.key(Qt::Key(key));
        QVERIFY(d.editorsOver(endsOn));
        QCOMPARE(d.focusedColumn(), column);
        QCOMPARE(d.cbbUnt->currentText(), d.cell(endsOn, Unt));
        d.clickCell(2, Name);
        QCOMPARE(QStringList({d.rowTexts(0).join('|'), d.rowTexts(1).join('|'), d.rowTexts(3).join('|')}), rows);
        QVERIFY(!d.page()->isUnsaved());
    }

    // The billing method keeps exactly what was typed: no inline completion to a
    // longer method, no change of case; the fixed wage only when chosen or typed whole.
    void methodKeepsWhatWasTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("numbersShown");
        QTest::newRow("月") << "月"
                            << "月" << true;
        QTest::newRow("月 then Backspace") << "月\b"
                                           << "" << true;
        QTest::newRow("k with a choice KG") << "k"
                                            << "k" << true;
        QTest::newRow("kg with a choice KG") << "kg"
                                             << "kg" << true;
        QTest::newRow("件 (a choice)") << "件"
                                       << "件" << true;
        QTest::newRow("the fixed wage whole") << "月固定工资"
                                              << "月固定工资" << false;
    }
    void methodKeepsWhatWasTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, method);
        QFETCH(bool, numbersShown);
        Window d([](TempDb &t) { t.addSalary(4, QStringLiteral("2012-05-01"), QStringLiteral("KG"), 1, 1, 1); });
        d.clickCell(0, Unt); // 张三: 件 at 2.5 shown from his latest row
        d.cbbUnt->lineEdit()->selectAll();
        for (QChar c : typed) {
            if (c == QLatin1Char('\b'))
                d.key(Qt::Key_Backspace);
            else if (c.unicode() < 128)
                d.type(QString(c));
            else
                commitIme(d.cbbUnt, QString(c));
        }
        QCOMPARE(d.cbbUnt->currentText(), method);
        QCOMPARE(d.edtSa->isVisibleTo(d.grid), numbersShown);
        QCOMPARE(d.edtSa->text(), numbersShown ? QStringLiteral("2.5") : QString());
        d.key(Qt::Key_Return);
        QCOMPARE(d.cell(0, Unt), method);
        QCOMPARE(d.cell(0, Price), numbersShown ? QStringLiteral("2.5") : QString());
    }

    // The day typed digit by digit is loaded once the user is done with it, and only
    // then is the unsaved day asked about.
    void datePickerLoadsWhenTheDateIsComplete_data() {
        QTest::addColumn<QString>("finish");
        QTest::newRow("Enter") << "enter";
        QTest::newRow("focus leaves") << "focus";
    }
    void datePickerLoadsWhenTheDateIsComplete() {
        QFETCH(QString, finish);
        Window d;
        d.clickCell(2, Quantity);
        d.type(QStringLiteral("8"));
        d.clickCell(0, Name);
        QVERIFY(d.page()->isUnsaved());
        QDateTimeEdit *dtp1 = d.page()->dtp1();
        dtp1->setFocus();
        dtp1->setSelectedSection(QDateTimeEdit::DaySection);
        d.p.answer(QMessageBox::No);
        QTest::keyClicks(dtp1, QStringLiteral("17"));
        QCOMPARE(dtp1->date(), QDate(2012, 5, 17));
        QVERIFY(d.p.shown.isEmpty());
        QCOMPARE(d.page()->sheet().dayText(), kDay);
        if (finish == QLatin1String("enter"))
            QTest::keyClick(dtp1, Qt::Key_Return);
        else
            d.grid->setFocus();
        QCOMPARE(d.p.texts(QStringLiteral("question")), QStringList({"2012-05-24 工资未保存,是否保存?"}));
        QCOMPARE(d.page()->sheet().dayText(), QStringLiteral("2012-05-17"));
        QVERIFY(!d.page()->isUnsaved());
        // The arrows load at once.
        dtp1->setFocus();
        dtp1->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(dtp1, Qt::Key_Up);
        QCOMPARE(d.page()->sheet().dayText(), QStringLiteral("2012-05-18"));
        QCOMPARE(d.p.shown.size(), 1);
    }

    // Back into the grid without the mouse: Enter or F2 on a selected row opens the
    // editor of the column last used (the quantity at first); a digit opens it with that digit.
    void keyboardOpensTheSelectedRow_data() {
        QTest::addColumn<int>("lastUsed"); // -1: none yet
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("opens");
        QTest::addColumn<QString>("editorText");
        QTest::newRow("Enter") << -1 << int(Qt::Key_Return) << "\r" << int(Quantity) << "";
        QTest::newRow("F2") << -1 << int(Qt::Key_F2) << "" << int(Quantity) << "";
        QTest::newRow("digit") << -1 << int(Qt::Key_7) << "7" << int(Quantity) << "7";
        QTest::newRow("full-width digit") << -1 << int(Qt::Key_unknown) << "７" << int(Quantity) << "7";
        QTest::newRow("F2 after the price") << int(Price) << int(Qt::Key_F2) << "" << int(Price) << "3";
        QTest::newRow("Enter after the method") << int(Unt) << int(Qt::Key_Return) << "\r" << int(Unt) << "米";
        QTest::newRow("digit after the method") << int(Unt) << int(Qt::Key_5) << "5" << int(Quantity) << "5";
        QTest::newRow("letter opens nothing") << -1 << int(Qt::Key_A) << "a" << -1 << "";
    }
    void keyboardOpensTheSelectedRow() {
        QFETCH(int, lastUsed);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, opens);
        QFETCH(QString, editorText);
        Window d;
        if (lastUsed >= 0) {
            d.clickCell(0, lastUsed);
            d.key(Qt::Key_Escape);
        }
        d.clickCell(1, Name); // 王五: 米 at 3
        QVERIFY(d.cbbUnt->isHidden());
        QCOMPARE(QApplication::focusWidget(), d.grid);
        QTest::sendKeyEvent(QTest::Click, d.grid, Qt::Key(key), text, Qt::NoModifier);
        if (opens < 0) {
            QVERIFY(d.cbbUnt->isHidden());
            return;
        }
        QVERIFY(d.editorsOver(1));
        QCOMPARE(d.focusedColumn(), opens);
        QCOMPARE(opens == Unt ? d.cbbUnt->currentText() : qobject_cast<QLineEdit *>(d.editor(opens))->text(),
                 editorText.isEmpty() ? d.cell(1, opens) : editorText);
        d.key(Qt::Key_Return);
        QVERIFY(d.editorsOver(2));
        QCOMPARE(d.cell(1, Quantity), opens == Quantity ? editorText : QString());
    }

    // The search brings the match into view.
    void searchScrollsTheMatchIntoView() {
        Window d(manyEmployees);
        auto *search = d.w.findChild<QLineEdit *>(QStringLiteral("edtSearch2"));
        search->setFocus();
        Window::typeInto(search, QStringLiteral("员工49"));
        QTest::keyClick(search, Qt::Key_Return);
        const int last = d.rowCount() - 1;
        QCOMPARE(d.selectedRows(), QList<int>({last}));
        QVERIFY(d.grid->viewport()->rect().contains(d.rowRect(last)));
    }

    // A number the grid cannot hold (hundreds of digits pass the key filter one by
    // one) is refused when the row is committed, and never stored as 0.
    void unreadableNumberIsRefusedAtCommit() {
        Window d;
        d.clickCell(0, Quantity);
        d.type(QStringLiteral("9").repeated(400));
        d.click("btnSave");
        QCOMPARE(d.p.texts(QStringLiteral("error")).size(), 1);
        QVERIFY(d.p.texts(QStringLiteral("error")).first().startsWith(QStringLiteral("工作量不是有效的数字：999")));
        QVERIFY(d.p.texts(QStringLiteral("notice")).isEmpty());
        QCOMPARE(d.cell(0, Quantity), QString());
        QVERIFY(d.page()->sheet().rows[0].WorkNum.isEmpty());
        QCOMPARE(dayRows(d.t, kDay), QStringList({"2:月固定工资:0:0:100", "3:米:3:0:0"}));
        // Corrected, the row is taken (its day wage kept as typed).
        d.clickCell(0, Quantity);
        d.type(QStringLiteral("12"));
        d.p.answer(QMessageBox::No);
        d.click("btnSave");
        QCOMPARE(d.p.texts(QStringLiteral("notice")), QStringList({"保存完成"}));
        QCOMPARE(dayRows(d.t, kDay), QStringList({"1:件:2.5:12:0", "2:月固定工资:0:0:100", "3:米:3:0:0"}));
    }

    // A number beyond what an amount can hold (about 9.2 million million) is
    // refused when the row is committed, with the reason, and nothing is written.
    void amountBeyondTheMoneyRangeIsRefused_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("quantity"); // typed next, in the quantity editor
        QTest::addColumn<QString>("reason");
        const QString nines = QStringLiteral("9").repeated(20);
        const QString note = QStringLiteral("超出金额范围（不能超过约 9.2 万亿），没有录入。");
        QTest::newRow("day wage") << int(Wage) << nines << "" << QStringLiteral("今日工资 ") + nines + " " + note;
        QTest::newRow("unit price") << int(Price) << nines << "" << QStringLiteral("单价 ") + nines + " " + note;
        QTest::newRow("quantity") << int(Quantity) << nines << "" << QStringLiteral("工作量 ") + nines + " " + note;
        QTest::newRow("unit price x quantity") << int(Price) << "99999999"
                                               << "999999" << QStringLiteral("单价×工作量（99999999 × 999999）") + note;
    }
    void amountBeyondTheMoneyRangeIsRefused() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, quantity);
        QFETCH(QString, reason);
        Window d;
        d.clickCell(2, column); // 赵六: nothing yet
        d.type(typed);
        if (!quantity.isEmpty()) {
            d.key(Qt::Key_Right);
            d.type(quantity);
        }
        d.click("btnSave");
        QCOMPARE(d.p.texts(QStringLiteral("error")), QStringList{reason});
        QVERIFY(d.p.texts(QStringLiteral("notice")).isEmpty());
        QCOMPARE(dayRows(d.t, kDay), QStringList({"2:月固定工资:0:0:100", "3:米:3:0:0"}));
        QCOMPARE(d.page()->sheet().rows[2].WorkNum, QString());
    }

    // A date typed in full over the picker's text is taken whole, the year
    // included, wherever the caret was: the day page loads that day.
    void datePickerTakesATypedDateWhole_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("all selected") << "select all"
                                      << "2025/3/4" << QDate(2025, 3, 4);
        QTest::newRow("in the year") << "year"
                                     << "2025/3/4" << QDate(2025, 3, 4);
        QTest::newRow("clicked on the day") << "click day"
                                            << "2025/11/24" << QDate(2025, 11, 24);
        QTest::newRow("with dashes") << "select all"
                                     << "2013-1-31" << QDate(2013, 1, 31);
        QTest::newRow("the day alone") << "day"
                                       << "17" << QDate(2012, 5, 17);
    }
    void datePickerTakesATypedDateWhole() {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        Window d;
        QDateTimeEdit *dtp1 = d.page()->dtp1();
        dtp1->setFocus();
        if (start == QLatin1String("select all"))
            QTest::keyClick(dtp1, Qt::Key_A, Qt::ControlModifier);
        else if (start == QLatin1String("year"))
            dtp1->setSelectedSection(QDateTimeEdit::YearSection);
        else if (start == QLatin1String("day"))
            dtp1->setSelectedSection(QDateTimeEdit::DaySection);
        else
            QTest::mouseClick(dtp1, Qt::LeftButton, {}, QPoint(dtp1->width() - 30, dtp1->height() / 2));
        Window::typeInto(dtp1, typed);
        QTest::keyClick(dtp1, Qt::Key_Return);
        QCOMPARE(dtp1->date(), date);
        QCOMPARE(d.page()->sheet().dayText(), date.toString(Qt::ISODate));
        QVERIFY(d.p.shown.isEmpty());
    }
};

QTEST_MAIN(TestDayEntry)
#include "test_dayentry.moc"
