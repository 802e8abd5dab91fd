// Closing a paid period: the range and its amounts recorded, every change to a
// closed day refused with nothing written, reopening asks first and lets the
// change through again.

#include "adjust/jkstore.h"
#include "daily/daysheet.h"
#include "data/closedperiods.h"
#include "data/fonts.h"
#include "maint/maintenance.h"
#include "maint/storecopy.h"
#include "paydayui.h"

#include <QHeaderView>
#include <QTreeView>

namespace {

const QString kRefusal = QStringLiteral("2026年11月已结账，不能修改。如需修改请先反结账。");

enum class Change { TypeAndSave, Clear, Calculate, AddReward, ModifyReward, RemoveReward, DeleteEmployee };

void closeNovember(PaydayUi &ui) {
    ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
    ui.prompter.answer(QMessageBox::Yes);
    ui.summaryAction("actCloseRange");
}

// The day page on 2026-11-02 (张三 100, 李四 80, 王五 nothing).
QTreeView *dayGrid(PaydayUi &ui) {
    ui.click("SpeedButton2");
    ui.w->dayPage()->dtp1()->setDate(QDate(2026, 11, 2));
    return ui.w->findChild<QTreeView *>(QStringLiteral("lv2"));
}

QStringList gridTexts(const QTreeView *grid) {
    QStringList out;
    const QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Makes the change through the path a clerk takes; a refusal the store throws
// directly is reported like the error box would show it.
void makeChange(PaydayUi &ui, Change change, bool reopened) {
    const auto store = [&ui](const std::function<void()> &fn) {
        try {
            fn();
        } catch (const DbError &e) {
            ui.prompter.error(nullptr, e.message());
        }
    };
    switch (change) {
    case Change::TypeAndSave: {
        QTreeView *grid = dayGrid(ui);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 5)).center());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("555"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ui.click("btnSave");
        break;
    }
    case Change::Clear:
    case Change::Calculate:
        dayGrid(ui);
        ui.prompter.answer(QMessageBox::Yes); // nothing selected: the whole list
        ui.click(change == Change::Clear ? "btnClear" : "btnAuto");
        break;
    case Change::AddReward:
        store([&] { JkStore(ui.db()).addBatch({1, 2}, 5, QStringLiteral("2026-11-10"), QStringLiteral("加班")); });
        break;
    case Change::ModifyReward:
        store([&] { JkStore(ui.db()).modify(1, 20, QStringLiteral("全勤")); });
        break;
    case Change::RemoveReward:
        store([&] { JkStore(ui.db()).remove({1}); });
        break;
    case Change::DeleteEmployee:
        ui.selectStaff({QStringLiteral("李四")});
        ui.prompter.answer(QMessageBox::Ok);
        if (reopened)
            ui.prompter.answer(QMessageBox::Yes); // his November is unpaid again
        ui.click("btnDelWorker");
        break;
    }
}

} // namespace

