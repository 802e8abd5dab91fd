#include "settle/settlementstore.h"

#include "adjust/jkstore.h"
#include "data/database.h"
#include "data/datetext.h"
#include "settle/closingstore.h"
#include "settle/netpaystore.h"
#include "staff/jobtypenodes.h"
#include "staff/staffstore.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <stdexcept>

namespace {

// One running sum; unreadable once an amount or the sum itself left the money range.
struct Sum {
    std::optional<Money> value;
    bool unreadable = false;
};

// The four sums of one employee; none where no value was added (a sum over no row).
struct Sums {
    Sum work, basic, rewards, penalties;
    QString unreadableDay; // the earliest day of an amount that could not be added
};

// Adds a stored value to a sum; NULL adds nothing, as in a database sum. A value
// beyond the money range spoils only this sum, and its day is kept for the note.
void add(Sums &s, Sum &sum, const QVariant &v, const QVariant &day) {
    try {
        const std::optional<Money> m = Money::fromVariant(v);
        if (m && !sum.unreadable)
            sum.value = sum.value.value_or(Money()) + *m;
    } catch (const std::overflow_error &) {
        sum.unreadable = true;
        sum.value.reset();
        const QString d = day.toString();
        if (s.unreadableDay.isEmpty() || d < s.unreadableDay)
            s.unreadableDay = d;
    }
}

// A reward or penalty goes to the sum its sign gives; zero and NULL to none.
void addAdjustment(Sums &s, const QVariant &money, const QVariant &day) {
    const double d = money.toDouble();
    if (money.isNull() || d == 0)
        return;
    add(s, d > 0 ? s.rewards : s.penalties, money, day);
}

std::optional<Money> cents(const Sum &s) {
    return s.value ? std::optional<Money>(s.value->cents()) : std::nullopt;
}

// The row as paid: each component rounded to cents once, the pay their sum.
SettleRow makeRow(const SettleEmployee &e, const Sums &s, Money &total) {
    SettleRow row;
    row.id = e.id;
    row.name = e.name;
    if (s.work.value && *s.work.value > Money())
        row.workNum = s.work.value;
    row.basic = cents(s.basic);
    row.rewards = cents(s.rewards);
    row.penalties = cents(s.penalties);
    row.unreadableParts = (s.basic.unreadable ? SettleRow::Basic : 0) |
                          (s.rewards.unreadable ? SettleRow::Rewards : 0) |
                          (s.penalties.unreadable ? SettleRow::Penalties : 0);
    row.unreadableDay = s.unreadableDay;
    if (row.unreadable()) // nothing of his is paid from a sum that is not there
        row.unreadableParts |= SettleRow::Pay;
    if (s.work.unreadable)
        row.unreadableParts |= SettleRow::WorkNum;
    if (row.unreadableParts & SettleRow::Pay)
        return row;
    try {
        const Money none;
        const Money pay = row.basic.value_or(none) + row.rewards.value_or(none) + row.penalties.value_or(none);
        if (!pay.isZero())
            row.pay = pay;
        total += pay;
    } catch (const std::overflow_error &) {
        row.pay.reset();
        row.unreadableParts |= SettleRow::Pay;
    }
    return row;
}

// A leaver whose last day lies before the range has nothing in it to be paid for.
bool leftBefore(const SettleEmployee &e, const QString &firstDay) {
    return !e.leftDay.isEmpty() && e.leftDay < firstDay;
}

QString shortDay(const QString &dayText) {
    const QDate d = DateText::fromDayText(dayText);
    return d.isValid() ? DateText::shortText(d) : dayText;
}

const QString kUnreadable = QStringLiteral("金额超出范围");

} // namespace

bool sameMoney(const SettleRow &a, const SettleRow &b) {
    return a.basic == b.basic && a.rewards == b.rewards && a.penalties == b.penalties && a.pay == b.pay &&
           a.unreadableParts == b.unreadableParts;
}

