// The bank file: accounts stay text (leading zeros, 19 digits) in .xlsx and
// .csv, amounts with two decimals and no separators, the pre-flight check, the
// file's total against the sheet's, and the layouts kept by name.

#include "../report/reporttools.h"
#include "data/database.h"
#include "payout/bankstore.h"
#include "payout/payoutfile.h"
#include "settle/netpaystore.h"
#include "settle/settlementstore.h"
#include "staff/jobtypenodes.h"
#include "tempdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportTools;

namespace {

const QString kZeroLed = QStringLiteral("0123456789012345678"); // 19 digits
// Given to both 李四 and 孙八 in the fixture, so the check has a shared account to report.
const QString kOther = QStringLiteral("6222020000000000001");

// November 2026: 张三 1234.56 (account with a leading zero), 李四 2000.10 (his
// wife's account), 王五 800 (no account: cash), 赵六 500 with an advance of 600
// (nothing to pay), 孙八 300 on 李四's account.
struct Payday {
    // The settlement is computed once in the constructor, from the rows already in the database.
    // Wages or advances added afterwards do not reach it.
    TempDb t;
    Settlement s;
    Payday() {
        const char *names[] = {"张三", "李四", "王五", "赵六", "孙八"};
        const double wages[] = {1234.56, 2000.10, 800, 500, 300};
        // Worker ids are the index plus one, so 张三 is 1 and 孙八 is 5; the accounts and the advance
        // below rely on that.
        for (int i = 0; i < 5; ++i) {
            t.addWorker(i + 1, QString::fromUtf8(names[i]));
            t.addSalary(i + 1, QStringLiteral("2026-11-02"), QStringLiteral("件"), 1, 1, wages[i]);
        }
        BankStore bank(t.db());
        bank.setAccount({1, QStringLiteral("农行"), kZeroLed, QStringLiteral("张三")});
        bank.setAccount({2, QStringLiteral("工行"), kOther, QStringLiteral("李四妻")});
        // The holder's name is left empty here, and the lines then carry the worker's own name, as
        // the 孙八 row of the CSV shows.
        bank.setAccount({5, QStringLiteral("工行"), kOther, QString()});
        Advance a;
        a.workerId = 4;
        a.day = QDate(2026, 11, 5);
        a.amount = *Money::parse(u"600");
        NetPayStore(t.db()).addAdvance(a);
        // Must come after the advance is booked, or 赵六 would still have his 500 to be paid.
        s = SettlementStore(t.db()).settle(JobTypeNodes::All, QDate(2026, 11, 1), QDate(2026, 11, 30));
    }
    // Accounts are read again on each call, while the pay comes from the stored settlement.
    QList<Payout::Line> lines() { return Payout::lines(s, BankStore(t.db()).accounts(), QStringLiteral("11月工资")); }
};

} // namespace

