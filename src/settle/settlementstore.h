#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// One employee listed by the settlement page.
struct SettleEmployee {
    int id = 0;
    QString name;
    QString leftDay; // day text of a leaver's last day, empty while employed
};

// Wages in a range that belong to no employee of the register (deleted ones).
struct UnlistedWages {
    int employees = 0;
    double amount = 0.0;
};

// One summary row as the list shows it: every number already in its shown text,
// empty where the list leaves the cell empty.
struct SettleRow {
    int id = 0;
    QString name;
    QString workNum;   // 工作量: only when the sum is above 0
    QString basic;     // 基本工资: empty when the employee has no day in the range
    QString rewards;   // 奖励: empty when none
    QString penalties; // 扣罚: empty when none (negative otherwise)
    QString pay;       // 实发工资: the three texts above read back and added; empty when exactly 0

    bool operator==(const SettleRow &) const = default;
};

struct SettleSummary {
    QList<SettleRow> rows;
    double total = 0.0; // the sum of the amounts to pay
    // "实发合计:" and the total with two decimals.
    QString totalText() const;
};

// One row of the personal detail: 日期, 类型, 工作量, 金额, 说明.
struct DetailRow {
    QString date, kind, workNum, amount, note;
    bool operator==(const DetailRow &) const = default;
};

// Settlement over a date range (both ends included): which employees a job-type
// node lists, their sums, and the personal detail of one of them.
class SettlementStore {
public:
    static QString allNode();          // "全部工种"
    static QString unclassifiedNode(); // "未分类"

    explicit SettlementStore(Database &db) : m_db(db) {}

    // The job-type names in the order the table holds them.
    QStringList jobTypeNames();
    // The employees of a tree node in the order the table holds them. The two
    // special names win over a job type that happens to bear one of them.
    QList<SettleEmployee> employeesOf(const QString &node);

    // The sums of every listed employee from a few grouped queries over the range.
    // step (optional) runs once per listed employee.
    SettleSummary summarize(const QList<SettleEmployee> &employees, const QDate &from, const QDate &to,
                            const std::function<void()> &step = {});
    // Listing and grouped sums at once.
    SettleSummary summary(const QString &node, const QDate &from, const QDate &to);
    // The same result the slow way: the listing, then one single-sum statement per
    // employee and column (1 + 4N statements). Kept to check the grouped form against.
    SettleSummary summaryStatementwise(const QString &node, const QDate &from, const QDate &to);

    // The sums of the rows in the range whose employee is gone from the register:
    // no list shows them, so the page says how much is missing.
    UnlistedWages unlisted(const QDate &from, const QDate &to);

    // The days of one employee in date order, then the rewards and penalties in date order.
    QList<DetailRow> detail(int workerId, const QDate &from, const QDate &to);

private:
    Database &m_db;
};