bool anyOwing(const QList<SettleRow> &rows) {
    return std::any_of(rows.cbegin(), rows.cend(),
                       [](const SettleRow &r) { return !r.owedIn.isZero() || !r.owed.isZero(); });
}

QString SettleRow::leftOpen() const {
    if (!leaving)
        return QString();
    QStringList open;
    if (advanceAfter() > Money())
        open << QStringLiteral("借支余额 %1 元").arg(advanceAfter().fixed2());
    if (!owed.isZero())
        open << QStringLiteral("欠款 %1 元").arg(owed.fixed2());
    if (!remainder.isZero())
        open << QStringLiteral("尾数 %1 元").arg(remainder.fixed2());
    return open.join(QStringLiteral("、"));
}

QString unreadableNote(const QList<SettleRow> &rows) {
    QStringList who;
    bool unpaid = false;
    for (const SettleRow &r : rows) {
        if (!r.unreadable())
            continue;
        who << (r.unreadableDay.isEmpty() ? r.name : r.name + QLatin1Char(' ') + shortDay(r.unreadableDay));
        unpaid = unpaid || (r.unreadableParts & SettleRow::Pay);
    }
    if (who.isEmpty())
        return {};
    return who.join(QStringLiteral("、")) + QLatin1Char(' ') + kUnreadable +
           (unpaid ? QStringLiteral("，未计入合计") : QString());
}

QList<DetailRow> detailTotals(const SettleRow &sums, const QString &payNote) {
    const QString total = QStringLiteral("合计");
    const Money none;
    auto row = [&](const char *kind, const std::optional<Money> &amount, SettleRow::Part part) {
        DetailRow r;
        r.date = total;
        r.kind = QString::fromUtf8(kind);
        r.total = true;
        if (sums.unreadableParts & part)
            r.note = kUnreadable;
        else
            r.amount = amount.value_or(none);
        return r;
    };
    // Two characters each, as the type column holds them.
    QList<DetailRow> out{row("基本", sums.basic, SettleRow::Basic), row("奖励", sums.rewards, SettleRow::Rewards),
                         row("扣罚", sums.penalties, SettleRow::Penalties), row("实发", sums.pay, SettleRow::Pay)};
    if (!payNote.isEmpty())
        out[3].note = out[3].note.isEmpty() ? payNote : out[3].note + QStringLiteral("；") + payNote;
    return out;
}

QList<DetailRow> netDetail(const SettleRow &r) {
    QList<DetailRow> out;
    auto line = [&out](const QString &date, const QString &kind, Money amount, const QString &note) {
        DetailRow d;
        d.date = date;
        d.kind = kind;
        d.amount = amount;
        d.note = note;
        d.total = true;
        out << d;
    };
    for (const NetItem &i : r.items) {
        switch (i.kind) {
        case NetItem::Repay:
            line(QStringLiteral("借支"), QStringLiteral("扣回"), i.amount,
                 QStringLiteral("借支余额%1，扣回后余%2").arg(r.advanceBefore.fixed2(), r.advanceAfter().fixed2()));
            break;
        case NetItem::Deduction:
            line(QStringLiteral("代扣"), i.item, i.amount, i.when);
            break;
        case NetItem::CarryIn:
            line(QStringLiteral("尾数"), QStringLiteral("上期"), i.amount, QStringLiteral("上期发放取整的尾数"));
            break;
        case NetItem::Remainder:
            // Signed as added to the pay, as on the slip; what goes on is said as the next period gets it.
            line(QStringLiteral("尾数"), QStringLiteral("本期"), i.amount,
                 QStringLiteral("发放取整，%1 转下期").arg((-i.amount).fixed2()));
            break;
        case NetItem::OwedIn:
            line(QStringLiteral("欠款"), QStringLiteral("上期"), i.amount, QStringLiteral("上期应发不够扣，本期先扣"));
            break;
        case NetItem::Owed:
            line(QStringLiteral("欠款"), QStringLiteral("本期"), i.amount,
                 (r.leaving ? QStringLiteral("应发不够扣，%1 未结清") : QStringLiteral("应发不够扣，%1 转下期先扣"))
                     .arg(i.amount.fixed2()));
            break;
        }
    }
    line(QStringLiteral("合计"), QStringLiteral("实发"), r.net.value_or(Money()),
         r.unreadableParts & SettleRow::Pay ? kUnreadable : QString());
    // A leaver is on no later settlement: what stays open is said here, on his last one.
    if (const QString open = r.leftOpen(); !open.isEmpty()) {
        DetailRow d;
        d.date = QStringLiteral("离职");
        d.kind = QStringLiteral("未结清");
        d.note = open + QStringLiteral("，以后的结算不再列出");
        d.total = true;
        out << d;
    }
    return out;
}

