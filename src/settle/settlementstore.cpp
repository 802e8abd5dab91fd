#include "settle/settlementstore.h"

#include "data/database.h"
#include "data/datetext.h"
#include "data/numtext.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The four sums of one employee; a null value means the sum ran over no row.
struct Sums {
    QVariant work, basic, rewards, penalties;
};

// Turns the sums into the list's texts. The amount to pay is added up from the
// texts as shown, so the list, the sheet and the total always agree.
SettleRow makeRow(const SettleEmployee &e, const Sums &s, double &total) {
    SettleRow row;
    row.id = e.id;
    row.name = e.name;
    if (!s.work.isNull() && s.work.toDouble() > 0)
        row.workNum = NumText::general(s.work.toDouble());
    row.basic = NumText::general(s.basic);
    row.rewards = NumText::general(s.rewards);
    row.penalties = NumText::general(s.penalties);
    double pay = 0.0;
    for (const QString *text : {&row.basic, &row.rewards, &row.penalties}) {
        if (!text->isEmpty())
            pay += NumText::value(*text);
    }
    if (pay != 0.0)
        row.pay = NumText::general(pay);
    total += pay;
    return row;
}

// A leaver whose last day lies before the range has nothing in it to be paid for.
bool leftBefore(const SettleEmployee &e, const QString &firstDay) {
    return !e.leftDay.isEmpty() && e.leftDay < firstDay;
}

} // namespace

QString SettlementStore::allNode() {
    return QStringLiteral("全部工种");
}

QString SettlementStore::unclassifiedNode() {
    return QStringLiteral("未分类");
}

QString SettleSummary::totalText() const {
    return QStringLiteral("实发合计:") + NumText::fixed2(total);
}

