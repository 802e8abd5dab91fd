#include "data/idalloc.h"

#include "data/database.h"

#include <QStringList>

namespace IdAlloc {

// Needs distinct ids from 1 up: {1,1,2} would stop at the second 1 and return 2, which is taken.
int lowestGap(const QList<int> &ascendingIds) {
    int candidate = 1;
    for (int id : ascendingIds) {
        if (id != candidate)
            break;
        ++candidate;
    }
    return candidate;
}

namespace {
QList<int> readIds(Database &db, const QString &sql) {
    QList<int> ids;
    QSqlQuery q = db.exec(sql);
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}
} // namespace

int nextWorkerId(Database &db) {
    // Every table whose id column names an employee. Distinct and positive only:
    // duplicates or a stray id 0 would stop the walk on an id that is in use.
    static const char *const tables[] = {"worker",         "salary",          "JK",         "worker_leave",
                                         "closed_pay",     "advance",         "repay_plan", "deduction",
                                         "deduction_once", "deduction_taken", "closed_net", "worker_bank",
                                         "payout_account", "work_line"};
    QStringList parts;
    for (const char *table : tables)
        parts << QStringLiteral("select id from %1 where id >= 1").arg(QLatin1String(table));
    // Table names come from the list above.
    return lowestGap(readIds(db, parts.join(QStringLiteral(" union ")) + QStringLiteral(" order by 1")));
}

int nextJkId(Database &db) {
    return lowestGap(readIds(db, QStringLiteral("select distinct jkid from JK where jkid >= 1 order by jkid")));
}

void ClassIdMarks::mark(int id) {
    if (id >= 1 && id <= 1000)
        m_used[id] = true;
}

int ClassIdMarks::takeLowest() {
    for (int id = 1; id <= 1000; ++id) {
        if (!m_used[id]) {
            // Marked at once, so the next call gives another id.
            m_used[id] = true;
            return id;
        }
    }
    return 0;
}

} // namespace IdAlloc
