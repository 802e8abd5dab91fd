// The rows of the staff list, the job-type dialog's list, the reward list and the
// settlement's two lists, without a window: order, headers, numbering and what
// each row carries.
#include "adjust/rewardlistmodel.h"
#include "settle/settlementmodels.h"
#include "staff/jobtypelistmodel.h"
#include "staff/stafflistmodel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {
// Rows as shown, headers in brackets.
QStringList texts(const StaffListModel &m) {
    // Brackets make a header differ from an employee of the same name, so one list of texts checks
    // both order and kind.
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QString t = m.index(r).data().toString();
        out << (m.isHeader(r) ? QStringLiteral("[%1]").arg(t) : t);
    }
    return out;
}

// Any picture that is not null will do. A pixmap needs the application object, so this is a
// function called from the tests and not a global built before main().
QIcon picture() {
    QPixmap p(4, 4);
    p.fill(Qt::green);
    return QIcon(p);
}

// 车工 and 钳工; 赵六's job type is gone; 孙七 left.
void loadWorkshop(StaffListModel &m) {
    // First the job types, then the employees as id, name, job type id, job type name and leaving
    // date. They are out of id order on purpose of the checks: 9 is an id without a job type and 0
    // means none, two cases the list places differently.
    m.load({{1, QStringLiteral("车工")}, {2, QStringLiteral("钳工")}},
           {{3, QStringLiteral("张三"), 2, QStringLiteral("钳工"), {}},
            {1, QStringLiteral("李四"), 1, QStringLiteral("车工"), {}},
            {5, QStringLiteral("孙七"), 1, QStringLiteral("车工"), QDate(2012, 5, 20)},
            {6, QStringLiteral("赵六"), 9, QString(), {}},
            {2, QStringLiteral("王五"), 0, QString(), {}}},
           picture());
}
} // namespace

// The model testers watch a model's signals from the moment they are created, so they are set up
// before the data is loaded. In QtTest mode a broken model rule fails the running test.
class TestListModels : public QObject {
    Q_OBJECT
private slots:
    void staffListOrder_data() {
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QStringList>("rows");
        // 赵六, whose job type 9 is not in the list, stands above the first header; 王五 with 0 comes
        // under 未分类. 孙七 has a leaving date and goes under 离职员工, although he still has a job type.
        QTest::newRow("grouped") << true << QStringList{"赵六",     "[车工]", "李四",       "[钳工]", "张三",
                                                        "[未分类]", "王五",   "[离职员工]", "孙七"};
        // The group headers go to the end, where the view hides them.
        QTest::newRow("not grouped") << false << QStringList{"张三", "李四",   "赵六",   "王五",    "[离职员工]",
                                                             "孙七", "[车工]", "[钳工]", "[未分类]"};
    }
    void staffListOrder() {
        QFETCH(bool, grouped);
        QFETCH(QStringList, rows);
        StaffListModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        loadWorkshop(m);
        m.setGrouped(grouped);
        QCOMPARE(texts(m), rows);
        // Nine rows less four headers. The leaver counts as an employee.
        QCOMPARE(m.employeeCount(), 5);
        for (int r = 0; r < m.rowCount(); ++r) {
            const QModelIndex i = m.index(r);
            QCOMPARE(bool(i.flags() & Qt::ItemIsSelectable), !m.isHeader(r));
            // The leavers' header is a header but not a group header, which is why it stays in
            // place when grouping is off.
            QCOMPARE(m.isGroupHeader(r), m.isHeader(r) && i.data().toString() != QStringLiteral("离职员工"));
        }
        // Load order, wherever the rows stand.
        QStringList loadOrder;
        // The row numbers come in load order: in the grouped list 张三, 李四, 孙七, 赵六 and 王五 give 4, 2,
        // 8, 0 and 6.
        for (int row : m.employeeRows())
            loadOrder << m.index(row).data().toString();
        QCOMPARE(loadOrder, (QStringList{"张三", "李四", "孙七", "赵六", "王五"}));
    }

