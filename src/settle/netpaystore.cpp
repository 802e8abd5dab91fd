#include "settle/netpaystore.h"

#include "data/changelog.h"
#include "data/closedperiods.h"
#include "data/database.h"
#include "data/datetext.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <functional>

namespace {

Money moneyOf(const QVariant &v) {
    return Money::fromVariant(v).value_or(Money());
}

std::optional<Money> unlessZero(Money m) {
    return m.isZero() ? std::nullopt : std::optional<Money>(m);
}

const QString kUnit = QStringLiteral("round_unit");
const QString kMode = QStringLiteral("round_mode");
const QString kMinimum = QStringLiteral("min_wage");

// A new id one above the highest of the table's id column, read inside the
// writing transaction with the table locked against other desks.
int nextId(Database &db, const QString &table, const QString &column) {
    db.lockTable(table);
    // Table and column names come from the program's own code.
    return db.scalar(QStringLiteral("select coalesce(max(%1), 0) + 1 from %2").arg(column, table)).toInt();
}

// Per employee: the advances, and what the other closed periods took back.
struct Ledger {
    Money advanced;      // dated up to the range's end
    Money advancedAll;   // of any date
    Money repaid;        // the take-backs of the other closed periods, as recorded (negative)
    Money repaidEarlier; // ... of those among them that end before the range starts
};

// from invalid: every other closed period counts as earlier.
QHash<int, Ledger> ledgers(Database &db, const QDate &from, const QDate &asOf, int ownPeriod) {
    QHash<int, Ledger> out;
    const QString end = DateText::dayText(asOf);
    QSqlQuery a = db.exec(QStringLiteral("select id, amount, adv_day from advance"));
    while (a.next()) {
        Ledger &l = out[a.value(0).toInt()];
        const Money amount = moneyOf(a.value(1));
        l.advancedAll += amount;
        if (a.value(2).toString() <= end)
            l.advanced += amount;
    }
    const QString start = from.isValid() ? DateText::dayText(from) : QString();
    QSqlQuery c = db.exec(QStringLiteral("select n.id, n.repay, p.day_to from closed_net n"
                                         " left join closed_period p on p.period_id = n.period_id"
                                         " where n.period_id <> ?"),
                          {ownPeriod});
    while (c.next()) {
        Ledger &l = out[c.value(0).toInt()];
        const Money repay = moneyOf(c.value(1));
        l.repaid += repay;
        if (start.isEmpty() || (!c.value(2).isNull() && c.value(2).toString() < start))
            l.repaidEarlier += repay;
    }
    return out;
}

// What a settlement carries in of an employee: what the closed periods before it
// carried on (the payout remainder and the shortfall) less what other closed
// periods took of it already, with the periods it comes from.
struct Carried {
    Money remainder, owed;
    QList<CarrySource> sources;
};

// Each closing records what it took in and from which closed periods (by range,
// carry_taken). A range carries in what is left of each closed period before it
// once every other closed period's takings are counted against the period they
// came from, so each cent goes into one period whatever the order periods are
// closed and reopened in, and what a period reopened to correct carries on
// beyond what a later one took is carried into the next range. A closed period
// that lies before a closed one whose source is reopened now is that reopened
// period's to take again: so a reopened month carries in what it did when it
// was paid, whatever was closed after it.
// from invalid: after every closed period.
QHash<int, Carried> carried(Database &db, const QDate &from, int ownPeriod) {
    const QString start = from.isValid() ? DateText::dayText(from) : QStringLiteral("9999-12-31");
    struct Range {
        QString from, to;
        bool overlaps(const Range &o) const { return from <= o.to && to >= o.from; }
    };
    QList<Range> closed;
    QSqlQuery p =
        db.exec(QStringLiteral("select day_from, day_to from closed_period where period_id <> ?"), {ownPeriod});
    while (p.next())
        closed << Range{p.value(0).toString(), p.value(1).toString()};
    struct Row {
        Range range;
        Money remainder, owed;
    };
    QHash<int, QList<Row>> rows;
    QSqlQuery n = db.exec(QStringLiteral("select n.id, p.day_from, p.day_to, n.remainder, o.owed from closed_net n"
                                         " join closed_period p on p.period_id = n.period_id"
                                         " left join closed_owed o on o.period_id = n.period_id and o.id = n.id"
                                         " where n.period_id <> ? and p.day_to < ? order by p.day_to"),
                          {ownPeriod, start});
    while (n.next())
        rows[n.value(0).toInt()] << Row{
            {n.value(1).toString(), n.value(2).toString()}, moneyOf(n.value(3)).cents(), moneyOf(n.value(4)).cents()};
    struct Take {
        Range taker, source;
        Money remainder, owed;
        bool sourceReopened = false;
    };
    QHash<int, QList<Take>> takes;
    QSqlQuery t = db.exec(QStringLiteral("select t.id, p.day_from, p.day_to, t.day_from, t.day_to, t.remainder,"
                                         " t.owed from carry_taken t join closed_period p on p.period_id = t.period_id"
                                         " where t.period_id <> ?"),
                          {ownPeriod});
    while (t.next()) {
        Take k{{t.value(1).toString(), t.value(2).toString()},
               {t.value(3).toString(), t.value(4).toString()},
               moneyOf(t.value(5)).cents(),
               moneyOf(t.value(6)).cents()};
        k.sourceReopened =
            std::none_of(closed.cbegin(), closed.cend(), [&](const Range &c) { return c.overlaps(k.source); });
        takes[t.value(0).toInt()] << k;
    }
    QHash<int, Carried> out;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        QList<Row> &before = it.value();
        const QList<Take> taken = takes.value(it.key());
        // Each taking counts against one closed period, the first its source overlaps.
        for (const Take &k : taken)
            for (Row &r : before)
                if (r.range.overlaps(k.source)) {
                    r.remainder = r.remainder - k.remainder;
                    r.owed = r.owed - k.owed;
                    break;
                }
        Carried c;
        for (qsizetype i = 0; i < before.size(); ++i) {
            const Row &r = before[i];
            const bool beyondAGap = std::any_of(taken.cbegin(), taken.cend(), [&](const Take &k) {
                return k.sourceReopened && k.taker.from > r.range.to && k.taker.to < start && k.source.to > r.range.to;
            });
            // The last closed period before the range is named even with nothing
            // left: should it be reopened, what lies before it stays its own.
            if (beyondAGap || (r.remainder.isZero() && r.owed.isZero() && i + 1 < before.size()))
                continue;
            c.remainder += r.remainder;
            c.owed += r.owed;
            c.sources << CarrySource{DateText::fromDayText(r.range.from), DateText::fromDayText(r.range.to),
                                     r.remainder, r.owed};
        }
        out.insert(it.key(), c);
    }
    return out;
}

