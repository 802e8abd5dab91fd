/*
 * Runs the day sheet against a TempDb that each test creates for itself. Most storage tests write
 * employees and salary rows, load a day into a DaySheet, change its rows in memory, save, and
 * compare the salary table through dayRows. The tests of texts, edits, sums and totals skip the
 * load and put DayRow values straight into the sheet. Slots with a _data partner run once per row
 * of that table. The unsaved flag runs through nearly all of it: a load or a successful save
 * clears it, edits set it, and a save without it writes nothing.
 */
#include "daily/daysheet.h"
#include "data/database.h"
#include "dayrows.h"
#include "staff/staffstore.h"
#include "tempdb.h"

#include <QtTest>
#include <numeric>

namespace {
// The time of day is not midnight, so the load test can see that the day text and day key use the
// date alone while loadedDate keeps the time as well.
QDateTime at(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(9, 30));
}

// The texts go in unchecked by commitEdits, and the sheet counts as unsaved afterwards, which the
// save tests rely on. The index i is the row on the sheet, not the employee id.
void setRow(DaySheet &s, int i, const QString &unt, const QString &price, const QString &qty, const QString &wage) {
    s.setDayValues(i, unt, price, qty, wage);
}

// Ids run from 1 without gaps and the sheet keeps the order of writing, so after a load row i
// belongs to employee i + 1. The save tests address their rows that way.
void addWorkers(TempDb &t, int count) {
    for (int id = 1; id <= count; ++id)
        t.addWorker(id, QStringLiteral("员工%1").arg(id));
}

// A one-employee sheet without a database behind it.
void oneRow(DaySheet &s, const QStringList &values) {
    // The list order is billing method, price, quantity, wage, default method, default price.
    // QStringList::value gives an empty string past the end, so a list of four texts leaves the
    // row without defaults.
    DayRow r;
    r.WorkerId = 1;
    r.WorkerName = QStringLiteral("甲");
    r.theUnt = values.value(0);
    r.Salary_Unt = values.value(1);
    r.WorkNum = values.value(2);
    r.Salary_Day = values.value(3);
    r.DefUnt = values.value(4);
    r.DefSalary = values.value(5);
    // Assigning the rows directly bypasses the sheet's own setters and leaves the unsaved flag
    // clear. The tests that check the flag afterwards depend on this.
    s.rows = {r};
}

// Rows with these day wages and nothing else.
void wages(DaySheet &s, const QStringList &texts) {
    // Starts from no rows so that one sheet can be refilled several times in a test without adding
    // to the earlier total.
    s.rows.clear();
    for (const QString &w : texts) {
        DayRow r;
        r.Salary_Day = w;
        s.rows.append(r);
    }
}
} // namespace

