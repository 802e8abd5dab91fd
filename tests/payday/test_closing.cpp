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
#include "report/render.h"
#include "settle/closingstore.h"
#include "settle/settlementstore.h"
#include "staff/jobtypenodes.h"
#include "staff/staffstore.h"

#include <QHeaderView>
#include <QTreeView>

namespace {

const QString kRefusal = QStringLiteral("2026年11月已结账，不能修改。如需修改请先反结账。");
const QString kReopenQuestion = QStringLiteral("反结账后2026年11月的工资数据可以再修改，结账时记下的金额将被删除。\n"
                                               "请填写反结账的原因（必填，记入修改记录）：");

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

// QF_SHOTS names a directory for a picture of a report's first page.
void shot(const Report::Document &doc, const char *name) {
    if (!qEnvironmentVariableIsEmpty("QF_SHOTS"))
        Report::pageImage(doc, 0, 96)
            .save(qEnvironmentVariable("QF_SHOTS") + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

class TestClosing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }

    void closedDayRefusesEveryChange_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("writesAtOnce"); // false: the page's change lands with the next save
        // false: the day page does not offer the change on a closed day (its
        // editors and buttons are off), so nothing is refused either
        QTest::addColumn<bool>("offered");
        QTest::newRow("a day typed and saved") << Change::TypeAndSave << true << false;
        QTest::newRow("clearing the day") << Change::Clear << false << false;
        QTest::newRow("calculating the day") << Change::Calculate << false << false;
        QTest::newRow("adding a reward") << Change::AddReward << true << true;
        QTest::newRow("modifying a reward") << Change::ModifyReward << true << true;
        QTest::newRow("deleting a reward") << Change::RemoveReward << true << true;
        QTest::newRow("deleting an employee with days in it") << Change::DeleteEmployee << true << true;
    }
    void closedDayRefusesEveryChange() {
        QFETCH(Change, change);
        QFETCH(bool, writesAtOnce);
        QFETCH(bool, offered);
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
        QCOMPARE(ui.prompter.texts(QStringLiteral("error")), offered ? QStringList{kRefusal} : QStringList{});
        QCOMPARE(ui.dump(), before);
        if (!offered) {
            QVERIFY(!ui.w->dayPage()->isUnsaved());
            ui.prompter.clear(); // the answer to a question that was never asked
        }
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
        ui.prompter.answerText(QStringLiteral("补录"));
        ui.summaryAction("actReopenRange");
        QCOMPARE(ui.prompter.texts(QStringLiteral("text")).last(), kReopenQuestion);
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

    // A closed day is shown as closed: marked, the editors do not open, and the
    // buttons that would change it are off; an open day of the same page is not.
    void closedDayLooksClosed_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("closed");
        QTest::newRow("a day of the closed month") << QDate(2026, 11, 2) << true;
        QTest::newRow("a day after it") << QDate(2026, 12, 1) << false;
    }
    void closedDayLooksClosed() {
        QFETCH(QDate, day);
        QFETCH(bool, closed);
        PaydayUi ui;
        closeNovember(ui);
        // Seen first on an open day, so that the closed one has to switch everything off.
        ui.click("SpeedButton2");
        ui.w->dayPage()->dtp1()->setDate(QDate(2026, 12, 2));
        ui.w->dayPage()->dtp1()->setDate(day);
        QCOMPARE(ui.find<QLabel>("lblClosed")->isVisible(), closed);
        if (closed) {
            QCOMPARE(ui.find<QLabel>("lblClosed")->text(), QStringLiteral("已结账"));
            QCOMPARE(ui.find<QLabel>("lblClosed")->toolTip(), kRefusal);
            QVERIFY(ui.w->statusText().endsWith(QStringLiteral("2026年11月已结账，只能查看。")));
        }
        for (const char *button : {"btnSave", "btnClear", "btnAuto"})
            QVERIFY2(ui.find<QPushButton>(button)->isEnabled() != closed, button);

        // Clicking a cell and typing, as on an open day.
        auto *grid = ui.find<QTreeView>("lv2");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 4)).center());
        QCOMPARE(ui.find<QWidget>("edtNum")->isVisible(), !closed);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QCOMPARE(ui.w->dayPage()->isUnsaved(), !closed);
        // The row is selected all the same; rewards cannot be booked on the closed day.
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);
        for (const char *button : {"btnAddJ", "btnAddK"})
            QVERIFY2(ui.find<QPushButton>(button)->isEnabled() != closed, button);
        QCOMPARE(ui.prompter.texts(QStringLiteral("error")), QStringList{});
    }

    // Reopening asks for the reason: cancelled, nothing happens; an empty one
    // is refused and asked again; the reason given goes into the change log.
    void reopeningAsksForAReason() {
        PaydayUi ui;
        closeNovember(ui);
        ui.prompter.answerText(std::nullopt);
        ui.summaryAction("actReopenRange");
        QCOMPARE(ui.prompter.shown.last().kind, QStringLiteral("text"));
        QCOMPARE(ui.prompter.shown.last().title, QStringLiteral("反结账"));
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from closed_period")), QStringList{"1"});
        QCOMPARE(ui.totalLabel(), QStringLiteral("实发合计:280.00  已结账"));

        ui.prompter.clear();
        ui.prompter.answerText(QStringLiteral("   "));
        ui.prompter.answerText(QStringLiteral("李四11月14日的工作量录错了"));
        ui.summaryAction("actReopenRange");
        QCOMPARE(ui.prompter.texts(QStringLiteral("validation")),
                 QStringList{QStringLiteral("请填写反结账的原因，否则不能反结账。")});
        QCOMPARE(ui.prompter.texts(QStringLiteral("text")), (QStringList{kReopenQuestion, kReopenQuestion}));
        QCOMPARE(ui.prompter.unexpected, 0);
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from closed_period")), QStringList{"0"});
        QCOMPARE(ui.rows(QStringLiteral("select action, note from change_log order by rowid")),
                 (QStringList{"结账|", "反结账|李四11月14日的工作量录错了"}));
    }

    void settlementMarksClosedRanges_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("label");
        QTest::newRow("the closed month")
            << QDate(2026, 11, 1) << QDate(2026, 11, 30) << QStringLiteral("实发合计:280.00  已结账");
        // Not the closed period itself: the rows as they are now, and the mark says so.
        QTest::newRow("inside it") << QDate(2026, 11, 1) << QDate(2026, 11, 10)
                                   << QStringLiteral("实发合计:190.00  已结账（现在的数据）");
        QTest::newRow("reaching past it") << QDate(2026, 11, 20) << QDate(2026, 12, 31)
                                          << QStringLiteral("实发合计:100.00  部分已结账（现在的数据）");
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

    // Closing a range not yet over or without a wage row is most likely a slip:
    // the question says so first. A start after the end is not offered.
    void closingWarnsFirst_data() {
        const QDate today = QDate::currentDate();
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("a past month with wages") << QDate(2026, 11, 1) << QDate(2026, 11, 30) << QStringList{};
        QTest::newRow("up to today") << QDate(2026, 11, 1) << today << QStringList{"还没有过完"};
        QTest::newRow("next month") << today.addMonths(1) << today.addMonths(2)
                                    << QStringList{"还没有过完", "没有任何工资记录"};
        QTest::newRow("a past month without wages")
            << QDate(2026, 10, 1) << QDate(2026, 10, 31) << QStringList{"没有任何工资记录"};
    }
    void closingWarnsFirst() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, warnings);
        PaydayUi ui;
        ui.settle(from, to);
        ui.prompter.answer(QMessageBox::No);
        ui.summaryAction("actCloseRange");
        const QString question = ui.prompter.lastText();
        QVERIFY(question.endsWith(QStringLiteral("全部员工的实发工资按现在的结算记下。是否结账？")));
        QCOMPARE(ui.prompter.shown.last().defaultButton, QMessageBox::No);
        QCOMPARE(question.count(QStringLiteral("注意：")), warnings.size());
        for (const QString &w : warnings)
            QVERIFY2(question.contains(w), qPrintable(question));
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from closed_period")), QStringList{"0"});
    }

    // Another desk changes the range after this page showed it (and the clerk
    // may have printed and paid from it): 结账 says so, naming whom, shows the
    // settlement again and closes nothing. A change between the question and
    // the closing is refused by the closing itself.
    void closingWhatAnotherDeskChangedSinceItWasShown_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("whom"); // the employee it pays differently
        QTest::newRow("a day's wage") << 0 << QStringLiteral("李四");
        QTest::newRow("a reward") << 1 << QStringLiteral("张三");
        QTest::newRow("a new employee's day") << 2 << QStringLiteral("王五");
    }
    void closingWhatAnotherDeskChangedSinceItWasShown() {
        QFETCH(int, change);
        QFETCH(QString, whom);
        PaydayUi ui;
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        const QList<SettleRow> shown =
            SettlementStore(ui.db()).settle(JobTypeNodes::All, QDate(2026, 11, 1), QDate(2026, 11, 30)).rows;
        auto other = ui.t.secondDesk();
        if (change == 0)
            DayStore(*other).saveDay(QStringLiteral("2026-11-14"), 20261114, {{2, QStringLiteral("件"), 1, 95, 95}});
        else if (change == 1)
            JkStore(*other).addBatch({1}, 5, QStringLiteral("2026-11-20"), QStringLiteral("加班"));
        else
            DayStore(*other).saveDay(QStringLiteral("2026-11-20"), 20261120, {{3, QStringLiteral("件"), 1, 7, 7}});
        ui.prompter.answer(QMessageBox::Yes); // the closing question, should it come
        ui.summaryAction("actCloseRange");
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from closed_period")), QStringList{"0"});
        const QStringList notices = ui.prompter.texts(QStringLiteral("notice"));
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].contains(QStringLiteral("另一台电脑")) && notices[0].contains(whom),
                 qPrintable(notices[0]));
        // The page shows the settlement as it now is; closing that goes through, the
        // settlement first shown does not.
        QCOMPARE(ClosingStore::paidDifferently(
                     shown,
                     SettlementStore(ui.db()).settle(JobTypeNodes::All, QDate(2026, 11, 1), QDate(2026, 11, 30)).rows,
                     false),
                 QStringList{whom});
        try {
            ClosingStore(ui.db()).close(QDate(2026, 11, 1), QDate(2026, 11, 30), shown);
            QFAIL("closed what another desk had changed since the question");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(whom), qPrintable(e.message()));
        }
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from closed_period")), QStringList{"0"});
        ui.prompter.clear();
        ui.prompter.answer(QMessageBox::Yes);
        ui.summaryAction("actCloseRange");
        QCOMPARE(ui.prompter.texts(QStringLiteral("notice")), QStringList());
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from closed_period")), QStringList{"1"});
    }

    // Another desk saves a day of his after his detail was shown: the statement
    // is not printed from the detail shown (his work lines, read at printing,
    // would not add up to it); the detail is shown again, saying so, and prints.
    void statementOfADetailAnotherDeskChanged() {
        PaydayUi ui;
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        ui.selectSettled(1);
        const QStringList before = ui.detailRows();
        DayStore(*ui.t.secondDesk())
            .saveDay(QStringLiteral("2026-11-14"), 20261114, {{2, QStringLiteral("件"), 1, 95, 95}});
        ui.click("btnPr2");
        QCOMPARE(ui.reports.documents.size(), 0);
        const QStringList notices = ui.prompter.texts(QStringLiteral("notice"));
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].contains(QStringLiteral("另一台电脑")) && notices[0].contains(QStringLiteral("李四")),
                 qPrintable(notices[0]));
        QVERIFY(ui.detailRows() != before);
        QVERIFY2(ui.detailRows().join(QLatin1Char('\n')).contains(QStringLiteral("95")),
                 qPrintable(ui.detailRows().join(QLatin1Char('\n'))));
        ui.click("btnPr2");
        QCOMPARE(ui.reports.documents.size(), 1);
        QCOMPARE(ui.prompter.texts(QStringLiteral("notice")).size(), 1);
    }

    // 李四 was deleted with his November wages: the screen says so beside the total,
    // the closed month no longer does, so the closing question says it first.
    void closingNamesTheWagesOfDeletedEmployees() {
        PaydayUi ui;
        ui.db().exec(QStringLiteral("delete from worker where id = 2"));
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        QVERIFY(ui.totalLabel().contains(QStringLiteral("另有已删除员工1人的工资180.00元未列出")));
        ui.prompter.answer(QMessageBox::Yes);
        ui.summaryAction("actCloseRange");
        QVERIFY2(ui.prompter.lastText().startsWith(
                     QStringLiteral("注意：另有已删除员工1人的工资180.00元不在结算中，结账时不会记下。\n")),
                 qPrintable(ui.prompter.lastText()));
        QCOMPARE(ui.totalLabel(), QStringLiteral("实发合计:100.00  已结账"));
    }

    void closingIsNotOfferedForAStartAfterTheEnd() {
        PaydayUi ui;
        ui.settle(QDate(2026, 11, 30), QDate(2026, 11, 1));
        QMenu *m = ui.w->settlementPage()->summaryMenu();
        emit m->aboutToShow();
        QVERIFY(!m->findChild<QAction *>(QStringLiteral("actCloseRange"))->isEnabled());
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
        // The payroll sheet pays what was recorded, and says so on every page and slip.
        ui.click("btnPr1");
        QCOMPARE(ui.rows(QStringLiteral("select workername, \"real\" from temp_ffb order by xu")),
                 (QStringList{"张三|100", "李四|180", "王五|"}));
        const QString recordedMark = QStringLiteral("已结账：结账时记下的金额（现在的数据与之不同）");
        QVERIFY(ui.reports.documents.last().pageTexts(0).contains(recordedMark));
        const ReportView &slips = ui.reports.reports.last().views.last();
        QCOMPARE(slips.caption, QStringLiteral("工资条"));
        const Report::Document slipDoc = slips.build(slips.spec);
        QVERIFY(slipDoc.pageTexts(0).contains(QStringLiteral("2026.11.1——2026.11.30工资条  ") + recordedMark));
        shot(ui.reports.documents.last(), "closed-sheet");
        shot(slipDoc, "closed-slips");

        // The detail shows the rows as they are now, their totals, and what was
        // recorded as paid, saying that the two differ; the statement prints the same.
        ui.selectSettled(1);
        QCOMPARE(ui.detailRows(),
                 (QStringList{"2026/11/2|件|80|80|", "2026/11/14|件|90|95|", "2026/11/10|奖励||10|全勤",
                              "合计|基本||175.00|", "合计|奖励||10.00|", "合计|扣罚||0.00|", "合计|实发||185.00|",
                              "已结账|实发||180.00|结账时记下，与上列数据不同"}));
        ui.click("btnPr2");
        shot(ui.reports.documents.last(), "closed-statement");
        const QStringList statement = ui.reports.documents.last().pageTexts(0);
        QVERIFY(statement.contains(QStringLiteral("已结账：明细为现在的数据，末行为结账时记下的实发工资")));
        QVERIFY(statement.contains(QStringLiteral("结账时记下，与上列数据不同")));
        QVERIFY(statement.contains(QStringLiteral("180.00")));
    }

    // Only money per employee counts: an employee added or renamed since the
    // closing pays nobody anything else.
    void addingOrRenamingChangesNoMoney() {
        PaydayUi ui;
        closeNovember(ui);
        StaffStore(ui.db()).addWorker(QStringLiteral("赵六"), 0);
        StaffStore(ui.db()).updateWorker(1, QStringLiteral("张三丰"), std::nullopt);
        ui.settle(QDate(2026, 12, 1), QDate(2026, 12, 31));
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        QCOMPARE(ui.totalLabel(), QStringLiteral("实发合计:280.00  已结账"));
        ui.selectSettled(0);
        QCOMPARE(ui.detailRows().last(), QStringLiteral("已结账|实发||100.00|结账时记下，与上列相同"));
        ui.click("btnPr1");
        QVERIFY(ui.reports.documents.last().pageTexts(0).contains(QStringLiteral("已结账：结账时记下的金额")));
    }

    // A range inside the closed month shows the rows as they are now and says so.
    void insideAClosedPeriodSaysItShowsTheRowsNow() {
        PaydayUi ui;
        closeNovember(ui);
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 10));
        ui.selectSettled(1);
        QCOMPARE(ui.detailRows().last(), QStringLiteral("合计|实发||90.00|已结账，按现在的数据"));
        ui.click("btnPr2");
        QVERIFY(ui.reports.documents.last().pageTexts(0).contains(QStringLiteral("已结账：现在的数据")));
        ui.click("btnPr1");
        QVERIFY(ui.reports.documents.last().pageTexts(0).contains(QStringLiteral("已结账：现在的数据")));
        // An open range carries no mark.
        ui.settle(QDate(2026, 12, 1), QDate(2026, 12, 31));
        ui.click("btnPr1");
        for (const QString &text : ui.reports.documents.last().pageTexts(0))
            QVERIFY2(!text.contains(QStringLiteral("结账")), qPrintable(text));
    }

    // A day wage no money value holds (written by an older program or an import):
    // the settlement names the employee and the day and pays the others; he can
    // still be deleted.
    void amountBeyondTheRangeIsNamedNotPaid() {
        PaydayUi ui;
        ui.db().exec(QStringLiteral("insert into salary (id, day, unt, salary_unt, worknum, salary_day, ord)"
                                    " values (2, '2026-11-20', '件', 1, 1, ?, 20261120)"),
                     {1e20});
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        QCOMPARE(ui.prompter.texts(QStringLiteral("error")), QStringList());
        QCOMPARE(ui.settlementRows(), (QStringList{"1|张三|100|100|||100", "2|李四|171||10||", "3|王五|||||"}));
        QCOMPARE(ui.totalLabel(), QStringLiteral("实发合计:100.00  李四 2026/11/20 金额超出范围，未计入合计"));
        ui.selectSettled(1);
        QCOMPARE(ui.detailRows(),
                 (QStringList{"2026/11/2|件|80|80|", "2026/11/14|件|90|90|", "2026/11/20|件|1||金额超出范围",
                              "2026/11/10|奖励||10|全勤", "合计|基本|||金额超出范围", "合计|奖励||10.00|",
                              "合计|扣罚||0.00|", "合计|实发|||金额超出范围"}));
        ui.click("btnPr1");
        QCOMPARE(ui.prompter.texts(QStringLiteral("error")), QStringList());
        QCOMPARE(ui.rows(QStringLiteral("select workername, bsc, jl, \"real\" from temp_ffb order by xu")),
                 (QStringList{"张三|100||100", "李四||10|", "王五|||"}));
        QVERIFY(ui.reports.documents.last().pageTexts(0).contains(QStringLiteral("金额超出范围")));

        // Not recorded as paid.
        ui.prompter.answer(QMessageBox::Yes);
        ui.summaryAction("actCloseRange");
        QCOMPARE(ui.prompter.texts(QStringLiteral("error")),
                 QStringList{QStringLiteral("李四 2026/11/20 金额超出范围，不能结账。")});
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from closed_period")), QStringList{"0"});

        // Deleted from the staff page, after being told.
        ui.prompter.clear();
        ui.selectStaff({QStringLiteral("李四")});
        ui.prompter.answer(QMessageBox::Ok);
        ui.prompter.answer(QMessageBox::Yes);
        ui.click("btnDelWorker");
        QCOMPARE(ui.prompter.texts(QStringLiteral("error")), QStringList());
        QCOMPARE(
            ui.prompter.texts(QStringLiteral("question")).last(),
            QStringLiteral("该员工还有未结账的工资（其中有超出范围的金额，无法合计），删除后将不出现在工资发放表上。"
                           "是否继续？"));
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from worker where id = 2")), QStringList{"0"});
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        QCOMPARE(ui.prompter.texts(QStringLiteral("error")), QStringList());
        QCOMPARE(ui.totalLabel(),
                 QStringLiteral("实发合计:100.00  另有已删除员工1人的工资未列出（其中有超出范围的金额）"));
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