QString workerName(Database &db, int id) {
    return ChangeLog(db).workerNames().value(id);
}

QString centsText(Money m) {
    return m.cents().fixed2();
}

// Removes the row with this id unless its day lies in a closed period; the
// entry `removed` makes of the row (read before it goes) is logged. shown: the
// employee whose row the clerk was shown; a row of another (its number given
// again after another desk removed his) is refused.
void removeDated(Database &db, const QString &table, const QString &idColumn, const QString &dayColumn, int id,
                 std::optional<int> shown, const std::function<ChangeLog::Entry()> &removed) {
    db.transaction([&] {
        db.lockTable(table);
        // Table and column names come from the program's own code.
        const QVariant day =
            db.scalar(QStringLiteral("select %1 from %2 where %3 = ?").arg(dayColumn, table, idColumn), {id});
        if (day.isValid() && shown &&
            db.scalar(QStringLiteral("select id from %1 where %2 = ?").arg(table, idColumn), {id}).toInt() != *shown)
            throw DbError(QStringLiteral("这一条在本页载入之后已被另一台电脑删除，它的编号已给了另一名员工的新记录，"
                                         "这次没有删除。请重新查看。"));
        if (day.isValid())
            ClosedPeriods::ensureOpen(db, day.toString());
        const ChangeLog::Entry entry = day.isValid() ? removed() : ChangeLog::Entry();
        db.exec(QStringLiteral("delete from %1 where %2 = ?").arg(table, idColumn), {id});
        if (!entry.action.isEmpty())
            ChangeLog(db).record(entry);
    });
}

QString unitText(NetPay::RoundUnit u) {
    return u == NetPay::RoundUnit::Jiao   ? QStringLiteral("角")
           : u == NetPay::RoundUnit::Yuan ? QStringLiteral("元")
                                          : QStringLiteral("不取整");
}

// A standing deduction as the log shows it: "每月 50.00，2026-01 起至 2026-12，赔偿".
QString standingText(const StandingDeduction &d) {
    QString t = QStringLiteral("每月 %1，%2 起").arg(centsText(d.monthly), d.monthFrom);
    if (!d.monthTo.isEmpty())
        t += QStringLiteral("至 %1").arg(d.monthTo);
    if (d.damage)
        t += QStringLiteral("，赔偿");
    return t;
}

// The one-off deductions dated in the range, per employee, in date order.
QHash<int, QList<NetItem>> oneOffItems(Database &db, const QDate &from, const QDate &to) {
    QHash<int, QList<NetItem>> out;
    QSqlQuery o = db.exec(QStringLiteral("select id, item, amount, ded_day, damage from deduction_once"
                                         " where ded_day >= ? and ded_day <= ? order by ded_day, ded_id"),
                          {DateText::dayText(from), DateText::dayText(to)});
    while (o.next()) {
        NetItem item;
        item.kind = NetItem::Deduction;
        item.item = o.value(1).toString();
        const QDate day = DateText::fromDayText(o.value(3).toString());
        item.when = day.isValid() ? DateText::shortText(day) : o.value(3).toString();
        item.amount = -moneyOf(o.value(2)).cents();
        item.damage = o.value(4).toInt() != 0;
        out[o.value(0).toInt()] << item;
    }
    return out;
}

// What a range may still take back: what was lent up to its end less what the
// periods before it took, but never more than all that is lent less what every
// other period took. A later period that took back a later advance leaves an
// earlier one its own to take again after it is reopened, and a later period
// that took the earlier one's leaves nothing of it to take twice.
Money owed(const Ledger &l) {
    const Money left = std::min(l.advanced + l.repaidEarlier, l.advancedAll + l.repaid).cents();
    return left > Money() ? left : Money();
}

} // namespace

