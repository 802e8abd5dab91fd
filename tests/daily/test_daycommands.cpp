// The day grid's keyboard commands as a clerk uses them: 复制上一工作日,
// 向下填充, 撤销, and the warnings marked on the cells.
#include "daily/daygridmodel.h"
#include "daywindow.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QToolTip>

namespace {

// Two more employees with a row on the 23rd, and a history of eights for 张三.
void moreWorkers(TempDb &t) {
    t.addWorker(5, QStringLiteral("孙七"), 2);
    t.addWorker(6, QStringLiteral("周八"));
    t.addSalary(5, QStringLiteral("2012-05-23"), QStringLiteral("件"), 1.5, 20, 30);
    t.addSalary(6, QStringLiteral("2012-05-23"), QStringLiteral("月固定工资"), 0, 0, 120);
}

void eights(TempDb &t) {
    for (int d = 14; d <= 18; ++d)
        t.addSalary(1, QStringLiteral("2012-05-%1").arg(d), QStringLiteral("件"), 2.5, 8, 20);
}

void press(Qt::Key key, Qt::KeyboardModifiers mods) {
    QTest::keyClick(QApplication::focusWidget(), key, mods);
}

const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// The orange corner of a marked cell, seen in the grid's picture.
bool marked(const Window &d, int row, int col) {
    const QRect cell = d.grid->visualRect(d.grid->model()->index(row, col));
    const QImage image = d.grid->viewport()->grab(QRect(cell.right() - 5, cell.top(), 5, 4)).toImage();
    int orange = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            orange += c.red() > 200 && c.green() > 80 && c.green() < 150 && c.blue() < 60;
        }
    return orange >= 3;
}
} // namespace

class TestDayCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }

    // Ctrl+Shift+D in the grid with nothing selected: every row the job type shows
    // and nobody has entered is filled from its worker's last working day; the
    // file is written only by the save, and typing starts on the first row filled.
    void copyByKeyFillsRowsNotEntered() {
        Window d(moreWorkers);
        QVERIFY(d.active);
        QCOMPARE(d.names(), QStringList({"1张三", "2王五", "3赵六", "4李四", "5孙七", "6周八"}));
        d.grid->setFocus();
        press(Qt::Key_D, kCtrlShift);
        QCOMPARE(d.rowTexts(0), QStringList({"1", "张三", "件", "2.5", "10", "25"}));
        QCOMPARE(d.rowTexts(1), QStringList({"2", "王五", "米", "3", "", ""}));
        QCOMPARE(d.rowTexts(2), QStringList({"3", "赵六", "", "", "", ""}));
        QCOMPARE(d.rowTexts(3), QStringList({"4", "李四", "月固定工资", "", "", "100"}));
        QCOMPARE(d.rowTexts(4), QStringList({"5", "孙七", "件", "1.5", "20", "30"}));
        QCOMPARE(d.rowTexts(5), QStringList({"6", "周八", "月固定工资", "", "", "120"}));
        QVERIFY2(d.w.statusText().startsWith(
                     QStringLiteral("从上一工作日复制了 3 行（2012/5/20、2012/5/23 的记录），按“保存”后才写入；"
                                    "2 行当天已有数据，没有改动；1 人在这一天之前没有记录。")),
                 qPrintable(d.w.statusText()));
        QVERIFY(d.page()->isUnsaved());
        QCOMPARE(dayRows(d.t, kDay), QStringList({"2:月固定工资:0:0:100", "3:米:3:0:0"}));
        QCOMPARE(d.total(), QStringLiteral("当天合计：275.00"));

        // A digit goes into the first row filled, over the copied quantity.
        QCOMPARE(d.selectedRows(), QList<int>({0}));
        d.type(QStringLiteral("1"));
        d.type(QStringLiteral("2"));
        QCOMPARE(d.focusedColumn(), int(Quantity));
        d.key(Qt::Key_Return);
        QCOMPARE(d.rowTexts(0)[Quantity], QStringLiteral("12"));
        d.p.answer(QMessageBox::No); // 25 is not 2.5 x 12: asked, kept as it is
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, kCtrl);
        QCOMPARE(d.p.texts(QStringLiteral("question")).size(), 1);
        QCOMPARE(dayRows(d.t, kDay), QStringList({"1:件:2.5:12:25", "2:月固定工资:0:0:100", "3:米:3:0:0",
                                                  "5:件:1.5:20:30", "6:月固定工资:0:0:120"}));
    }

    // With a job type chosen only its rows are filled, and only the selected
    // ones when some are selected.
    void copyFollowsTheJobTypeAndTheSelection() {
        Window d(moreWorkers);
        d.clickTreeNode(QStringLiteral("钳工"));
        QCOMPARE(d.names(), QStringList({"1李四", "2孙七"}));
        d.w.findChild<QAction *>(QStringLiteral("actCopyPrevDay"))->trigger();
        QCOMPARE(d.rowTexts(1), QStringList({"2", "孙七", "件", "1.5", "20", "30"}));
        const DaySheet &s = d.page()->sheet();
        QVERIFY(!s.rows[0].hasDayValues()); // 张三, under 车工
        QVERIFY(!s.rows[5].hasDayValues()); // 周八, 未分类

        d.clickTreeNode(QStringLiteral("全部工种"));
        d.clickCell(5, Name);
        press(Qt::Key_D, kCtrlShift);
        QVERIFY(s.rows[5].hasDayValues());
        QVERIFY(!s.rows[0].hasDayValues());
        QVERIFY(d.w.statusText().startsWith(QStringLiteral("从上一工作日复制了 1 行（2012/5/23 的记录）")));
    }

    // Ctrl+D over a selection that holds a fixed-wage row: the quantity of the
    // first row goes into the others that can take one, as typed there.
    void fillDownOverAFixedWageRow() {
        Window d(moreWorkers);
        d.clickCell(0, Quantity);
        d.type(QStringLiteral("12"));
        d.key(Qt::Key_Escape);
        // Shift+click on 孙七's quantity: five rows selected, the editor on his.
        QTest::mouseClick(d.grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, d.cellPoint(4, Quantity));
        QCOMPARE(d.selectedRows(), QList<int>({0, 1, 2, 3, 4}));
        QCOMPARE(d.focusedColumn(), int(Quantity));
        press(Qt::Key_D, kCtrl);
        QCOMPARE(d.rowTexts(1), QStringList({"2", "王五", "米", "3", "12", ""}));
        QCOMPARE(d.rowTexts(2), QStringList({"3", "赵六", "", "", "12", ""}));
        QCOMPARE(d.rowTexts(3), QStringList({"4", "李四", "月固定工资", "", "", "100"}));
        // His shown defaults become his own, with the quantity.
        QCOMPARE(d.rowTexts(4), QStringList({"5", "孙七", "件", "1.5", "12", ""}));
        QCOMPARE(d.edtNum->text(), QStringLiteral("12"));
        QCOMPARE(d.selectedRows(), QList<int>({0, 1, 2, 3, 4}));
        QCOMPARE(d.w.statusText().section(QStringLiteral("。"), 0, 0),
                 QStringLiteral("向下填充：第一行的工作量“12”填入了 3 行；1 行是月固定工资，没有工作量，没有填"));

        // By keyboard alone: the day wage of 李四 down over two rows with Shift+Down.
        d.key(Qt::Key_Escape);
        d.clickCell(3, Wage);
        d.key(Qt::Key_Escape);
        QTest::keyClick(d.grid, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(d.grid, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(d.selectedRows(), QList<int>({3, 4, 5}));
        press(Qt::Key_D, kCtrl);
        QCOMPARE(d.rowTexts(4)[Wage], QStringLiteral("100"));
        QCOMPARE(d.rowTexts(5), QStringList({"6", "周八", "月固定工资", "", "", "100"}));
        QVERIFY(d.p.texts(QStringLiteral("error")).isEmpty());
    }

    // Ctrl+Z takes back the last commit, fill or copy, in the editors or in the grid.
    void undoTakesBackTheLastStep_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("commit") << "commit";
        QTest::newRow("fill") << "fill";
        QTest::newRow("copy") << "copy";
        QTest::newRow("clear") << "clear";
    }
    void undoTakesBackTheLastStep() {
        QFETCH(QString, step);
        Window d(moreWorkers);
        const auto texts = [&d] {
            QStringList rows;
            for (int r = 0; r < d.rowCount(); ++r)
                rows << d.rowTexts(r).join(QLatin1Char('/'));
            return rows;
        };
        if (step == QLatin1String("fill")) {
            d.clickCell(1, Quantity); // 王五
            d.type(QStringLiteral("12"));
            d.key(Qt::Key_Escape);
        }
        const QStringList before = texts();
        const bool unsaved = d.page()->isUnsaved();
        const bool warned = d.w.statusText().contains(QStringLiteral("提醒"));
        if (step == QLatin1String("commit")) {
            d.clickCell(0, Quantity);
            d.type(QStringLiteral("88"));
            d.key(Qt::Key_Return); // taken, on to 王五
        } else if (step == QLatin1String("fill")) {
            QTest::keyClick(d.grid, Qt::Key_Down, Qt::ShiftModifier);
            press(Qt::Key_D, kCtrl);
            QCOMPARE(d.rowTexts(2)[Quantity], QStringLiteral("12"));
        } else if (step == QLatin1String("copy")) {
            d.grid->setFocus();
            press(Qt::Key_D, kCtrlShift);
        } else {
            d.p.answer(QMessageBox::Yes); // nothing selected: the whole grid
            d.click("btnClear");
        }
        QVERIFY(texts() != before);
        QVERIFY(d.page()->isUnsaved());
        press(Qt::Key_Z, kCtrl);
        QCOMPARE(texts(), before);
        QVERIFY2(d.w.statusText().startsWith(QStringLiteral("已撤销：")), qPrintable(d.w.statusText()));
        QCOMPARE(d.w.statusText().contains(QStringLiteral("提醒")), warned);
        if (step == QLatin1String("commit")) {
            // Back in his quantity to type it again; the typing had set the flag.
            QVERIFY(d.editorsOver(0));
            QCOMPARE(d.focusedColumn(), int(Quantity));
            d.type(QStringLiteral("8"));
            d.key(Qt::Key_Return);
            QCOMPARE(d.rowTexts(0)[Quantity], QStringLiteral("8"));
        } else {
            // The flag as before the step: a day back as loaded asks nothing.
            QCOMPARE(d.page()->isUnsaved(), unsaved);
        }
        QCOMPARE(d.w.findChild<QAction *>(QStringLiteral("actUndoDay"))->isEnabled(),
                 step == QLatin1String("fill") || step == QLatin1String("commit"));
    }

    // Ctrl+Z with a number typed and not yet taken drops the typing first; the
    // save ends what can be undone.
    void undoDropsTypingFirstAndEndsWithTheSave() {
        Window d;
        d.clickCell(0, Quantity);
        d.type(QStringLiteral("5"));
        d.key(Qt::Key_Return);
        d.type(QStringLiteral("7"));
        QCOMPARE(d.edtNum->text(), QStringLiteral("7"));
        press(Qt::Key_Z, kCtrl);
        QCOMPARE(d.edtNum->text(), QString());
        QCOMPARE(d.rowTexts(0)[Quantity], QStringLiteral("5"));
        press(Qt::Key_Z, kCtrl);
        QCOMPARE(d.rowTexts(0)[Quantity], QString());
        d.type(QStringLiteral("6"));
        d.key(Qt::Key_Return);
        d.p.answer(QMessageBox::No); // the day wage not computed: kept so
        d.click("btnSave");
        QCOMPARE(dayRows(d.t, kDay).first(), QStringLiteral("1:件:2.5:6:0"));
        QVERIFY(!d.w.findChild<QAction *>(QStringLiteral("actUndoDay"))->isEnabled());
        // Nothing to undo: the editor's own undo of what was typed.
        d.clickCell(0, Quantity);
        d.type(QStringLiteral("9"));
        press(Qt::Key_Z, kCtrl);
        QCOMPARE(d.edtNum->text(), QStringLiteral("6"));
    }

    // An 88 typed for 张三, whose last days were eights, is marked before the save:
    // an orange corner on the cell, the reason as its tooltip, the count in the
    // status bar; an 8 is not.
    void typoIsMarkedBeforeTheSave() {
        Window d(eights);
        QAbstractItemModel *m = d.grid->model();
        const QModelIndex quantity = m->index(0, Quantity);
        QVERIFY(!quantity.data(DayGridModel::WarningRole).toBool());
        d.clickCell(0, Quantity);
        d.type(QStringLiteral("88"));
        d.key(Qt::Key_Return);
        QVERIFY(quantity.data(DayGridModel::WarningRole).toBool());
        QCOMPARE(quantity.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("工作量 88 超过他最近 6 个工作日工作量的中位数 8 的三倍"));
        QVERIFY(marked(d, 0, Quantity));
        QVERIFY(!marked(d, 0, Price));
        // 88 and the wage not computed on his row, 王五's wage of 0.
        QVERIFY2(d.w.statusText().contains(QStringLiteral("提醒 3 处")), qPrintable(d.w.statusText()));
        d.shot(QStringLiteral("day-typo-marked"));
        QVERIFY(!d.page()->sheet().rows.isEmpty());
        QCOMPARE(dayRows(d.t, kDay).size(), 2);

        d.key(Qt::Key_Up);
        d.type(QStringLiteral("8"));
        QCOMPARE(d.edtNum->toolTip(), quantity.data(Qt::ToolTipRole).toString());
        d.key(Qt::Key_Escape);
        QVERIFY(!quantity.data(DayGridModel::WarningRole).toBool());
        QVERIFY(!marked(d, 0, Quantity));
    }

    // A closed day takes none of the commands.
    void closedDayRefusesTheCommands() {
        Window d([](TempDb &t) {
            moreWorkers(t);
            t.db().exec(QStringLiteral("insert into closed_period (period_id, day_from, day_to, closed_on)"
                                       " values (1, '2012-05-01', '2012-05-31', '2012-06-01')"));
        });
        for (const char *name : {"actCopyPrevDay", "actFillDown", "actUndoDay"})
            QVERIFY(!d.w.findChild<QAction *>(QLatin1String(name))->isEnabled());
        d.grid->setFocus();
        press(Qt::Key_D, kCtrlShift);
        N7(d);
        press(Qt::Key_D, kCtrl);
        QVERIFY(!d.page()->isUnsaved());
        QCOMPARE(d.rowTexts(0), QStringList({"1", "张三", "件", "2.5", "", ""}));
    }

    // Just switched to by its button, nothing on the page has the focus: the keys
    // work all the same; on another page they do nothing.
    void keysWorkWheneverThePageShows() {
        Window d(moreWorkers);
        QVERIFY(!d.page()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(&d.w, Qt::Key_D, kCtrlShift);
        QCOMPARE(d.rowTexts(4)[Quantity], QStringLiteral("20"));
        QTest::keyClick(&d.w, Qt::Key_Z, kCtrl);
        QCOMPARE(d.rowTexts(4)[Quantity], QString());
        QVERIFY(!d.page()->isUnsaved());
        d.click("SpeedButton1");
        QVERIFY(!d.page()->isVisible());
        QTest::keyClick(&d.w, Qt::Key_D, kCtrlShift);
        QVERIFY(!d.page()->sheet().rows[4].hasDayValues());
    }

    // The new keys are no key the window had.
    void keysAreTheirOwn() {
        Window d;
        QList<QKeySequence> keys;
        for (const QAction *a : d.w.findChildren<QAction *>())
            keys << a->shortcuts();
        for (const QShortcut *s : d.w.findChildren<QShortcut *>())
            keys << s->key();
        for (int i = 0; i < keys.size(); ++i)
            for (int j = i + 1; j < keys.size(); ++j)
                QVERIFY2(keys[i] != keys[j], qPrintable(keys[i].toString()));
        QVERIFY(keys.contains(QKeySequence(QStringLiteral("Ctrl+Shift+D"))));
        QString mnemonics;
        for (const QAction *a : d.w.findChild<QMenu *>(QStringLiteral("pm1"))->actions()) {
            const qsizetype amp = a->text().indexOf(QLatin1Char('&'));
            if (amp >= 0)
                mnemonics += a->text().at(amp + 1);
        }
        for (QChar c : mnemonics)
            QCOMPARE(mnemonics.count(c), 1);
    }

private:
    static void N7(Window &d) { d.w.findChild<QAction *>(QStringLiteral("N7"))->trigger(); }
};

QTEST_MAIN(TestDayCommands)
#include "test_daycommands.moc"