QString moneyText(const std::optional<Money> &m) {
    return m ? m->general() : QString();
}

QStringList DetailRow::texts() const {
    return {date, kind, moneyText(workNum), total && amount ? amount->fixed2() : moneyText(amount), note};
}

QString SettleSummary::totalText() const {
    return QStringLiteral("实发合计:") + total.fixed2();
}

QString Settlement::totalText() const {
    if (netPay)
        return QStringLiteral("应发合计:%1  实发合计:%2").arg(total.fixed2(), netTotal.fixed2());
    return QStringLiteral("实发合计:") + total.fixed2();
}

Money SettleRow::damage() const {
    Money sum;
    for (const NetItem &i : items)
        if (i.damage)
            sum += i.amount;
    return -sum;
}

QStringList Settlement::notes() const {
    QStringList out;
    // An amount no money holds is named with its day; the others are paid as usual.
    if (const QString unreadable = unreadableNote(rows); !unreadable.isEmpty())
        out << unreadable;
    if (const QString closed = mark.labelText().trimmed(); !closed.isEmpty())
        out << closed;
    if (!checks.isEmpty())
        out << QStringLiteral("发放前检查：%1项需要查看（右键菜单「发放前检查」）").arg(checks.size());
    // Rows of deleted employees are on no list; say so rather than pay short silently.
    if (gone.unreadable)
        out << QStringLiteral("另有已删除员工%1人的工资未列出（其中有超出范围的金额）").arg(gone.employees);
    else if (gone.employees > 0)
        out << QStringLiteral("另有已删除员工%1人的工资%2元未列出").arg(gone.employees).arg(gone.amount.fixed2());
    return out;
}

QString Settlement::labelText() const {
    QString text = totalText();
    for (const QString &note : notes())
        text += QStringLiteral("  ") + note;
    return text;
}

bool Settlement::owing() const {
    return anyOwing(rows);
}