// Qt Test calls the private slots by name through the meta-object, so a new test needs no
// registration beyond its declaration here. A slot named like a test plus _data only supplies the
// table for it.
class TestDaySheet : public QObject {
    Q_OBJECT
private slots:
    // Covers what a load reads: employees in stored order, their job type names, the values of the
    // day itself, and the defaults taken from an employee's last salary row on whatever day that
    // was.
    void loadsEmployeesDayValuesAndDefaults() {
        TempDb t;
        t.addClass(1, QStringLiteral("车工"));
        t.addClass(2, QStringLiteral("钳工"));
        // Written out of id order: the sheet follows the order of the file.
        t.addWorker(3, QStringLiteral("张三"), 1);
        t.addWorker(1, QStringLiteral("李四"), 2);
        t.addWorker(2, QStringLiteral("王五"), 9); // job type deleted
        t.addWorker(4, QStringLiteral("赵六"));
        t.addWorker(5, QStringLiteral("孙七"));
        t.addSalary(3, QStringLiteral("2012-05-01"), QStringLiteral("件"), 2, 10, 20);
        t.addSalary(3, QStringLiteral("2012-05-30"), QStringLiteral("米"), 3, 0, 0); // after the sheet's date
        t.addSalary(1, QStringLiteral("2012-05-24"), QStringLiteral("件"), 1.5, 4, 6);
        t.addSalary(1, QStringLiteral("2012-05-24"), QStringLiteral("箱"), 2, 5, 10); // same day: the later wins
        t.addSalary(2, QStringLiteral("2012-04-01"), QStringLiteral("件"), 7, 1, 7);
        t.addSalary(2, QStringLiteral("2012-05-24"), QStringLiteral("月固定工资"), 0, 0, 100);
        t.addSalary(5, QStringLiteral("2012-06-01"), QStringLiteral(""), 8, 1, 8);
        t.addSalary(99, QStringLiteral("2012-05-24"), QStringLiteral("件"), 1, 1, 1); // no such employee

        DaySheet s(t.db());
        // Set beforehand so that the check after the load proves that loading clears the flag, not
        // just that a new sheet starts clear.
        s.markUnsaved();
        s.load(at(2012, 5, 24));
        QCOMPARE(s.dayText(), QStringLiteral("2012-05-24"));
        // The key is the date as digits: 2012 * 10000 + 5 * 100 + 24 = 20120524.
        QCOMPARE(s.dayKey(), 20120524);
        QCOMPARE(s.loadedDate(), at(2012, 5, 24));
        QVERIFY(!s.isUnsaved());
        QCOMPARE(s.workerNum(), 5);
        QCOMPARE(s.workerIds(), QList<int>({3, 1, 2, 4, 5}));
        QCOMPARE(s.column(&DayRow::WorkerName), QStringList({"张三", "李四", "王五", "赵六", "孙七"}));
        // A job type id without a matching class, such as 9, gives the same empty name as an
        // employee without a job type.
        QCOMPARE(s.column(&DayRow::WorkerClass), QStringList({"车工", "钳工", "", "", ""}));
        QCOMPARE(s.column(&DayRow::theUnt), QStringList({"", "箱", "月固定工资", "", ""}));
        // Empty and "0" mean different things here. Employee 3 has no row on this day and gets
        // empty texts; employee 2 has a row that stores 0 and gets "0".
        QCOMPARE(s.column(&DayRow::Salary_Unt), QStringList({"", "2", "0", "", ""}));
        QCOMPARE(s.column(&DayRow::WorkNum), QStringList({"", "5", "0", "", ""}));
        QCOMPARE(s.column(&DayRow::Salary_Day), QStringList({"", "10", "100", "", ""}));
        // The defaults may come from after the sheet's date: employee 3 gets 米 at 3 from
        // 2012-05-30, not 件 at 2 from 2012-05-01. Employee 5's later row has no billing method but
        // still supplies the price 8.
        QCOMPARE(s.column(&DayRow::DefUnt), QStringList({"米", "箱", "月固定工资", "", ""}));
        QCOMPARE(s.column(&DayRow::DefSalary), QStringList({"3", "2", "0", "", "8"}));

        // Collects the employee ids that a node of the job type list would show, in sheet order.
        const auto listed = [&](const QString &node) {
            QList<int> ids;
            for (int i = 0; i < s.workerNum(); ++i) {
                if (s.listedUnder(i, node))
                    ids << s.rows[i].WorkerId;
            }
            return ids;
        };
        // The first node takes in everyone. The last, for the unclassified, must include employee
        // 2, whose job type no longer exists, or he would be found under no job type at all.
        QCOMPARE(listed(QStringLiteral("全部工种")), QList<int>({3, 1, 2, 4, 5}));
        QCOMPARE(listed(QStringLiteral("车工")), QList<int>({3}));
        QCOMPARE(listed(QStringLiteral("未分类")), QList<int>({2, 4, 5}));
    }

    void noEmployeesGiveAnEmptySheet() {
        TempDb t;
        // A salary row for the day whose employee does not exist must not create a row on the
        // sheet.
        t.addSalary(1, QStringLiteral("2012-05-24"), QStringLiteral("件"), 1, 1, 1);
        DaySheet s(t.db());
        s.load(at(2012, 5, 24));
        QCOMPARE(s.workerNum(), 0);
        QCOMPARE(s.totalText(), QStringLiteral("当天合计：0.00"));
        QVERIFY(s.rowsToSave().isEmpty());
    }

