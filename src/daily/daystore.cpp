#include "daily/daystore.h"

#include "data/changelog.h"
#include "data/closedperiods.h"
#include "data/database.h"
#include "data/numtext.h"

#include <QCryptographicHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <limits>

namespace {

QString untText(const QVariant &v) {
    return v.isNull() ? QString() : v.toString();
}

bool isNumeric(const QVariant &v) {
    const int t = v.metaType().id();
    return t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int;
}

} // namespace

DayChangedError::DayChangedError(const QString &dayText, What what)
    : DbError(what == Rows
                  ? QStringLiteral("%1 的工资在本页载入之后已被另一台电脑修改并保存，这次的保存没有写入。").arg(dayText)
                  : QStringLiteral("本页载入之后，另一台电脑删除或更改了本页上的员工，%1 的工资这次没有写入，"
                                   "以免记到别人名下。")
                        .arg(dayText)),
      m_what(what) {}

namespace {
// The length of the stamp's first part, the day's rows (a SHA-256).
constexpr qsizetype kRowsPart = 32;

QString dayStampSql() {
    return QStringLiteral("SELECT rowid, id, ord, unt, salary_unt, worknum, salary_day FROM salary"
                          " WHERE day = ? ORDER BY rowid");
}
} // namespace

QString DayStore::amountText(const QVariant &stored) {
    // Fifteen significant digits give back every decimal the grid lets a person
    // type (and the money range holds) from the double nearest it.
    return NumText::general(stored);
}

double DayStore::storedAmount(const QString &text) {
    // QString::toDouble rounds correctly whatever the number of digits.
    return NumText::value(text);
}

QByteArray DayStore::dayStamp(const QString &dayText, const QList<int> &employees) {
    // Two parts: the day's rows, then each employee shown by the row that holds
    // him (ids are given again after a deletion, and a wage typed for the one
    // shown must not pay another).
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QSet<int> shown(employees.cbegin(), employees.cend());
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT id, rowid, name_worker FROM worker ORDER BY rowid"));
    while (q.next()) {
        if (!shown.contains(q.value(0).toInt()))
            continue;
        for (int c = 0; c < 3; ++c) {
            hash.addData(q.value(c).toString().toUtf8());
            hash.addData(QByteArrayView("\0", 1));
        }
    }
    return m_db.stamp(dayStampSql(), {dayText}) + hash.result();
}

QStringList DayStore::jobTypes() {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT class_name FROM worker_class ORDER BY rowid"));
    QStringList names;
    while (q.next())
        names.append(untText(q.value(0)));
    return names;
}

QList<DayStore::Employee> DayStore::employees(const QString &dayText) {
    // A job type id written twice in worker_class must not list an employee twice.
    const QString select = QStringLiteral("SELECT worker.rowid, worker.id, worker.name_worker, worker_class.class_name"
                                          " FROM worker LEFT JOIN worker_class"
                                          " ON worker.class_worker = worker_class.class_id");
    const QString order = QStringLiteral(" ORDER BY worker.rowid, worker_class.rowid");
    QSqlQuery q = dayText.isEmpty()
                      ? m_db.exec(select + order)
                      : m_db.exec(select +
                                      QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM worker_leave l"
                                                     " WHERE l.id = worker.id AND l.left_day < ?)"
                                                     " OR EXISTS (SELECT 1 FROM salary s WHERE s.id = worker.id"
                                                     " AND s.day = ?)") +
                                      order,
                                  {dayText, dayText});
    QList<Employee> list;
    qint64 lastRow = -1;
    while (q.next()) {
        const qint64 row = q.value(0).toLongLong();
        if (row == lastRow)
            continue;
        lastRow = row;
        list.append({q.value(1).toInt(), q.value(2).toString(), untText(q.value(3))});
    }
    return list;
}

QList<DayStore::DayValues> DayStore::dayRows(const QString &dayText) {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT id, unt, salary_unt, worknum, salary_day FROM salary"
                                           " WHERE day = ? ORDER BY rowid"),
                            {dayText});
    QList<DayValues> list;
    while (q.next())
        list.append({q.value(0).toInt(), untText(q.value(1)), amountText(q.value(2)), amountText(q.value(3)),
                     amountText(q.value(4))});
    return list;
}

QHash<int, DayStore::Latest> DayStore::latestRows() {
    // One index probe of salary(id, ord) per employee instead of a walk over every
    // row ever written.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT w.id, s.unt, s.salary_unt FROM worker w JOIN salary s"
                                           " ON s.rowid = (SELECT l.rowid FROM salary l WHERE l.id = w.id"
                                           " ORDER BY l.ord DESC, l.rowid DESC LIMIT 1)"));
    QHash<int, Latest> latest;
    while (q.next())
        latest.insert(q.value(0).toInt(), {untText(q.value(1)), amountText(q.value(2))});
    return latest;
}

