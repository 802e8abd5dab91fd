#pragma once

#include "data/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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
    Money amount;
};

// One summary row: the employee and the sums over the range, each one missing
// where the list leaves its cell empty.
struct SettleRow {
    int id = 0;
    QString name;
    std::optional<Money> workNum;   // 工作量: only when the sum is above 0
    std::optional<Money> basic;     // 基本工资: none when the employee has no day in the range
    std::optional<Money> rewards;   // 奖励: none when there is none
    std::optional<Money> penalties; // 扣罚: none when there is none (negative otherwise)
    std::optional<Money> pay;       // 实发工资: basic + rewards + penalties; none when exactly 0

    bool operator==(const SettleRow &) const = default;
};

// A cell's text in the lists: the general decimal form, empty for no value.
QString moneyText(const std::optional<Money> &m);

struct SettleSummary {
    QList<SettleRow> rows;
    Money total; // the sum of the amounts to pay
    // "实发合计:" and the total with two decimals.
    QString totalText() const;
};

// One row of the personal detail: 日期, 类型, 工作量, 金额, 说明.
struct DetailRow {
    QString date, kind;
    std::optional<Money> workNum; // only when above 0
    std::optional<Money> amount;  // none for a value the file holds as NULL
    QString note;
    bool operator==(const DetailRow &) const = default;
};

// Settlement over a date range (both ends included): which employees a job-type
// node lists, their sums, and the personal detail of one of them.
class SettlementStore {
public:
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
    // The same result the slow way: the listing, then one statement per employee
    // and column (1 + 4N statements), each adding up its values with the same exact
    // arithmetic. Kept to check the grouped form against.
    SettleSummary summaryStatementwise(const QString &node, const QDate &from, const QDate &to);

    // The sums of the rows in the range whose employee is gone from the register:
    // no list shows them, so the page says how much is missing.
    UnlistedWages unlisted(const QDate &from, const QDate &to);

    // The days of one employee in date order, then the rewards and penalties in date order.
    QList<DetailRow> detail(int workerId, const QDate &from, const QDate &to);

private:
    Database &m_db;
};
