#pragma once

#include "data/dberror.h"
#include "data/money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Database;

// One job type as stored.
struct JobType {
    int id = 0;
    QString name;
};

// One employee as the staff list shows it (className empty when the job type is missing).
struct StaffMember {
    int id = 0;
    QString name;
    int classId = 0;
    QString className;
    QDate leftDay; // the last day a leaver worked; invalid while employed
    bool hasLeft() const { return leftDay.isValid(); }
};

// One row of the job-type dialog: id 0 means added in the dialog and not yet stored.
struct JobTypeRow {
    int id = 0;
    QString name;
};

// The statements of the staff register. No widgets; every failure throws DbError.
class StaffStore {
public:
    explicit StaffStore(Database &db) : m_db(db) {}

    // Job types in the order they were stored.
    QList<JobType> jobTypes();
    // Every employee with the name of the job type, in the order stored.
    QList<StaffMember> staff();

    // Stores a new employee under the lowest free id and returns that id.
    int addWorker(const QString &name, int classId);
    // Renames an employee; with a class id also moves it to that job type (0 = none).
    // shownName: his name as the page showed it. An employee another desk
    // removed meanwhile, or whose number it gave to a new one, is not changed: DbError.
    void updateWorker(int id, const QString &name, std::optional<int> classId,
                      const std::optional<QString> &shownName = std::nullopt);
    // Deletes the employees, all or none; none when one of them has a row in a
    // closed period (DbError naming it).
    // shownNames (when given, one for each id): the names the clerk was asked
    // about; an employee another desk removed meanwhile, or whose number it
    // gave to a new one, refuses the whole deletion: DbError.
    void deleteWorkers(const QList<int> &ids, const QStringList &shownNames = {});
    // Throws that DbError when one of the employees has a row in a closed period.
    void ensureDeletable(const QList<int> &ids);
    // Before writing for an employee a page showed: throws DbError when that
    // number is no longer his (another desk removed him, or gave the number to
    // a new employee), so nothing is booked to someone else.
    void ensureShown(int id, const QString &shownName);
    // Marks the employees as having left after `lastDay`, or, with an invalid
    // date, as employed again. All or none.
    void setLeftDay(const QList<int> &ids, const QDate &lastDay);
    // The employee's day wages, rewards and penalties not yet paid out: every row
    // of his outside the closed periods. None when one of them is beyond the money
    // range (an older program or an import wrote it).
    std::optional<Money> unpaidWages(int id);

    // The ids the new rows of a save would get: existing ids minus the deleted ones
    // are taken; each new row (id 0) takes the lowest free id from 1 to 1000. Rows
    // that already have an id keep it (0 in the result). Empty when the id space runs out.
    std::optional<QList<int>> planJobTypeIds(const QList<JobTypeRow> &rows, const QList<int> &deletedIds);
    // Stores new job types under the lowest free ids; inside the caller's transaction
    // (the register is locked until it ends). Throws DbError when the ids run out.
    void addJobTypes(const QStringList &names);
    // The whole save of the job-type dialog in one transaction: deletes the removed
    // job types and moves their employees to no job type, renames the kept ones and
    // inserts the new ones. Throws DbError, writing nothing, when the ids run out.
    // With a stamp taken when the rows were shown (jobTypesStamp()), a register
    // that another desk changed since throws JobTypesChangedError, writing nothing.
    void saveJobTypes(const QList<JobTypeRow> &rows, const QList<int> &deletedIds,
                      const QByteArray &expectedStamp = QByteArray());
    // A fingerprint of worker_class as stored: equal stamps, same rows.
    QByteArray jobTypesStamp();

private:
    Database &m_db;
};

// The message when a save would need a job-type id above 1000.
QString jobTypesFullText();

// The job types were changed by another desk after the dialog read them.
class JobTypesChangedError : public DbError {
public:
    JobTypesChangedError();
};