    void staffListRegroupingKeepsIndexesOnTheirEmployees() {
        StaffListModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        loadWorkshop(m);
        // Persistent indexes follow a row only if the model updates them when it moves rows. A
        // model reset would make them invalid and lose the view's selection and current row.
        QList<QPersistentModelIndex> held;
        for (int row : m.employeeRows())
            held << QPersistentModelIndex(m.index(row));
        m.setGrouped(false);
        m.setGrouped(true);
        m.setGrouped(false);
        const QStringList names{"张三", "李四", "孙七", "赵六", "王五"};
        for (int k = 0; k < held.size(); ++k)
            QCOMPARE(held[k].data().toString(), names[k]);
        // The third employee loaded, 孙七 with id 5.
        const QModelIndex leaver = held[2];
        QCOMPARE(leaver.data(Qt::ToolTipRole).toString(), QStringLiteral("孙七（2012/5/20离职）"));
        QCOMPARE(leaver.data(StaffListModel::IdRole).toInt(), 5);
        // The job type is still carried by the row, although it is listed under the leavers and
        // not under 车工.
        QCOMPARE(leaver.data(StaffListModel::ClassRole).toString(), QStringLiteral("车工"));
    }

    void jobTypeListNumbersItsRows() {
        // No model tester here: a removal renumbers the rows below it, which the
        // tester takes for rows that changed while they moved.
        JobTypeListModel m;
        m.load({{1, QStringLiteral("车工")}, {4, QStringLiteral("钳工")}, {2, QStringLiteral("焊工")}});
        // Takes out 车工 with id 1; the two rows left move up and are numbered 1 and 2.
        m.removeRow(0);
        const int added = m.addRow();
        m.setName(added, QStringLiteral("包装"));
        // addRow() returns the new row's position, counted from 0: after two rows that is 2, shown
        // as number 3.
        QCOMPARE(added, 2);
        QCOMPARE(m.names(), (QStringList{"钳工", "焊工", "包装"}));
        QStringList numbers;
        QList<int> ids;
        for (int r = 0; r < m.rowCount(); ++r) {
            numbers << m.index(r, JobTypeListModel::ColNumber).data().toString();
            ids << m.index(r, JobTypeListModel::ColNumber).data(JobTypeListModel::IdRole).toInt();
        }
        QCOMPARE(numbers, (QStringList{"1", "2", "3"}));
        // The shown number is the position and the id stays with the row, so the two are
        // independent. A row just added has id 0 until it is stored.
        QCOMPARE(ids, (QList<int>{4, 2, 0}));
        QCOMPARE(m.rows().last().id, 0);
    }

    void rewardListTexts() {
        RewardListModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Each entry holds its own id, the employee's id, name, amount, date and explanation. The
        // second has an empty amount and a date without leading zeros, to reach both special cases
        // below.
        m.setEntries({{7, 3, QStringLiteral("张三"), 12.5, QStringLiteral("2012-05-24"), QStringLiteral("全勤")},
                      {8, 4, QString(), QVariant(), QStringLiteral("2012-5-3"), QString()}},
                     RewardListModel::ColKind, picture());
        QStringList cells;
        for (int r = 0; r < m.rowCount(); ++r)
            for (int c = 0; c < m.columnCount(); ++c)
                cells << m.index(r, c).data().toString();
        // A missing amount is a penalty; a date that is no day text stays as stored.
        QCOMPARE(cells, (QStringList{"张三", "奖励", "2012/5/24", "12.5", "全勤", "", "扣罚", "2012-5-3", "", ""}));
        // Entry 8 belongs to employee 4; the roles keep the two ids apart.
        QCOMPARE(m.index(1, 0).data(RewardListModel::JkidRole).toInt(), 8);
        QCOMPARE(m.index(1, 0).data(RewardListModel::WorkerIdRole).toInt(), 4);
        // The picture stands in one column only.
        QVERIFY(m.index(0, RewardListModel::ColName).data(Qt::DecorationRole).isNull());
        QVERIFY(!m.index(0, RewardListModel::ColKind).data(Qt::DecorationRole).value<QIcon>().isNull());
        // A picture offered to another column is refused, not stored.
        QVERIFY(!m.setData(m.index(0, RewardListModel::ColName), picture(), Qt::DecorationRole));
    }

