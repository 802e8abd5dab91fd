#pragma once

#include "settle/netpay.h"
#include "settle/settlementstore.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Database;

// An advance (借支) paid out to an employee.
struct Advance {
    int advId = 0;
    int workerId = 0;
    QDate day;
    Money amount;
    QString method; // 现金 or 转账
    QString note;
    bool operator==(const Advance &) const = default;
};

// A standing monthly deduction: from its first month to its last (none: open).
struct StandingDeduction {
    int dedId = 0;
    int workerId = 0;
    QString item;
    Money monthly;
    QString monthFrom, monthTo; // yyyy-MM; monthTo empty: no end
    bool damage = false;        // compensation for damage, checked against 20 %
    bool operator==(const StandingDeduction &) const = default;
};

// A one-off deduction, taken by the settlement whose range holds its day.
struct OneOffDeduction {
    int dedId = 0;
    int workerId = 0;
    QString item;
    Money amount;
    QDate day;
    bool damage = false;
    bool operator==(const OneOffDeduction &) const = default;
};

// The ledgers between earned and paid, and the arithmetic of a settlement over
// them. Repayments, deductions taken, remainders and shortfalls, and what a
// period carried in from which closed periods, are recorded only when a period
// is closed (closed_net, deduction_taken, closed_owed, carry_taken), so a
// skipped or reopened period never takes anything twice, and 反结账 gives it all back.
class NetPayStore {
public:
    explicit NetPayStore(Database &db) : m_db(db) {}

    NetPay::Settings settings();
    void setSettings(const NetPay::Settings &s);

    QList<Advance> advances(int workerId);
    // Adds one; returns its id. The day must not lie in a closed period.
    int addAdvance(const Advance &a);
    // Removes one that lies in no closed period; workerId: the employee it was
    // shown for (a number another desk gave to another's advance is refused).
    void removeAdvance(int advId, std::optional<int> shown = std::nullopt);
    // What he still owes of the advances dated up to asOf, after every closed
    // period's take-back (never below 0).
    Money balance(int workerId, const QDate &asOf);

    QList<StandingDeduction> standing(int workerId);
    // Replaces his standing deductions by these, in one transaction (new ones have id 0).
    void saveStanding(int workerId, const QList<StandingDeduction> &items);
    QList<OneOffDeduction> oneOffs(int workerId);
    int addOneOff(const OneOffDeduction &d);
    void removeOneOff(int dedId, std::optional<int> shown = std::nullopt); // as removeAdvance

    // The take-back the clerk chose for one employee over exactly this range;
    // none: the proposed one.
    std::optional<Money> repayPlan(int workerId, const QDate &from, const QDate &to);
    void setRepayPlan(int workerId, const QDate &from, const QDate &to, const std::optional<Money> &amount);

    // Fills the rows' net pay over the range from the ledgers, leaving out what the
    // closed period ownPeriod recorded (the one being closed; 0: none). True when
    // the range holds any of it; the rows are left as they were otherwise.
    bool apply(QList<SettleRow> &rows, const QDate &from, const QDate &to, int ownPeriod = 0);
    // A closed period's rows as it recorded them; true when it recorded net pay.
    bool recorded(int periodId, QList<SettleRow> &rows, const QDate &from, const QDate &to);
    // At closing, inside its transaction: what each row took and carries on.
    void record(int periodId, const QList<SettleRow> &rows);
    // At reopening, inside its transaction: the take-backs, deductions, remainders and
    // shortfalls given back.
    void forget(int periodId);

    // The checks before paying of a settlement (net pay ≤ 0, a shortfall carried on,
    // a leaver's open balances, damage above 20 %, below the minimum wage over whole
    // months), one text each; empty when the workshop uses none of it.
    QStringList checks(const Settlement &s);

private:
    Database &m_db;
};
