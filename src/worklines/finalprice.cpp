/*
 * Reprices one item's work lines over a range of days and carries the new amounts into the team
 * and day rows. A read pass builds a plan holding the lines, the team amounts and the totals;
 * preview() returns the totals from it, while apply() builds its own plan inside the transaction
 * and writes from that. The lines must be updated before the day rows, because each day row is
 * summed from the stored lines. The change log is recorded last.
 */
#include "worklines/finalprice.h"

#include "data/changelog.h"
#include "data/closedperiods.h"
#include "data/database.h"
#include "data/datetext.h"
#include "data/numtext.h"
#include "worklines/pricestore.h"
#include "worklines/worklines.h"

#include <QHash>
#include <QSqlQuery>
#include <map>

namespace FinalPrice {
namespace {
// One work_line row of the item. id is the worker's, not the row's: id, day and seq together pick
// the row when apply() updates it.
struct StoredLine {
    int id = 0;
    QString day;
    int seq = 0;
    int teamId = 0;
    Money quantity, amount, newAmount;
};

// The change worked out in memory. Each line keeps its old and new amount side by side, so the
// totals and the updates come from the same figures.
struct Plan {
    QList<StoredLine> lines;
    QHash<int, Money> teamAmounts; // team id -> new amount
    Preview preview;
};

// Makes several queries whose rows must agree, so preview() runs it in a snapshot and apply() in
// its transaction.
Plan plan(Database &db, int itemId, const QDate &from, const QDate &to, Money price) {
    Plan p;
    const QVariantList range{itemId, DateText::dayText(from), DateText::dayText(to)};
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, day, seq, team_id, quantity, amount FROM work_line"
                                         " WHERE item_id = ? AND day >= ? AND day <= ? ORDER BY day, id, seq"),
                          range);
    // Team id to positions in p.lines. Positions stay right while the list grows, where pointers
    // into it might not.
    QHash<int, QList<qsizetype>> byTeam;
    while (q.next()) {
        StoredLine l;
        l.id = q.value(0).toInt();
        l.day = q.value(1).toString();
        l.seq = q.value(2).toInt();
        l.teamId = q.value(3).toInt();
        l.quantity = Money::fromVariant(q.value(4)).value_or(Money());
        l.amount = Money::fromVariant(q.value(5)).value_or(Money());
        // A line without a team gets its amount at once. A team line's position is p.lines.size()
        // taken before the append below, so with three lines already stored it is 3.
        if (l.teamId == 0)
            l.newAmount = WorkLines::amountOf(price, l.quantity);
        else
            byTeam[l.teamId] << p.lines.size();
        p.lines << l;
    }
    db.checkRead(q, QStringLiteral("SELECT work_line"));
    // A team's shares are split again from the team's new amount.
    for (auto it = byTeam.cbegin(); it != byTeam.cend(); ++it) {
        QSqlQuery t =
            db.exec(QStringLiteral("SELECT quantity, remainder_id FROM team_work WHERE team_id = ?"), {it.key()});
        QList<WorkLines::TeamShare> shares;
        for (qsizetype k : it.value())
            shares << WorkLines::TeamShare{p.lines[k].id, p.lines[k].quantity, p.lines[k].amount};
        Money teamQuantity;
        for (const WorkLines::TeamShare &s : std::as_const(shares))
            teamQuantity += s.quantity;
        // Without a team_work row the shares in the range stand for the team: their summed
        // quantity, and the first line's worker for the remainder. A byTeam entry is created
        // together with its first position, so shares is not empty here.
        int remainder = shares.first().workerId;
        if (t.next()) {
            teamQuantity = Money::fromVariant(t.value(0)).value_or(teamQuantity);
            remainder = t.value(1).toInt();
        }
        const Money teamAmount = WorkLines::amountOf(price, teamQuantity);
        p.teamAmounts.insert(it.key(), teamAmount);
        const QList<WorkLines::TeamShare> again = WorkLines::resplit(shares, teamAmount, remainder);
        for (qsizetype k = 0; k < it.value().size(); ++k)
            p.lines[it.value()[k]].newAmount = again[k].amount;
    }
    // An ordered map, so the preview's workers come out by ascending id.
    std::map<int, WorkerChange> byWorker;
    for (const StoredLine &l : std::as_const(p.lines)) {
        WorkerChange &w = byWorker[l.id];
        w.workerId = l.id;
        w.quantity += l.quantity;
        w.oldAmount += l.amount;
        w.newAmount += l.newAmount;
        p.preview.oldTotal += l.amount;
        p.preview.newTotal += l.newAmount;
    }
    // If an id occurs twice in worker, the first row by rowid gives the name.
    QSqlQuery names = db.exec(QStringLiteral("SELECT id, name_worker FROM worker ORDER BY rowid"));
    QHash<int, QString> nameOf;
    while (names.next())
        if (!nameOf.contains(names.value(0).toInt()))
            nameOf.insert(names.value(0).toInt(), names.value(1).toString());
    for (auto &[id, w] : byWorker) {
        w.name = nameOf.value(id, QStringLiteral("（已删除的员工 %1）").arg(id));
        p.preview.workers << w;
    }
    p.preview.lines = int(p.lines.size());
    return p;
}
} // namespace

Preview preview(Database &db, int itemId, const QDate &from, const QDate &to, Money price) {
    Preview out;
    db.readSnapshot([&] { out = plan(db, itemId, from, to, price).preview; });
    return out;
}

