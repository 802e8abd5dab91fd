/*
 * Reads and writes the staff register: employees, their leave dates and the job types. Writes for
 * employees and for a whole job-type save run in one transaction, read the state before the
 * change, execute the statements, then hand the differences to ChangeLog, so data and log entries
 * stand or fall together. Where a caller passes what its page showed, the table is locked first
 * and the stored state compared, and a mismatch throws before anything is kept. Employee and
 * job-type numbers are reused after deletion, which is why a number alone does not identify an
 * employee and why deletions also clear the rows that refer to it.
 */
#include "staff/staffstore.h"

#include "data/changelog.h"
#include "data/closedperiods.h"
#include "data/database.h"
#include "data/datetext.h"
#include "data/idalloc.h"

#include <QHash>
#include <QSqlQuery>
#include <stdexcept>

namespace {

// One employee as the log describes him before a change.
struct WorkerNow {
    // When this stays false the other members keep their empty defaults, so callers test it before
    // treating the name as a real one.
    bool found = false;
    QString name;
    int classId = 0;
    QString className;
    QString leftDay; // day text; empty while employed
};

// Must run before the statement that changes the employee, or the log would show the new values as
// the old ones. The subselects keep the result to one row: the first stored job type with that id
// and the latest of the leave days. A missing job type or leave row comes back as null and turns
// into an empty string.
WorkerNow workerNow(Database &db, int id) {
    WorkerNow w;
    QSqlQuery q =
        db.exec(QStringLiteral("select worker.name_worker, worker.class_worker, (select c.class_name from"
                               " worker_class c where c.class_id = worker.class_worker order by c.rowid"
                               " limit 1), (select max(l.left_day) from worker_leave l where l.id = worker.id)"
                               " from worker where worker.id = ? order by worker.rowid limit 1"),
                {id});
    if (q.next()) {
        w.found = true;
        w.name = q.value(0).toString();
        w.classId = q.value(1).toInt();
        w.className = q.value(2).toString();
        w.leftDay = q.value(3).toString();
    }
    return w;
}

// Id 0 stands for no job type, so it is answered with an empty name without a query.
QString className(Database &db, int classId) {
    if (classId == 0)
        return QString();
    return db
        .scalar(QStringLiteral("select class_name from worker_class where class_id = ? order by rowid limit 1"),
                {classId})
        .toString();
}

// An employee without a leave day must give a blank log field, so empty text is returned before
// any date conversion.
QString shortDay(const QString &dayText) {
    return dayText.isEmpty() ? QString() : DateText::shortText(DateText::fromDayText(dayText));
}

// Field labels for the log entries, shared so that the same field reads the same in every kind of
// entry.
const QString kName = QStringLiteral("姓名");
const QString kJobType = QStringLiteral("工种");
const QString kLeftDay = QStringLiteral("离职日期");
const QString kJobTypeName = QStringLiteral("工种名称");

QString workerRef(int id) {
    return QStringLiteral("员工编号 %1").arg(id);
}

QString jobTypeRef(int id) {
    return QStringLiteral("工种编号 %1").arg(id);
}

} // namespace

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

// The left join keeps employees whose job type is 0 or no longer stored; their class name is then
// null and ends up empty. Ordering by the employee's rowid gives the load order.
QList<StaffMember> StaffStore::staff() {
    QList<StaffMember> out;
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
        // The number is chosen under the lock and inserted in the same transaction. It is captured
        // by reference, so the value reaches the caller only once the transaction has gone
        // through.
        id = IdAlloc::nextWorkerId(m_db);
        m_db.exec(QStringLiteral("insert into worker (id, name_worker, class_worker) values (?, ?, ?)"),
                  {id, name, classId});
        ChangeLog(m_db).record({ChangeLog::AddWorker,
                                id,
                                name,
                                QString(),
                                workerRef(id),
                                {{kName, QString(), name}, {kJobType, QString(), className(m_db, classId)}}});
    });
    return id;
}

