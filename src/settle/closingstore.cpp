/*
 * Keeps the pay of a date range as it stood at closing, and gives that record up again on
 * reopening. close() checks the range, works out the settlement through SettlementStore and
 * NetPayStore and stores one closed_pay row per employee; reopen() copies those rows into the
 * change log before deleting them. Both lock closed_period inside one transaction, so the checks,
 * the amounts and the log entry stand or fall together. recorded() reads the stored rows back,
 * while sameMoney() and paidDifferently() compare row lists without touching the database.
 */
#include "settle/closingstore.h"

#include "settle/netpaystore.h"
#include "staff/jobtypenodes.h"

#include "data/changelog.h"
#include "data/database.h"
#include "data/datetext.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace {
// Field names shared by the closing and the reopening entry, so that both name a figure alike.
const QString kPeriod = QStringLiteral("结账期间");
const QString kTotal = QStringLiteral("实发合计");
const QString kPeople = QStringLiteral("人数");
const QString kNetTotal = QStringLiteral("实付合计");
const QString kOwedTotal = QStringLiteral("转下期欠款合计");

// Ids are reused after a reopening, so this reference alone does not tell two periods apart; the
// entries also carry the dates.
QString periodRef(int id) {
    return QStringLiteral("结账编号 %1").arg(id);
}
} // namespace

// A period equal to the range also overlaps it, so searching the overlapping ones is enough. A
// period of 1 to 31 March is not found for 1 to 30 March.
std::optional<ClosedPeriods::Period> ClosingStore::exactly(const QDate &from, const QDate &to) {
    for (const ClosedPeriods::Period &p : overlapping(from, to))
        if (p.from == from && p.to == to)
            return p;
    return std::nullopt;
}

// Both ends are inclusive: a period ending on 31 March overlaps a range starting on 31 March, but
// not one starting on 1 April. The order is that of ClosedPeriods::all(), which whollyClosed()
// relies on.
QList<ClosedPeriods::Period> ClosingStore::overlapping(const QDate &from, const QDate &to) {
    QList<ClosedPeriods::Period> out;
    for (const ClosedPeriods::Period &p : ClosedPeriods::all(m_db))
        if (p.from <= to && p.to >= from)
            out << p;
    return out;
}

bool ClosingStore::hasWageRows(const QDate &from, const QDate &to) {
    // The inner limit 1 stops at the first row found, so the count is 0 or 1 however many wage
    // rows the range has.
    return m_db.scalar(QStringLiteral("select count(*) from (select 1 from salary where day>=? and day<=? limit 1) s"),
                       {DateText::dayText(from), DateText::dayText(to)})
               .toInt() > 0;
}

bool ClosingStore::whollyClosed(const QDate &from, const QDate &to) {
    // A range with no day in it (the start after the end) holds nothing paid.
    if (!from.isValid() || !to.isValid() || from > to)
        return false;
    // For 1 to 31 March with periods 1 to 15 and 16 to 31, this moves to 16 March and then 1
    // April, past the end: wholly closed. Were the second period to start on the 17th, it would
    // lie after the 16th, and that gap gives false.
    QDate next = from; // the first day not yet known to be closed
    for (const ClosedPeriods::Period &p : overlapping(from, to)) {
        if (p.from > next)
            return false;
        if (p.to >= next)
            next = p.to.addDays(1);
    }
    // When the last period ends before the range does, next is still inside the range and the
    // answer is false.
    return next > to;
}