NetPay::Settings NetPayStore::settings() {
    NetPay::Settings s;
    QSqlQuery q = m_db.exec(QStringLiteral("select name, value from pay_setting"));
    while (q.next()) {
        const QString name = q.value(0).toString();
        const QString value = q.value(1).toString();
        if (name == kUnit)
            s.unit = value == QLatin1String("jiao")   ? NetPay::RoundUnit::Jiao
                     : value == QLatin1String("yuan") ? NetPay::RoundUnit::Yuan
                                                      : NetPay::RoundUnit::None;
        else if (name == kMode)
            s.mode = value == QLatin1String("up") ? NetPay::RoundMode::Up : NetPay::RoundMode::HalfUp;
        else if (name == kMinimum)
            s.minimumWage = Money::parse(value);
    }
    if (s.minimumWage && *s.minimumWage <= Money())
        s.minimumWage.reset();
    return s;
}

void NetPayStore::setSettings(const NetPay::Settings &s) {
    m_db.transaction([&] {
        m_db.lockTable(QStringLiteral("pay_setting"));
        const NetPay::Settings before = settings();
        const auto modeText = [](NetPay::RoundMode m) {
            return m == NetPay::RoundMode::Up ? QStringLiteral("进位") : QStringLiteral("四舍五入");
        };
        const auto minimum = [](const NetPay::Settings &x) {
            return x.minimumWage ? centsText(*x.minimumWage) : QString();
        };
        ChangeLog(m_db).record(
            ChangeLog::Entry(ChangeLog::PaySettings, 0, QString(), QString(), QString(),
                             {{QStringLiteral("实发取整到"), unitText(before.unit), unitText(s.unit)},
                              {QStringLiteral("取整方式"), modeText(before.mode), modeText(s.mode)},
                              {QStringLiteral("最低工资"), minimum(before), minimum(s)}}));
        m_db.exec(QStringLiteral("delete from pay_setting"));
        const QString unit = s.unit == NetPay::RoundUnit::Jiao   ? QStringLiteral("jiao")
                             : s.unit == NetPay::RoundUnit::Yuan ? QStringLiteral("yuan")
                                                                 : QStringLiteral("none");
        m_db.exec(QStringLiteral("insert into pay_setting (name, value) values (?, ?)"), {kUnit, unit});
        m_db.exec(QStringLiteral("insert into pay_setting (name, value) values (?, ?)"),
                  {kMode, s.mode == NetPay::RoundMode::Up ? QStringLiteral("up") : QStringLiteral("half_up")});
        if (s.minimumWage)
            m_db.exec(QStringLiteral("insert into pay_setting (name, value) values (?, ?)"),
                      {kMinimum, s.minimumWage->general()});
    });
}

QList<Advance> NetPayStore::advances(int workerId) {
    QList<Advance> out;
    QSqlQuery q = m_db.exec(QStringLiteral("select adv_id, id, adv_day, amount, method, note from advance"
                                           " where id = ? order by adv_day, adv_id"),
                            {workerId});
    while (q.next())
        out << Advance{q.value(0).toInt(),  q.value(1).toInt(),    DateText::fromDayText(q.value(2).toString()),
                       moneyOf(q.value(3)), q.value(4).toString(), q.value(5).toString()};
    return out;
}

int NetPayStore::addAdvance(const Advance &a) {
    if (!a.day.isValid() || a.amount <= Money())
        throw DbError(QStringLiteral("借支的日期或金额不对：金额应大于 0。"));
    int id = 0;
    m_db.transaction([&] {
        // The check after the lock: a month another desk closed while this one waited is seen.
        id = nextId(m_db, QStringLiteral("advance"), QStringLiteral("adv_id"));
        ClosedPeriods::ensureOpen(m_db, DateText::dayText(a.day));
        m_db.exec(QStringLiteral("insert into advance (adv_id, id, adv_day, amount, method, note)"
                                 " values (?, ?, ?, ?, ?, ?)"),
                  {id, a.workerId, DateText::dayText(a.day), a.amount.cents().toDouble(), a.method,
                   a.note.isNull() ? QStringLiteral("") : a.note});
        ChangeLog(m_db).record(ChangeLog::Entry(ChangeLog::AddAdvance, a.workerId, workerName(m_db, a.workerId),
                                                DateText::dayText(a.day), QStringLiteral("借支编号 %1").arg(id),
                                                {{QStringLiteral("金额"), QString(), centsText(a.amount)},
                                                 {QStringLiteral("方式"), QString(), a.method},
                                                 {QStringLiteral("说明"), QString(), a.note}}));
    });
    return id;
}

