#include "daily/daygridmodel.h"
#include "daywindow.h"

#include <QClipboard>
#include <QMenu>
#include <QScrollBar>

namespace {

// The answers to a "save first?" question, with a save that fails on Yes.
void saveQuestionAnswers() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveFails");
    QTest::newRow("yes") << int(QMessageBox::Yes) << false;
    QTest::newRow("no") << int(QMessageBox::No) << false;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
    QTest::newRow("yes, save fails") << int(QMessageBox::Yes) << true;
}

} // namespace

class TestDayPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }

    void enteringShowsTheDay() {
        Window d;
        ScriptedPrompter &p = d.p;
        QVERIFY(d.active);
        // 张三 worked on the 20th and has nothing yet; 王五's piece-rate row pays nothing.
        QCOMPARE(d.w.statusText(), QStringLiteral("进入日常工资录入界面，录入的是2012/5/24的工资。"
                                                  "  提醒 2 处（单元格右上角的橙色标记，鼠标指向它可看原因）"));
        QAbstractItemModel *model = d.grid->model();
        const struct {
            const char *title;
            int width;
            bool right;
        } columns[6] = {{"序号", 50, false}, {"姓名", 60, false},  {"计费方式", 120, false},
                        {"单价", 70, true},  {"工作量", 80, true}, {"今日工资", 80, true}};
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(columns[c].title));
            // At least as wide as designed; wider where the grid has the room.
            QVERIFY(d.grid->header()->sectionSize(c) >= columns[c].width);
            QCOMPARE(bool(model->index(0, c).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight), columns[c].right);
        }
        // Defaults of the latest row for 张三, a stored zero quantity shows empty.
        QCOMPARE(d.rowTexts(0), QStringList({"1", "张三", "件", "2.5", "", ""}));
        QCOMPARE(d.rowTexts(1), QStringList({"2", "王五", "米", "3", "", ""}));
        QCOMPARE(d.rowTexts(2), QStringList({"3", "赵六", "", "", "", ""}));
        QCOMPARE(d.rowTexts(3), QStringList({"4", "李四", "月固定工资", "", "", "100"}));
        QCOMPARE(model->index(3, 0).data(DayGridModel::SheetIndexRole).toInt(), 3);
        QCOMPARE(d.total(), QStringLiteral("当天合计：100.00"));
        QVERIFY(!d.page()->isUnsaved());

        QTreeWidgetItem *root = d.tree->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("全部工种"));
        QCOMPARE(d.tree->currentItem(), root);
        QStringList nodes;
        for (int i = 0; i < root->childCount(); ++i)
            nodes << root->child(i)->text(0);
        QCOMPARE(nodes, QStringList({"车工", "钳工", "未分类"}));
        QCOMPARE(d.tree->width(), 96);

        d.clickTreeNode(QStringLiteral("车工"));
        QCOMPARE(d.names(), QStringList({"1张三", "2赵六"}));
        d.clickTreeNode(QStringLiteral("未分类"));
        QCOMPARE(d.names(), QStringList({"1王五"}));
        d.clickTreeNode(QStringLiteral("全部工种"));
        QCOMPARE(d.names(), QStringList({"1张三", "2王五", "3赵六", "4李四"}));

        const struct {
            const char *name;
            QRect geometry;
        } strip[] = {{"dtp1", {90, 10, 105, 21}},       {"btnSave", {204, 8, 89, 25}},
                     {"btnClear", {299, 8, 89, 25}},    {"btnAuto", {397, 8, 109, 25}},
                     {"edtSearch2", {511, 10, 86, 21}}, {"btnSearch2", {603, 10, 92, 25}}};
        for (const auto &s : strip)
            QCOMPARE(d.w.findChild<QWidget *>(QLatin1String(s.name))->geometry(), s.geometry);
        QCOMPARE(d.w.findChild<QPushButton *>(QStringLiteral("btnAuto"))->text(), QStringLiteral("单价×工作量(&Z)"));
        QVERIFY(p.shown.isEmpty());
    }

    void typingDownTheColumnWithEnter() {
        Window d;
        TempDb &t = d.t;
        ScriptedPrompter &p = d.p;
        d.clickCell(0, Quantity);
        QCOMPARE(d.focusedColumn(), int(Quantity));
        QVERIFY(d.editorsOver(0));
        // Laid exactly over the cells of the row.
        const QHeaderView *h = d.grid->header();
        QCOMPARE(d.cbbUnt->geometry(), QRect(110, d.cbbUnt->y(), 120, 21));
        QCOMPARE(d.edtSa->geometry(), QRect(230, d.cbbUnt->y(), 71, 21));
        QCOMPARE(d.edtNum->geometry(), QRect(300, d.cbbUnt->y(), 81, 21));
        QCOMPARE(d.edtSaDay->geometry(), QRect(380, d.cbbUnt->y(), 81, 21));
        QCOMPARE(h->sectionViewportPosition(Price), 230);
        QCOMPARE(d.edtSa->text(), QStringLiteral("2.5"));
        QVERIFY(!d.page()->isUnsaved());

        d.type(QStringLiteral("4"));
        d.key(Qt::Key_Return);
        QCOMPARE(d.selectedRows(), QList<int>({1}));
        QVERIFY(d.editorsOver(1));
        QCOMPARE(d.focusedColumn(), int(Quantity));
        // The shown defaults became the row's own values with the first commit.
        QCOMPARE(d.rowTexts(0), QStringList({"1", "张三", "件", "2.5", "4", ""}));
        QCOMPARE(d.page()->sheet().rows[0].theUnt, QStringLiteral("件"));
        QCOMPARE(d.page()->sheet().rows[0].Salary_Unt, QStringLiteral("2.5"));
        QCOMPARE(d.page()->sheet().rows[0].WorkNum, QStringLiteral("4"));
        QVERIFY(d.page()->isUnsaved());

        d.type(QStringLiteral("6"));
        d.key(Qt::Key_Return);
        d.shot(QStringLiteral("day-editors-open"));
        d.type(QStringLiteral("1.5"));
        d.key(Qt::Key_Up);
        QVERIFY(d.editorsOver(1));
        QCOMPARE(d.focusedColumn(), int(Quantity));
        QCOMPARE(d.edtNum->text(), QStringLiteral("6"));
        d.key(Qt::Key_Down);
        QVERIFY(d.editorsOver(2));
        QCOMPARE(d.edtNum->text(), QStringLiteral("1.5"));
        d.key(Qt::Key_Escape);
        QVERIFY(d.edtNum->isHidden());
        QVERIFY(d.cbbUnt->isHidden());
        QCOMPARE(QApplication::focusWidget(), d.grid);
        QCOMPARE(d.names().size(), 4);
        QCOMPARE(d.rowTexts(1), QStringList({"2", "王五", "米", "3", "6", ""}));
        QCOMPARE(d.rowTexts(2), QStringList({"3", "赵六", "", "", "1.5", ""}));

        // Quantities without their day wages: the save asks; kept as typed here.
        p.answer(QMessageBox::No);
        d.click("btnSave");
        QCOMPARE(p.texts(QStringLiteral("question")).size(), 1);
        QCOMPARE(p.texts(QStringLiteral("notice")), QStringList({"保存完成"}));
        QVERIFY(!d.page()->isUnsaved());
        QCOMPARE(dayRows(t, kDay), QStringList({"1:件:2.5:4:0", "2:月固定工资:0:0:100", "3:米:3:6:0", "4::0:1.5:0"}));
        // Saving again with nothing changed says nothing.
        d.click("btnSave");
        QCOMPARE(p.shown.size(), 2);
    }

    // After a date change the grid starts at its first row, not where the last day was scrolled to.
    void dateChangeShowsTheFirstRow() {
        Window d([](TempDb &t) {
            for (int id = 10; id < 70; ++id)
                t.db().exec(QStringLiteral("INSERT INTO worker VALUES (?, ?, 0)"),
                            {id, QStringLiteral("员工%1").arg(id)});
        });
        QScrollBar *bar = d.grid->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        d.page()->dtp1()->setDateTime(QDateTime(QDate(2012, 5, 25), QTime(10, 0)));
        QCOMPARE(d.page()->sheet().dayText(), QStringLiteral("2012-05-25"));
        QCOMPARE(bar->value(), 0);
    }

    // Tab into the grid selects its first row, so that Enter opens an editor at once.
    void tabIntoTheGridSelectsARow() {
        Window d;
        d.tree->setFocus();
        for (int i = 0; i < 10 && QApplication::focusWidget() != d.grid; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d.grid);
        QCOMPARE(d.selectedRows(), QList<int>{0});
        d.key(Qt::Key_Return);
        QVERIFY(d.focusedColumn() >= 0);
        QVERIFY(d.editorsOver(0));
    }

    void enterOnTheLastRowStays() {
        Window d;
        d.clickCell(3, Wage);
        QCOMPARE(d.focusedColumn(), int(Wage));
        d.key(Qt::Key_Return);
        QVERIFY(d.editorsOver(3));
        QCOMPARE(d.focusedColumn(), int(Wage));
        QCOMPARE(d.edtSaDay->text(), QStringLiteral("100"));
        QVERIFY(d.page()->isUnsaved()); // every key typed counts
        d.key(Qt::Key_Down);
        QVERIFY(d.editorsOver(3));
        // Esc leaves the day-wage editor for the grid, as it leaves the others.
        d.key(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), d.grid);
    }

    // Typing down the quantity column over a fixed-wage row: the row has no
    // quantity, so the focus waits in the grid over it and a number typed there
    // lands nowhere (never in his day wage); Enter goes on, the column is kept.
    void steppingOverAFixedWageRowKeepsTheColumn() {
        Window d([](TempDb &db) { db.addWorker(5, QStringLiteral("钱八")); });
        d.clickCell(2, Quantity);
        d.type(QStringLiteral("5"));
        d.key(Qt::Key_Return);
        QVERIFY(d.editorsOver(3));
        QVERIFY(d.edtNum->isHidden());
        QCOMPARE(d.focusedColumn(), -1);
        QCOMPARE(QApplication::focusWidget(), d.grid);
        QCOMPARE(d.selectedRows(), QList<int>({3}));
        d.type(QStringLiteral("7"));
        QCOMPARE(d.edtSaDay->text(), QStringLiteral("100"));
        d.key(Qt::Key_Return);
        QVERIFY(d.editorsOver(4));
        QCOMPARE(d.focusedColumn(), int(Quantity));
        d.type(QStringLiteral("2"));
        d.key(Qt::Key_Up);
        QVERIFY(d.editorsOver(3));
        QCOMPARE(d.focusedColumn(), -1);
        // Right and Left lead into the editors he has.
        d.key(Qt::Key_Right);
        QCOMPARE(d.focusedColumn(), int(Wage));
        d.key(Qt::Key_Left);
        QCOMPARE(d.focusedColumn(), int(Unt));
        d.clickCell(0, Name);
        QCOMPARE(d.rowTexts(2), QStringList({"3", "赵六", "", "", "5", ""}));
        QCOMPARE(d.rowTexts(3), QStringList({"4", "李四", "月固定工资", "", "", "100"}));
        QCOMPARE(d.rowTexts(4), QStringList({"5", "钱八", "", "", "2", ""}));
    }

    // A digit typed in the grid on a fixed-wage row, the quantity column last
    // used, opens his row without putting the digit into his day wage.
    void digitInTheGridNeverBecomesAFixedWage() {
        Window d;
        d.clickCell(3, Name);
        QCOMPARE(QApplication::focusWidget(), d.grid);
        d.type(QStringLiteral("7"));
        QVERIFY(d.editorsOver(3));
        QCOMPARE(d.edtSaDay->text(), QStringLiteral("100"));
        QCOMPARE(d.focusedColumn(), -1);
        d.type(QStringLiteral("8"));
        d.clickCell(0, Name);
        QCOMPARE(d.rowTexts(3), QStringList({"4", "李四", "月固定工资", "", "", "100"}));
        QVERIFY(!d.page()->sheet().isUnsaved());
    }

    // On the last row Enter takes the row and selects the text: the next number
    // typed replaces it instead of being appended.
    void enterOnTheLastRowSelectsItsText() {
        Window d;
        d.clickCell(3, Wage);
        d.type(QStringLiteral("114"));
        d.key(Qt::Key_Return);
        QCOMPARE(d.cell(3, Wage), QStringLiteral("114"));
        QCOMPARE(d.total(), QStringLiteral("当天合计：114.00"));
        d.type(QStringLiteral("105"));
        QCOMPARE(d.edtSaDay->text(), QStringLiteral("105"));
        d.key(Qt::Key_Return);
        QCOMPARE(d.cell(3, Wage), QStringLiteral("105"));
    }

    // Right from the billing method of a fixed-wage row goes to his day wage:
    // the digits typed next are his wage, not part of the method.
    void rightOnAFixedWageRowReachesTheDayWage() {
        Window d;
        d.clickCell(3, Unt);
        d.key(Qt::Key_Right);
        QCOMPARE(d.focusedColumn(), int(Wage));
        d.type(QStringLiteral("150"));
        d.click("btnSave");
        QCOMPARE(d.p.texts(QStringLiteral("notice")), QStringList({"保存完成"}));
        QCOMPARE(dayRows(d.t, kDay), QStringList({"2:月固定工资:0:0:150", "3:米:3:0:0"}));
    }

    void clickingWithoutTypingChangesNothing() {
        Window d;
        d.clickCell(0, Price);
        QCOMPARE(d.focusedColumn(), int(Price));
        d.clickCell(1, Name);
        QVERIFY(d.cbbUnt->isHidden());
        QCOMPARE(d.selectedRows(), QList<int>({1}));
        QVERIFY(!d.page()->isUnsaved());
        QVERIFY(d.page()->sheet().rows[0].theUnt.isEmpty());
        // Right of the last column: no editors either.
        QTest::mouseClick(d.grid->viewport(), Qt::LeftButton, {}, QPoint(470, d.cellPoint(2, No).y()));
        QVERIFY(d.cbbUnt->isHidden());
    }

    // Amounts typed into a row come back from the file exactly as typed, and
    // the file holds the number nearest each decimal typed.
    void typedAmountsComeBackAsTyped_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("wage");
        QTest::addColumn<QString>("total"); // with the fixture's 100
        QTest::newRow("tenths") << "0.1"
                                << "0.2"
                                << "0.3"
                                << "100.30";
        QTest::newRow("eight digits and cents") << "0.01"
                                                << "1234567891"
                                                << "12345678.91"
                                                << "12345778.91";
        QTest::newRow("half a cent") << "0.045"
                                     << "1111"
                                     << "49.995"
                                     << "150.00";
        QTest::newRow("small and large") << "0.00001"
                                         << "99999.999999"
                                         << "9999999999.99"
                                         << "10000000099.99";
        QTest::newRow("fifteen digits") << "123456789.123456"
                                        << "1"
                                        << "123456789.123456"
                                        << "123456889.12";
    }
    void typedAmountsComeBackAsTyped() {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, wage);
        QFETCH(QString, total);
        Window d;
        d.clickCell(2, Price); // 赵六: nothing yet
        d.type(price);
        d.key(Qt::Key_Right);
        d.type(quantity);
        d.key(Qt::Key_Right);
        d.type(wage);
        d.key(Qt::Key_Return);
        const QStringList typed{"3", "赵六", "", price, quantity, wage};
        QCOMPARE(d.rowTexts(2), typed);
        QCOMPARE(d.total(), QStringLiteral("当天合计：") + total);
        d.p.answer(QMessageBox::No); // should the day wage be asked about: kept as typed
        d.click("btnSave");
        QVERIFY(!d.page()->isUnsaved());

        QSqlQuery q = d.t.db().exec(
            QStringLiteral("SELECT salary_unt, worknum, salary_day FROM salary WHERE id = 4 AND day = ?"), {kDay});
        QVERIFY(q.next());
        const QStringList texts{price, quantity, wage};
        for (int c = 0; c < 3; ++c)
            QVERIFY2(q.value(c).toDouble() == texts[c].toDouble(), qPrintable(q.value(c).toString()));
        q.finish();

        // Loaded again from the file.
        d.page()->dtp1()->setDateTime(QDateTime(QDate(2012, 5, 25), QTime(10, 0)));
        d.page()->dtp1()->setDateTime(QDateTime(QDate(2012, 5, 24), QTime(10, 0)));
        QCOMPARE(d.rowTexts(2), typed);
        QCOMPARE(d.total(), QStringLiteral("当天合计：") + total);
    }

    void arrowsMoveAlongTheRow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("unt right") << 0 << int(Unt) << int(Qt::Key_Right) << int(Price);
        QTest::newRow("price right") << 0 << int(Price) << int(Qt::Key_Right) << int(Quantity);
        QTest::newRow("quantity right") << 0 << int(Quantity) << int(Qt::Key_Right) << int(Wage);
        QTest::newRow("wage right stays") << 0 << int(Wage) << int(Qt::Key_Right) << int(Wage);
        QTest::newRow("wage left") << 0 << int(Wage) << int(Qt::Key_Left) << int(Quantity);
        QTest::newRow("quantity left") << 0 << int(Quantity) << int(Qt::Key_Left) << int(Price);
        QTest::newRow("price left") << 0 << int(Price) << int(Qt::Key_Left) << int(Unt);
        QTest::newRow("unt left stays") << 0 << int(Unt) << int(Qt::Key_Left) << int(Unt);
        // Over the hidden unit price and quantity of a fixed wage.
        QTest::newRow("fixed wage: wage left") << 3 << int(Wage) << int(Qt::Key_Left) << int(Unt);
        QTest::newRow("fixed wage: unt right") << 3 << int(Unt) << int(Qt::Key_Right) << int(Wage);
    }
    void arrowsMoveAlongTheRow() {
        QFETCH(int, row);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        Window d;
        d.clickCell(row, from);
        QCOMPARE(d.focusedColumn(), from);
        d.key(Qt::Key(key));
        QCOMPARE(d.focusedColumn(), to);
        QVERIFY(d.editorsOver(row));
        QVERIFY(!d.page()->isUnsaved());
    }

    void fixedWageHidesPriceAndQuantity() {
        Window d;
        // The price cell of a fixed-wage row: editors over the row, focus in the grid.
        d.clickCell(3, Price);
        QVERIFY(d.editorsOver(3));
        QVERIFY(d.edtSaDay->isVisible());
        QVERIFY(d.edtSa->isHidden());
        QVERIFY(d.edtNum->isHidden());
        QCOMPARE(QApplication::focusWidget(), d.grid);

        // Choosing the fixed wage for a piece-rate row empties and hides the two editors.
        d.clickCell(0, Unt);
        QVERIFY(d.edtSa->isVisible());
        QCOMPARE(d.cbbUnt->itemText(0), QStringLiteral("月固定工资"));
        d.cbbUnt->showPopup();
        QAbstractItemView *list = d.cbbUnt->view();
        QTest::qWait(QApplication::doubleClickInterval() + 50); // the list ignores a release right after opening
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QCOMPARE(d.cbbUnt->currentText(), QStringLiteral("月固定工资"));
        QVERIFY(d.edtSa->isHidden());
        QVERIFY(d.edtNum->isHidden());
        QVERIFY(d.edtSa->text().isEmpty());
        d.shot(QStringLiteral("day-fixed-wage"));
        d.clickCell(0, Wage);
        d.type(QStringLiteral("3000"));
        d.key(Qt::Key_Escape); // leaves the day-wage editor as it leaves the others
        QCOMPARE(QApplication::focusWidget(), d.grid);
        QVERIFY(d.edtSaDay->isHidden());
        d.clickCell(1, Name);
        QCOMPARE(d.rowTexts(0), QStringList({"1", "张三", "月固定工资", "", "", "3000"}));
        QCOMPARE(d.page()->sheet().rows[0].Salary_Unt, QString());
        QCOMPARE(d.total(), QStringLiteral("当天合计：3100.00"));

        // A new billing method typed in becomes a choice once committed.
        d.clickCell(1, Unt);
        d.cbbUnt->lineEdit()->selectAll();
        d.type(QStringLiteral("box"));
        d.key(Qt::Key_Return);
        QCOMPARE(d.rowTexts(1)[Unt], QStringLiteral("box"));
        QVERIFY(d.cbbUnt->findText(QStringLiteral("box")) > 0);
    }

    void editorsFollowResizedColumns() {
        Window d;
        d.grid->header()->resizeSection(Unt, 150);
        d.grid->header()->resizeSection(Price, 100);
        d.clickCell(1, Price);
        QCOMPARE(d.focusedColumn(), int(Price));
        QCOMPARE(d.cbbUnt->geometry().left(), 110);
        QCOMPARE(d.cbbUnt->width(), 150);
        QCOMPARE(d.edtSa->geometry().left(), 260);
        QCOMPARE(d.edtSa->width(), 101);
        QCOMPARE(d.edtNum->geometry().left(), 360);
    }

    void numberEditorsTakeOnlyNumbers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pasted"); // taken whole or not at all
        QTest::newRow("point first") << ".5"
                                     << "5"
                                     << "";
        QTest::newRow("second point") << "1.2.3"
                                      << "1.23"
                                      << "";
        QTest::newRow("second leading zero") << "00"
                                             << "0"
                                             << "";
        QTest::newRow("small decimal") << "0.05"
                                       << "0.05"
                                       << "0.05";
        QTest::newRow("minus and letters") << "-1a0.5"
                                           << "10.5"
                                           << "";
    }
    void numberEditorsTakeOnlyNumbers() {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, pasted);
        Window d;
        d.clickCell(2, Quantity);
        d.type(typed);
        QCOMPARE(d.edtNum->text(), text);
        // Pasted text obeys the same rule, and a paste the filter would change is refused.
        d.key(Qt::Key_Right);
        QGuiApplication::clipboard()->setText(typed);
        QTest::keyClick(d.edtSaDay, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d.edtSaDay->text(), pasted);
    }

    void dateChangeAsksAboutUnsavedEdits_data() { saveQuestionAnswers(); }
    void dateChangeAsksAboutUnsavedEdits() {
        QFETCH(int, answer);
        QFETCH(bool, saveFails);
        Window d([&](TempDb &db) {
            if (saveFails)
                refuseInserts(db);
        });
        TempDb &t = d.t;
        ScriptedPrompter &p = d.p;
        d.clickCell(2, Quantity);
        d.type(QStringLiteral("8"));
        d.clickTreeNode(QStringLiteral("车工")); // leaves the editor: committed
        QCOMPARE(d.names(), QStringList({"1张三", "2赵六"}));
        p.answer(QMessageBox::StandardButton(answer));
        QDateTimeEdit *dtp1 = d.page()->dtp1();
        dtp1->setFocus();
        dtp1->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(dtp1, Qt::Key_Up);
        QCOMPARE(p.texts(QStringLiteral("question")), QStringList({"2012-05-24 工资未保存,是否保存?"}));
        if (answer == QMessageBox::Cancel || saveFails) {
            // The loaded day stays, with its edits.
            QCOMPARE(p.texts(QStringLiteral("error")).size(), saveFails ? 1 : 0);
            QCOMPARE(dtp1->date(), QDate(2012, 5, 24));
            QVERIFY(d.page()->isUnsaved());
            QCOMPARE(d.rowTexts(1), QStringList({"2", "赵六", "", "", "8", ""}));
            QVERIFY(d.w.statusText().startsWith(QStringLiteral("进入日常工资录入界面，录入的是2012/5/24的工资。")));
            QCOMPARE(t.count(QStringLiteral("salary")), 3);
            return;
        }
        QCOMPARE(d.page()->sheet().dayText(), QStringLiteral("2012-05-25"));
        QCOMPARE(d.w.statusText(), QStringLiteral("进入日常工资录入界面，录入的是2012/5/25的工资。"));
        QVERIFY(!d.page()->isUnsaved());
        QCOMPARE(d.tree->currentItem()->text(0), QStringLiteral("全部工种"));
        QCOMPARE(d.names(), QStringList({"1张三", "2王五", "3赵六", "4李四"}));
        if (answer == QMessageBox::Yes) {
            QCOMPARE(p.texts(QStringLiteral("notice")), QStringList({"保存完成"}));
            QCOMPARE(dayRows(t, kDay), QStringList({"2:月固定工资:0:0:100", "3:米:3:0:0", "4::0:8:0"}));
        } else {
            QCOMPARE(dayRows(t, kDay), QStringList({"2:月固定工资:0:0:100", "3:米:3:0:0"}));
        }
        // 2012-05-25 has no rows: the latest rows give the defaults, no day wage.
        QCOMPARE(d.rowTexts(3), QStringList({"4", "李四", "月固定工资", "", "", ""}));
        QCOMPARE(d.total(), QStringLiteral("当天合计：0.00"));
        // Back on a date already loaded, without edits: no question.
        dtp1->setDate(QDate(2012, 5, 24));
        QCOMPARE(p.texts(QStringLiteral("question")).size(), 1);
    }

    void leavingThePageAsksAboutAnOpenEditor_data() { saveQuestionAnswers(); }
    void leavingThePageAsksAboutAnOpenEditor() {
        QFETCH(int, answer);
        QFETCH(bool, saveFails);
        Window d([&](TempDb &db) {
            if (saveFails)
                refuseInserts(db);
        });
        TempDb &t = d.t;
        ScriptedPrompter &p = d.p;
        d.clickCell(0, Quantity);
        d.type(QStringLiteral("7")); // still in the editor
        p.answer(QMessageBox::StandardButton(answer));
        p.answer(QMessageBox::No); // the save's question about 张三's day wage: kept as typed
        d.click("SpeedButton1");
        QCOMPARE(p.texts(QStringLiteral("question")).first(), QStringLiteral("当前日期工资未保存,是否保存?"));
        QCOMPARE(p.texts(QStringLiteral("question")).size(), answer == QMessageBox::Yes ? 2 : 1);
        const bool stays = answer == QMessageBox::Cancel || saveFails;
        QCOMPARE(d.w.currentPage(), stays ? TFormMain::Page::Day : TFormMain::Page::Staff);
        QCOMPARE(d.w.findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->isChecked(), stays);
        if (saveFails) {
            QCOMPARE(p.texts(QStringLiteral("error")).size(), 1);
            QVERIFY(p.texts(QStringLiteral("error")).first().contains(QStringLiteral("disk is full")));
        }
        if (stays) {
            QVERIFY(d.page()->isUnsaved());
            QCOMPARE(d.rowTexts(0), QStringList({"1", "张三", "件", "2.5", "7", ""}));
            QCOMPARE(dayRows(t, kDay), QStringList({"2:月固定工资:0:0:100", "3:米:3:0:0"}));
            return;
        }
        const QStringList saved = {"1:件:2.5:7:0", "2:月固定工资:0:0:100", "3:米:3:0:0"};
        const QStringList stored = {"2:月固定工资:0:0:100", "3:米:3:0:0"};
        QCOMPARE(dayRows(t, kDay), answer == QMessageBox::Yes ? saved : stored);
        // The next visit shows the day as stored.
        d.click("SpeedButton2");
        QCOMPARE(d.rowTexts(0)[Quantity], answer == QMessageBox::Yes ? QStringLiteral("7") : QString());
        QVERIFY(!d.page()->isUnsaved());
    }

    void closingTheWindowAsksToo() {
        Window d;
        d.clickCell(0, Quantity);
        d.type(QStringLiteral("9"));
        d.p.answer(QMessageBox::Cancel);
        QVERIFY(!d.w.close());
        QVERIFY(d.w.isVisible());
        QCOMPARE(d.p.texts(QStringLiteral("question")), QStringList({"当前日期工资未保存,是否保存?"}));
        QVERIFY(d.page()->isUnsaved());
        d.p.answer(QMessageBox::Yes);
        d.p.answer(QMessageBox::No); // 张三's day wage kept as typed
        QVERIFY(d.w.close());
        QCOMPARE(dayRows(d.t, kDay), QStringList({"1:件:2.5:9:0", "2:月固定工资:0:0:100", "3:米:3:0:0"}));
    }

    void clearAsksForTheShownJobType() {
        Window d([](TempDb &db) { db.addSalary(4, kDay, QStringLiteral("件"), 1, 2, 2); });
        TempDb &t = d.t;
        ScriptedPrompter &p = d.p;
        d.clickTreeNode(QStringLiteral("车工"));
        QVERIFY(d.selectedRows().isEmpty());
        p.answer(QMessageBox::No);
        d.click("btnClear");
        QCOMPARE(p.lastText(), QStringLiteral("未选择，是否清除\"车工\"的工资数据"));
        QVERIFY(!d.page()->isUnsaved());
        QCOMPARE(d.rowTexts(1), QStringList({"2", "赵六", "件", "1", "2", "2"}));

        p.answer(QMessageBox::Yes);
        d.click("btnClear");
        QCOMPARE(d.rowTexts(0), QStringList({"1", "张三", "", "", "", ""}));
        QCOMPARE(d.rowTexts(1), QStringList({"2", "赵六", "", "", "", ""}));
        QVERIFY(d.page()->isUnsaved());
        QCOMPARE(d.total(), QStringLiteral("当天合计：100.00"));
        d.click("btnSave");
        QCOMPARE(dayRows(t, kDay), QStringList({"2:月固定工资:0:0:100", "3:米:3:0:0"}));
        // Selected rows are cleared without a question.
        d.clickTreeNode(QStringLiteral("全部工种"));
        d.clickCell(3, Name);
        d.click("btnClear");
        QCOMPARE(p.texts(QStringLiteral("question")).size(), 2);
        QCOMPARE(d.total(), QStringLiteral("当天合计：0.00"));
    }

    void calculateComputesSelectedRows() {
        Window d;
        ScriptedPrompter &p = d.p;
        d.clickCell(0, Price);
        d.edtSa->selectAll();
        d.type(QStringLiteral("12.5"));
        d.key(Qt::Key_Right);
        d.type(QStringLiteral("3"));
        d.key(Qt::Key_Return); // now on 王五's row, quantity
        d.type(QStringLiteral("2"));
        d.click("btnAuto"); // takes the focus: the open row is committed first
        QVERIFY(d.cbbUnt->isHidden());
        // Only 王五 is selected.
        QCOMPARE(d.rowTexts(1), QStringList({"2", "王五", "米", "3", "2", "6"}));
        QCOMPARE(d.rowTexts(0)[Wage], QString());
        QCOMPARE(d.total(), QStringLiteral("当天合计：106.00"));

        // Nothing selected: asked for the node; fixed wages are left alone.
        d.grid->clearSelection();
        p.answer(QMessageBox::Yes);
        d.click("btnAuto");
        QCOMPARE(p.lastText(), QStringLiteral("未选择，是否自动计算\"全部工种\"的今日工资额"));
        QCOMPARE(d.rowTexts(0)[Wage], QStringLiteral("37.5"));
        QCOMPARE(d.rowTexts(3)[Wage], QStringLiteral("100"));
        QCOMPARE(d.total(), QStringLiteral("当天合计：143.50"));
    }

    void menuSearchAndSelection() {
        Window d;
        auto *pm1 = d.w.findChild<QMenu *>(QStringLiteral("pm1"));
        QStringList items;
        for (QAction *a : pm1->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, QStringList({"保存(&S)", "清空(&C)", "单价×工作量(&E)", "-", "复制上一工作日(&P)",
                                     "向下填充(&D)", "撤销(&U)", "-", "全选(&Z)", "-", "导入工资记录(&I)...", "-",
                                     "计件明细(&M)", "集体计件(&T)...", "工价表(&G)..."}));

        d.clickCell(1, Wage);
        d.w.findChild<QAction *>(QStringLiteral("N7"))->trigger();
        QCOMPARE(d.selectedRows(), QList<int>({0, 1, 2, 3}));
        QVERIFY(d.arrowOn(2));
        // A key in an editor leaves only the edited row selected.
        d.edtSaDay->setFocus();
        d.type(QStringLiteral("5"));
        QCOMPARE(d.selectedRows(), QList<int>({1}));
        QVERIFY(!d.arrowOn(2));
        QVERIFY(d.arrowOn(1));

        auto *search = d.w.findChild<QLineEdit *>(QStringLiteral("edtSearch2"));
        search->setFocus();
        Window::typeInto(search, QStringLiteral("赵"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(d.selectedRows(), QList<int>({2}));
        QCOMPARE(d.rowTexts(1)[Wage], QStringLiteral("5"));
    }

    // Quantities entered down the column with Enter leave only the last row
    // selected, so 单价×工作量 computes that one: the save names the piece-rate
    // rows whose day wage is not unit price × quantity and asks what to do.
    void saveAsksAboutWagesNotComputed_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("compute") << int(QMessageBox::Yes)
                                 << QStringList{"1:件:2.5:4:10", "2:月固定工资:0:0:100", "3:米:3:6:18"};
        QTest::newRow("keep as typed") << int(QMessageBox::No)
                                       << QStringList{"1:件:2.5:4:0", "2:月固定工资:0:0:100", "3:米:3:6:0"};
        QTest::newRow("go back") << int(QMessageBox::Cancel) << QStringList{"2:月固定工资:0:0:100", "3:米:3:0:0"};
    }
    void saveAsksAboutWagesNotComputed() {
        QFETCH(int, answer);
        QFETCH(QStringList, rows);
        Window d;
        d.clickCell(0, Quantity);
        d.type(QStringLiteral("4"));
        d.key(Qt::Key_Return);
        d.type(QStringLiteral("6"));
        d.key(Qt::Key_Return);
        d.p.answer(QMessageBox::StandardButton(answer));
        d.click("btnSave");
        QCOMPARE(d.p.shown.size() >= 1, true);
        const ScriptedPrompter::Shown q = d.p.shown.first();
        QCOMPARE(q.kind, QStringLiteral("question"));
        QCOMPARE(q.text, QStringLiteral("以下 2 名计件员工的今日工资不等于单价×工作量：\n"
                                        "张三：单价 2.5 × 工作量 4 = 10，今日工资为空\n"
                                        "王五：单价 3 × 工作量 6 = 18，今日工资为空\n\n"
                                        "是：按单价×工作量算出今日工资后保存\n否：按现在的今日工资保存\n"
                                        "取消：不保存，返回修改"));
        QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(q.defaultButton, QMessageBox::Cancel);
        QCOMPARE(dayRows(d.t, kDay), rows);
        if (answer == QMessageBox::Cancel) {
            QVERIFY(d.p.texts(QStringLiteral("notice")).isEmpty());
            QVERIFY(d.page()->isUnsaved());
            // Back in the grid with those rows selected, ready for 单价×工作量.
            QCOMPARE(d.selectedRows(), QList<int>({0, 1}));
            d.click("btnAuto");
            d.click("btnSave");
            QCOMPARE(d.p.texts(QStringLiteral("question")).size(), 1);
            QCOMPARE(dayRows(d.t, kDay), QStringList({"1:件:2.5:4:10", "2:月固定工资:0:0:100", "3:米:3:6:18"}));
            return;
        }
        QCOMPARE(d.p.texts(QStringLiteral("notice")), QStringList({"保存完成"}));
        if (answer == QMessageBox::Yes) {
            QCOMPARE(d.cell(0, Wage), QStringLiteral("10"));
            QCOMPARE(d.cell(1, Wage), QStringLiteral("18"));
            QCOMPARE(d.total(), QStringLiteral("当天合计：128.00"));
        }
        // Computed, the rows are right and the next save asks nothing; kept as typed, it asks again.
        d.clickCell(2, Quantity);
        d.type(QStringLiteral("1"));
        d.click("btnSave");
        QCOMPARE(d.p.texts(QStringLiteral("question")).size(), answer == QMessageBox::No ? 2 : 1);
    }

    // A stored unit price of 0 shows the employee's default price: 单价×工作量
    // computes with the price shown, which becomes the row's own.
    void calculateUsesTheShownPrice() {
        Window d([](TempDb &t) {
            t.addSalary(4, QStringLiteral("2012-05-30"), QStringLiteral("件"), 4, 1, 4);
            t.addSalary(4, kDay, QStringLiteral("件"), 0, 5, 0);
        });
        QCOMPARE(d.rowTexts(2), QStringList({"3", "赵六", "件", "4", "5", ""}));
        d.clickCell(2, Name);
        d.click("btnAuto");
        QCOMPARE(d.cell(2, Wage), QStringLiteral("20"));
        d.click("btnSave");
        QCOMPARE(d.p.texts(), QStringList({"保存完成"}));
        QCOMPARE(dayRows(d.t, kDay), QStringList({"2:月固定工资:0:0:100", "3:米:3:0:0", "4:件:4:5:20"}));
    }

    // A value refused at commit keeps the editors on its row: a click on another
    // employee neither moves them nor lets the next keys land on him.
    void refusedRowKeepsTheEditors() {
        Window d;
        const QString nines = QStringLiteral("9").repeated(20);
        d.clickCell(2, Wage); // 赵六
        d.type(nines);
        d.clickCell(0, Name); // 张三
        QCOMPARE(d.p.texts(QStringLiteral("error")),
                 QStringList{QStringLiteral("今日工资 %1 超出金额范围（不能超过约 9.2 万亿），没有录入。").arg(nines)});
        QVERIFY(d.editorsOver(2));
        QCOMPARE(d.selectedRows(), QList<int>({2}));
        QCOMPARE(d.focusedColumn(), int(Wage));
        QCOMPARE(d.edtSaDay->text(), nines);
        // The keys still go to 赵六's wage, the text ready to be typed over.
        d.type(QStringLiteral("5"));
        d.click("btnSave");
        QCOMPARE(d.p.texts(QStringLiteral("notice")), QStringList({"保存完成"}));
        QCOMPARE(dayRows(d.t, kDay), QStringList({"2:月固定工资:0:0:100", "3:米:3:0:0", "4::0:0:5"}));
        QCOMPARE(d.rowTexts(0), QStringList({"1", "张三", "件", "2.5", "", ""}));
    }

    // After a refusal with the focus back in the grid, 保存 says again why.
    void saveRepeatsTheRefusal() {
        Window d;
        d.clickCell(2, Quantity);
        d.type(QStringLiteral("9").repeated(20));
        d.key(Qt::Key_Escape);
        QCOMPARE(d.p.texts(QStringLiteral("error")).size(), 1);
        d.click("btnSave");
        QCOMPARE(d.p.texts(QStringLiteral("error")).size(), 2);
        QVERIFY(d.p.texts(QStringLiteral("error")).last().startsWith(QStringLiteral("工作量 999")));
        QVERIFY(d.p.texts(QStringLiteral("notice")).isEmpty());
        QCOMPARE(dayRows(d.t, kDay), QStringList({"2:月固定工资:0:0:100", "3:米:3:0:0"}));
        // The keyboard in the grid goes back into the editor, saying so once more.
        QTest::keyClick(d.grid, Qt::Key_Up);
        QCOMPARE(d.p.texts(QStringLiteral("error")).size(), 3);
        QVERIFY(d.editorsOver(2));
        QCOMPARE(d.focusedColumn(), int(Quantity));
    }

    // The billing method's list opens on the row's own method, not on the one
    // chosen in another row: Enter in it keeps the row as it was.
    void methodListOpensOnTheRowsMethod_data() {
        QTest::addColumn<int>("row");
        QTest::newRow("piece rate") << 0;
        QTest::newRow("no method") << 2;
    }
    void methodListOpensOnTheRowsMethod() {
        QFETCH(int, row);
        Window d;
        const QStringList before = d.rowTexts(row);
        d.clickCell(3, Unt); // 李四: 月固定工资
        d.clickCell(row, Unt);
        QTest::keyClick(d.cbbUnt, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(d.cbbUnt->view()->isVisible());
        // No method: nothing in the list is highlighted, and Enter chooses nothing.
        const QModelIndex highlighted = d.cbbUnt->view()->currentIndex();
        QCOMPARE(highlighted.isValid() ? highlighted.data().toString() : QString(), d.cell(row, Unt));
        QTest::keyClick(d.cbbUnt->view(), Qt::Key_Return);
        if (d.cbbUnt->view()->isVisible())
            QTest::keyClick(d.cbbUnt->view(), Qt::Key_Escape);
        QTRY_VERIFY(!d.cbbUnt->view()->isVisible());
        QCOMPARE(d.cbbUnt->currentText(), before[Unt]);
        QVERIFY(d.edtSa->isVisibleTo(d.grid));
        d.clickCell(1, Name);
        QCOMPARE(d.rowTexts(row), before);
    }
};

QTEST_MAIN(TestDayPage)
#include "test_daypage.moc"