    void settlementListTexts() {
        SettlementSummaryModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Settlement s;
        // An amount without a value stands for nothing to show, which differs from 0. 孙八 has no
        // amounts and still gets a row.
        s.rows = {{3, QStringLiteral("张三"), Money::fromText(u"15.5"), Money::fromText(u"31"), std::nullopt,
                   Money::fromText(u"-0.5"), Money::fromText(u"30.5"), 0, QString()},
                  {9, QStringLiteral("孙八"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0,
                   QString()}};
        s.total = Money::fromText(u"30.5");
        m.setSettlement(s, picture());
        QStringList cells;
        for (int r = 0; r < m.rowCount(); ++r)
            for (int c = 0; c < m.columnCount(); ++c)
                cells << m.index(r, c).data().toString();
        // The first column is the position, 1 and 2, while the employees' ids are 3 and 9. Amounts
        // without a value become empty cells.
        QCOMPARE(cells, (QStringList{"1", "张三", "15.5", "31", "", "-0.5", "30.5", "2", "孙八", "", "", "", "", ""}));
        QCOMPARE(m.headerData(SettlementSummaryModel::ColPay, Qt::Horizontal).toString(), QStringLiteral("实发工资"));
        QCOMPARE(m.index(1, SettlementSummaryModel::ColPay).data(SettlementSummaryModel::WorkerIdRole).toInt(), 9);
        // Names and numbers on the left, figures on the right.
        for (int c = 0; c < m.columnCount(); ++c)
            QCOMPARE(bool(m.index(0, c).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight),
                     c >= SettlementSummaryModel::ColWorkNum);
        // The label writes the total with two decimals, 30.50, where the cell for the same amount
        // shows 30.5.
        QCOMPARE(m.settlement().labelText(), QStringLiteral("实发合计:30.50"));
        QVERIFY(m.index(0, SettlementSummaryModel::ColName).data(Qt::DecorationRole).isNull());
        // The number column accepts a picture, and a null icon takes the present one away.
        QVERIFY(m.setData(m.index(0, SettlementSummaryModel::ColNumber), QIcon(), Qt::DecorationRole));
        QVERIFY(m.index(0, SettlementSummaryModel::ColNumber).data(Qt::DecorationRole).value<QIcon>().isNull());
        // The tester is still attached, so emptying the list has to signal the removal properly as
        // well.
        m.clear();
        QCOMPARE(m.rowCount(), 0);

        DetailListModel d;
        QAbstractItemModelTester detailTester(&d, QAbstractItemModelTester::FailureReportingMode::QtTest);
        DetailRow day{QStringLiteral("2012/5/2"), QStringLiteral("计件"), Money::fromText(u"3"), Money::fromText(u"6"),
                      QString()};
        // The last value marks the row as a total. It has the same amount as the day above, so the
        // two forms can be compared: 6 for the day, 6.00 for the total.
        DetailRow total{QStringLiteral("基本"), QString(), std::nullopt, Money::fromText(u"6"), QString(), true};
        d.setRows({day, total}, picture());
        QStringList detail;
        for (int r = 0; r < d.rowCount(); ++r)
            for (int c = 0; c < d.columnCount(); ++c)
                detail << d.index(r, c).data().toString();
        // Totals in cents, the days in the general form.
        QCOMPARE(detail, (QStringList{"2012/5/2", "计件", "3", "6", "", "基本", "", "", "6.00", ""}));
        QCOMPARE(d.rows().size(), 2);
    }
};

// The generated main() creates the application object that the pixmaps in these tests need.
QTEST_MAIN(TestListModels)
#include "test_listmodels.moc"