class TestClosing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }

    void closedDayRefusesEveryChange_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("writesAtOnce"); // false: the page's change lands with the next save
        QTest::newRow("a day typed and saved") << Change::TypeAndSave << true;
        QTest::newRow("clearing the day") << Change::Clear << false;
        QTest::newRow("calculating the day") << Change::Calculate << false;
        QTest::newRow("adding a reward") << Change::AddReward << true;
        QTest::newRow("modifying a reward") << Change::ModifyReward << true;
        QTest::newRow("deleting a reward") << Change::RemoveReward << true;
        QTest::newRow("deleting an employee with days in it") << Change::DeleteEmployee << true;
    }
    void closedDayRefusesEveryChange() {
        QFETCH(Change, change);
        QFETCH(bool, writesAtOnce);
        PaydayUi ui;
        closeNovember(ui);
        QCOMPARE(ui.rows(QStringLiteral("select day_from, day_to from closed_period")),
                 QStringList{"2026-11-01|2026-11-30"});
        QCOMPARE(ui.rows(QStringLiteral("select xu, id, workername, bsc, jl, \"real\" from closed_pay")),
                 (QStringList{"1|1|张三|100||100", "2|2|李四|170|10|180", "3|3|王五|||"}));
        QCOMPARE(ui.totalLabel(), QStringLiteral("实发合计:280.00  已结账"));

        const QStringList before = ui.dump();
        QStringList grid;
        if (change == Change::Clear || change == Change::Calculate)
            grid = gridTexts(dayGrid(ui));
        makeChange(ui, change, false);
        QCOMPARE(ui.prompter.texts(QStringLiteral("error")), QStringList{kRefusal});
        QCOMPARE(ui.dump(), before);
        if (!grid.isEmpty()) { // the grid and the sheet kept the day as it was
            QCOMPARE(gridTexts(ui.w->findChild<QTreeView *>(QStringLiteral("lv2"))), grid);
            QVERIFY(!ui.w->dayPage()->isUnsaved());
        }
        QCOMPARE(ui.prompter.unexpected, 0);

        // Reopened (after a question), the same change goes through.
        ui.prompter.clear();
        if (ui.w->dayPage()->isUnsaved())
            ui.prompter.answer(QMessageBox::No); // leaving the refused day: its edits are dropped
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        ui.prompter.answer(QMessageBox::Yes);
        ui.summaryAction("actReopenRange");
        QCOMPARE(ui.prompter.texts(QStringLiteral("question")).last(),
                 QStringLiteral("反结账后2026年11月的工资数据可以再修改，结账时记下的金额将被删除。是否反结账？"));
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from closed_period")), QStringList{"0"});
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from closed_pay")), QStringList{"0"});
        QCOMPARE(ui.totalLabel(), QStringLiteral("实发合计:280.00"));
        if (change == Change::TypeAndSave)
            ui.prompter.answer(QMessageBox::No); // the quantity typed without its day wage: kept as typed
        makeChange(ui, change, true);
        QCOMPARE(ui.prompter.texts(QStringLiteral("error")), QStringList{});
        if (writesAtOnce)
            QVERIFY(ui.dump() != before);
        else
            QVERIFY(ui.w->dayPage()->isUnsaved());
        QCOMPARE(ui.prompter.unexpected, 0);
    }

    void reopeningAsksFirst() {
        PaydayUi ui;
        closeNovember(ui);
        ui.prompter.answer(QMessageBox::No);
        ui.summaryAction("actReopenRange");
        QCOMPARE(ui.prompter.shown.last().defaultButton, QMessageBox::No);
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from closed_period")), QStringList{"1"});
        QCOMPARE(ui.totalLabel(), QStringLiteral("实发合计:280.00  已结账"));
    }

    void settlementMarksClosedRanges_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("label");
        QTest::newRow("the closed month")
            << QDate(2026, 11, 1) << QDate(2026, 11, 30) << QStringLiteral("实发合计:280.00  已结账");
        QTest::newRow("inside it") << QDate(2026, 11, 1) << QDate(2026, 11, 10)
                                   << QStringLiteral("实发合计:190.00  已结账");
        QTest::newRow("reaching past it")
            << QDate(2026, 11, 20) << QDate(2026, 12, 31) << QStringLiteral("实发合计:100.00  部分已结账");
        QTest::newRow("after it") << QDate(2026, 12, 1) << QDate(2026, 12, 31) << QStringLiteral("实发合计:100.00");
    }
    void settlementMarksClosedRanges() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, label);
        PaydayUi ui;
        closeNovember(ui);
        ui.settle(from, to);
        QCOMPARE(ui.totalLabel(), label);
        // Closing a range that shares days with a closed one is refused.
        if (label.contains(QStringLiteral("已结账"))) {
            emit ui.w->settlementPage()->summaryMenu()->aboutToShow();
            QVERIFY(!ui.w->settlementPage()
                         ->summaryMenu()
                         ->findChild<QAction *>(QStringLiteral("actCloseRange"))
                         ->isEnabled());
        }
    }

    void closedRangeShowsWhatWasRecorded() {
        PaydayUi ui;
        closeNovember(ui);
        // Rows changed behind the program's back (another copy of the file restored).
        ui.db().exec(QStringLiteral("update salary set salary_day = 95 where id = 2 and day = '2026-11-14'"));
        ui.settle(QDate(2026, 12, 1), QDate(2026, 12, 31));
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        QCOMPARE(ui.settlementRows(), (QStringList{"1|张三|100|100|||100", "2|李四|170|170|10||180", "3|王五|||||"}));
        QCOMPARE(ui.totalLabel(), QStringLiteral("实发合计:280.00  已结账（现在的数据与结账时不同：285.00）"));
        // The payroll sheet pays what was recorded.
        ui.click("btnPr1");
        QCOMPARE(ui.rows(QStringLiteral("select workername, \"real\" from temp_ffb order by xu")),
                 (QStringList{"张三|100", "李四|180", "王五|"}));
    }

    void closingMonthsLeavesOpenDaysAlone() {
        PaydayUi ui;
        closeNovember(ui);
        // December stays open: its day saves as before.
        DaySheet sheet(ui.db());
        sheet.load(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        sheet.setDayValues(0, QStringLiteral("件"), QStringLiteral("2"), QStringLiteral("60"), QStringLiteral("120"));
        QVERIFY(sheet.save());
        QCOMPARE(ui.rows(QStringLiteral("select salary_day from salary where id = 1 and day = '2026-12-01'")),
                 QStringList{"120"});
        QCOMPARE(ClosedPeriods::name(QDate(2026, 11, 1), QDate(2026, 12, 31)),
                 QStringLiteral("2026年11月至2026年12月"));
        QCOMPARE(ClosedPeriods::name(QDate(2026, 11, 3), QDate(2026, 11, 20)), QStringLiteral("2026/11/3至2026/11/20"));
    }

    void restoreNamesTheClosedPeriodsItWouldLose() {
        PaydayUi ui;
        // A backup as the tool bar writes it, on either store.
        const auto backup = [&ui](const QString &file) {
            if (ui.t.isServer())
                StoreCopy::backupServer(ui.db(), file, ui.t.dir());
            else
                Maintenance::backup(ui.t.file(), file);
        };
        const QString older = ui.t.dir() + QStringLiteral("/before.gzbk");
        backup(older);
        closeNovember(ui);
        const QString newer = ui.t.dir() + QStringLiteral("/after.gzbk");
        backup(newer);
        for (const QString &file : {older, newer}) {
            ui.prompter.clear();
            ui.prompter.answerFile(file);
            ui.prompter.answer(QMessageBox::No);
            ui.click("btnRe");
            QCOMPARE(ui.prompter.texts(QStringLiteral("question")),
                     QStringList{file == older ? QStringLiteral("确实要恢复回以往数据吗\n备份文件中没有2026年11月的结账"
                                                                "记录，恢复后这些已结账的工资可以再修改。")
                                               : QStringLiteral("确实要恢复回以往数据吗")});
        }
    }
};

QTEST_MAIN(TestClosing)
#include "test_closing.moc"