void NetPayStore::removeAdvance(int advId, std::optional<int> shown) {
    const QString table = QStringLiteral("advance");
    removeDated(m_db, table, QStringLiteral("adv_id"), QStringLiteral("adv_day"), advId, shown, [&] {
        QSqlQuery q = m_db.exec(
            QStringLiteral("select id, adv_day, amount, method, note from advance where adv_id = ?"), {advId});
        if (!q.next())
            return ChangeLog::Entry();
        const int worker = q.value(0).toInt();
        ChangeLog::Entry e(ChangeLog::DeleteAdvance, worker, QString(), q.value(1).toString(),
                           QStringLiteral("借支编号 %1").arg(advId),
                           {{QStringLiteral("金额"), centsText(moneyOf(q.value(2))), QString()},
                            {QStringLiteral("方式"), q.value(3).toString(), QString()},
                            {QStringLiteral("说明"), q.value(4).toString(), QString()}});
        q.finish();
        e.workerName = workerName(m_db, worker);
        return e;
    });
}

Money NetPayStore::balance(int workerId, const QDate &asOf) {
    Money out;
    m_db.readSnapshot([&] { out = owed(ledgers(m_db, QDate(), asOf, 0).value(workerId)); });
    return out;
}

QList<StandingDeduction> NetPayStore::standing(int workerId) {
    QList<StandingDeduction> out;
    QSqlQuery q = m_db.exec(QStringLiteral("select ded_id, id, item, monthly, month_from, month_to, damage"
                                           " from deduction where id = ? order by ded_id"),
                            {workerId});
    while (q.next())
        out << StandingDeduction{q.value(0).toInt(),     q.value(1).toInt(),    q.value(2).toString(),
                                 moneyOf(q.value(3)),    q.value(4).toString(), q.value(5).toString(),
                                 q.value(6).toInt() != 0};
    return out;
}

void NetPayStore::saveStanding(int workerId, const QList<StandingDeduction> &items) {
    for (const StandingDeduction &d : items) {
        if (d.item.trimmed().isEmpty())
            throw DbError(QStringLiteral("代扣项目的名称不能为空。"));
        if (d.monthly <= Money())
            throw DbError(QStringLiteral("代扣项目「%1」的每月金额应大于 0。").arg(d.item));
        if (d.monthFrom.isEmpty() || (!d.monthTo.isEmpty() && d.monthTo < d.monthFrom))
            throw DbError(QStringLiteral("代扣项目「%1」的起止月份不对。").arg(d.item));
    }
    m_db.transaction([&] {
        const int first = nextId(m_db, QStringLiteral("deduction"), QStringLiteral("ded_id"));
        // An item another desk removed meanwhile (its number maybe given to another
        // employee's) is not written back under that number.
        for (const StandingDeduction &d : items) {
            const QVariant owner =
                d.dedId > 0 ? m_db.scalar(QStringLiteral("select id from deduction where ded_id = ?"), {d.dedId})
                            : QVariant(workerId);
            if (!owner.isValid() || owner.toInt() != workerId)
                throw DbError(QStringLiteral("代扣项目「%1」在本页载入之后已被另一台电脑删除或改动，这次没有保存。"
                                             "请重新查看后再修改。")
                                  .arg(d.item));
        }
        // Each item before and after, by its number (a new one: the number it gets).
        QMap<int, QString> before, after, names;
        for (const StandingDeduction &d : standing(workerId)) {
            before.insert(d.dedId, standingText(d));
            names.insert(d.dedId, d.item);
        }
        int numbered = first;
        for (const StandingDeduction &d : items) {
            const int id = d.dedId > 0 ? d.dedId : numbered++;
            after.insert(id, standingText(d));
            names.insert(id, d.item.trimmed());
        }
        ChangeLog::Entry e(ChangeLog::EditStanding, workerId, workerName(m_db, workerId));
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            e.fields << ChangeLog::Field{it.value(), before.value(it.key()), after.value(it.key())};
        ChangeLog(m_db).record(e);
        m_db.exec(QStringLiteral("delete from deduction where id = ?"), {workerId});
        int next = first;
        for (const StandingDeduction &d : items) {
            const int id = d.dedId > 0 ? d.dedId : next++;
            m_db.exec(QStringLiteral("insert into deduction (ded_id, id, item, monthly, month_from, month_to, damage)"
                                     " values (?, ?, ?, ?, ?, ?, ?)"),
                      {id, workerId, d.item.trimmed(), d.monthly.cents().toDouble(), d.monthFrom,
                       d.monthTo.isNull() ? QStringLiteral("") : d.monthTo, d.damage ? 1 : 0});
        }
    });
}

QList<OneOffDeduction> NetPayStore::oneOffs(int workerId) {
    QList<OneOffDeduction> out;
    QSqlQuery q = m_db.exec(QStringLiteral("select ded_id, id, item, amount, ded_day, damage from deduction_once"
                                           " where id = ? order by ded_day, ded_id"),
                            {workerId});
    while (q.next())
        out << OneOffDeduction{q.value(0).toInt(),
                               q.value(1).toInt(),
                               q.value(2).toString(),
                               moneyOf(q.value(3)),
                               DateText::fromDayText(q.value(4).toString()),
                               q.value(5).toInt() != 0};
    return out;
}

