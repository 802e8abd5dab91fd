#pragma once

#include "data/dberror.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Database;

// The day's rows were saved by another desk after this sheet loaded them, or
// the employees it shows were deleted or changed there.
class DayChangedError : public DbError {
public:
    enum What { Rows, Employees };
    explicit DayChangedError(const QString &dayText, What what = Rows);
    What kind() const { return m_what; }

private:
    What m_what;
};

// The statements of the day page: the employees, one day's rows, each employee's
// latest row, the billing methods in use, and the save of one day.
class DayStore {
public:
    struct Employee {
        int id = 0;
        QString name;
        QString className; // empty when the job type names no row of worker_class
    };
    // The two ends of an amount's way between the sheet and the file, exact both
    // ways: a stored number as the decimal text it was written as (general
    // form, NULL as ""), and a decimal text as the number the file keeps (the
    // double nearest it, "" and "." as 0). A typed amount comes back as typed.
    static QString amountText(const QVariant &stored);
    static double storedAmount(const QString &text);

    // A stored row as texts: amounts as amountText() gives them.
    struct DayValues {
        int id = 0;
        QString unt, salaryUnt, workNum, salaryDay;
    };
    struct Latest {
        QString unt, salaryUnt;
    };
    // A row of an earlier day. Its amounts as stored (amountText() gives their
    // texts): thousands are read for the warnings, and few of them are shown.
    struct PastRow {
        int ord = 0; // the day key, yyyymmdd
        QString unt;
        QVariant salaryUnt, workNum, salaryDay;
        QDate date() const { return QDate(ord / 10000, ord / 100 % 100, ord % 100); }
    };
    struct SalaryRow {
        int id = 0;
        QString unt;
        double salaryUnt = 0, workNum = 0, salaryDay = 0;
    };

    explicit DayStore(Database &db) : m_db(db) {}

    // The job-type names in the order the database returns them.
    QStringList jobTypes();
    // Every employee once, in the order the database returns them. With a day
    // text, leavers drop out from the day after their last day, unless that day
    // holds a row of theirs (a save must not lose it).
    QList<Employee> employees(const QString &dayText = QString());
    // The rows of one day in the order the database returns them.
    QList<DayValues> dayRows(const QString &dayText);
    // Per employee id: billing method and unit price of the row with the greatest
    // day key; of two rows with that key the later written one.
    QHash<int, Latest> latestRows();
    // Per employee id: his rows with a day key below dayKey, the latest first (of
    // two with one key the later written first), at most `perEmployee` of them.
    // Read along salary(id, ord), a few entries per employee whatever the years kept.
    QHash<int, QList<PastRow>> rowsBefore(int dayKey, int perEmployee);
    // The latest day before dayText on which anybody has a row; "" when none.
    QString previousWorkingDay(const QString &dayText);
    // Every distinct billing method of salary, in the order first written.
    QStringList billingMethods();
    // A fingerprint of the day's stored rows and of the employees the sheet
    // shows (an id deleted and given to a new employee counts as a change),
    // taken when the day is loaded.
    QByteArray dayStamp(const QString &dayText, const QList<int> &employees);
    // Makes the rows of dayText of the given employees exactly `rows` (one per
    // entry), in one transaction; rows of other employees (deleted ones, say)
    // stay as they are. No employees given: those of `rows`. On failure the day
    // keeps the rows it had and the error is thrown on. With the stamp of the
    // load, a day that another desk saved since, or whose employees it changed,
    // throws DayChangedError and nothing is written. A day of a closed period is
    // refused with DbError before anything is written. Returns the stamp of the
    // saved day.
    // alsoWrite, when given, runs inside the same transaction after the checks
    // and before the rows are written (the day's work lines).
    QByteArray saveDay(const QString &dayText, int dayKey, const QList<SalaryRow> &rows,
                       const QByteArray &expectedStamp = QByteArray(), QList<int> employees = {},
                       const std::function<void()> &alsoWrite = {});
    // Throws DbError naming the period when the day lies in a closed one.
    void ensureOpen(const QString &dayText);

private:
    // Writes the changed rows of a save: updates (unt, salary_unt, worknum,
    // salary_day, rowid), inserts (every column), removes (rowids).
    void writeChanges(const QList<QVariantList> &updates, const QList<QVariantList> &inserts,
                      const QVariantList &removes);

    Database &m_db;
};