// Without a class id the job type stays as it is, while 0 takes the employee out of any job type.
// Without a shown name there is neither lock nor comparison.
void StaffStore::updateWorker(int id, const QString &name, std::optional<int> classId,
                              const std::optional<QString> &shownName) {
    m_db.transaction([&] {
        if (shownName)
            m_db.lockTable(QStringLiteral("worker"));
        // Read after the lock, so the name compared below cannot be changed by another desk before
        // the update.
        const WorkerNow before = workerNow(m_db, id);
        // Numbers are given again: the change goes to the employee the clerk saw or to none.
        if (shownName && (!before.found || before.name != *shownName))
            throw DbError(QStringLiteral("员工「%1」在本页载入之后已被另一台电脑删除或改动，这次的修改没有保存。"
                                         "请重新查看后再修改。")
                              .arg(*shownName));
        m_db.exec(QStringLiteral("update worker set name_worker = ? where id = ?"), {name, id});
        if (classId)
            m_db.exec(QStringLiteral("update worker set class_worker = ? where id = ?"), {*classId, id});
        // The updates matched no row for an unknown number, so there is nothing to log.
        if (!before.found)
            return;
        ChangeLog::Entry e{ChangeLog::EditWorker, id, name, QString(), workerRef(id), {{kName, before.name, name}}};
        // The job type is logged only when it really changes: moving from 2 to 3 adds the field,
        // passing 2 again does not. The name field is in the entry either way.
        if (classId && *classId != before.classId)
            e.fields << ChangeLog::Field{kJobType, before.className, className(m_db, *classId)};
        ChangeLog(m_db).record(e);
    });
}

void StaffStore::deleteWorkers(const QList<int> &ids, const QStringList &shownNames) {
    m_db.transaction([&] {
        if (!shownNames.isEmpty())
            m_db.lockTable(QStringLiteral("worker"));
        // Checked for the whole list before the first delete, so one employee in a closed period
        // stops the deletion of all.
        ensureDeletable(ids);
        QList<ChangeLog::Entry> log;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const int id = ids[i];
            const WorkerNow before = workerNow(m_db, id);
            // Names are matched to ids by position. A throw here, even after earlier employees
            // were deleted in this loop, undoes those deletions with the transaction.
            if (i < shownNames.size() && (!before.found || before.name != shownNames[i]))
                throw DbError(QStringLiteral("员工「%1」在本页载入之后已被另一台电脑删除或改动，这次没有删除任何员工。"
                                             "请重新查看后再删除。")
                                  .arg(shownNames[i]));
            m_db.exec(QStringLiteral("delete from worker where id = ?"), {id});
            // The number can be given to a new employee later; a leave row left behind would show
            // that person as having left.
            m_db.exec(QStringLiteral("delete from worker_leave where id = ?"), {id});
            if (before.found)
                log << ChangeLog::Entry{ChangeLog::DeleteWorker,
                                        id,
                                        before.name,
                                        QString(),
                                        workerRef(id),
                                        {{kName, before.name, QString()},
                                         {kJobType, before.className, QString()},
                                         {kLeftDay, shortDay(before.leftDay), QString()}}};
        }
        ChangeLog(m_db).record(log);
    });
}

void StaffStore::ensureShown(int id, const QString &shownName) {
    const WorkerNow now = workerNow(m_db, id);
    if (!now.found || now.name != shownName)
        throw DbError(
            QStringLiteral("员工「%1」在本页载入之后已被另一台电脑删除或改动，这次没有保存。请重新查看后再操作。")
                .arg(shownName));
}

// Stops at the first employee that touches a closed period, and the message names that period
// only.
void StaffStore::ensureDeletable(const QList<int> &ids) {
    for (int id : ids)
        if (const auto closed = ClosedPeriods::touchingWorker(m_db, id))
            throw DbError(ClosedPeriods::refusalText(*closed));
}