QHash<int, QList<DayStore::PastRow>> DayStore::rowsBefore(int dayKey, int perEmployee) {
    QHash<int, QList<PastRow>> past;
    if (perEmployee <= 0)
        return past;
    // Per employee the key of his perEmployee-th latest row first (one short walk
    // down salary(id, ord)), then his rows from that key on: index probes per
    // employee, where a window over the table would read every row ever written.
    // Kept apart (MATERIALIZED), the server runs the walk once per employee
    // rather than once per salary row it would otherwise join against.
    QSqlQuery q = m_db.exec(QStringLiteral("WITH b AS MATERIALIZED (SELECT w.id, (SELECT l.ord FROM salary l"
                                           " WHERE l.id = w.id AND l.ord < ? ORDER BY l.ord DESC LIMIT 1 OFFSET ?)"
                                           " AS since FROM (SELECT DISTINCT id FROM worker) w)"
                                           " SELECT b.id, s.rowid, s.ord, s.unt, s.salary_unt, s.worknum, s.salary_day"
                                           " FROM b JOIN salary s ON s.id = b.id AND s.ord < ?"
                                           " AND s.ord >= COALESCE(b.since, ?)"),
                            {dayKey, perEmployee - 1, dayKey, std::numeric_limits<int>::min()});
    // Sorted here: an ORDER BY makes the server's estimate large enough to
    // compile the query first. Thousands of rows: kept flat, sorted by key.
    struct Key {
        int id, ord;
        qint64 rowid;
        qsizetype at;
    };
    std::vector<Key> keys;
    QList<PastRow> rows;
    while (q.next()) {
        keys.push_back({q.value(0).toInt(), q.value(2).toInt(), q.value(1).toLongLong(), rows.size()});
        rows.append({keys.back().ord, untText(q.value(3)), q.value(4), q.value(5), q.value(6)});
    }
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.id != b.id)
            return a.id < b.id;
        return a.ord != b.ord ? a.ord > b.ord : a.rowid > b.rowid;
    });
    for (size_t k = 0; k < keys.size();) {
        QList<PastRow> &mine = past[keys[k].id];
        // Rows sharing the boundary key may come beyond the count.
        const int id = keys[k].id;
        for (; k < keys.size() && keys[k].id == id; ++k) {
            if (mine.size() < perEmployee)
                mine.append(std::move(rows[keys[k].at]));
        }
    }
    return past;
}

QString DayStore::previousWorkingDay(const QString &dayText) {
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT day FROM salary WHERE day < ? ORDER BY day DESC LIMIT 1"), {dayText});
    return q.next() ? q.value(0).toString() : QString();
}

QStringList DayStore::billingMethods() {
    // The few distinct methods are found by hopping along the index on unt
    // (one probe per method) instead of reading every row ever written, and are
    // put in the order each was first written, as the full scan delivers them.
    QSqlQuery q =
        m_db.exec(QStringLiteral("WITH RECURSIVE methods(unt) AS ("
                                 " SELECT (SELECT min(unt) FROM salary)"
                                 " UNION ALL SELECT (SELECT min(unt) FROM salary WHERE unt > methods.unt) FROM methods"
                                 " WHERE methods.unt IS NOT NULL)"
                                 " SELECT unt, first FROM ("
                                 " SELECT unt, (SELECT min(rowid) FROM salary s WHERE s.unt = methods.unt) AS first"
                                 " FROM methods WHERE unt IS NOT NULL"
                                 " UNION ALL SELECT NULL, (SELECT min(rowid) FROM salary WHERE unt IS NULL)) AS m"
                                 " WHERE first IS NOT NULL ORDER BY first"));
    QStringList list;
    QSet<QString> seen;
    while (q.next()) {
        const QString unt = untText(q.value(0));
        if (!seen.contains(unt)) {
            seen.insert(unt);
            list.append(unt);
        }
    }
    return list;
}