ClosedPeriods::Period ClosingStore::close(const QDate &from, const QDate &to,
                                          const std::optional<QList<SettleRow>> &asked) {
    // Filled inside the transaction and returned after it; when a check throws, the caller gets no
    // period.
    ClosedPeriods::Period period;
    m_db.transaction([&] {
        if (!from.isValid() || !to.isValid() || from > to)
            throw DbError(QStringLiteral("结算日期的起始日期晚于结束日期，不能结账。"));
        // Another desk neither closes a period nor saves a day or a reward in
        // between the check, the sums and the record.
        for (const char *table : {"closed_period", "salary", "JK", "advance", "deduction", "deduction_once"})
            m_db.lockTable(QString::fromLatin1(table));
        // Read only once the locks are held; an overlap check made earlier could be overtaken by
        // another desk's closing.
        const QList<ClosedPeriods::Period> taken = overlapping(from, to);
        if (!taken.isEmpty())
            throw DbError(QStringLiteral("%1与已结账的%2有重叠，不能结账。")
                              .arg(ClosedPeriods::name(from, to), ClosedPeriods::name(taken.first())));
        // The first id is 1. With periods 1, 2 and 3, reopening 3 makes the next closing 3 again,
        // while reopening 2 makes it 4. The lock on closed_period keeps two desks from working out
        // the same number.
        period.id = m_db.scalar(QStringLiteral("select coalesce(max(period_id), 0) + 1 from closed_period")).toInt();
        period.from = from;
        period.to = to;
        // Written before the settlement is worked out; a refusal further down throws and takes
        // this row back with the transaction.
        m_db.exec(QStringLiteral("insert into closed_period (period_id, day_from, day_to, closed_on)"
                                 " values (?, ?, ?, ?)"),
                  {period.id, DateText::dayText(from), DateText::dayText(to), DateText::dayText(QDate::currentDate())});
        SettlementStore settle(m_db);
        SettleSummary summary = settle.summary(JobTypeNodes::All, from, to);
        // A pay that cannot be worked out is not recorded as paid.
        const QString unreadable = unreadableNote(summary.rows);
        // Only the part of the note before its first "，" is kept, and the refusal is put after it.
        if (!unreadable.isEmpty())
            throw DbError(QStringLiteral("%1，不能结账。").arg(unreadable.section(QStringLiteral("，"), 0, 0)));
        // The take-backs, deductions and remainders are recorded with the period:
        // what this closing took is taken from no other.
        NetPayStore net(m_db);
        // Has to run before the comparison with asked, which also covers the take-back, the
        // deductions, the carry and the net pay. The result decides whether net figures are stored
        // and logged at all.
        const bool netPay = net.apply(summary.rows, from, to, period.id);
        // Passing false also compares employees the clerk was not shown, so someone who gained pay
        // in the meantime stops the closing too.
        if (asked) {
            const QStringList changed = paidDifferently(*asked, summary.rows, false);
            if (!changed.isEmpty())
                throw DbError(QStringLiteral("询问结账之后，另一台电脑又修改了%1的工资（%2），没有结账。"
                                             "请重新查看结算后再结账。")
                                  .arg(ClosedPeriods::name(from, to), changed.join(QStringLiteral("、"))));
        }
        if (netPay)
            net.record(period.id, summary.rows);
        // Numbers the rows from 1 in settlement order; recorded() and reopen() sort by it to give
        // the same order back.
        int xu = 0;
        for (const SettleRow &r : summary.rows)
            m_db.exec(QStringLiteral("insert into closed_pay (period_id, xu, id, workername, worknum, bsc, jl, kf,"
                                     " \"real\") values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {period.id, ++xu, r.id, r.name, Money::toVariant(r.workNum), Money::toVariant(r.basic),
                       Money::toVariant(r.rewards), Money::toVariant(r.penalties), Money::toVariant(r.pay)});
        // A closing leaves the first value of each field empty and fills the second; reopen() does
        // the reverse, so the two entries mirror each other.
        ChangeLog::Entry e{ChangeLog::Close,
                           0,
                           QString(),
                           QString(),
                           periodRef(period.id),
                           {{kPeriod, QString(), ClosedPeriods::name(period)},
                            {kTotal, QString(), summary.total.fixed2()},
                            {kPeople, QString(), QString::number(summary.rows.size())}}};
        if (netPay) {
            Money paid, owed;
            // A row without a net pay adds nothing to the paid total.
            for (const SettleRow &r : std::as_const(summary.rows)) {
                paid += r.net.value_or(Money());
                owed += r.owed;
            }
            e.fields << ChangeLog::Field{kNetTotal, QString(), paid.fixed2()};
            // What the closing carries on as still owed, which the next period takes first.
            if (!owed.isZero())
                e.fields << ChangeLog::Field{kOwedTotal, QString(), owed.fixed2()};
        }
        ChangeLog(m_db).record(e);
    });
    return period;
}