int NetPayStore::addOneOff(const OneOffDeduction &d) {
    if (d.item.trimmed().isEmpty())
        throw DbError(QStringLiteral("代扣项目的名称不能为空。"));
    if (!d.day.isValid() || d.amount <= Money())
        throw DbError(QStringLiteral("代扣项目「%1」的日期或金额不对：金额应大于 0。").arg(d.item));
    int id = 0;
    m_db.transaction([&] {
        // The check after the lock, as for an advance.
        id = nextId(m_db, QStringLiteral("deduction_once"), QStringLiteral("ded_id"));
        ClosedPeriods::ensureOpen(m_db, DateText::dayText(d.day));
        m_db.exec(QStringLiteral("insert into deduction_once (ded_id, id, item, amount, ded_day, damage)"
                                 " values (?, ?, ?, ?, ?, ?)"),
                  {id, d.workerId, d.item.trimmed(), d.amount.cents().toDouble(), DateText::dayText(d.day),
                   d.damage ? 1 : 0});
        ChangeLog(m_db).record(
            ChangeLog::Entry(ChangeLog::AddDeduction, d.workerId, workerName(m_db, d.workerId),
                             DateText::dayText(d.day), QStringLiteral("代扣编号 %1").arg(id),
                             {{QStringLiteral("项目"), QString(), d.item.trimmed()},
                              {QStringLiteral("金额"), QString(), centsText(d.amount)},
                              {QStringLiteral("赔偿"), QString(), d.damage ? QStringLiteral("是") : QString()}}));
    });
    return id;
}

void NetPayStore::removeOneOff(int dedId, std::optional<int> shown) {
    removeDated(
        m_db, QStringLiteral("deduction_once"), QStringLiteral("ded_id"), QStringLiteral("ded_day"), dedId, shown, [&] {
            QSqlQuery q = m_db.exec(
                QStringLiteral("select id, ded_day, item, amount, damage from deduction_once where ded_id = ?"),
                {dedId});
            if (!q.next())
                return ChangeLog::Entry();
            const int worker = q.value(0).toInt();
            ChangeLog::Entry e(
                ChangeLog::DeleteDeduction, worker, QString(), q.value(1).toString(),
                QStringLiteral("代扣编号 %1").arg(dedId),
                {{QStringLiteral("项目"), q.value(2).toString(), QString()},
                 {QStringLiteral("金额"), centsText(moneyOf(q.value(3))), QString()},
                 {QStringLiteral("赔偿"), q.value(4).toInt() != 0 ? QStringLiteral("是") : QString(), QString()}});
            q.finish();
            e.workerName = workerName(m_db, worker);
            return e;
        });
}

std::optional<Money> NetPayStore::repayPlan(int workerId, const QDate &from, const QDate &to) {
    const QVariant v = m_db.scalar(QStringLiteral("select amount from repay_plan where id = ? and day_from = ?"
                                                  " and day_to = ?"),
                                   {workerId, DateText::dayText(from), DateText::dayText(to)});
    return v.isValid() ? Money::fromVariant(v) : std::nullopt;
}

void NetPayStore::setRepayPlan(int workerId, const QDate &from, const QDate &to, const std::optional<Money> &amount) {
    if (amount && *amount < Money())
        throw DbError(QStringLiteral("借支扣回的金额不能小于 0。"));
    m_db.transaction([&] {
        // A range another desk closed meanwhile (the page offered it while open)
        // has its take-back recorded: a plan for it would change nothing paid.
        // The closing holds closed_period until it is written, so this waits for it.
        m_db.lockTable(QStringLiteral("closed_period"));
        for (const ClosedPeriods::Period &p : ClosedPeriods::all(m_db))
            if (p.from <= to && p.to >= from)
                throw DbError(ClosedPeriods::refusalText(p));
        m_db.lockTable(QStringLiteral("repay_plan"));
        const QVariantList key{workerId, DateText::dayText(from), DateText::dayText(to)};
        const std::optional<Money> before = repayPlan(workerId, from, to);
        const auto shown = [](const std::optional<Money> &m) { return m ? centsText(*m) : QString(); };
        ChangeLog(m_db).record(ChangeLog::Entry(
            ChangeLog::RepayPlan, workerId, workerName(m_db, workerId), QString(), QString(),
            {{QStringLiteral("借支扣回（%1至%2）").arg(DateText::shortText(from), DateText::shortText(to)),
              shown(before), shown(amount)}}));
        m_db.exec(QStringLiteral("delete from repay_plan where id = ? and day_from = ? and day_to = ?"), key);
        if (amount)
            m_db.exec(QStringLiteral("insert into repay_plan (id, day_from, day_to, amount) values (?, ?, ?, ?)"),
                      key + QVariantList{amount->cents().toDouble()});
    });
}