    // The rule behind the table: an empty or "0" price gives way to the default price, and a text
    // of exactly "0" is shown as empty for price, quantity and wage. Text such as "0.0" or "10."
    // stays as typed.
    void shownTexts_data() {
        QTest::addColumn<QStringList>("values"); // unt, price, quantity, wage, default unt, default price
        QTest::addColumn<QStringList>("shown");  // unt, price, quantity, wage
        QTest::newRow("own values") << QStringList{"件", "2", "5", "10", "米", "3"}
                                    << QStringList{"件", "2", "5", "10"};
        QTest::newRow("defaults stand in") << QStringList{"", "", "", "", "米", "3"} << QStringList{"米", "3", "", ""};
        QTest::newRow("stored zeros") << QStringList{"件", "0", "0", "0", "米", "3"} << QStringList{"件", "3", "", ""};
        QTest::newRow("zero default price") << QStringList{"", "0", "", "", "米", "0"} << QStringList{"米", "", "", ""};
        QTest::newRow("fixed wage") << QStringList{"月固定工资", "0", "0", "2500", "", ""}
                                    << QStringList{"月固定工资", "", "", "2500"};
        QTest::newRow("typed decimals") << QStringList{"件", "0.5", "10.", "0.0", "", ""}
                                        << QStringList{"件", "0.5", "10.", "0.0"};
    }
    // Which piece-rate rows the save asks about: a wage that is neither the exact
    // product nor that product in whole cents.
    void wageMismatches_data() {
        // The product 25.75 * 8.5 is 218.875, which rounds half up to 218.88. Both pass, while
        // 218.87, the result of cutting off the last digit, is asked about. Fixed wages and rows
        // without a quantity have no product to compare with and are passed over.
        QTest::addColumn<QStringList>("values"); // 计价方式, 单价, 工作量, 今日工资
        QTest::addColumn<bool>("asked");
        QTest::newRow("exact product") << QStringList{"件", "25.75", "8.5", "218.875"} << false;
        QTest::newRow("product in cents") << QStringList{"件", "25.75", "8.5", "218.88"} << false;
        QTest::newRow("a cent off") << QStringList{"件", "25.75", "8.5", "218.87"} << true;
        QTest::newRow("typo") << QStringList{"件", "2.91", "7", "209.52"} << true;
        QTest::newRow("empty wage") << QStringList{"件", "2.5", "4", ""} << true;
        QTest::newRow("fixed wage") << QStringList{"月固定工资", "0", "0", "100"} << false;
        QTest::newRow("no quantity") << QStringList{"件", "2.5", "", "7"} << false;
    }
    void wageMismatches() {
        QFETCH(QStringList, values);
        QFETCH(bool, asked);
        TempDb t;
        DaySheet s(t.db());
        oneRow(s, values);
        QCOMPARE(!s.wageMismatches().isEmpty(), asked);
    }

    void shownTexts() {
        QFETCH(QStringList, values);
        QFETCH(QStringList, shown);
        TempDb t;
        DaySheet s(t.db());
        oneRow(s, values);
        QCOMPARE(QStringList({s.shownUnt(0), s.shownPrice(0), s.shownQuantity(0), s.shownWage(0)}), shown);
    }

