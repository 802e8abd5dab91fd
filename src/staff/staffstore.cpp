/*
 * Reads and writes the tables of employees, their leaving days and their job types, all through
 * the shared m_db. Writes to employees and the job-type save run as transactions, so a throw
 * inside the lambda ends them before the remaining statements. Ids for new rows are picked while
 * the table is locked, which keeps the pick and the insert together. A job-type save also compares
 * jobTypesStamp() and plans its ids with planJobTypeIds() before its first write.
 */
#include "staff/staffstore.h"

#include "data/closedperiods.h"
#include "data/database.h"
#include "data/datetext.h"
#include "data/idalloc.h"

#include <stdexcept>

QString jobTypesFullText() {
    return QStringLiteral("工种最多只能有1000个，这次的修改没有保存。请先删除不用的工种。");
}

QList<JobType> StaffStore::jobTypes() {
    QList<JobType> out;
    QSqlQuery q = m_db.exec(QStringLiteral("select class_id, class_name from worker_class order by rowid"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

QList<StaffMember> StaffStore::staff() {
    QList<StaffMember> out;
    // The left join keeps employees whose class_worker matches no job type, such as 0; their class
    // name is null and becomes an empty string.
    QSqlQuery q = m_db.exec(QStringLiteral("select worker.id, worker.name_worker, worker.class_worker,"
                                           " worker_class.class_name, (select max(l.left_day) from worker_leave l"
                                           " where l.id = worker.id) from worker left join worker_class"
                                           " on worker.class_worker=worker_class.class_id order by worker.rowid"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString(),
                    DateText::fromDayText(q.value(4).toString())});
    return out;
}

int StaffStore::addWorker(const QString &name, int classId) {
    int id = 0;
    m_db.transaction([&] {
        // Two desks adding at once must not both find the same gap.
        m_db.lockTable(QStringLiteral("worker"));
        id = IdAlloc::nextWorkerId(m_db);
        m_db.exec(QStringLiteral("insert into worker (id, name_worker, class_worker) values (?, ?, ?)"),
                  {id, name, classId});
    });
    return id;
}

void StaffStore::updateWorker(int id, const QString &name, std::optional<int> classId) {
    m_db.transaction([&] {
        m_db.exec(QStringLiteral("update worker set name_worker = ? where id = ?"), {name, id});
        // No value leaves the stored job type alone, while 0 is written and takes the employee out
        // of his job type.
        if (classId)
            m_db.exec(QStringLiteral("update worker set class_worker = ? where id = ?"), {*classId, id});
    });
}

void StaffStore::deleteWorkers(const QList<int> &ids) {
    m_db.transaction([&] {
        // The whole list is checked before the first delete, so one refused employee keeps the
        // others from being deleted too.
        ensureDeletable(ids);
        for (int id : ids) {
            m_db.exec(QStringLiteral("delete from worker where id = ?"), {id});
            // A freed id can go to the next new employee, who would show as having left if the old
            // worker_leave row stayed.
            m_db.exec(QStringLiteral("delete from worker_leave where id = ?"), {id});
        }
    });
}

void StaffStore::ensureDeletable(const QList<int> &ids) {
    for (int id : ids)
        if (const auto closed = ClosedPeriods::touchingWorker(m_db, id))
            throw DbError(ClosedPeriods::refusalText(*closed));
}

void StaffStore::setLeftDay(const QList<int> &ids, const QDate &lastDay) {
    m_db.transaction([&] {
        for (int id : ids) {
            // The old row goes first because staff() shows the latest left_day: with the 20th
            // still stored, a correction to the 10th would not show.
            m_db.exec(QStringLiteral("delete from worker_leave where id = ?"), {id});
            if (lastDay.isValid())
                m_db.exec(QStringLiteral("insert into worker_leave (id, left_day) values (?, ?)"),
                          {id, DateText::dayText(lastDay)});
        }
    });
}

std::optional<Money> StaffStore::unpaidWages(int id) {
    // Each value added exactly, as the settlement adds them.
    Money sum;
    // Both ends of a period count as closed: with one from the 1st to the 10th, a row of the 10th
    // is left out and one of the 11th is added.
    for (const QString &sql : {QStringLiteral("select salary_day from salary s where id = ? and not exists"
                                              " (select 1 from closed_period p"
                                              " where s.day >= p.day_from and s.day <= p.day_to)"),
                               QStringLiteral("select money from JK j where id = ? and not exists"
                                              " (select 1 from closed_period p"
                                              " where j.jkdate >= p.day_from and j.jkdate <= p.day_to)")}) {
        QSqlQuery q = m_db.exec(sql, {id});
        try {
            while (q.next())
                sum += Money::fromVariant(q.value(0)).value_or(Money());
        } catch (const std::overflow_error &) {
            // An overflow gives up the whole sum, so the caller gets no partial total.
            return std::nullopt;
        }
    }
    return sum;
}

// With 1, 2 and 3 stored, 2 deleted, and rows with the ids 1, 0, 3, 0, the marks hold 1 and 3 and
// the result is 0, 2, 0, 4. Nothing is written here, so the dialog can call it as a check before
// saving.
std::optional<QList<int>> StaffStore::planJobTypeIds(const QList<JobTypeRow> &rows, const QList<int> &deletedIds) {
    IdAlloc::ClassIdMarks marks;
    QSqlQuery q = m_db.exec(QStringLiteral("select class_id from worker_class"));
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (!deletedIds.contains(id))
            marks.mark(id);
    }
    QList<int> ids;
    ids.reserve(rows.size());
    for (const JobTypeRow &row : rows) {
        if (row.id != 0) {
            // The 0 keeps the result in step with rows, which saveJobTypes() reads by the same
            // index.
            ids << 0;
            continue;
        }
        const int id = marks.takeLowest();
        if (id == 0)
            return std::nullopt;
        ids << id;
    }
    return ids;
}

void StaffStore::addJobTypes(const QStringList &names) {
    m_db.lockTable(QStringLiteral("worker_class"));
    QList<JobTypeRow> rows;
    for (const QString &name : names)
        rows << JobTypeRow{0, name};
    // All ids are planned before the first insert, so running out of them throws with none of the
    // names stored.
    const auto ids = planJobTypeIds(rows, {});
    if (!ids)
        throw DbError(jobTypesFullText());
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_db.exec(QStringLiteral("insert into worker_class (class_id, class_name) values (?, ?)"),
                  {ids->at(i), names[i]});
}

JobTypesChangedError::JobTypesChangedError()
    : DbError(QStringLiteral("工种在打开本窗口之后已被另一台电脑修改，这次的修改没有保存。")) {}

QByteArray StaffStore::jobTypesStamp() {
    return m_db.stamp(QStringLiteral("select rowid, class_id, class_name from worker_class order by rowid"));
}

void StaffStore::saveJobTypes(const QList<JobTypeRow> &rows, const QList<int> &deletedIds,
                              const QByteArray &expectedStamp) {
    m_db.transaction([&] {
        // Locked before the stamp is compared; otherwise another desk could change the job types
        // between the comparison and the writes.
        m_db.lockTable(QStringLiteral("worker_class"));
        if (!expectedStamp.isEmpty() && jobTypesStamp() != expectedStamp)
            throw JobTypesChangedError();
        const auto newIds = planJobTypeIds(rows, deletedIds);
        if (!newIds)
            throw DbError(jobTypesFullText());
        // Deletes come before inserts because a new row may reuse a deleted id: if 2 is deleted
        // and given out again, the later delete would remove the new row. Employees are moved to 0
        // for the same reason, or they would turn up in the new job type.
        for (int id : deletedIds) {
            m_db.exec(QStringLiteral("delete from worker_class where class_id = ?"), {id});
            m_db.exec(QStringLiteral("update worker set class_worker = 0 where class_worker = ?"), {id});
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i].id != 0)
                m_db.exec(QStringLiteral("update worker_class set class_name = ? where class_id = ?"),
                          {rows[i].name, rows[i].id});
            else
                m_db.exec(QStringLiteral("insert into worker_class (class_id, class_name) values (?, ?)"),
                          {newIds->at(i), rows[i].name});
        }
    });
}