bool NetPayStore::apply(QList<SettleRow> &rows, const QDate &from, const QDate &to, int ownPeriod) {
    if (rows.isEmpty() || !from.isValid() || !to.isValid() || from > to)
        return false;
    bool any = false;
    m_db.readSnapshot([&] {
        const NetPay::Settings settings = this->settings();
        const QHash<int, Ledger> ledger = ledgers(m_db, from, to, ownPeriod);
        const QHash<int, Carried> carry = carried(m_db, from, ownPeriod);
        const QStringList months = NetPay::monthsTouched(from, to);
        // The months each standing deduction has already given to another closed period.
        QSet<QString> taken;
        QSqlQuery t =
            m_db.exec(QStringLiteral("select ded_id, month from deduction_taken where period_id <> ?"), {ownPeriod});
        while (t.next())
            taken.insert(t.value(0).toString() + QLatin1Char('/') + t.value(1).toString());
        QHash<int, QString> leftDay;
        QSqlQuery l = m_db.exec(QStringLiteral("select id, max(left_day) from worker_leave group by id"));
        while (l.next())
            leftDay.insert(l.value(0).toInt(), l.value(1).toString());
        QHash<int, QList<NetItem>> deductions;
        QSqlQuery d = m_db.exec(QStringLiteral("select ded_id, id, item, monthly, month_from, month_to, damage"
                                               " from deduction where month_from <= ? order by ded_id"),
                                {months.last()});
        while (d.next()) {
            const int worker = d.value(1).toInt();
            const QString first = d.value(4).toString();
            const QString last = d.value(5).toString();
            // A leaver owes nothing for the months after the one he left in.
            const QString leftMonth = leftDay.value(worker).left(7);
            for (const QString &m : months) {
                if (m < first || (!last.isEmpty() && m > last) || (!leftMonth.isEmpty() && m > leftMonth) ||
                    taken.contains(d.value(0).toString() + QLatin1Char('/') + m))
                    continue;
                NetItem item;
                item.kind = NetItem::Deduction;
                item.item = d.value(2).toString();
                item.when = NetPay::monthName(m);
                item.amount = -moneyOf(d.value(3)).cents();
                item.damage = d.value(6).toInt() != 0;
                item.dedId = d.value(0).toInt();
                item.month = m;
                deductions[worker] << item;
            }
        }
        const QHash<int, QList<NetItem>> once = oneOffItems(m_db, from, to);
        for (auto it = once.cbegin(); it != once.cend(); ++it)
            deductions[it.key()] << it.value();
        QHash<int, Money> plans;
        QSqlQuery p = m_db.exec(QStringLiteral("select id, amount from repay_plan where day_from = ? and day_to = ?"),
                                {DateText::dayText(from), DateText::dayText(to)});
        while (p.next())
            plans.insert(p.value(0).toInt(), moneyOf(p.value(1)).cents());

        QList<SettleRow> out = rows;
        for (SettleRow &r : out) {
            if (r.unreadableParts & SettleRow::Pay)
                continue;
            const Ledger led = ledger.value(r.id);
            const Carried c = carry.value(r.id);
            const QList<NetItem> items = deductions.value(r.id);
            Money deducted;
            for (const NetItem &i : items)
                deducted += i.amount;
            const Money earned = r.pay.value_or(Money());
            const Money before = owed(led);
            const Money carryIn = c.remainder;
            const Money owedIn = c.owed;
            // What he still owes from before is taken first, then the deductions. What
            // his earnings and the remainder carried in cannot cover of them is carried
            // on, to be taken first next time, never paid out as a negative amount.
            // (Penalties above the wage stay a negative pay, as before.)
            const Money claims = owedIn - deducted;
            const Money covered = earned + carryIn - claims;
            const Money owedOut = std::clamp(-covered, Money(), claims);
            // He keeps at least nothing: the take-back proposed is what is left of his
            // earnings after the deductions and the remainder carried in, up to what he
            // owes. (Without the remainder a man paid 0.50 too much last time would be
            // handed -0.50.) A remainder paid too much that nothing covers goes on.
            const Money available = covered + owedOut;
            const Money keptOn = carryIn < Money() && available < Money() ? std::max(available, carryIn) : Money();
            const Money left = available - keptOn;
            Money take = plans.contains(r.id) ? plans.value(r.id) : std::min(before, std::max(left, Money()));
            take = std::min(take, before);
            // Below 0 only by the clerk's own take-back or by penalties above the wage.
            const Money due = left - take;
            // A leaver is on no later settlement to carry a remainder to: paid to the cent.
            const QString gone = leftDay.value(r.id);
            const bool leaving = !gone.isEmpty() && gone <= DateText::dayText(to);
            const Money paid = leaving ? due : NetPay::roundPayout(due, settings);
            const Money remainder = keptOn + due - paid;
            any = any || !before.isZero() || !items.isEmpty() || !carryIn.isZero() || !remainder.isZero() ||
                  !owedIn.isZero() || !owedOut.isZero();
            r.advanceBefore = before;
            r.carryIn = carryIn;
            r.remainder = remainder;
            r.owedIn = owedIn;
            r.owed = owedOut;
            r.carriedFrom = c.sources;
            r.leaving = leaving;
            r.repay = unlessZero(-take);
            r.deducted = unlessZero(deducted);
            r.owing = unlessZero(owedOut - owedIn);
            r.carry = unlessZero(carryIn - remainder);
            r.net = unlessZero(paid);
            r.items.clear();
            if (!owedIn.isZero())
                r.items << NetItem::of(NetItem::OwedIn, QStringLiteral("上期欠款"), -owedIn);
            if (!before.isZero())
                r.items << NetItem::of(NetItem::Repay, QStringLiteral("借支扣回"), -take);
            r.items << items;
            if (!owedOut.isZero())
                r.items << NetItem::of(NetItem::Owed, QStringLiteral("转下期欠款"), owedOut);
            if (!carryIn.isZero())
                r.items << NetItem::of(NetItem::CarryIn, QStringLiteral("上期尾数"), carryIn);
            if (!remainder.isZero())
                r.items << NetItem::of(NetItem::Remainder, QStringLiteral("本期尾数"), -remainder);
        }
        if (any)
            rows = out;
    });
    return any;
}