// The old leave rows go first and a new one is added only for a valid date. Marking a leaver again
// therefore replaces the date: from 31 May to 15 June the entry holds both days and one row
// remains. With an invalid date the row is just removed and the entry's new value is blank, logged
// as Rejoin.
void StaffStore::setLeftDay(const QList<int> &ids, const QDate &lastDay) {
    m_db.transaction([&] {
        QList<ChangeLog::Entry> log;
        for (int id : ids) {
            const WorkerNow before = workerNow(m_db, id);
            m_db.exec(QStringLiteral("delete from worker_leave where id = ?"), {id});
            if (lastDay.isValid())
                m_db.exec(QStringLiteral("insert into worker_leave (id, left_day) values (?, ?)"),
                          {id, DateText::dayText(lastDay)});
            log << ChangeLog::Entry{
                lastDay.isValid() ? ChangeLog::Leave : ChangeLog::Rejoin,
                id,
                before.name,
                QString(),
                workerRef(id),
                {{kLeftDay, shortDay(before.leftDay), lastDay.isValid() ? DateText::shortText(lastDay) : QString()}}};
        }
        ChangeLog(m_db).record(log);
    });
}

// Adds the rows of both tables into one total. Both ends of a closed period belong to it: with one
// from the 1st to the 15th, a row of the 15th is left out and one of the 16th counts. A value that
// gives no Money adds nothing.
std::optional<Money> StaffStore::unpaidWages(int id) {
    // Each value added exactly, as the settlement adds them.
    Money sum;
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
            // A partial sum would look like a real amount, so overflow gives no result at all.
            // Callers must tell this apart from a sum of zero.
            return std::nullopt;
        }
    }
    return sum;
}