    // A commit compares the editors with the texts shown, not with the stored values. If nothing
    // differs the row is left alone; if one text differs, all four are taken over. The newChoice
    // column is independent of changed: it tells whether the billing method was missing from the
    // choices.
    void commitEdits_data() {
        QTest::addColumn<QStringList>("values"); // unt, price, quantity, wage, default unt, default price
        QTest::addColumn<QStringList>("edited"); // the editors' texts: unt, price, quantity, wage
        QTest::addColumn<QStringList>("after");  // the row's values after the commit
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("newChoice");
        QTest::addColumn<bool>("refused");
        // A number of 400 nines is well-formed but exceeds the range of a double, which ends near
        // 1.8e308, so checking the characters alone would let it through.
        const QString digits400 = QStringLiteral("9").repeated(400);
        // Looking at a row must not turn its defaults into values. Otherwise the next save would
        // write a salary row for an employee who has none on that day.
        QTest::newRow("defaults left alone") << QStringList{"", "", "", "", "米", "3"} << QStringList{"米", "3", "", ""}
                                             << QStringList{"", "", "", ""} << false << false << false;
        QTest::newRow("defaults taken over")
            << QStringList{"", "", "", "", "米", "3"} << QStringList{"米", "3", "4", ""}
            << QStringList{"米", "3", "4", ""} << true << false << false;
        // The editors show the zeros as empty, so empty editors count as unchanged and the stored
        // "0" texts survive.
        QTest::newRow("stored zeros shown empty")
            << QStringList{"米", "0", "0", "0", "", ""} << QStringList{"米", "", "", ""}
            << QStringList{"米", "0", "0", "0"} << false << false << false;
        QTest::newRow("fixed wage") << QStringList{"米", "2", "5", "10", "", ""}
                                    << QStringList{"月固定工资", "", "", "10"}
                                    << QStringList{"月固定工资", "", "", "10"} << true << false << false;
        // What was committed stays on screen as typed: no default price next to the fixed wage.
        QTest::newRow("fixed wage over a default price")
            << QStringList{"", "", "", "", "件", "2.5"} << QStringList{"月固定工资", "", "", "3000"}
            << QStringList{"月固定工资", "", "", "3000"} << true << false << false;
        QTest::newRow("typed zero") << QStringList{"米", "2", "5", "", "", ""} << QStringList{"米", "2", "0", ""}
                                    << QStringList{"米", "2", "0", ""} << true << false << false;
        QTest::newRow("new method") << QStringList{"米", "2", "5", "10", "", ""} << QStringList{"箱", "2", "5", "10"}
                                    << QStringList{"箱", "2", "5", "10"} << true << true << false;
        QTest::newRow("new method, case kept")
            << QStringList{"米", "2", "", "", "", ""} << QStringList{"Kg", "2", "", ""}
            << QStringList{"Kg", "2", "", ""} << true << true << false;
        // The shown default 箱 is not among the choices, so it is reported as new although the row
        // itself does not change.
        QTest::newRow("unchanged new method")
            << QStringList{"", "", "", "", "箱", "1"} << QStringList{"箱", "1", "", ""} << QStringList{"", "", "", ""}
            << false << true << false;
        QTest::newRow("empty method") << QStringList{"米", "2", "", "", "", ""} << QStringList{"", "2", "", ""}
                                      << QStringList{"", "2", "", ""} << true << false << false;
        QTest::newRow("lone point") << QStringList{"米", "2", "", "", "", ""} << QStringList{"米", "2", ".", ""}
                                    << QStringList{"米", "2", ".", ""} << true << false << false;
        // Refused: the row keeps its values and the flag its state.
        QTest::newRow("400 digits") << QStringList{"米", "2", "5", "", "", ""} << QStringList{"箱", "2", digits400, ""}
                                    << QStringList{"米", "2", "5", ""} << false << false << true;
        // These refused rows bring along the unknown method 箱 as well, so they also show that a
        // refusal happens before the choice is added.
        QTest::newRow("minus") << QStringList{"米", "2", "5", "", "", ""} << QStringList{"箱", "2", "-5", ""}
                               << QStringList{"米", "2", "5", ""} << false << false << true;
        QTest::newRow("exponent") << QStringList{"米", "2", "5", "", "", ""} << QStringList{"箱", "1e5", "5", ""}
                                  << QStringList{"米", "2", "5", ""} << false << false << true;
        QTest::newRow("letters in the wage")
            << QStringList{"米", "2", "5", "", "", ""} << QStringList{"箱", "2", "5", "1,5x"}
            << QStringList{"米", "2", "5", ""} << false << false << true;
    }
    void commitEdits() {
        QFETCH(QStringList, values);
        QFETCH(QStringList, edited);
        QFETCH(QStringList, after);
        QFETCH(bool, changed);
        QFETCH(bool, newChoice);
        QFETCH(bool, refused);
        TempDb t;
        // Written before the sheet is created, this makes 米 a known choice without a load. The
        // expected newChoice values rest on it: 米 is never new, 箱 and Kg are.
        t.addSalary(1, QStringLiteral("2012-05-01"), QStringLiteral("米"), 1, 1, 1);
        DaySheet s(t.db());
        oneRow(s, values);
        const DaySheet::DayTexts texts{edited[0], edited[1], edited[2], edited[3]};
        // Declared outside the try because the checks below also run for refused rows, where
        // commitEdits throws and assigns nothing.
        DaySheet::CommitResult result;
        try {
            result = s.commitEdits(0, texts);
            QVERIFY(!refused);
        } catch (const std::runtime_error &e) {
            QVERIFY2(refused, e.what());
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("不是有效的数字")));
        }
        QCOMPARE(result.changed, changed);
        QCOMPARE(result.newChoice, newChoice);
        QCOMPARE(s.isUnsaved(), changed);
        const DayRow &r = s.rows[0];
        QCOMPARE(QStringList({r.theUnt, r.Salary_Unt, r.WorkNum, r.Salary_Day}), after);
        // An accepted method must be offered from now on, an empty one must not appear as a
        // choice, and a refused edit must not leave its method behind.
        QCOMPARE(s.billingChoices().contains(edited[0]), !edited[0].isEmpty() && !refused);
        // Skipped for refused edits, where the row goes on showing its old values instead of the
        // typed ones.
        if (changed)
            QCOMPARE(s.shownTexts(0), texts);
    }

    void billingChoicesStartWithTheFixedWage() {
        TempDb t;
        t.addWorker(1, QStringLiteral("甲"));
        DaySheet s(t.db());
        s.load(at(2012, 5, 24));
        QCOMPARE(s.billingChoices(), QStringList({"月固定工资"}));

        // The second 件 and the fixed wage, which already stands first, add nothing. The null and
        // the empty string fall together into one empty choice, placed where the null was written,
        // between 件 and 米.
        for (const char *unt : std::initializer_list<const char *>{"件", "月固定工资", nullptr, "米", "件", ""})
            t.addSalary(1, QStringLiteral("2012-05-01"), unt ? QString::fromUtf8(unt) : QString(), 1, 1, 1);
        s.load(at(2012, 5, 24));
        // One empty choice for the rows without a billing method, in the order first written.
        QCOMPARE(s.billingChoices(), QStringList({"月固定工资", "件", "", "米"}));
        // Only 箱 is new and goes to the end; 件 and the null string are already there and must not
        // be listed twice.
        s.addBillingChoice(QStringLiteral("箱"));
        s.addBillingChoice(QStringLiteral("件"));
        s.addBillingChoice(QString());
        QCOMPARE(s.billingChoices(), QStringList({"月固定工资", "件", "", "米", "箱"}));
        // Gone with the next load unless saved.
        s.load(at(2012, 5, 24));
        QCOMPARE(s.billingChoices(), QStringList({"月固定工资", "件", "", "米"}));
    }

    // Follows one save through its cases: an untouched row, two stored rows replaced by one, new
    // rows with empty fields, an employee with defaults only, and a row of someone not on the
    // sheet.
    void saveMakesTheDayHoldTheSheet() {
        TempDb t;
        addWorkers(t, 5);
        const QString day = QStringLiteral("2012-05-24");
        t.addSalary(1, day, QStringLiteral("件"), 2, 3, 6);
        t.addSalary(2, day, QStringLiteral("件"), 1, 1, 1);
        t.addSalary(2, day, QStringLiteral("米"), 1, 2, 2); // twice on one day
        t.addSalary(9, day, QStringLiteral("件"), 1, 1, 1); // an employee deleted since: his row stays
        t.addSalary(5, QStringLiteral("2012-05-23"), QStringLiteral("米"), 4, 4, 16);

        DaySheet s(t.db());
        s.load(at(2012, 5, 24));
        QVERIFY(!s.save()); // nothing changed: nothing written
        QCOMPARE(t.count(QStringLiteral("salary")), 5);

        // Row 1 is employee 2, who has two salary rows on this day. After the save a single one is
        // left, with the empty price and quantity stored as 0.
        setRow(s, 1, QStringLiteral("月固定工资"), "", "", QStringLiteral("150"));
        setRow(s, 2, QStringLiteral("件"), "", "", "");                               // a billing method alone
        setRow(s, 3, QString(), QStringLiteral("."), QStringLiteral("4"), QString()); // a lone point is 0
        QVERIFY(s.isUnsaved());
        QVERIFY(s.save());
        QVERIFY(!s.isUnsaved());
        // Each text is id:method:price:quantity:wage, so the missing billing method of employee 4
        // leaves two colons side by side.
        QCOMPARE(dayRows(t, day),
                 QStringList({"1:件:2:3:6", "2:月固定工资:0:0:150", "3:件:0:0:0", "4::0:4:0", "9:件:1:1:1"}));
        // Defaults shown but never committed write nothing; other days stay.
        QCOMPARE(dayRows(t, QStringLiteral("2012-05-23")), QStringList({"5:米:4:4:16"}));

        s.load(at(2012, 5, 24));
        QCOMPARE(s.column(&DayRow::theUnt), QStringList({"件", "月固定工资", "件", "", ""}));
        // Empty fields come back as "0" once saved, as in rows 2 and 3. Employee 5 still has an
        // empty wage because no row was written for him.
        QCOMPARE(s.column(&DayRow::Salary_Day), QStringList({"6", "150", "0", "0", ""}));
        QCOMPARE(s.rows[4].DefUnt, QStringLiteral("米"));
    }

    // A whole workshop's day: more changed, new and removed rows than one
    // statement takes on the server; the rows kept stay where they were.
    void bigSaveWritesEveryRowInOrder() {
        TempDb t;
        addWorkers(t, 450);
        const QString day = QStringLiteral("2012-05-24");
        // The first 210 employees already have a row, so the save changes 210 rows and adds 240.
        for (int id = 1; id <= 210; ++id)
            t.addSalary(id, day, QStringLiteral("件"), 1, 1, 1);
        for (int id = 1001; id <= 1250; ++id) // employees deleted since: their rows stay
            t.addSalary(id, day, QStringLiteral("件"), 1, 1, 1);
        DaySheet s(t.db());
        s.load(at(2012, 5, 24));
        QStringList expected;
        for (int i = 0; i < 450; ++i) {
            // Halves are exact in binary and every number here has few digits, so the texts
            // compare reliably. For i = 0 the price is 0.5 and the wage 2 * 0.5 = 1, giving
            // "1:米:0.5:2:1".
            const QString price = QString::number(i + 0.5);
            setRow(s, i, QStringLiteral("米"), price, QStringLiteral("2"), QString::number(2 * (i + 0.5)));
            expected << QStringLiteral("%1:米:%2:2:%3").arg(i + 1).arg(i + 0.5).arg(2 * (i + 0.5));
        }
        for (int id = 1001; id <= 1250; ++id)
            expected << QStringLiteral("%1:件:1:1:1").arg(id);
        QVERIFY(s.save());
        QCOMPARE(dayRows(t, day), expected);
        // The listing above is in id order and cannot show where rows stand in the table, so this
        // reads them by rowid. Employees 1 to 210 come first and the added 211 to 450 follow in
        // sheet order; the ids from 1001 up lie between them and are filtered out.
        QSqlQuery q =
            t.db().exec(QStringLiteral("SELECT id FROM salary WHERE day = ? AND id <= 450 ORDER BY rowid"), {day});
        QList<int> order;
        while (q.next())
            order << q.value(0).toInt();
        QList<int> ids(450);
        std::iota(ids.begin(), ids.end(), 1);
        QCOMPARE(order, ids);
    }

    // An employee deleted keeps his wages (the settlement still counts them): a
    // save of one of his days replaces the rows of the employees on the sheet only.
    void saveKeepsTheDaysOfDeletedEmployees() {
        TempDb t;
        addWorkers(t, 3);
        const QString day = QStringLiteral("2012-05-24");
        t.addSalary(1, day, QStringLiteral("件"), 2, 3, 6);
        t.addSalary(2, day, QStringLiteral("件"), 1, 5, 5);
        t.addSalary(3, day, QStringLiteral("米"), 4, 2, 8);
        t.addSalary(3, QStringLiteral("2012-05-25"), QStringLiteral("米"), 4, 1, 4);
        StaffStore(t.db()).deleteWorkers({3});

        DaySheet s(t.db());
        s.load(at(2012, 5, 24));
        QCOMPARE(s.workerIds(), QList<int>({1, 2}));
        setRow(s, 0, QStringLiteral("件"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"));
        // The argument is a list of row indexes, not ids: row 1 is employee 2, whose salary row
        // the save then removes.
        s.clearRows({1});
        QVERIFY(s.save());
        QCOMPARE(dayRows(t, day), QStringList({"1:件:2:4:8", "3:米:4:2:8"}));
        QCOMPARE(dayRows(t, QStringLiteral("2012-05-25")), QStringList({"3:米:4:1:4"}));
    }

    void clearThenSaveRemovesTheRow() {
        TempDb t;
        t.addWorker(1, QStringLiteral("甲"));
        // This older row plays no part until the newer one is gone; then it becomes the source of
        // the defaults.
        t.addSalary(1, QStringLiteral("2012-05-20"), QStringLiteral("米"), 3, 1, 3);
        t.addSalary(1, QStringLiteral("2012-05-24"), QStringLiteral("件"), 2, 5, 10);
        DaySheet s(t.db());
        s.load(at(2012, 5, 24));
        QCOMPARE(s.shownUnt(0), QStringLiteral("件"));
        s.clearRows({0});
        QVERIFY(s.isUnsaved());
        // A cleared row shows no defaults either, so the user sees it empty until the next load.
        QCOMPARE(QStringList({s.shownUnt(0), s.shownPrice(0), s.shownQuantity(0), s.shownWage(0)}),
                 QStringList({"", "", "", ""}));
        QVERIFY(s.save());
        QVERIFY(dayRows(t, QStringLiteral("2012-05-24")).isEmpty());
        s.load(at(2012, 5, 24));
        // With the row of the 24th deleted, the reload falls back to 米 at 3 from the 20th as
        // defaults. The quantity has no default and stays empty.
        QCOMPARE(QStringList({s.shownUnt(0), s.shownPrice(0), s.shownQuantity(0)}), QStringList({"米", "3", ""}));
    }

    // The wage must be the exact decimal product, not rounded to cents: 0.045 * 1111 = 49.995.
    // Plain double arithmetic would turn 0.1 * 3 into 0.30000000000000004. A computed row
    // overwrites the wage it had, while a skipped row keeps it.
    void calculate_data() {
        QTest::addColumn<QStringList>("values"); // unt, price, quantity, wage
        QTest::addColumn<QString>("wage");
        QTest::addColumn<bool>("computed");
        QTest::newRow("12.5 x 3") << QStringList{"件", "12.5", "3", ""} << "37.5" << true;
        QTest::newRow("2.5 x 4") << QStringList{"件", "2.5", "4", "1"} << "10" << true;
        QTest::newRow("0.1 x 3") << QStringList{"件", "0.1", "3", ""} << "0.3" << true;
        QTest::newRow("0.045 x 1111 exactly") << QStringList{"件", "0.045", "1111", ""} << "49.995" << true;
        QTest::newRow("1.15 x 3 exactly") << QStringList{"件", "1.15", "3", ""} << "3.45" << true;
        QTest::newRow("lone point") << QStringList{"件", ".", "3", "9"} << "0" << true;
        QTest::newRow("fixed wage") << QStringList{"月固定工资", "5", "3", "100"} << "100" << false;
        QTest::newRow("no quantity") << QStringList{"件", "5", "", "7"} << "7" << false;
        QTest::newRow("no price") << QStringList{"件", "", "3", ""} << "" << false;
        // With the unit price the grid shows: the default standing in for a stored 0.
        QTest::newRow("stored 0, default shown") << QStringList{"件", "0", "3", "", "件", "2"} << "6" << true;
        QTest::newRow("no price, default shown") << QStringList{"件", "", "3", "", "件", "2"} << "6" << true;
        QTest::newRow("no billing method") << QStringList{"", "5", "3", ""} << "" << false;
    }
    void calculate() {
        QFETCH(QStringList, values);
        QFETCH(QString, wage);
        QFETCH(bool, computed);
        TempDb t;
        DaySheet s(t.db());
        oneRow(s, values);
        // The result lists the indexes of the rows that got a computed wage; a row without a
        // quantity, a price or a billing method, or with the fixed wage, is left out.
        QCOMPARE(s.calculateRows({0}), computed ? QList<int>{0} : QList<int>{});
        QCOMPARE(s.rows[0].Salary_Day, wage);
        QVERIFY(s.isUnsaved()); // set whenever rows were given
    }

    // The counterpart to the check in calculate: with an empty list of rows, neither calculating
    // nor clearing may mark the sheet as unsaved.
    void calculateWithoutRowsLeavesTheFlag() {
        TempDb t;
        DaySheet s(t.db());
        oneRow(s, {"件", "2", "3", ""});
        QVERIFY(s.calculateRows({}).isEmpty());
        s.clearRows({});
        QVERIFY(!s.isUnsaved());
    }

    void totalAddsEveryDayWage() {
        TempDb t;
        DaySheet s(t.db());
        QCOMPARE(s.totalText(), QStringLiteral("当天合计：0.00"));
        // Empty texts and a lone point count as 0, so the sum is 37.5 + 100 + 0.006 = 137.506,
        // shown as 137.51.
        wages(s, {"37.5", "", "100", ".", "0.006"});
        QCOMPARE(s.totalText(), QStringLiteral("当天合计：137.51"));
        // Half up on the exact sum: 49.995 is 50.00, 0.7 + 0.1 - 0.8 no "-0.00".
        wages(s, {"49.995"});
        QCOMPARE(s.totalText(), QStringLiteral("当天合计：50.00"));
        // Rounding belongs after the addition: 1.005 + 8.345 + 0.3 = 9.65. Rounding each wage
        // first would give 1.01 + 8.35 + 0.3 = 9.66.
        wages(s, {"1.005", "8.345", "0.1", "0.1", "0.1"});
        QCOMPARE(s.totalText(), QStringLiteral("当天合计：9.65"));
    }

    // Each pass blocks one kind of statement. The sheet below needs all three, so every pass
    // reaches the blocked one, and the other two must not leave a trace.
    void failedSaveKeepsTheDay_data() {
        QTest::addColumn<QString>("failing");
        QTest::newRow("insert") << "INSERT";
        QTest::newRow("update") << "UPDATE";
        QTest::newRow("delete") << "DELETE";
    }
    void failedSaveKeepsTheDay() {
        QFETCH(QString, failing);
        TempDb t;
        addWorkers(t, 3);
        const QString day = QStringLiteral("2012-05-24");
        t.addSalary(1, day, QStringLiteral("件"), 2, 3, 6);
        t.addSalary(3, day, QStringLiteral("米"), 1, 1, 1);
        // Makes statements of the chosen kind on the salary table fail with this message, which
        // the DbError caught below has to carry.
        t.refuse(QStringLiteral("refuse"), failing, QStringLiteral("salary"), QString(),
                 QStringLiteral("disk is full"));
        DaySheet s(t.db());
        s.load(at(2012, 5, 24));
        setRow(s, 0, QStringLiteral("件"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8")); // update
        setRow(s, 1, QStringLiteral("件"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")); // insert
        s.clearRows({2});                                                                                  // delete
        try {
            s.save();
            // Reached only if save returns without throwing; QFAIL records the failure and leaves
            // the test.
            QFAIL("the save should have failed");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("disk is full")), qPrintable(e.message()));
        }
        // The flag has to survive the failure, because a save on a sheet without changes returns
        // false and writes nothing, and the retry below would then be lost.
        QVERIFY(s.isUnsaved());
        // The day is exactly as before, so the save takes effect as a whole or not at all. The
        // transaction must be closed too, or later work on the connection would run inside it.
        QCOMPARE(dayRows(t, day), QStringList({"1:件:2:3:6", "3:米:1:1:1"}));
        QVERIFY(!t.db().inTransaction());
        // Once the cause is gone the same sheet saves.
        t.dropRefusal(QStringLiteral("refuse"), QStringLiteral("salary"));
        QVERIFY(s.save());
        QCOMPARE(dayRows(t, day), QStringList({"1:件:2:4:8", "2:件:1:1:1"}));
    }
};

// This main creates a QCoreApplication, so the tests run without a display. The include after it
// brings in the moc output, needed because the Q_OBJECT class is defined in a source file instead
// of a header.
QTEST_GUILESS_MAIN(TestDaySheet)
#include "test_daysheet.moc"