// Works the plan out again under the locks instead of taking one from preview(), so lines changed
// since a preview was shown are priced as they now stand.
Preview apply(Database &db, int itemId, const QDate &from, const QDate &to, Money price) {
    Preview out;
    db.transaction([&] {
        db.lockTable(QStringLiteral("salary"));
        db.lockTable(QStringLiteral("work_line"));
        db.lockTable(QStringLiteral("team_work"));
        // Both ends count: a period ending on 31 March overlaps a range starting on 31 March, so
        // that range is refused.
        for (const ClosedPeriods::Period &p : ClosedPeriods::all(db))
            if (p.from <= to && p.to >= from)
                throw DbError(QStringLiteral("%1已结账，定价的日期范围不能包含它。").arg(ClosedPeriods::name(p)));
        const Plan p = plan(db, itemId, from, to, price);
        Database::Prepared line = db.prepare(
            QStringLiteral("UPDATE work_line SET price = ?, amount = ? WHERE id = ? AND day = ? AND seq = ?"));
        // Worker and day pairs used as a set, so a day with several repriced lines is summed once.
        std::map<std::pair<int, QString>, bool> days;
        for (const StoredLine &l : p.lines) {
            line.run({price.toDouble(), l.newAmount.toDouble(), l.id, l.day, l.seq});
            days[{l.id, l.day}] = true;
        }
        for (auto it = p.teamAmounts.cbegin(); it != p.teamAmounts.cend(); ++it)
            db.exec(QStringLiteral("UPDATE team_work SET price = ?, amount = ? WHERE team_id = ?"),
                    {price.toDouble(), it.value().toDouble(), it.key()});
        // The price, and each day row it changed, go into the change log.
        const QHash<int, WorkLines::PriceItem> items = PriceStore(db).itemsById();
        const QHash<int, QString> names = ChangeLog(db).workerNames();
        const QString title = items.value(itemId).title();
        QList<ChangeLog::Entry> log{
            ChangeLog::Entry(ChangeLog::FinalPrice, 0, QString(), QString(), QStringLiteral("工价编号 %1").arg(itemId),
                             {{QStringLiteral("工序"), title, title},
                              {QStringLiteral("单价"), QString(), price.general()},
                              {QStringLiteral("金额合计"), p.preview.oldTotal.general(), p.preview.newTotal.general()}},
                             QStringLiteral("%1至%2，%3 行工序")
                                 .arg(DateText::shortText(from), DateText::shortText(to))
                                 .arg(p.lines.size()))};
        const auto rowTexts = [](const QVariantList &v) {
            return QStringList{v.value(0).toString(), NumText::general(v.value(1)), NumText::general(v.value(2)),
                               NumText::general(v.value(3))};
        };
        // Each worker's day row is his lines' sum again: the row the day page shows (the last written).
        for (const auto &[key, unused] : days) {
            // The day row covers the worker's lines of other items too, so this query does not
            // filter by item.
            QList<WorkLines::Line> lines;
            QSqlQuery q = db.exec(QStringLiteral("SELECT quantity, amount FROM work_line WHERE id = ? AND day = ?"),
                                  {key.first, key.second});
            while (q.next())
                lines << WorkLines::Line{0,         Money::fromVariant(q.value(0)).value_or(Money()),
                                         Money(),   Money::fromVariant(q.value(1)).value_or(Money()),
                                         QString(), 0};
            const WorkLines::DaySum sum = WorkLines::daySum(lines);
            const QVariant rowid = db.scalar(QStringLiteral("SELECT max(rowid) FROM salary WHERE id = ? AND day = ?"),
                                             {key.first, key.second});
            const QVariantList values{WorkLines::LinesMethod, sum.price.toDouble(), sum.quantity.toDouble(),
                                      sum.wage.toDouble()};
            // Stays empty when the day has no salary row; value(i) then gives blank old texts for
            // the log.
            QStringList before;
            if (!rowid.isNull()) {
                QSqlQuery was = db.exec(
                    QStringLiteral("SELECT unt, salary_unt, worknum, salary_day FROM salary WHERE rowid = ?"), {rowid});
                if (was.next())
                    before = rowTexts({was.value(0), was.value(1), was.value(2), was.value(3)});
            }
            const QStringList after = rowTexts(values);
            ChangeLog::Entry e(ChangeLog::FinalPrice, key.first, names.value(key.first), key.second, QString(), {},
                               title);
            const QStringList labels{QStringLiteral("计费方式"), QStringLiteral("单价"), QStringLiteral("工作量"),
                                     QStringLiteral("今日工资")};
            for (int i = 0; i < labels.size(); ++i)
                e.fields << ChangeLog::Field{labels[i], before.value(i), after.value(i)};
            // A day row whose texts stay the same is left out of the log, though it is still
            // written below.
            if (before != after)
                log << e;
            // A new row needs ord and day besides the four values; an update leaves those two as
            // they are.
            if (rowid.isNull()) {
                const QDate d = QDate::fromString(key.second, Qt::ISODate);
                db.exec(QStringLiteral("INSERT INTO salary (ord, id, unt, salary_unt, worknum, salary_day, day)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        QVariantList{DateText::dayKey(d), key.first} + values + QVariantList{key.second});
            } else {
                db.exec(QStringLiteral("UPDATE salary SET unt = ?, salary_unt = ?, worknum = ?, salary_day = ?"
                                       " WHERE rowid = ?"),
                        values + QVariantList{rowid});
            }
        }
        ChangeLog(db).record(log);
        out = p.preview;
    });
    return out;
}

} // namespace FinalPrice
