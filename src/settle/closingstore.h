#pragma once

#include "data/closedperiods.h"
#include "settle/settlementstore.h"

#include <QDate>
#include <QList>
#include <optional>

class Database;

// Closing a paid period (结账) and reopening it (反结账). Closing records the
// range and every employee's settlement over it, as paid.
class ClosingStore {
public:
    explicit ClosingStore(Database &db) : m_db(db) {}

    // The closed period that is exactly this range.
    std::optional<ClosedPeriods::Period> exactly(const QDate &from, const QDate &to);
    // The closed periods sharing a day with the range, earliest first.
    QList<ClosedPeriods::Period> overlapping(const QDate &from, const QDate &to);
    // True when some day of the range has a wage row.
    bool hasWageRows(const QDate &from, const QDate &to);
    // True when every day of the range lies in a closed period.
    bool whollyClosed(const QDate &from, const QDate &to);

    // Records the range and the settlement of every employee of the register, in
    // one transaction. Throws DbError, writing nothing, when the range is empty
    // or shares a day with a closed period, and when `asked` (the settlement the
    // clerk was asked to close) is given and what would be recorded pays anyone
    // differently: another desk changed the range in between.
    ClosedPeriods::Period close(const QDate &from, const QDate &to, const std::optional<QList<SettleRow>> &asked = {});
    // Removes the period and its recorded amounts, logging the reason with the
    // amounts that were recorded. Throws DbError, writing nothing, when the
    // reason is empty (spaces only count as empty), or when asShown is given and
    // the period of that id is no longer that range (another desk reopened it
    // and closed other days, which took the id).
    void reopen(int periodId, const QString &reason, const std::optional<ClosedPeriods::Period> &asShown = {});
    // The refusal of an empty reason.
    static QString reasonMissingText();

    // The recorded rows of the given employees in the order they were recorded;
    // withGone adds the recorded rows of employees no longer in the register.
    // Amounts recorded by an earlier version in more than cents come back as the
    // cents paid.
    SettleSummary recorded(int periodId, const QList<SettleEmployee> &employees, bool withGone);

    // True when both lists pay the same money to each employee id; an employee in
    // one list only counts as paid nothing in the other, and names do not count.
    static bool sameMoney(const QList<SettleRow> &a, const QList<SettleRow> &b);
    // The names of the employees paid differently in `now` than in `shown`
    // (each figure of the row, earned to paid); onlyShown: employees `shown`
    // does not list are not compared (a list of one job type).
    static QStringList paidDifferently(const QList<SettleRow> &shown, const QList<SettleRow> &now, bool onlyShown);

private:
    Database &m_db;
};
