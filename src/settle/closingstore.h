#pragma once

#include "data/closedperiods.h"
#include "settle/settlementstore.h"

#include <QDate>
#include <QList>
#include <optional>

class Database;

// Which figures a settlement of a range shows, and how the page and the reports say so.
struct ClosedMark {
    enum Kind {
        Open,            // no day of the range is closed
        Recorded,        // exactly a closed period: what was recorded, which the rows still give
        RecordedChanged, // exactly a closed period: what was recorded, the rows now give other money
        Closed,          // inside closed periods, not one of them: the rows as they are now
        PartlyClosed,    // some days closed: the rows as they are now
    };
    Kind kind = Open;
    Money current; // RecordedChanged: the total the rows give now

    bool recorded() const { return kind == Recorded || kind == RecordedChanged; }
    // After the total of the summary: "  已结账", "  部分已结账（现在的数据）" …
    QString labelText() const;
    // On the payroll sheet and the pay slips.
    QString sheetText() const;
    // On the personal statement, whose rows are always the rows as they are now.
    QString statementText() const;
    // On the pay total under the detail.
    QString detailNote() const;
};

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
    // or shares a day with a closed period.
    ClosedPeriods::Period close(const QDate &from, const QDate &to);
    // Removes the period and its recorded amounts.
    void reopen(int periodId);

    // The recorded rows of the given employees in the order they were recorded;
    // withGone adds the recorded rows of employees no longer in the register.
    // Amounts recorded by an earlier version in more than cents come back as the
    // cents paid.
    SettleSummary recorded(int periodId, const QList<SettleEmployee> &employees, bool withGone);

    // True when both lists pay the same money to each employee id; an employee in
    // one list only counts as paid nothing in the other, and names do not count.
    static bool sameMoney(const QList<SettleRow> &a, const QList<SettleRow> &b);

private:
    Database &m_db;
};