QString ClosingStore::reasonMissingText() {
    return QStringLiteral("反结账必须填写原因，没有反结账。");
}

void ClosingStore::reopen(int periodId, const QString &reason, const std::optional<ClosedPeriods::Period> &asShown) {
    // Checked before the transaction starts, so a blank reason takes no lock.
    const QString why = reason.trimmed();
    if (why.isEmpty())
        throw DbError(reasonMissingText());
    m_db.transaction([&] {
        // Another desk reopening (or closing) at the same moment waits: the
        // period is removed and logged once.
        m_db.lockTable(QStringLiteral("closed_period"));
        // What was recorded as paid goes into the log before it is removed.
        std::optional<ClosedPeriods::Period> period;
        // Looked up under the lock. If the id is gone, the return below leaves just the lambda:
        // reopen() then ends without an error and without a log entry.
        for (const ClosedPeriods::Period &p : ClosedPeriods::all(m_db))
            if (p.id == periodId)
                period = p;
        if (!period)
            return; // another desk reopened it meanwhile: nothing left to remove
        // Ids are given again after a reopening: the number may now be another
        // desk's new closing of other days, which is not the one the clerk was asked about.
        if (asShown && (period->from != asShown->from || period->to != asShown->to))
            throw DbError(QStringLiteral("%1已由另一台电脑反结账，现在结账的是%2，没有反结账。请重新查看后再操作。")
                              .arg(ClosedPeriods::name(*asShown), ClosedPeriods::name(*period)));
        ChangeLog::Entry e{ChangeLog::Reopen,
                           0,
                           QString(),
                           QString(),
                           periodRef(periodId),
                           {{kPeriod, ClosedPeriods::name(*period), QString()}},
                           why};
        Money total;
        QList<ChangeLog::Field> people;
        Money netTotal;
        bool netPay = false;
        // With what was paid beyond the earned amount, where the closing recorded it.
        QSqlQuery q = m_db.exec(QStringLiteral("select p.workername, p.worknum, p.bsc, p.jl, p.kf, p.\"real\","
                                               " n.repay, n.deducted, n.net, n.id, o.owed_in, o.owed from closed_pay p"
                                               " left join closed_net n on n.period_id = p.period_id and n.id = p.id"
                                               " left join closed_owed o on o.period_id = p.period_id and o.id = p.id"
                                               " where p.period_id = ? order by p.xu"),
                                {periodId});
        // Columns are read by position, so labels must follow the select list: 0 is the name, 1 to
        // 5 the earned figures, 6 to 8 the net ones, 9 the id of the net record, 10 and 11 the
        // shortfalls. The left joins keep employees without a net record, whose columns from 6 to
        // 9 are then null.
        while (q.next()) {
            QStringList parts;
            // By column: what each amount is; the shortfalls after the payout.
            const QList<QPair<int, const char *>> labels{
                {1, "工作量"},   {2, "基本工资"}, {3, "奖励"},      {4, "扣罚"}, {5, "实发"},
                {6, "借支扣回"}, {7, "代扣"},     {10, "上期欠款"}, {8, "实付"}, {11, "转下期欠款"}};
            // Columns 1 to 5 are written whenever they hold an amount, even 0. From 6 on a 0 is
            // left out, except a net pay of 0 with a net record behind it. The workload is no
            // money and keeps its own format.
            for (const auto &[c, label] : labels) {
                const std::optional<Money> m = Money::fromVariant(q.value(c));
                // The net columns are 0 for none; a net payout of 0 is said.
                if (m && (c < 6 || !m->isZero() || (c == 8 && !q.value(9).isNull())))
                    parts << QStringLiteral("%1 %2").arg(QString::fromUtf8(label),
                                                         c == 1 ? m->general() : m->cents().fixed2());
            }
            // Taken to cents before adding, so the total is the sum of the amounts listed per
            // employee.
            if (const std::optional<Money> pay = Money::fromVariant(q.value(5)))
                total += pay->cents();
            if (!q.value(9).isNull()) {
                netPay = true;
                netTotal += Money::fromVariant(q.value(8)).value_or(Money());
            }
            people << ChangeLog::Field{q.value(0).toString(), parts.join(QStringLiteral("，")), QString()};
        }
        // Ends the read before the deletes run on the same database.
        q.finish();
        e.fields << ChangeLog::Field{kTotal, total.fixed2(), QString()};
        if (netPay)
            e.fields << ChangeLog::Field{kNetTotal, netTotal.fixed2(), QString()};
        e.fields << ChangeLog::Field{kPeople, QString::number(people.size()), QString()} << people;
        // Everything stored under this id has to go, because close() may hand the number out again
        // and leftover rows would then count as part of the new period.
        m_db.exec(QStringLiteral("delete from closed_pay where period_id = ?"), {periodId});
        NetPayStore(m_db).forget(periodId);
        m_db.exec(QStringLiteral("delete from closed_period where period_id = ?"), {periodId});
        ChangeLog(m_db).record(e);
    });
}