QList<int> Settlement::workerIds() const {
    QList<int> ids;
    ids.reserve(rows.size());
    for (const SettleRow &r : rows)
        ids << r.id;
    return ids;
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
            m_db.exec(QStringLiteral("select id, worknum, salary_day, day from salary where day>=? and day<=?"), range);
        while (q.next()) {
            Sums &s = sums[q.value(0).toInt()];
            add(s, s.work, q.value(1), q.value(3));
            add(s, s.basic, q.value(2), q.value(3));
        }
        QSqlQuery jk =
            m_db.exec(QStringLiteral("select id, money, jkdate from JK where jkdate>=? and jkdate<=?"), range);
        while (jk.next())
            addAdjustment(sums[jk.value(0).toInt()], jk.value(1), jk.value(2));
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
    // Each statement gives the value and its day.
    using AddTo = std::function<void(Sums &, const QVariant &, const QVariant &)>;
    auto pass = [&](const QString &sql, const AddTo &addTo) {
        for (int i = 0; i < employees.size(); ++i) {
            QSqlQuery q = m_db.exec(sql, {employees[i].id, start, end});
            while (q.next())
                addTo(sums[i], q.value(0), q.value(1));
        }
    };
    pass(QStringLiteral("select worknum, day from salary where id=? and day>=? and day<=?"),
         [](Sums &s, const QVariant &v, const QVariant &day) { add(s, s.work, v, day); });
    pass(QStringLiteral("select salary_day, day from salary where id=? and day>=? and day<=?"),
         [](Sums &s, const QVariant &v, const QVariant &day) { add(s, s.basic, v, day); });
    pass(QStringLiteral("select money, jkdate from JK where id=? and jkdate>=? and jkdate<=? and money>0"),
         addAdjustment);
    pass(QStringLiteral("select money, jkdate from JK where id=? and jkdate>=? and jkdate<=? and money<0"),
         addAdjustment);
    SettleSummary result;
    for (int i = 0; i < employees.size(); ++i) {
        const Sums &s = sums[i];
        auto untouched = [](const Sum &sum) { return !sum.value && !sum.unreadable; };
        const bool none = untouched(s.work) && untouched(s.basic) && untouched(s.rewards) && untouched(s.penalties);
        if (leftBefore(employees[i], start) && none)
            continue;
        result.rows.append(makeRow(employees[i], s, result.total));
    }
    return result;
}

Settlement SettlementStore::settle(const QString &node, const QDate &from, const QDate &to,
                                   const std::function<void()> &step) {
    Settlement out;
    out.from = from;
    out.to = to;
    // The listing, the sums and what was recorded as paid from one state of the
    // data, whatever other desks save meanwhile.
    m_db.readSnapshot([&] {
        const QList<SettleEmployee> employees = employeesOf(node);
        if (step)
            step();
        SettleSummary summary = summarize(employees, from, to);
        // A closed range shows what was recorded as paid, and says so when the
        // money has changed since (a restore); the current figures otherwise, marked.
        ClosingStore closing(m_db);
        const std::optional<ClosedPeriods::Period> period = closing.exactly(from, to);
        if (period) {
            const SettleSummary recorded = closing.recorded(period->id, employees, node == JobTypeNodes::All);
            out.mark.kind = ClosingStore::sameMoney(recorded.rows, summary.rows) ? ClosedMark::Recorded
                                                                                 : ClosedMark::RecordedChanged;
            out.mark.current = summary.total;
            summary = recorded;
        } else if (closing.whollyClosed(from, to)) {
            out.mark.kind = ClosedMark::Closed;
        } else if (!closing.overlapping(from, to).isEmpty()) {
            out.mark.kind = ClosedMark::PartlyClosed;
        }
        if (node == JobTypeNodes::All && !period)
            out.gone = unlisted(from, to);
        // What is paid beyond what is earned: as recorded for a closed period,
        // else from the ledgers as they stand.
        NetPayStore net(m_db);
        out.netPay = period ? net.recorded(period->id, summary.rows, from, to) : net.apply(summary.rows, from, to);
        out.rows = summary.rows;
        out.total = summary.total;
        for (const SettleRow &r : std::as_const(out.rows))
            out.netTotal += r.net.value_or(Money());
        out.checks = net.checks(out);
    });
    return out;
}

QList<DetailRow> SettlementStore::detailOf(const Settlement &settlement, int row) {
    const SettleRow &listed = settlement.rows.at(row);
    SettleRow sums;
    QList<DetailRow> rows = detail(listed.id, settlement.from, settlement.to, &sums);
    if (rows.isEmpty() && !settlement.mark.recorded() && (!settlement.netPay || listed.items.isEmpty()))
        return rows;
    QList<DetailRow> totals = detailTotals(sums, settlement.mark.detailNote());
    if (settlement.netPay) {
        // What he earned, then each line between it and what he is handed.
        totals[3].kind = QStringLiteral("应发");
        totals += netDetail(listed);
    }
    rows += totals;
    if (settlement.mark.recorded()) {
        DetailRow paid;
        paid.date = QStringLiteral("已结账");
        paid.kind = QStringLiteral("实发");
        paid.amount = (settlement.netPay ? listed.net : listed.pay).value_or(Money());
        // Short enough for the statement's page width.
        paid.note = sameMoney(sums, listed) ? QStringLiteral("结账时记下，与上列相同")
                                            : QStringLiteral("结账时记下，与上列数据不同");
        paid.total = true;
        rows << paid;
    }
    return rows;
}