QByteArray DayStore::saveDay(const QString &dayText, int dayKey, const QList<SalaryRow> &rows,
                             const QByteArray &expectedStamp, QList<int> employees,
                             const std::function<void()> &alsoWrite) {
    if (employees.isEmpty()) {
        for (const SalaryRow &r : rows)
            employees.append(r.id);
    }
    const QSet<int> replaced(employees.cbegin(), employees.cend());
    // The day ends up holding exactly `rows`. Rows that stay are updated in place
    // and only the difference is written: a full delete and re-insert touches an
    // index page per employee and makes every save several times slower.
    struct Stored {
        qint64 rowid;
        QVariant ord, unt, salaryUnt, workNum, salaryDay;
    };
    QByteArray saved;
    m_db.transaction([&] {
        // No desk deletes or adds an employee between the check and the write, and
        // another desk saving any day waits until this one is written. (worker
        // first, in the order a restore takes them, so the two never wait on each other.)
        m_db.lockTable(QStringLiteral("worker"));
        m_db.lockTable(QStringLiteral("salary"));
        ClosedPeriods::ensureOpen(m_db, dayText);
        if (!expectedStamp.isEmpty()) {
            const QByteArray now = dayStamp(dayText, employees);
            if (now.left(kRowsPart) != expectedStamp.left(kRowsPart))
                throw DayChangedError(dayText);
            if (now != expectedStamp)
                throw DayChangedError(dayText, DayChangedError::Employees);
        }
        if (alsoWrite)
            alsoWrite();
        QHash<int, QList<Stored>> stored;
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT rowid, id, ord, unt, salary_unt, worknum, salary_day"
                                               " FROM salary WHERE day = ? ORDER BY rowid"),
                                {dayText});
        while (q.next()) {
            // The rows of employees not on the sheet (deleted ones) are not the sheet's to remove.
            if (!replaced.contains(q.value(1).toInt()))
                continue;
            stored[q.value(1).toInt()].append(
                {q.value(0).toLongLong(), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6)});
        }
        q.finish();

        QList<QVariantList> updates, inserts;
        QVariantList removes;
        // One log entry per row changed: the four values before and after.
        QList<ChangeLog::Entry> log;
        const auto logRow = [&](int id, const QStringList &before, const QStringList &after) {
            static const QStringList names{QStringLiteral("计费方式"), QStringLiteral("单价"), QStringLiteral("工作量"),
                                           QStringLiteral("今日工资")};
            ChangeLog::Entry e{ChangeLog::SaveDay, id, QString(), dayText};
            for (int i = 0; i < names.size(); ++i)
                e.fields << ChangeLog::Field{names[i], before.value(i), after.value(i)};
            log << e;
        };
        const auto storedTexts = [](const Stored &s) {
            return QStringList{untText(s.unt), amountText(s.salaryUnt), amountText(s.workNum), amountText(s.salaryDay)};
        };
        const auto newTexts = [](const SalaryRow &r) {
            return QStringList{r.unt, NumText::general(r.salaryUnt), NumText::general(r.workNum),
                               NumText::general(r.salaryDay)};
        };
        const auto sameNumber = [](const QVariant &v, double x) { return isNumeric(v) && v.toDouble() == x; };
        for (SalaryRow r : rows) {
            // An empty billing method is stored as empty text, never as NULL.
            if (r.unt.isNull())
                r.unt = QStringLiteral("");
            QList<Stored> &mine = stored[r.id];
            qsizetype reuse = -1;
            for (qsizetype k = 0; k < mine.size() && reuse < 0; ++k) {
                if (isNumeric(mine[k].ord) && mine[k].ord.toLongLong() == dayKey)
                    reuse = k;
            }
            if (reuse < 0) {
                inserts.append({dayKey, r.id, r.unt, r.salaryUnt, r.workNum, r.salaryDay, dayText});
                logRow(r.id, {}, newTexts(r));
                continue;
            }
            const Stored s = mine.takeAt(reuse);
            const bool same = !s.unt.isNull() && s.unt.toString() == r.unt && sameNumber(s.salaryUnt, r.salaryUnt) &&
                              sameNumber(s.workNum, r.workNum) && sameNumber(s.salaryDay, r.salaryDay);
            if (!same) {
                updates.append({r.unt, r.salaryUnt, r.workNum, r.salaryDay, s.rowid});
                logRow(r.id, storedTexts(s), newTexts(r));
            }
        }
        QList<int> left = stored.keys();
        std::sort(left.begin(), left.end());
        for (int id : left) {
            for (const Stored &s : std::as_const(stored[id])) {
                removes.append(s.rowid);
                logRow(id, storedTexts(s), {});
            }
        }
        writeChanges(updates, inserts, removes);
        if (!log.isEmpty()) {
            const QHash<int, QString> names = ChangeLog(m_db).workerNames();
            for (ChangeLog::Entry &e : log)
                e.workerName = names.value(e.workerId);
            ChangeLog(m_db).record(log);
        }
        saved = dayStamp(dayText, employees);
    });
    return saved;
}

void DayStore::writeChanges(const QList<QVariantList> &updates, const QList<QVariantList> &inserts,
                            const QVariantList &removes) {
    m_db.updateRows(
        QStringLiteral("salary"),
        {QStringLiteral("unt"), QStringLiteral("salary_unt"), QStringLiteral("worknum"), QStringLiteral("salary_day")},
        updates);
    // Inserted rows come after the stored ones, in the order given.
    m_db.insertRows(QStringLiteral("salary"),
                    {QStringLiteral("ord"), QStringLiteral("id"), QStringLiteral("unt"), QStringLiteral("salary_unt"),
                     QStringLiteral("worknum"), QStringLiteral("salary_day"), QStringLiteral("day")},
                    inserts);
    m_db.deleteRows(QStringLiteral("salary"), removes);
}

void DayStore::ensureOpen(const QString &dayText) {
    ClosedPeriods::ensureOpen(m_db, dayText);
}
