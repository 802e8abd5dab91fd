#include "settle/closingstore.h"

#include "settle/netpaystore.h"
#include "staff/jobtypenodes.h"

#include "data/database.h"
#include "data/datetext.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

std::optional<ClosedPeriods::Period> ClosingStore::exactly(const QDate &from, const QDate &to) {
    for (const ClosedPeriods::Period &p : overlapping(from, to))
        if (p.from == from && p.to == to)
            return p;
    return std::nullopt;
}

QList<ClosedPeriods::Period> ClosingStore::overlapping(const QDate &from, const QDate &to) {
    QList<ClosedPeriods::Period> out;
    for (const ClosedPeriods::Period &p : ClosedPeriods::all(m_db))
        if (p.from <= to && p.to >= from)
            out << p;
    return out;
}

bool ClosingStore::hasWageRows(const QDate &from, const QDate &to) {
    return m_db.scalar(QStringLiteral("select count(*) from (select 1 from salary where day>=? and day<=? limit 1) s"),
                       {DateText::dayText(from), DateText::dayText(to)})
               .toInt() > 0;
}

bool ClosingStore::whollyClosed(const QDate &from, const QDate &to) {
    // A range with no day in it (the start after the end) holds nothing paid.
    if (!from.isValid() || !to.isValid() || from > to)
        return false;
    QDate next = from; // the first day not yet known to be closed
    for (const ClosedPeriods::Period &p : overlapping(from, to)) {
        if (p.from > next)
            return false;
        if (p.to >= next)
            next = p.to.addDays(1);
    }
    return next > to;
}

ClosedPeriods::Period ClosingStore::close(const QDate &from, const QDate &to) {
    ClosedPeriods::Period period;
    m_db.transaction([&] {
        if (!from.isValid() || !to.isValid() || from > to)
            throw DbError(QStringLiteral("结算日期的起始日期晚于结束日期，不能结账。"));
        // Another desk neither closes a period nor saves a day or a reward in
        // between the check, the sums and the record.
        for (const char *table : {"closed_period", "salary", "JK", "advance", "deduction", "deduction_once"})
            m_db.lockTable(QString::fromLatin1(table));
        const QList<ClosedPeriods::Period> taken = overlapping(from, to);
        if (!taken.isEmpty())
            throw DbError(QStringLiteral("%1与已结账的%2有重叠，不能结账。")
                              .arg(ClosedPeriods::name(from, to), ClosedPeriods::name(taken.first())));
        period.id = m_db.scalar(QStringLiteral("select coalesce(max(period_id), 0) + 1 from closed_period")).toInt();
        period.from = from;
        period.to = to;
        m_db.exec(QStringLiteral("insert into closed_period (period_id, day_from, day_to, closed_on)"
                                 " values (?, ?, ?, ?)"),
                  {period.id, DateText::dayText(from), DateText::dayText(to), DateText::dayText(QDate::currentDate())});
        SettlementStore settle(m_db);
        SettleSummary summary = settle.summary(JobTypeNodes::All, from, to);
        // A pay that cannot be worked out is not recorded as paid.
        const QString unreadable = unreadableNote(summary.rows);
        if (!unreadable.isEmpty())
            throw DbError(QStringLiteral("%1，不能结账。").arg(unreadable.section(QStringLiteral("，"), 0, 0)));
        // The take-backs, deductions and remainders are recorded with the period:
        // what this closing took is taken from no other.
        NetPayStore net(m_db);
        if (net.apply(summary.rows, from, to, period.id))
            net.record(period.id, summary.rows);
        int xu = 0;
        for (const SettleRow &r : summary.rows)
            m_db.exec(QStringLiteral("insert into closed_pay (period_id, xu, id, workername, worknum, bsc, jl, kf,"
                                     " \"real\") values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {period.id, ++xu, r.id, r.name, Money::toVariant(r.workNum), Money::toVariant(r.basic),
                       Money::toVariant(r.rewards), Money::toVariant(r.penalties), Money::toVariant(r.pay)});
    });
    return period;
}

void ClosingStore::reopen(int periodId) {
    m_db.transaction([&] {
        m_db.exec(QStringLiteral("delete from closed_pay where period_id = ?"), {periodId});
        NetPayStore(m_db).forget(periodId);
        m_db.exec(QStringLiteral("delete from closed_period where period_id = ?"), {periodId});
    });
}

SettleSummary ClosingStore::recorded(int periodId, const QList<SettleEmployee> &employees, bool withGone) {
    QSet<int> wanted;
    for (const SettleEmployee &e : employees)
        wanted.insert(e.id);
    QSet<int> registered;
    if (withGone) {
        QSqlQuery w = m_db.exec(QStringLiteral("select id from worker"));
        while (w.next())
            registered.insert(w.value(0).toInt());
    }
    SettleSummary out;
    QSqlQuery q = m_db.exec(QStringLiteral("select id, workername, worknum, bsc, jl, kf, \"real\" from closed_pay"
                                           " where period_id = ? order by xu"),
                            {periodId});
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (!wanted.contains(id) && !(withGone && !registered.contains(id)))
            continue;
        auto cents = [&q](int column) {
            const std::optional<Money> m = Money::fromVariant(q.value(column));
            return m ? std::optional<Money>(m->cents()) : std::nullopt;
        };
        SettleRow r;
        r.id = id;
        r.name = q.value(1).toString();
        r.workNum = Money::fromVariant(q.value(2));
        r.basic = cents(3);
        r.rewards = cents(4);
        r.penalties = cents(5);
        // The pay as it was printed then, even where its parts were not yet rounded one by one.
        r.pay = cents(6);
        if (r.pay && r.pay->isZero())
            r.pay.reset();
        out.total += r.pay.value_or(Money());
        out.rows << r;
    }
    return out;
}

bool ClosingStore::sameMoney(const QList<SettleRow> &a, const QList<SettleRow> &b) {
    QHash<int, SettleRow> inB;
    for (const SettleRow &r : b)
        inB.insert(r.id, r);
    for (const SettleRow &r : a) {
        // take() gives an empty row for an id b does not have: paid nothing.
        if (!::sameMoney(r, inB.take(r.id)))
            return false;
    }
    const SettleRow none;
    for (const SettleRow &r : std::as_const(inB))
        if (!::sameMoney(r, none))
            return false;
    return true;
}
