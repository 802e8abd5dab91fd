/*
 * Looks up closed periods by day or by employee, and words the refusal that ensureOpen throws when
 * covering finds one. The lookups share kSelect and readPeriod, and SQL compares days as text, so
 * stored days and the caller's day text must have the same sortable form. inFile alone opens a
 * connection of its own instead of using a Database.
 */
#include "data/closedperiods.h"

#include "data/database.h"
#include "data/datetext.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
QAtomicInt scratchCounter;

// 2026/2/1 to 2026/2/28 counts as whole months; ending on 2026/2/27 does not.
bool wholeMonths(const QDate &from, const QDate &to) {
    return from.day() == 1 && to.day() == to.daysInMonth() && from <= to;
}

QString monthText(const QDate &d) {
    return QStringLiteral("%1年%2月").arg(d.year()).arg(d.month());
}

ClosedPeriods::Period readPeriod(const QSqlQuery &q) {
    // The value positions follow the column order of kSelect, so change both together.
    return {q.value(0).toInt(), DateText::fromDayText(q.value(1).toString()),
            DateText::fromDayText(q.value(2).toString())};
}

const QString kSelect = QStringLiteral("select period_id, day_from, day_to from closed_period");
} // namespace

namespace ClosedPeriods {

QString name(const QDate &from, const QDate &to) {
    if (wholeMonths(from, to)) {
        if (from.year() == to.year() && from.month() == to.month())
            return monthText(from);
        return monthText(from) + QStringLiteral("至") + monthText(to);
    }
    return DateText::shortText(from) + QStringLiteral("至") + DateText::shortText(to);
}

QString refusalText(const Period &p) {
    return name(p) + QStringLiteral("已结账，不能修改。如需修改请先反结账。");
}

QList<Period> all(Database &db) {
    QList<Period> out;
    QSqlQuery q = db.exec(kSelect + QStringLiteral(" order by day_from"));
    while (q.next())
        out << readPeriod(q);
    return out;
}

std::optional<Period> covering(Database &db, const QString &dayText) {
    // Both ends are inclusive, hence the same day is bound twice.
    QSqlQuery q = db.exec(kSelect + QStringLiteral(" where day_from <= ? and day_to >= ? limit 1"), {dayText, dayText});
    if (q.next())
        return readPeriod(q);
    return std::nullopt;
}

void ensureOpen(Database &db, const QString &dayText) {
    if (const auto p = covering(db, dayText))
        throw DbError(refusalText(*p));
}

std::optional<Period> touchingWorker(Database &db, int workerId) {
    // The leading " p" gives the table at the end of kSelect its alias. The employee id is bound
    // once for each subquery.
    QSqlQuery q = db.exec(kSelect + QStringLiteral(" p where exists (select 1 from salary s where s.id = ?"
                                                   " and s.day >= p.day_from and s.day <= p.day_to)"
                                                   " or exists (select 1 from JK j where j.id = ?"
                                                   " and j.jkdate >= p.day_from and j.jkdate <= p.day_to)"
                                                   " order by p.day_from limit 1"),
                          {workerId, workerId});
    if (q.next())
        return readPeriod(q);
    return std::nullopt;
}

QList<Period> inFile(const QString &file) {
    QList<Period> out;
    // A fresh name for each call, because addDatabase replaces a connection whose name is already
    // in use.
    const QString name = QStringLiteral("closed-periods-%1").arg(scratchCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(file);
        // Opened read-only, so a missing file fails to open instead of being created empty.
        c.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (c.open()) {
            QSqlQuery q(c);
            q.setForwardOnly(true);
            // A failed query, such as one on a file without the table, leaves the list empty.
            if (q.exec(kSelect + QStringLiteral(" order by day_from"))) {
                while (q.next())
                    out << readPeriod(q);
            }
            q.finish();
            c.close();
        }
    }
    // The connection may be removed only after the block above has destroyed its handle and query.
    QSqlDatabase::removeDatabase(name);
    return out;
}

} // namespace ClosedPeriods