bool NetPayStore::recorded(int periodId, QList<SettleRow> &rows, const QDate &from, const QDate &to) {
    bool any = false;
    m_db.readSnapshot([&] {
        struct Net {
            Money earned, repay, deducted, carryIn, remainder, net, owedIn, owed;
        };
        QHash<int, Net> nets;
        QSqlQuery q = m_db.exec(QStringLiteral("select n.id, n.earned, n.repay, n.deducted, n.carry_in, n.remainder,"
                                               " n.net, o.owed_in, o.owed from closed_net n left join closed_owed o"
                                               " on o.period_id = n.period_id and o.id = n.id where n.period_id = ?"),
                                {periodId});
        while (q.next())
            nets.insert(q.value(0).toInt(),
                        Net{moneyOf(q.value(1)), moneyOf(q.value(2)), moneyOf(q.value(3)), moneyOf(q.value(4)),
                            moneyOf(q.value(5)), moneyOf(q.value(6)), moneyOf(q.value(7)), moneyOf(q.value(8))});
        if (nets.isEmpty())
            return;
        any = true;
        QHash<int, QList<NetItem>> deductions;
        QSqlQuery t = m_db.exec(QStringLiteral("select id, ded_id, month, item, amount from deduction_taken"
                                               " where period_id = ? order by month, ded_id"),
                                {periodId});
        while (t.next()) {
            NetItem item;
            item.item = t.value(3).toString();
            item.month = t.value(2).toString();
            item.when = NetPay::monthName(item.month);
            item.dedId = t.value(1).toInt();
            item.amount = moneyOf(t.value(4));
            deductions[t.value(0).toInt()] << item;
        }
        QSet<int> damaging;
        QSqlQuery dm = m_db.exec(QStringLiteral("select ded_id from deduction where damage <> 0"));
        while (dm.next())
            damaging.insert(dm.value(0).toInt());
        for (auto it = deductions.begin(); it != deductions.end(); ++it)
            for (NetItem &i : it.value())
                i.damage = damaging.contains(i.dedId);
        const QHash<int, QList<NetItem>> once = oneOffItems(m_db, from, to);
        for (auto it = once.cbegin(); it != once.cend(); ++it)
            deductions[it.key()] << it.value();
        QHash<int, QString> leftDay;
        QSqlQuery l = m_db.exec(QStringLiteral("select id, max(left_day) from worker_leave group by id"));
        while (l.next())
            leftDay.insert(l.value(0).toInt(), l.value(1).toString());
        const QHash<int, Ledger> ledger = ledgers(m_db, from, to, periodId);
        for (SettleRow &r : rows) {
            if (!nets.contains(r.id)) {
                r.net = r.pay;
                continue;
            }
            const Net n = nets.value(r.id);
            r.advanceBefore = owed(ledger.value(r.id));
            r.repay = unlessZero(n.repay);
            r.deducted = unlessZero(n.deducted);
            r.carryIn = n.carryIn;
            r.remainder = n.remainder;
            r.owedIn = n.owedIn;
            r.owed = n.owed;
            r.leaving = !leftDay.value(r.id).isEmpty() && leftDay.value(r.id) <= DateText::dayText(to);
            r.owing = unlessZero(n.owed - n.owedIn);
            r.carry = unlessZero(n.carryIn - n.remainder);
            r.net = unlessZero(n.net);
            r.items.clear();
            if (!n.owedIn.isZero())
                r.items << NetItem::of(NetItem::OwedIn, QStringLiteral("上期欠款"), -n.owedIn);
            if (!r.advanceBefore.isZero() || !n.repay.isZero())
                r.items << NetItem::of(NetItem::Repay, QStringLiteral("借支扣回"), n.repay);
            r.items << deductions.value(r.id);
            if (!n.owed.isZero())
                r.items << NetItem::of(NetItem::Owed, QStringLiteral("转下期欠款"), n.owed);
            if (!n.carryIn.isZero())
                r.items << NetItem::of(NetItem::CarryIn, QStringLiteral("上期尾数"), n.carryIn);
            if (!n.remainder.isZero())
                r.items << NetItem::of(NetItem::Remainder, QStringLiteral("本期尾数"), -n.remainder);
        }
    });
    return any;
}

