#pragma once

#include "data/money.h"
#include "settle/closedmark.h"
#include "settle/netpay.h"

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
    bool unreadable = false; // some amount is beyond the money range and not in the amount
};

// One summary row: the employee and the sums over the range, each one missing
// where the list leaves its cell empty. The money is what he is paid: each of
// basic, rewards and penalties rounded to cents once, the pay their sum.
struct SettleRow {
    int id = 0;
    QString name;
    std::optional<Money> workNum;   // 工作量: only when the sum is above 0 (exact, not money)
    std::optional<Money> basic;     // 基本工资: none when the employee has no day in the range
    std::optional<Money> rewards;   // 奖励: none when there is none
    std::optional<Money> penalties; // 扣罚: none when there is none (negative otherwise)
    std::optional<Money> pay;       // 实发工资: basic + rewards + penalties; none when exactly 0
    // An amount of his in the range that no money value holds (an older program or
    // an import wrote it): the sum it belongs to and his pay stay empty.
    enum Part { Basic = 1, Rewards = 2, Penalties = 4, Pay = 8, WorkNum = 16 };
    int unreadableParts = 0; // the Parts left empty for that reason
    QString unreadableDay;   // the day text of the first such amount
    bool unreadable() const { return unreadableParts != 0; }

    // From earned (pay, 应发) to paid, filled only where the settlement holds an
    // advance, a deduction or a payout remainder (Settlement::netPay). Each is
    // in cents and signed as it is added to the pay; none where it is 0.
    std::optional<Money> repay;     // 借支扣回 (negative)
    std::optional<Money> deducted;  // 代扣 (negative)
    std::optional<Money> owing;     // 欠款: the shortfall carried on less the one taken from before
    std::optional<Money> carry;     // 尾数: the remainder carried in less the one carried on
    std::optional<Money> net;       // 实发: pay + repay + deducted + owing + carry
    Money advanceBefore;            // 借支余额 before this take-back
    Money carryIn;                  // 上期尾数
    Money remainder;                // 本期尾数, carried to the next settlement
    Money owedIn;                   // 上期欠款 (positive): what he still owed, taken first
    Money owed;                     // 转下期欠款 (positive): the deductions his pay could not cover
    QList<CarrySource> carriedFrom; // the closed periods carried in, recorded at closing
    // He left on or before the range's last day: no later settlement lists him,
    // so his pay is not rounded and what he still owes is pointed out.
    bool leaving = false;
    QList<NetItem> items; // the owed taken first, the take-back, each deduction, the carried amounts
    Money advanceAfter() const { return advanceBefore + repay.value_or(Money()); }
    // What stays open after this settlement of a leaver: "借支余额 180.00 元、欠款 200.00 元";
    // empty when nothing does or he has not left.
    QString leftOpen() const;
    // Everything between earned and paid, for the checks: the damage deductions.
    Money damage() const;

    bool operator==(const SettleRow &) const = default;
};

// True when both rows pay the same: basic, rewards, penalties and pay.
bool sameMoney(const SettleRow &a, const SettleRow &b);
// True when some row takes a shortfall in or carries one on (the 欠款 column).
bool anyOwing(const QList<SettleRow> &rows);
// "张三 2012/5/2 金额超出范围，未计入合计" for the rows with an unreadable amount;
// empty when there is none.
QString unreadableNote(const QList<SettleRow> &rows);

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
    std::optional<Money> amount;  // none for a value the file holds as NULL or cannot hold
    QString note;
    bool total = false; // a row of the totals under the days and adjustments: amounts as "0.00"
    // The five texts as the list and the statement show them.
    QStringList texts() const;
    bool operator==(const DetailRow &) const = default;
};

// Everything the settlement page shows of a job-type node over a range, read from
// one state of the data: the rows in list order and their total (for a range closed
// exactly, what was recorded as paid), which figures they are, and the wages no
// row shows. The payroll sheet, the pay slips and the statement print these rows.
struct Settlement {
    QDate from, to;
    QList<SettleRow> rows;
    Money total; // the sum of the amounts to pay
    ClosedMark mark;
    UnlistedWages gone; // of deleted employees: counted for all employees of a range not recorded
    // The range holds an advance, a deduction or a payout remainder: the rows carry
    // what is paid beyond what is earned, and the sheets show 应发 … 实发.
    bool netPay = false;
    Money netTotal;     // the sum of the rows' net
    QStringList checks; // what to look at before paying (never blocking)
    // Some row takes a shortfall in or carries one on: the 欠款 column shows.
    bool owing() const;

    // "实发合计:" and the total with two decimals; "应发合计:… 实发合计:…" with net pay.
    QString totalText() const;
    // What the total needs said beside it, each note whole: amounts out of range,
    // the closed state, the wages of deleted employees.
    QStringList notes() const;
    // The total and its notes on one line, two spaces apart.
    QString labelText() const;
    QList<int> workerIds() const;
};

// The totals under an employee's detail, from his settlement row: 基本, 奖励, 扣罚
// and 实发, the last with the note.
QList<DetailRow> detailTotals(const SettleRow &sums, const QString &payNote = {});

// The lines under the totals of an employee's detail when the settlement has net
// pay: the take-back with his advance balance, each deduction, the remainders,
// and 实发.
QList<DetailRow> netDetail(const SettleRow &row);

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

    // What the page shows of the node over the range. step (optional) runs once
    // the employees are listed, before the sums.
    Settlement settle(const QString &node, const QDate &from, const QDate &to, const std::function<void()> &step = {});
    // The detail of the employee in the settlement's row: his days and adjustments,
    // then the totals in the cents of his row; a range closed exactly adds what was
    // recorded as paid and whether the rows above still give it.
    QList<DetailRow> detailOf(const Settlement &settlement, int row);

    // The days of one employee in date order, then the rewards and penalties in date
    // order. sums (optional) gets his settlement row from the same rows.
    QList<DetailRow> detail(int workerId, const QDate &from, const QDate &to, SettleRow *sums = nullptr);

private:
    Database &m_db;
};