// Only plans and writes nothing, so callers can refuse before touching the table. With ids 1, 2
// and 3 stored, 2 deleted, and rows 1, new, 3, new, the result is 0, 2, 0, 4.
std::optional<QList<int>> StaffStore::planJobTypeIds(const QList<JobTypeRow> &rows, const QList<int> &deletedIds) {
    IdAlloc::ClassIdMarks marks;
    QSqlQuery q = m_db.exec(QStringLiteral("select class_id from worker_class"));
    while (q.next()) {
        const int id = q.value(0).toInt();
        // Deleted ids are still in the table at this point, so they are skipped here to make them
        // free for the new rows.
        if (!deletedIds.contains(id))
            marks.mark(id);
    }
    QList<int> ids;
    ids.reserve(rows.size());
    for (const JobTypeRow &row : rows) {
        if (row.id != 0) {
            // The placeholder keeps the result parallel to the rows, so callers can use the same
            // index for both.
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

// Opens no transaction of its own. The lock comes before the planning, so the ids found free are
// still free at the insert.
void StaffStore::addJobTypes(const QStringList &names) {
    m_db.lockTable(QStringLiteral("worker_class"));
    QList<JobTypeRow> rows;
    for (const QString &name : names)
        rows << JobTypeRow{0, name};
    // Every row has id 0, so each position of the plan holds a real id and no placeholder.
    const auto ids = planJobTypeIds(rows, {});
    if (!ids)
        throw DbError(jobTypesFullText());
    QList<ChangeLog::Entry> log;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        m_db.exec(QStringLiteral("insert into worker_class (class_id, class_name) values (?, ?)"),
                  {ids->at(i), names[i]});
        log << ChangeLog::Entry{ChangeLog::AddJobType,
                                0,
                                QString(),
                                QString(),
                                jobTypeRef(ids->at(i)),
                                {{kJobTypeName, QString(), names[i]}}};
    }
    ChangeLog(m_db).record(log);
}

// A type of its own lets a caller tell a changed register from other failures, while code catching
// DbError still gets it.
JobTypesChangedError::JobTypesChangedError()
    : DbError(QStringLiteral("工种在打开本窗口之后已被另一台电脑修改，这次的修改没有保存。")) {}

QByteArray StaffStore::jobTypesStamp() {
    // The fixed order matters: the same rows read in another sequence must not give a different
    // stamp.
    return m_db.stamp(QStringLiteral("select rowid, class_id, class_name from worker_class order by rowid"));
}

void StaffStore::saveJobTypes(const QList<JobTypeRow> &rows, const QList<int> &deletedIds,
                              const QByteArray &expectedStamp) {
    m_db.transaction([&] {
        m_db.lockTable(QStringLiteral("worker_class"));
        // Compared under the lock, so no other desk can change the register between this check and
        // the writes. An empty stamp skips the comparison.
        if (!expectedStamp.isEmpty() && jobTypesStamp() != expectedStamp)
            throw JobTypesChangedError();
        const auto newIds = planJobTypeIds(rows, deletedIds);
        if (!newIds)
            throw DbError(jobTypesFullText());
        // The names as stored before: what a rename or deletion changed.
        QHash<int, QString> before;
        {
            QSqlQuery q = m_db.exec(QStringLiteral("select class_id, class_name from worker_class order by rowid"));
            while (q.next())
                if (!before.contains(q.value(0).toInt()))
                    before.insert(q.value(0).toInt(), q.value(1).toString());
        }
        QList<ChangeLog::Entry> log;
        // Deletions come before the inserts because a new row may get a freed id. Inserted first,
        // it would be deleted again, and employees of the old job type would be moved out of the
        // new one.
        for (int id : deletedIds) {
            // The employees of a deleted job type are left without one: an entry each.
            QSqlQuery moved = m_db.exec(
                QStringLiteral("select id, name_worker from worker where class_worker = ? order by rowid"), {id});
            QList<ChangeLog::Entry> movedLog;
            while (moved.next())
                movedLog << ChangeLog::Entry{
                    ChangeLog::DeleteJobType,          moved.value(0).toInt(),
                    moved.value(1).toString(),         QString(),
                    workerRef(moved.value(0).toInt()), {{kJobType, before.value(id), QString()}}};
            // Ends the select before the writes below, the second of which changes the very rows
            // it read. The list had to be gathered first, since afterwards no employee carries
            // this id.
            moved.finish();
            m_db.exec(QStringLiteral("delete from worker_class where class_id = ?"), {id});
            m_db.exec(QStringLiteral("update worker set class_worker = 0 where class_worker = ?"), {id});
            if (before.contains(id))
                log << ChangeLog::Entry{ChangeLog::DeleteJobType,
                                        0,
                                        QString(),
                                        QString(),
                                        jobTypeRef(id),
                                        {{kJobTypeName, before.value(id), QString()}}};
            // The employees' entries follow the one for their job type, so the log gives the cause
            // before its effects.
            log << movedLog;
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i].id != 0) {
                m_db.exec(QStringLiteral("update worker_class set class_name = ? where class_id = ?"),
                          {rows[i].name, rows[i].id});
                // An id that is not stored matches no row in the update, and this check keeps it
                // out of the log too.
                if (before.contains(rows[i].id))
                    log << ChangeLog::Entry{ChangeLog::EditJobType,
                                            0,
                                            QString(),
                                            QString(),
                                            jobTypeRef(rows[i].id),
                                            {{kJobTypeName, before.value(rows[i].id), rows[i].name}}};
            } else {
                m_db.exec(QStringLiteral("insert into worker_class (class_id, class_name) values (?, ?)"),
                          {newIds->at(i), rows[i].name});
                log << ChangeLog::Entry{ChangeLog::AddJobType,
                                        0,
                                        QString(),
                                        QString(),
                                        jobTypeRef(newIds->at(i)),
                                        {{kJobTypeName, QString(), rows[i].name}}};
            }
        }
        ChangeLog(m_db).record(log);
    });
}