void NetPayStore::record(int periodId, const QList<SettleRow> &rows) {
    QList<QVariantList> nets, owing, taken, carried;
    for (const SettleRow &r : rows) {
        nets.append({periodId, r.id, r.pay.value_or(Money()).toDouble(), r.repay.value_or(Money()).toDouble(),
                     r.deducted.value_or(Money()).toDouble(), r.carryIn.toDouble(), r.remainder.toDouble(),
                     r.net.value_or(Money()).toDouble()});
        if (!r.owedIn.isZero() || !r.owed.isZero())
            owing.append({periodId, r.id, r.owedIn.toDouble(), r.owed.toDouble()});
        for (const NetItem &i : r.items)
            if (i.kind == NetItem::Deduction && !i.month.isEmpty())
                taken.append({periodId, r.id, i.dedId, i.month, i.item, i.amount.toDouble()});
        for (const CarrySource &c : r.carriedFrom)
            carried.append({periodId, r.id, DateText::dayText(c.from), DateText::dayText(c.to), c.remainder.toDouble(),
                            c.owed.toDouble()});
    }
    m_db.insertRows(QStringLiteral("closed_net"),
                    {QStringLiteral("period_id"), QStringLiteral("id"), QStringLiteral("earned"),
                     QStringLiteral("repay"), QStringLiteral("deducted"), QStringLiteral("carry_in"),
                     QStringLiteral("remainder"), QStringLiteral("net")},
                    nets);
    m_db.insertRows(
        QStringLiteral("closed_owed"),
        {QStringLiteral("period_id"), QStringLiteral("id"), QStringLiteral("owed_in"), QStringLiteral("owed")}, owing);
    m_db.insertRows(QStringLiteral("deduction_taken"),
                    {QStringLiteral("period_id"), QStringLiteral("id"), QStringLiteral("ded_id"),
                     QStringLiteral("month"), QStringLiteral("item"), QStringLiteral("amount")},
                    taken);
    m_db.insertRows(QStringLiteral("carry_taken"),
                    {QStringLiteral("period_id"), QStringLiteral("id"), QStringLiteral("day_from"),
                     QStringLiteral("day_to"), QStringLiteral("remainder"), QStringLiteral("owed")},
                    carried);
}

void NetPayStore::forget(int periodId) {
    m_db.exec(QStringLiteral("delete from closed_net where period_id = ?"), {periodId});
    m_db.exec(QStringLiteral("delete from deduction_taken where period_id = ?"), {periodId});
    m_db.exec(QStringLiteral("delete from carry_taken where period_id = ?"), {periodId});
    m_db.exec(QStringLiteral("delete from closed_owed where period_id = ?"), {periodId});
}

QStringList NetPayStore::checks(const Settlement &s) {
    const NetPay::Settings settings = this->settings();
    QStringList out;
    if (!s.netPay && !settings.minimumWage)
        return out;
    // Whole calendar months: the minimum wage is a month's.
    const bool wholeMonths =
        s.from.isValid() && s.to.isValid() && s.from <= s.to && s.from.day() == 1 && s.to.day() == s.to.daysInMonth();
    const int monthCount = wholeMonths ? int(NetPay::monthsTouched(s.from, s.to).size()) : 0;
    QHash<int, QString> leftDay;
    if (settings.minimumWage && wholeMonths) {
        QSqlQuery l = m_db.exec(QStringLiteral("select id, max(left_day) from worker_leave group by id"));
        while (l.next())
            leftDay.insert(l.value(0).toInt(), l.value(1).toString());
    }
    for (const SettleRow &r : s.rows) {
        if (r.unreadableParts & SettleRow::Pay)
            continue;
        const Money earned = r.pay.value_or(Money());
        const Money net = s.netPay ? r.net.value_or(Money()) : earned;
        const bool anything = r.basic || r.rewards || r.penalties || !r.items.isEmpty();
        // A shortfall carried on says why he is handed nothing, in one line.
        if (s.netPay && !r.owed.isZero())
            // A leaver's goes to no later period: the line after says it stays open.
            out << QStringLiteral("%1：应发不够扣，实发 %2 元，欠款 %3 元%4")
                       .arg(r.name, net.fixed2(), r.owed.fixed2(),
                            r.leaving ? QString() : QStringLiteral("转下期先扣"));
        else if (s.netPay && anything && net <= Money())
            out << QStringLiteral("%1：实发 %2 元，不大于 0").arg(r.name, net.fixed2());
        // Nothing carries it for him later: the clerk settles it now or never.
        if (const QString open = s.netPay ? r.leftOpen() : QString(); !open.isEmpty())
            out << QStringLiteral("%1：已离职，%2未结清，以后的结算不再列出他，请在这次发放时结清").arg(r.name, open);
        const Money damage = r.damage();
        if (damage > Money() && Money::fromMillionths(damage.millionths() * 100) >
                                    Money::fromMillionths(earned.millionths() * NetPay::kDamagePercent))
            out << QStringLiteral("%1：赔偿损失扣款 %2 元，超过应发工资 %3 元的 %4%")
                       .arg(r.name, damage.fixed2(), earned.fixed2())
                       .arg(NetPay::kDamagePercent);
        // A full month: a whole-month range he worked in and did not leave during.
        if (settings.minimumWage && wholeMonths && r.basic &&
            (leftDay.value(r.id).isEmpty() || leftDay.value(r.id) >= DateText::dayText(s.to))) {
            const Money least = Money::fromMillionths(settings.minimumWage->millionths() * monthCount);
            if (earned < least)
                out << QStringLiteral("%1：应发 %2 元，低于最低工资 %3 元%4")
                           .arg(r.name, earned.fixed2(), least.fixed2(),
                                monthCount > 1 ? QStringLiteral("（%1个月）").arg(monthCount) : QString());
        }
    }
    return out;
}