SettleSummary ClosingStore::recorded(int periodId, const QList<SettleEmployee> &employees, bool withGone) {
    QSet<int> wanted;
    for (const SettleEmployee &e : employees)
        wanted.insert(e.id);
    QSet<int> registered;
    // Without withGone the register is not read, and the set stays empty and unused.
    if (withGone) {
        QSqlQuery w = m_db.exec(QStringLiteral("select id from worker"));
        while (w.next())
            registered.insert(w.value(0).toInt());
    }
    // Only closed_pay is read, so the net figures of these rows keep their defaults.
    SettleSummary out;
    QSqlQuery q = m_db.exec(QStringLiteral("select id, workername, worknum, bsc, jl, kf, \"real\" from closed_pay"
                                           " where period_id = ? order by xu"),
                            {periodId});
    while (q.next()) {
        const int id = q.value(0).toInt();
        // With 1 and 2 asked for, 1, 2 and 3 registered and 1, 3 and 4 recorded, withGone gives 1
        // and 4: 3 is still registered but was not asked for.
        if (!wanted.contains(id) && !(withGone && !registered.contains(id)))
            continue;
        // An amount that was not recorded stays unset instead of turning into 0.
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
        // A recorded pay of 0 comes back as no pay; the total is the same either way.
        if (r.pay && r.pay->isZero())
            r.pay.reset();
        out.total += r.pay.value_or(Money());
        out.rows << r;
    }
    return out;
}

QStringList ClosingStore::paidDifferently(const QList<SettleRow> &shown, const QList<SettleRow> &now, bool onlyShown) {
    // The name is left out, so a renamed employee does not count as changed. An unset amount and a
    // 0 do count as different.
    const auto figures = [](const SettleRow &r) {
        return QList<std::optional<Money>>{r.workNum, r.basic,    r.rewards, r.penalties, r.pay,
                                           r.repay,   r.deducted, r.carry,   r.net};
    };
    QHash<int, SettleRow> inNow;
    for (const SettleRow &r : now)
        inNow.insert(r.id, r);
    QStringList out;
    const SettleRow none;
    for (const SettleRow &r : shown) {
        const auto it = inNow.constFind(r.id);
        if (figures(r) != figures(it != inNow.cend() ? *it : none))
            out << r.name;
        // What is left in inNow after the loop are the employees that shown does not list.
        inNow.remove(r.id);
    }
    // Walks now instead of the hash to report the names in list order. A new row without any
    // figures is not reported.
    if (!onlyShown)
        for (const SettleRow &r : now)
            if (inNow.contains(r.id) && figures(r) != figures(none))
                out << r.name;
    return out;
}

bool ClosingStore::sameMoney(const QList<SettleRow> &a, const QList<SettleRow> &b) {
    QHash<int, SettleRow> inB;
    for (const SettleRow &r : b)
        inB.insert(r.id, r);
    // The leading :: picks the free function that compares two rows; the member of the same name
    // would hide it.
    for (const SettleRow &r : a) {
        // take() gives an empty row for an id b does not have: paid nothing.
        if (!::sameMoney(r, inB.take(r.id)))
            return false;
    }
    // take() removed each id of a, so these are employees found in b alone; one of them with money
    // makes the lists differ.
    const SettleRow none;
    for (const SettleRow &r : std::as_const(inB))
        if (!::sameMoney(r, none))
            return false;
    return true;
}