// Every test builds its own temporary database, so none depends on the order they run in.
class TestPayoutFile : public QObject {
    Q_OBJECT
private slots:
    void accountsAreText() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        BankStore bank(t.db());
        // Typed in groups of four, as printed on a card; the blanks must be gone when it is read
        // back.
        bank.setAccount({1, QStringLiteral("农行"), QStringLiteral("0123 4567 8901 2345 678"), QString()});
        QCOMPARE(bank.account(1)->account, kZeroLed);
        // Saving an empty bank, account and name removes the worker's entry.
        bank.setAccount({1, QString(), QString(), QString()});
        QVERIFY(!bank.account(1));
    }

    void theCheckBeforeTheFile() {
        Payday f;
        // Only 张三 gets an earlier paid account, so he alone can appear as changed; the others have
        // nothing to compare with.
        BankStore(f.t.db()).markPaid({{1, QStringLiteral("0999")}}, QDate(2026, 10, 31));
        const Payout::Check c = Payout::check(f.s, f.lines(), BankStore(f.t.db()).lastPaidAccounts());
        QCOMPARE(c.cash, QStringList{"王五 800.00"});
        QCOMPARE(c.sameAccount, QStringList{kOther + QStringLiteral("：李四、孙八")});
        QCOMPARE(c.changed, QStringList{QStringLiteral("张三：上次 0999，现在 ") + kZeroLed});
        QCOMPARE(c.otherName, QStringList{"李四：户名是「李四妻」"});
        // 王五 is paid in cash and 赵六 nets 0, which leaves three: 1234.56 + 2000.10 + 300.00 =
        // 3534.66.
        QCOMPARE(c.fileCount, 3);
        QCOMPARE(c.fileTotal.fixed2(), QStringLiteral("3534.66"));
        QCOMPARE(c.cashTotal.fixed2(), QStringLiteral("800.00"));
        QCOMPARE(c.sheetTotal, f.s.netTotal);
        // File and cash together must make the sheet's net total: 3534.66 + 800.00 = 4334.66.
        QVERIFY(c.totalsAgree());
        QVERIFY(c.text().endsWith(QStringLiteral("相符")));
    }

    void theCsvKeepsTheDigits() {
        Payday f;
        const QByteArray csv = Payout::csv(f.lines(), Payout::builtInLayout());
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        // The first three bytes are the UTF-8 byte order mark. The empty last element comes from
        // the line break that ends the final row.
        QCOMPARE(QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n")),
                 (QStringList{"户名,账号,金额,备注", "张三," + kZeroLed + ",1234.56,11月工资",
                              "李四妻," + kOther + ",2000.10,11月工资", "孙八," + kOther + ",300.00,11月工资", ""}));
    }

    // Read back as a spreadsheet program reads it: accounts as text cells, the
    // amounts as numbers whose sum is the file's total.
    void theSpreadsheetKeepsTheDigits() {
        Payday f;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("代发.xlsx"));
        QList<PayoutColumn> columns = Payout::builtInLayout();
        // The extra column in front moves the account to C and the amount to D, the cells read
        // below.
        columns.prepend({QStringLiteral("bank"), QStringLiteral("开户行")});
        Payout::writeXlsx(path, f.lines(), columns);
        // QF_SHOTS keeps a copy to open in a spreadsheet program.
        if (!qEnvironmentVariableIsEmpty("QF_SHOTS"))
            QFile::copy(path, qEnvironmentVariable("QF_SHOTS") + QStringLiteral("/payout.xlsx"));
        const Xlsx x = readXlsx(path);
        QCOMPARE(x.cells.value(QStringLiteral("C2")).value, kZeroLed);
        // As a number the cell would lose its leading zero and the digits beyond double precision.
        QVERIFY(!x.cells.value(QStringLiteral("C2")).isNumber);
        QCOMPARE(x.cells.value(QStringLiteral("A2")).value, QStringLiteral("农行"));
        Money sum;
        for (int r = 2; r <= 4; ++r) {
            QVERIFY(x.cells.value(QStringLiteral("D%1").arg(r)).isNumber);
            // Each amount becomes Money before it is added, so binary fractions do not pile up in
            // the sum.
            sum += Money::fromDouble(x.cells.value(QStringLiteral("D%1").arg(r)).value.toDouble());
        }
        QCOMPARE(sum.fixed2(), QStringLiteral("3534.66"));
        // Row 1 is the header and rows 2 to 4 the three payees, so nothing may follow.
        QVERIFY(!x.cells.contains(QStringLiteral("A5")));
    }

    void layoutsAreKeptByName() {
        TempDb t;
        BankStore bank(t.db());
        QCOMPARE(bank.layoutNames(), QStringList{Payout::builtInName()});
        const QList<PayoutColumn> mine{{QStringLiteral("account"), QStringLiteral("卡号")},
                                       {QStringLiteral("name"), QStringLiteral("姓名")},
                                       {QStringLiteral("amount"), QStringLiteral("金额(元)")}};
        bank.saveLayout(QStringLiteral("农业银行"), mine);
        QCOMPARE(bank.layoutNames(), (QStringList{Payout::builtInName(), QStringLiteral("农业银行")}));
        QCOMPARE(bank.layout(QStringLiteral("农业银行")), mine);
        // A column key the store does not know is refused with an exception.
        QVERIFY_THROWS_EXCEPTION(DbError, bank.saveLayout(QStringLiteral("x"), {{QStringLiteral("salary"), {}}}));
        bank.removeLayout(QStringLiteral("农业银行"));
        // A name that is no longer stored yields the built-in layout, not an empty one.
        QCOMPARE(bank.layout(QStringLiteral("农业银行")), Payout::builtInLayout());
    }
};

// No widget is created here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestPayoutFile)
#include "test_payoutfile.moc"