UnlistedWages SettlementStore::unlisted(const QDate &from, const QDate &to) {
    const QVariantList range{DateText::dayText(from), DateText::dayText(to)};
    // Added up and rounded here as the list's rows would be.
    QHash<int, Sums> byEmployee;
    QSqlQuery q = m_db.exec(QStringLiteral("select id, salary_day, day from salary where day>=? and day<=?"
                                           " and id not in (select id from worker)"),
                            range);
    while (q.next()) {
        Sums &s = byEmployee[q.value(0).toInt()];
        add(s, s.basic, q.value(1), q.value(2));
    }
    QSqlQuery jk = m_db.exec(QStringLiteral("select id, money, jkdate from JK where jkdate>=? and jkdate<=?"
                                            " and id not in (select id from worker)"),
                             range);
    while (jk.next())
        addAdjustment(byEmployee[jk.value(0).toInt()], jk.value(1), jk.value(2));
    UnlistedWages out;
    out.employees = int(byEmployee.size());
    for (auto it = byEmployee.cbegin(); it != byEmployee.cend(); ++it)
        out.unreadable =
            makeRow(SettleEmployee{it.key(), {}, {}}, it.value(), out.amount).unreadable() || out.unreadable;
    return out;
}

QList<DetailRow> SettlementStore::detail(int workerId, const QDate &from, const QDate &to, SettleRow *sumsOut) {
    const QVariantList params{workerId, DateText::dayText(from), DateText::dayText(to)};
    // A stored date shows as the short date text; anything unreadable as it stands.
    auto dateText = [](const QVariant &v) {
        const QDate d = DateText::fromDayText(v.toString());
        return d.isValid() ? DateText::shortText(d) : v.toString();
    };
    QList<DetailRow> rows;
    Sums sums;
    // A value no money holds shows as an empty cell that says why.
    auto money = [](const QVariant &v, DetailRow &r) -> std::optional<Money> {
        try {
            return Money::fromVariant(v);
        } catch (const std::overflow_error &) {
            r.note = r.note.isEmpty() ? kUnreadable : kUnreadable + QStringLiteral("；") + r.note;
            return std::nullopt;
        }
    };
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
    // Both lists from one state of the data.
    m_db.readSnapshot([&] {
        append(QStringLiteral("select day, unt, worknum, salary_day from salary"
                              " where id=? and day>=? and day<=? order by day, rowid"),
               [&](const QSqlQuery &q, DetailRow &r) {
                   r.kind = q.value(1).toString();
                   if (q.value(2).toDouble() > 0)
                       r.workNum = money(q.value(2), r);
                   r.amount = money(q.value(3), r);
                   add(sums, sums.work, q.value(2), q.value(0));
                   add(sums, sums.basic, q.value(3), q.value(0));
               });
        append(QStringLiteral("select jkdate, money, expn from JK"
                              " where id=? and jkdate>=? and jkdate<=? order by jkdate, rowid"),
               [&](const QSqlQuery &q, DetailRow &r) {
                   r.kind = JkRules::kindText(q.value(1));
                   r.note = q.value(2).toString();
                   r.amount = money(q.value(1), r);
                   addAdjustment(sums, q.value(1), q.value(0));
               });
    });
    if (sumsOut) {
        Money total;
        *sumsOut = makeRow(SettleEmployee{workerId, {}, {}}, sums, total);
    }
    return rows;
}
