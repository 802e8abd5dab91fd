#include "settle/settlementstore.h"

#include "adjust/jkstore.h"
#include "data/database.h"
#include "data/datetext.h"
#include "staff/jobtypenodes.h"
#include "staff/staffstore.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The four sums of one employee; none where no value was added (a sum over no row).
struct Sums {
    std::optional<Money> work, basic, rewards, penalties;
};

// Adds a stored value to a sum; NULL adds nothing, as in a database sum.
void add(std::optional<Money> &sum, const QVariant &v) {
    if (const std::optional<Money> m = Money::fromVariant(v))
        sum = sum.value_or(Money()) + *m;
}

// A reward or penalty goes to the sum its sign gives; zero and NULL to none.
void addAdjustment(Sums &s, const QVariant &money) {
    const double d = money.toDouble();
    if (money.isNull() || d == 0)
        return;
    add(d > 0 ? s.rewards : s.penalties, money);
}

SettleRow makeRow(const SettleEmployee &e, const Sums &s, Money &total) {
    SettleRow row;
    row.id = e.id;
    row.name = e.name;
    if (s.work && *s.work > Money())
        row.workNum = s.work;
    row.basic = s.basic;
    row.rewards = s.rewards;
    row.penalties = s.penalties;
    const Money pay = s.basic.value_or(Money()) + s.rewards.value_or(Money()) + s.penalties.value_or(Money());
    if (!pay.isZero())
        row.pay = pay;
    total += pay;
    return row;
}

// A leaver whose last day lies before the range has nothing in it to be paid for.
bool leftBefore(const SettleEmployee &e, const QString &firstDay) {
    return !e.leftDay.isEmpty() && e.leftDay < firstDay;
}

} // namespace

QString moneyText(const std::optional<Money> &m) {
    return m ? m->general() : QString();
}

QString SettleSummary::totalText() const {
    return QStringLiteral("实发合计:") + total.fixed2();
}

QStringList SettlementStore::jobTypeNames() {
    QStringList names;
    for (const JobType &t : StaffStore(m_db).jobTypes())
        names << t.name;
    return names;
}

QList<SettleEmployee> SettlementStore::employeesOf(const QString &node) {
    // A leaver's last day comes along: a range after it does not list him.
    const QString columns = QStringLiteral("select worker.id, worker.name_worker, (select max(l.left_day) from"
                                           " worker_leave l where l.id = worker.id) from worker");
    QSqlQuery q;
    if (node == JobTypeNodes::All)
        q = m_db.exec(columns + QStringLiteral(" order by worker.rowid"));
    else if (node == JobTypeNodes::Unclassified)
        q = m_db.exec(columns + QStringLiteral(" where class_worker=0 order by worker.rowid"));
    else
        q = m_db.exec(columns + QStringLiteral(" left join worker_class on worker.class_worker=worker_class.class_id"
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
    // Two passes over the range, the values added up here: a database sum would
    // add the doubles and drift off the decimals they stand for. An employee
    // missing from a pass had no row there, which is what the empty sums say.
    QHash<int, Sums> sums;
    // Both passes see the same rows even while other desks save.
    m_db.readSnapshot([&] {
        QSqlQuery q =
            m_db.exec(QStringLiteral("select id, worknum, salary_day from salary where day>=? and day<=?"), range);
        while (q.next()) {
            Sums &s = sums[q.value(0).toInt()];
            add(s.work, q.value(1));
            add(s.basic, q.value(2));
        }
        QSqlQuery jk = m_db.exec(QStringLiteral("select id, money from JK where jkdate>=? and jkdate<=?"), range);
        while (jk.next())
            addAdjustment(sums[jk.value(0).toInt()], jk.value(1));
    });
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
    SettleSummary result;
    m_db.readSnapshot([&] { result = summarize(employeesOf(node), from, to); });
    return result;
}

SettleSummary SettlementStore::summaryStatementwise(const QString &node, const QDate &from, const QDate &to) {
    const QList<SettleEmployee> employees = employeesOf(node);
    const QString start = DateText::dayText(from);
    const QString end = DateText::dayText(to);
    QList<Sums> sums(employees.size());
    auto pass = [&](const QString &sql, const std::function<void(Sums &, const QVariant &)> &addTo) {
        for (int i = 0; i < employees.size(); ++i) {
            QSqlQuery q = m_db.exec(sql, {employees[i].id, start, end});
            while (q.next())
                addTo(sums[i], q.value(0));
        }
    };
    pass(QStringLiteral("select worknum from salary where id=? and day>=? and day<=?"),
         [](Sums &s, const QVariant &v) { add(s.work, v); });
    pass(QStringLiteral("select salary_day from salary where id=? and day>=? and day<=?"),
         [](Sums &s, const QVariant &v) { add(s.basic, v); });
    pass(QStringLiteral("select money from JK where id=? and jkdate>=? and jkdate<=? and money>0"), addAdjustment);
    pass(QStringLiteral("select money from JK where id=? and jkdate>=? and jkdate<=? and money<0"), addAdjustment);
    SettleSummary result;
    for (int i = 0; i < employees.size(); ++i) {
        const Sums &s = sums[i];
        const bool none = !s.work && !s.basic && !s.rewards && !s.penalties;
        if (leftBefore(employees[i], start) && none)
            continue;
        result.rows.append(makeRow(employees[i], s, result.total));
    }
    return result;
}

UnlistedWages SettlementStore::unlisted(const QDate &from, const QDate &to) {
    const QVariantList range{DateText::dayText(from), DateText::dayText(to)};
    QHash<int, Money> byEmployee;
    // Added up here, exactly, like the list's sums.
    for (const QString &sql : {QStringLiteral("select id, salary_day from salary where day>=? and day<=?"
                                              " and id not in (select id from worker)"),
                               QStringLiteral("select id, money from JK where jkdate>=? and jkdate<=?"
                                              " and id not in (select id from worker)")}) {
        QSqlQuery q = m_db.exec(sql, range);
        while (q.next())
            byEmployee[q.value(0).toInt()] += Money::fromVariant(q.value(1)).value_or(Money());
    }
    UnlistedWages out;
    out.employees = int(byEmployee.size());
    for (const Money &v : std::as_const(byEmployee))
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
    // Both queries give the date first; fill sets the rest of a row. Both read
    // one state of the data.
    auto append = [&](const QString &sql, const std::function<void(const QSqlQuery &, DetailRow &)> &fill) {
        QSqlQuery q = m_db.exec(sql, params);
        while (q.next()) {
            DetailRow r;
            r.date = dateText(q.value(0));
            fill(q, r);
            rows.append(r);
        }
    };
    // Both lists from one state of the data.
    m_db.readSnapshot([&] {
        append(QStringLiteral("select day, unt, worknum, salary_day from salary"
                              " where id=? and day>=? and day<=? order by day, rowid"),
               [](const QSqlQuery &q, DetailRow &r) {
                   r.kind = q.value(1).toString();
                   if (q.value(2).toDouble() > 0)
                       r.workNum = Money::fromVariant(q.value(2));
                   r.amount = Money::fromVariant(q.value(3));
               });
        append(QStringLiteral("select jkdate, money, expn from JK"
                              " where id=? and jkdate>=? and jkdate<=? order by jkdate, rowid"),
               [](const QSqlQuery &q, DetailRow &r) {
                   r.kind = JkRules::kindText(q.value(1));
                   r.amount = Money::fromVariant(q.value(1));
                   r.note = q.value(2).toString();
               });
    });
    return rows;
}