QStringList SettlementStore::jobTypeNames() {
    QStringList names;
    QSqlQuery q = m_db.exec(QStringLiteral("select class_name from worker_class order by rowid"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QList<SettleEmployee> SettlementStore::employeesOf(const QString &node) {
    QSqlQuery q;
    if (node == allNode())
        q = m_db.exec(QStringLiteral("select id, name_worker, left_day from worker order by rowid"));
    else if (node == unclassifiedNode())
        q = m_db.exec(
            QStringLiteral("select id, name_worker, left_day from worker where class_worker=0 order by rowid"));
    else
        q = m_db.exec(QStringLiteral("select worker.id, worker.name_worker, worker.left_day from worker"
                                     " left join worker_class"
                                     " on worker.class_worker=worker_class.class_id"
                                     " where worker_class.class_name=? order by worker.rowid"),
                      {node});
    QList<SettleEmployee> list;
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return list;
}

SettleSummary SettlementStore::summarize(const QList<SettleEmployee> &employees, const QDate &from, const QDate &to,
                                         const std::function<void()> &step) {
    SettleSummary result;
    if (employees.isEmpty())
        return result;
    const QVariantList range{DateText::dayText(from), DateText::dayText(to)};
    // Two passes over the range, each grouped by employee; an employee missing from
    // a result had no row there, which is what the null sums say.
    QHash<int, Sums> sums;
    auto collect = [&](const QString &sql, QVariant Sums::*first, QVariant Sums::*second) {
        QSqlQuery q = m_db.exec(sql, range);
        while (q.next()) {
            Sums &s = sums[q.value(0).toInt()];
            s.*first = q.value(1);
            s.*second = q.value(2);
        }
    };
    collect(QStringLiteral("select id, sum(worknum), sum(salary_day) from salary"
                           " where day>=? and day<=? group by id"),
            &Sums::work, &Sums::basic);
    // Grouping by +id keeps the planner off JK(id): walking that index fetches
    // every row on its own, while one scan and one sort take a fraction of it.
    collect(QStringLiteral("select +id, sum(case when money>0 then money end),"
                           " sum(case when money<0 then money end) from JK"
                           " where jkdate>=? and jkdate<=? group by +id"),
            &Sums::rewards, &Sums::penalties);
    result.rows.reserve(employees.size());
    const Sums none;
    for (const SettleEmployee &e : employees) {
        if (leftBefore(e, range.first().toString()) && !sums.contains(e.id))
            continue;
        result.rows.append(makeRow(e, sums.value(e.id, none), result.total));
        if (step)
            step();
    }
    return result;
}

SettleSummary SettlementStore::summary(const QString &node, const QDate &from, const QDate &to) {
    return summarize(employeesOf(node), from, to);
}

SettleSummary SettlementStore::summaryStatementwise(const QString &node, const QDate &from, const QDate &to) {
    const QList<SettleEmployee> employees = employeesOf(node);
    const QString start = DateText::dayText(from);
    const QString end = DateText::dayText(to);
    QList<Sums> sums(employees.size());
    auto pass = [&](const QString &sql, QVariant Sums::*field) {
        for (int i = 0; i < employees.size(); ++i)
            sums[i].*field = m_db.scalar(sql, {employees[i].id, start, end});
    };
    pass(QStringLiteral("select sum(worknum) from salary where id=? and day>=? and day<=?"), &Sums::work);
    pass(QStringLiteral("select sum(salary_day) from salary where id=? and day>=? and day<=?"), &Sums::basic);
    pass(QStringLiteral("select sum(money) from JK where id=? and jkdate>=? and jkdate<=? and money>0"),
         &Sums::rewards);
    pass(QStringLiteral("select sum(money) from JK where id=? and jkdate>=? and jkdate<=? and money<0"),
         &Sums::penalties);
    SettleSummary result;
    for (int i = 0; i < employees.size(); ++i) {
        const Sums &s = sums[i];
        const bool none = s.work.isNull() && s.basic.isNull() && s.rewards.isNull() && s.penalties.isNull();
        if (leftBefore(employees[i], start) && none)
            continue;
        result.rows.append(makeRow(employees[i], s, result.total));
    }
    return result;
}

UnlistedWages SettlementStore::unlisted(const QDate &from, const QDate &to) {
    const QVariantList range{DateText::dayText(from), DateText::dayText(to)};
    QHash<int, double> byEmployee;
    for (const QString &sql : {QStringLiteral("select id, sum(salary_day) from salary where day>=? and day<=?"
                                              " and id not in (select id from worker) group by id"),
                               QStringLiteral("select id, sum(money) from JK where jkdate>=? and jkdate<=?"
                                              " and id not in (select id from worker) group by id")}) {
        QSqlQuery q = m_db.exec(sql, range);
        while (q.next())
            byEmployee[q.value(0).toInt()] += q.value(1).toDouble();
    }
    UnlistedWages out;
    out.employees = int(byEmployee.size());
    for (double v : std::as_const(byEmployee))
        out.amount += v;
    return out;
}

QList<DetailRow> SettlementStore::detail(int workerId, const QDate &from, const QDate &to) {
    const QVariantList params{workerId, DateText::dayText(from), DateText::dayText(to)};
    // A stored date shows as the short date text; anything unreadable as it stands.
    auto dateText = [](const QVariant &v) {
        const QDate d = DateText::fromDayText(v.toString());
        return d.isValid() ? DateText::shortText(d) : v.toString();
    };
    QList<DetailRow> rows;
    // Both queries give the date first; fill sets the rest of a row.
    auto append = [&](const QString &sql, const std::function<void(const QSqlQuery &, DetailRow &)> &fill) {
        QSqlQuery q = m_db.exec(sql, params);
        while (q.next()) {
            DetailRow r;
            r.date = dateText(q.value(0));
            fill(q, r);
            rows.append(r);
        }
    };
    append(QStringLiteral("select day, unt, worknum, salary_day from salary"
                          " where id=? and day>=? and day<=? order by day, rowid"),
           [](const QSqlQuery &q, DetailRow &r) {
               r.kind = q.value(1).toString();
               if (q.value(2).toDouble() > 0)
                   r.workNum = NumText::general(q.value(2).toDouble());
               r.amount = NumText::general(q.value(3));
           });
    append(QStringLiteral("select jkdate, money, expn from JK"
                          " where id=? and jkdate>=? and jkdate<=? order by jkdate, rowid"),
           [](const QSqlQuery &q, DetailRow &r) {
               r.kind = q.value(1).toDouble() > 0 ? QStringLiteral("奖励") : QStringLiteral("扣罚");
               r.amount = NumText::general(q.value(1));
               r.note = q.value(2).toString();
           });
    return rows;
}
