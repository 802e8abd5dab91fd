// Pay day as a clerk goes through it: an advance entered from the staff page,
// the settlement's new columns, a take-back typed by hand with the question
// before a net pay below 0, the checks before closing, the payout rounding and
// the bank file, each through the dialogs as a person uses them.

#include "../payday/paydayui.h"
#include "data/changelog.h"
#include "payout/bankstore.h"
#include "payout/netpaydialogs.h"
#include "payout/payoutdialog.h"
#include "settle/netpaystore.h"
#include "staff/staffstore.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

namespace {

// Runs fn on the dialog the next modal exec() shows, then lets the test go on.
template <typename Dialog> void onModal(const std::function<void(Dialog *)> &fn) {
    QTimer::singleShot(0, [fn] {
        auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        QVERIFY2(d, "no dialog");
        fn(d);
        if (d->isVisible())
            d->reject();
    });
}

void typeInto(QWidget *edit, const QString &text) {
    auto *e = qobject_cast<QLineEdit *>(edit);
    e->setFocus();
    e->selectAll();
    // Chinese comes from an input method, not from key clicks.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(e, text);
    else
        e->insert(text);
}

template <typename T = QWidget> T *child(QWidget *d, const char *name) {
    T *w = d->findChild<T *>(QLatin1String(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

void click(QWidget *d, const char *name) {
    QTest::mouseClick(child<QAbstractButton>(d, name), Qt::LeftButton);
}

QStringList headers(const PaydayUi &ui) {
    auto *lv3 = ui.w->settlementPage()->findChild<QTableView *>(QStringLiteral("lv3"));
    QStringList out;
    for (int c = 0; c < lv3->model()->columnCount(); ++c)
        out << lv3->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

} // namespace

class TestNetPayDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }

    // No advance, no deduction: the summary has its seven columns as before.
    void aWorkshopWithoutItKeepsItsColumns() {
        PaydayUi ui;
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        QCOMPARE(headers(ui), (QStringList{"序号", "姓名", "工作量", "基本工资", "奖励", "扣罚", "实发工资"}));
        QCOMPARE(ui.totalLabel(), QStringLiteral("实发合计:280.00"));
    }

    void anAdvanceFromTheStaffPageToThePayout() {
        PaydayUi ui;
        // 借支 500 for 张三, typed into the dialog the staff list's menu opens.
        ui.selectStaff({QStringLiteral("张三")});
        onModal<AdvanceDialog>([](AdvanceDialog *d) {
            child<QDateTimeEdit>(d, "dtpAdvance")->setDate(QDate(2026, 11, 5));
            typeInto(child(d, "edtAdvance"), QStringLiteral("500"));
            click(d, "btnAddAdvance");
            QCOMPARE(tableRowTexts(child<QTableWidget>(d, "lstAdvance")), QStringList{"2026/11/5|500.00|现金|"});
            QCOMPARE(child<QLabel>(d, "lblAdvanceBalance")->text(),
                     QStringLiteral("借支余额（已结账扣回后）：500.00 元"));
            click(d, "btnClose");
        });
        ui.menu("actAdvance");
        QCOMPARE(ui.rows(QStringLiteral("select id, adv_day, amount, method from advance")),
                 QStringList{"1|2026-11-05|500|现金"});

        // The summary shows what comes off: he earned 100, all of it goes back.
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        QCOMPARE(headers(ui), (QStringList{"序号", "姓名", "工作量", "基本工资", "奖励", "扣罚", "应发工资", "借支扣回",
                                           "代扣", "尾数", "实发"}));
        QCOMPARE(ui.settlementRows(),
                 (QStringList{"1|张三|100|100|||100|-100|||", "2|李四|170|170|10||180||||180", "3|王五|||||||||"}));
        QVERIFY(ui.totalLabel().startsWith(QStringLiteral("应发合计:280.00  实发合计:180.00")));
        ui.selectSettled(0);
        QVERIFY(ui.detailRows().contains(QStringLiteral("借支|扣回||-100.00|借支余额500.00，扣回后余400.00")));

        // The clerk takes back 150: 50 more than he earned, so he is asked first.
        ui.prompter.answer(QMessageBox::No);
        onModal<RepayDialog>([](RepayDialog *d) {
            typeInto(child(d, "edtRepay"), QStringLiteral("150"));
            click(d, "btnOk");
            QVERIFY(d->isVisible()); // "No": the dialog stays
        });
        ui.summaryAction("actRepay");
        QVERIFY2(ui.prompter.lastText().contains(QStringLiteral("实发工资为 -50.00 元，小于 0")),
                 qPrintable(ui.prompter.lastText()));
        ui.prompter.answer(QMessageBox::Yes);
        ui.selectSettled(0);
        onModal<RepayDialog>([](RepayDialog *d) {
            typeInto(child(d, "edtRepay"), QStringLiteral("150"));
            click(d, "btnOk");
        });
        ui.summaryAction("actRepay");
        QCOMPARE(ui.settlementRows().first(), QStringLiteral("1|张三|100|100|||100|-150|||-50"));

        // Closing names the checks in its question and goes on when told to.
        ui.prompter.answer(QMessageBox::Yes);
        ui.summaryAction("actCloseRange");
        QVERIFY2(ui.prompter.lastText().contains(QStringLiteral("发放前检查：\n张三：实发 -50.00 元，不大于 0")),
                 qPrintable(ui.prompter.lastText()));
        QCOMPARE(NetPayStore(ui.db()).balance(1, QDate(2026, 12, 31)), *Money::parse(u"350"));
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from closed_period")), QStringList{"1"});
    }

    // 住宿费 300 against 李四's 180: the summary grows a 欠款 column before 尾数,
    // he is handed nothing, and his detail says what goes on.
    void aShortfallShowsItsColumn() {
        PaydayUi ui;
        StandingDeduction rent;
        rent.item = QStringLiteral("住宿费");
        rent.monthly = *Money::parse(u"300");
        rent.monthFrom = QStringLiteral("2026-11");
        NetPayStore(ui.db()).saveStanding(2, {rent});
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        QCOMPARE(headers(ui), (QStringList{"序号", "姓名", "工作量", "基本工资", "奖励", "扣罚", "应发工资", "借支扣回",
                                           "代扣", "欠款", "尾数", "实发"}));
        QCOMPARE(ui.settlementRows(), (QStringList{"1|张三|100|100|||100|||||100", "2|李四|170|170|10||180||-300|120||",
                                                   "3|王五||||||||||"}));
        QVERIFY(ui.totalLabel().startsWith(QStringLiteral("应发合计:280.00  实发合计:100.00")));
        ui.selectSettled(1);
        QVERIFY(ui.detailRows().contains(QStringLiteral("欠款|本期||120.00|应发不够扣，120.00 转下期先扣")));
        if (!qEnvironmentVariableIsEmpty("QF_SHOTS")) {
            ui.w->resize(1500, 600);
            QCoreApplication::processEvents();
            ui.w->grab().save(qEnvironmentVariable("QF_SHOTS") + QStringLiteral("/settlement-owing.png"));
        }
        // Every column wide enough for its title and figures.
        auto *lv3 = ui.w->settlementPage()->findChild<QTableView *>(QStringLiteral("lv3"));
        const QFontMetrics fm(lv3->font());
        for (int c = 0; c < lv3->model()->columnCount(); ++c)
            QVERIFY2(lv3->columnWidth(c) >=
                         fm.horizontalAdvance(lv3->model()->headerData(c, Qt::Horizontal).toString()),
                     qPrintable(QString::number(c)));
    }

    void roundingChosenInTheSettings() {
        PaydayUi ui;
        OneOffDeduction water;
        water.workerId = 2;
        water.item = QStringLiteral("水电费");
        water.amount = *Money::parse(u"12.34");
        water.day = QDate(2026, 11, 20);
        NetPayStore(ui.db()).addOneOff(water);
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        onModal<PaySettingsDialog>([](PaySettingsDialog *d) {
            child<QComboBox>(d, "cbbRoundUnit")->setCurrentIndex(2);
            typeInto(child(d, "edtMinWage"), QStringLiteral("2000"));
            click(d, "btnOk");
        });
        ui.summaryAction("actPaySettings");
        QCOMPARE(NetPayStore(ui.db()).settings().unit, NetPay::RoundUnit::Yuan);
        // 180 - 12.34 = 167.66 pays 168; -0.34 goes on.
        QCOMPARE(ui.settlementRows().at(1), QStringLiteral("2|李四|170|170|10||180||-12.34|0.34|168"));
        QVERIFY(ui.totalLabel().contains(QStringLiteral("发放前检查：2项")));
    }

    void theBankFileFromTheSettlement() {
        PaydayUi ui;
        ui.selectStaff({QStringLiteral("李四")});
        onModal<BankAccountDialog>([](BankAccountDialog *d) {
            typeInto(child(d, "edtBank"), QStringLiteral("农行"));
            typeInto(child(d, "edtAccount"), QStringLiteral("0123456789012345678"));
            click(d, "btnOk");
        });
        ui.menu("actBankAccount");
        QCOMPARE(ui.rows(QStringLiteral("select id, bank, account, account_name from worker_bank")),
                 QStringList{"2|农行|0123456789012345678|李四"});
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("代发.csv"));
        ui.prompter.answer(QMessageBox::Yes); // 张三 has no account: paid in cash
        ui.prompter.answerFile(file);
        onModal<PayoutDialog>([](PayoutDialog *d) {
            QVERIFY(d->checkText().contains(QStringLiteral("没有银行账号，不在文件中（请发现金）：\n    张三 100.00")));
            QVERIFY(d->checkText().endsWith(
                QStringLiteral("文件合计 180.00 元（1人），现金 100.00 元，工资表实发合计 280.00 元：相符")));
            click(d, "btnPayoutCsv");
        });
        ui.summaryAction("actPayoutFile");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll().mid(3)),
                 QStringLiteral("户名,账号,金额,备注\r\n李四,0123456789012345678,180.00,2026年11月工资\r\n"));
        QCOMPARE(BankStore(ui.db()).lastPaidAccounts().value(2), QStringLiteral("0123456789012345678"));
        QCOMPARE(ui.prompter.unexpected, 0);
    }
    // The staff list still shows 王五 when another desk has deleted him and given
    // his number to a new employee: an advance, a deduction or an account typed
    // for 王五 is refused, saying so, and nothing is booked to the new one.
    void entriesForAnEmployeeAnotherDeskReplacedAreRefused_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("table");
        QTest::newRow("advance") << QStringLiteral("actAdvance") << QStringLiteral("advance");
        QTest::newRow("one-off deduction") << QStringLiteral("actDeduction") << QStringLiteral("deduction_once");
        QTest::newRow("bank account") << QStringLiteral("actBankAccount") << QStringLiteral("worker_bank");
    }
    void entriesForAnEmployeeAnotherDeskReplacedAreRefused() {
        QFETCH(QString, action);
        QFETCH(QString, table);
        PaydayUi ui;
        ui.selectStaff({QStringLiteral("王五")});
        {
            auto other = ui.t.secondDesk();
            StaffStore(*other).deleteWorkers({3});
            QCOMPARE(StaffStore(*other).addWorker(QStringLiteral("新人"), 0), 3);
        }
        onModal<QDialog>([&](QDialog *d) {
            if (table == QLatin1String("advance")) {
                typeInto(child(d, "edtAdvance"), QStringLiteral("500"));
                click(d, "btnAddAdvance");
            } else if (table == QLatin1String("deduction_once")) {
                typeInto(child(d, "edtOnceItem"), QStringLiteral("饭卡"));
                typeInto(child(d, "edtOnceAmount"), QStringLiteral("30"));
                click(d, "btnAddOnce");
            } else {
                typeInto(child(d, "edtBank"), QStringLiteral("农行"));
                typeInto(child(d, "edtAccount"), QStringLiteral("0123456789012345678"));
                click(d, "btnOk");
            }
        });
        ui.menu(action.toLatin1().constData());
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from %1").arg(table)), QStringList{"0"});
        const QStringList errors = ui.prompter.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("另一台电脑")) && errors[0].contains(QStringLiteral("王五")),
                 qPrintable(errors[0]));
    }

    // The file is written, then recording it fails (the server went away, a
    // lock another desk held, here a refusing trigger): the message says the
    // file was written, so the clerk does not write a second one for the bank.
    void aBankFileWrittenButNotRecordedSaysSo() {
        PaydayUi ui;
        BankStore(ui.db()).setAccount(
            {2, QStringLiteral("农行"), QStringLiteral("0123456789012345678"), QStringLiteral("李四")});
        ui.db().exec(QStringLiteral("create trigger refuse before insert on payout_account"
                                    " begin select raise(abort, 'refused'); end"));
        ui.settle(QDate(2026, 11, 1), QDate(2026, 11, 30));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("代发.csv"));
        ui.prompter.answer(QMessageBox::Yes); // 张三 has no account: paid in cash
        ui.prompter.answerFile(file);
        onModal<PayoutDialog>([](PayoutDialog *d) { click(d, "btnPayoutCsv"); });
        ui.summaryAction("actPayoutFile");
        QVERIFY(QFile::exists(file));
        const QStringList errors = ui.prompter.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("代发文件已导出：") + QDir::toNativeSeparators(file)),
                 qPrintable(errors[0]));
        QVERIFY(ui.prompter.texts(QStringLiteral("notice")).isEmpty());
        QCOMPARE(ui.rows(QStringLiteral("select count(*) from change_log where action = ?"), {ChangeLog::PayoutFile}),
                 QStringList{"0"});
    }
};

QTEST_MAIN(TestNetPayDialogs)
#include "test_netpaydialogs.moc"
