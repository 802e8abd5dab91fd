// Employees who leave: kept in the register, off the day sheets after their last
// day, on every settlement that covers days they worked, and a deletion that would
// drop unpaid wages asks first.

#include "data/fonts.h"
#include "paydayui.h"
#include "payout/bankstore.h"
#include "settle/netpaystore.h"
#include "staff/tfmworker.h"
#include "widgets/elidedlabel.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

class TestLeavers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }

    // The 离职 dialog's date typed in full over its text is taken whole, year included.
    void leaveDateTypedInFull() {
        QWidget owner;
        owner.show();
        WidgetPrompter boxes;
        bool typed = false;
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            auto *edit = dialog ? dialog->findChild<QDateTimeEdit *>(QStringLiteral("dateEdit")) : nullptr;
            auto *buttons = dialog ? dialog->findChild<QDialogButtonBox *>() : nullptr;
            if (edit && buttons) {
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, QStringLiteral("2025/3/4"));
                typed = true;
                buttons->button(QDialogButtonBox::Ok)->click();
            } else if (dialog) {
                dialog->close();
            }
        });
        const QDate day =
            boxes.pickDate(&owner, QStringLiteral("离职"), QStringLiteral("最后工作日："), QDate(2026, 12, 16));
        QVERIFY(typed);
        QCOMPARE(day, QDate(2025, 3, 4));
    }

    void leaverStaysUntilPaid_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("withRow"); // a row of his stored on that day
        QTest::addColumn<bool>("onSheet");
        QTest::newRow("a day before his last") << QDate(2026, 11, 14) << false << true;
        QTest::newRow("his last day") << QDate(2026, 11, 15) << false << true;
        QTest::newRow("the day after") << QDate(2026, 11, 16) << false << false;
        QTest::newRow("next month") << QDate(2026, 12, 1) << false << false;
        // Saving that day must not lose the row, so he stays on it.
        QTest::newRow("a later day holding his row") << QDate(2026, 11, 20) << true << true;
    }
    void leaverStaysUntilPaid() {
        QFETCH(QDate, day);
        QFETCH(bool, withRow);
        QFETCH(bool, onSheet);
        PaydayUi ui;
        if (withRow)
            ui.db().exec(QStringLiteral("insert into salary (ord, id, unt, salary_unt, worknum, salary_day, day)"
                                        " values (?, 2, '件', 1, 5, 5, ?)"),
                         {day.toString(QStringLiteral("yyyyMMdd")).toInt(), day.toString(Qt::ISODate)});

        ui.selectStaff({QStringLiteral("李四")});
        ui.prompter.answerDate(QDate(2026, 11, 15));
        ui.menu("actMarkLeft");
        QCOMPARE(ui.prompter.unexpected, 0);
        QCOMPARE(ui.rows(QStringLiteral("select w.id, coalesce(l.left_day, '') from worker w"
                                        " left join worker_leave l on l.id = w.id order by w.rowid")),
                 (QStringList{"1|", "2|2026-11-15", "3|"}));
        // Apart, at the end, under a header of their own.
        QCOMPARE(ui.shownStaff(), (QStringList{"[未分类]", "张三", "王五", "[离职员工]", "李四"}));

        const QStringList names = ui.daySheetNames(day);
        QCOMPARE(names.contains(QStringLiteral("李四")), onSheet);
        QVERIFY(names.contains(QStringLiteral("张三")));
        if (withRow) { // saved again, the row is still there
            ui.w->dayPage()->save();
            QCOMPARE(ui.rows(QStringLiteral("select salary_day from salary where id=2 and day=?"),
                             {day.toString(Qt::ISODate)}),
                     QStringList{"5"});
        }

        // November pays him; December, after he left, does not list him.
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        QStringList november{"1|张三|100|100|||100", "2|李四|170|170|10||180", "3|王五|||||"};
        if (withRow)
            november[1] = QStringLiteral("2|李四|175|175|10||185");
        QCOMPARE(ui.settlementRows(), november);
        ui.click("btnPr1");
        QCOMPARE(ui.rows(QStringLiteral("select xu, workername, \"real\" from temp_ffb order by xu")).value(1),
                 withRow ? QStringLiteral("2|李四|185") : QStringLiteral("2|李四|180"));
        ui.settle(QDate(2026, 12, 1), QDate(2026, 12, 31));
        QCOMPARE(ui.settlementRows(), (QStringList{"1|张三|100|100|||100", "2|王五|||||"}));
        // A range reaching back into his time lists him again.
        ui.settle(QDate(2026, 11, 10), QDate(2026, 12, 31));
        QVERIFY(ui.settlementRows().value(1).startsWith(QStringLiteral("2|李四|")));

        // Taken back: in his group again and on every sheet.
        ui.selectStaff({QStringLiteral("李四")});
        ui.menu("actTakeBackLeft");
        QCOMPARE(ui.shownStaff(), (QStringList{"[未分类]", "张三", "李四", "王五"}));
        QVERIFY(ui.daySheetNames(QDate(2026, 12, 1)).contains(QStringLiteral("李四")));
        QCOMPARE(ui.prompter.unexpected, 0);
    }

    void cancellingTheDateChangesNothing() {
        PaydayUi ui;
        ui.selectStaff({QStringLiteral("李四")});
        ui.menu("actMarkLeft"); // no date given: the picker was cancelled
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from worker_leave")), QStringList{"0"});
        QCOMPARE(ui.shownStaff(), (QStringList{"[未分类]", "张三", "李四", "王五"}));
    }

    void deletingUnpaidWagesAsksFirst_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("answers"); // after the usual OK to the deletion
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<bool>("deleted");
        // The question names whom it deletes.
        const auto general = [](const QString &whom) {
            return QStringLiteral("将删除：%1\n删除员工是不可复原的，是否继续？").arg(whom);
        };
        const QString unpaid180 =
            QStringLiteral("该员工还有未结账的工资 180.00 元，删除后将不出现在工资发放表上。是否继续？");
        QTest::newRow("nothing unpaid") << QStringList{"王五"} << QList<int>{} << QStringList{general("王五")} << true;
        QTest::newRow("unpaid, kept") << QStringList{"李四"} << QList<int>{QMessageBox::No}
                                      << QStringList{general("李四"), unpaid180} << false;
        QTest::newRow("unpaid, deleted") << QStringList{"李四"} << QList<int>{QMessageBox::Yes}
                                         << QStringList{general("李四"), unpaid180} << true;
        // With several selected each question names whom it means.
        QTest::newRow("two, the second kept")
            << QStringList{"张三", "李四"} << QList<int>{QMessageBox::Yes, QMessageBox::No}
            << QStringList{general("张三、李四"),
                           QStringLiteral(
                               "张三：该员工还有未结账的工资 200.00 元，删除后将不出现在工资发放表上。是否继续？"),
                           QStringLiteral("李四：") + unpaid180}
            << false;
    }
    void deletingUnpaidWagesAsksFirst() {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, questions);
        QFETCH(bool, deleted);
        PaydayUi ui;
        ui.selectStaff(names);
        ui.prompter.answer(QMessageBox::Ok);
        for (int a : answers)
            ui.prompter.answer(QMessageBox::StandardButton(a));
        ui.click("btnDelWorker");
        QCOMPARE(ui.prompter.texts(QStringLiteral("question")), questions);
        QCOMPARE(ui.prompter.unexpected, 0);
        if (questions.size() > 1)
            QCOMPARE(ui.prompter.shown.last().defaultButton, QMessageBox::No);
        const int left = ui.db().scalar(QStringLiteral("select count(*) from worker")).toInt();
        QCOMPARE(left, deleted ? 3 - int(names.size()) : 3);
    }

    void deletedEmployeesWagesAreNotSilentlyDropped() {
        PaydayUi ui;
        ui.selectStaff({QStringLiteral("李四")});
        ui.prompter.answer(QMessageBox::Ok);
        ui.prompter.answer(QMessageBox::Yes);
        ui.click("btnDelWorker");
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        QCOMPARE(ui.settlementRows(), (QStringList{"1|张三|100|100|||100", "2|王五|||||"}));
        QCOMPARE(ui.totalLabel(), QStringLiteral("实发合计:100.00  另有已删除员工1人的工资180.00元未列出"));
        // The note runs past the half of the page: the total and the note show whole
        // on lines of their own, the tooltip holds all of it too.
        const auto *label = ui.w->settlementPage()->findChild<ElidedLabel *>(QStringLiteral("lblHe1"));
        QVERIFY(label);
        QCOMPARE(label->shownText(), ui.totalLabel());
        QCOMPARE(label->toolTip(), ui.totalLabel());
        // Outside his days nothing is missing.
        ui.settle(QDate(2026, 12, 1), QDate(2026, 12, 31));
        QCOMPARE(ui.totalLabel(), QStringLiteral("实发合计:100.00"));
        QCOMPARE(label->shownText(), QStringLiteral("实发合计:100.00"));
    }

    // 王五 had an advance, a standing deduction and a bank account but no wages:
    // deleting him asks about the advance, and the next newcomer gets an id of his
    // own instead of 王五's, so he is neither docked 王五's advance and rent nor paid
    // into 王五's account.
    void aDeletedEmployeesLedgersPassToNoNewcomer() {
        PaydayUi ui;
        NetPayStore net(ui.db());
        net.addAdvance({0, 3, QDate(2026, 11, 5), Money::fromText(QStringLiteral("300")), QStringLiteral("现金"), {}});
        net.saveStanding(3, {{0,
                              3,
                              QStringLiteral("住宿费"),
                              Money::fromText(QStringLiteral("200")),
                              QStringLiteral("2026-11"),
                              {},
                              false}});
        BankStore(ui.db()).setAccount(
            {3, QStringLiteral("工商银行"), QStringLiteral("6222020200112233445"), QStringLiteral("王五")});

        ui.selectStaff({QStringLiteral("王五")});
        ui.prompter.answer(QMessageBox::Ok);
        ui.prompter.answer(QMessageBox::No);
        ui.click("btnDelWorker");
        QCOMPARE(ui.prompter.texts(QStringLiteral("question")).value(1),
                 QStringLiteral("该员工还有借支余额 300.00 元没有扣回，删除后不会再扣回。是否继续？"));
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from worker where id = 3")), QStringList{"1"});
        ui.selectStaff({QStringLiteral("王五")});
        ui.prompter.answer(QMessageBox::Ok);
        ui.prompter.answer(QMessageBox::Yes);
        ui.click("btnDelWorker");
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from worker where id = 3")), QStringList{"0"});
        QCOMPARE(ui.prompter.unexpected, 0);

        // A newcomer through the employee dialog.
        ui.click("btnAddWorker");
        TFmWorker *dlg = ui.w->staffPage()->workerDialog();
        QTRY_COMPARE(QApplication::focusWidget(), dlg->nameEdit());
        typeText(dlg->nameEdit(), QStringLiteral("赵六"));
        QTest::keyClick(dlg->nameEdit(), Qt::Key_Return);
        const QStringList added = ui.rows(QStringLiteral("select id from worker where name_worker = '赵六'"));
        QCOMPARE(added.size(), 1);
        QVERIFY2(added.first() != QLatin1String("3"), "the newcomer took the deleted employee's id");
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        QCOMPARE(ui.settlementRows(), (QStringList{"1|张三|100|100|||100", "2|李四|170|170|10||180", "3|赵六|||||"}));
        QCOMPARE(ui.totalLabel(), QStringLiteral("实发合计:280.00"));
        QVERIFY(!BankStore(ui.db()).account(added.first().toInt()));
    }
};

QTEST_MAIN(TestLeavers)
#include "test_leavers.moc"
