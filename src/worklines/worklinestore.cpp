/*
 * Reads and writes the work lines and team works of a day, and logs each change beside it. Reading
 * a day can also yield a fingerprint of its rows, which dayStamp takes again with the same query
 * for comparison. Both writers lock their table inside a transaction, change the rows and record
 * the log there too. replaceLines stores team ids just as the lines carry them, so lines of newly
 * added teams need the ids returned by writeTeams first.
 */
#include "worklines/worklinestore.h"

#include "data/changelog.h"
#include "data/database.h"
#include "worklines/pricestore.h"

#include <QSqlQuery>
#include <algorithm>

using WorkLines::Line;

namespace {
// readLine picks the columns by position, so their order here and its indexes must change
// together.
const QString kSelect = QStringLiteral("SELECT id, item_id, quantity, price, amount, note, team_id FROM work_line");
// A day's lines as its fingerprint takes them.
const QString kStampSql =
    QStringLiteral("SELECT id, seq, item_id, quantity, price, amount, note, team_id FROM work_line"
                   " WHERE day = ? ORDER BY id, seq");

// How the log names an item: "A1 衬衫8801 缝合".
QString itemLabel(const WorkLines::PriceItem &item) {
    return item.code.isEmpty() ? item.title() : item.code + QLatin1Char(' ') + item.title();
}

// A line as the log shows it: "A1 衬衫8801 缝合 30 × 0.25 = 7.5（集体计件）".
QString lineText(const Line &l, const QHash<int, QString> &labels) {
    // An item id without a label is shown as its number, so the log entry still tells which item
    // was meant.
    const auto it = labels.constFind(l.itemId);
    QString t = (it != labels.cend() ? *it : QStringLiteral("工序编号 %1").arg(l.itemId)) + QLatin1Char(' ') +
                l.quantity.general() + QStringLiteral(" × ") + l.price.general() + QStringLiteral(" = ") +
                l.amount.general();
    if (l.teamId != 0)
        t += QStringLiteral("（集体计件）");
    if (!l.note.isEmpty())
        t += QStringLiteral("（") + l.note + QStringLiteral("）");
    return t;
}

// One entry per worker whose lines change: each line before and after.
QList<ChangeLog::Entry> linesLog(Database &db, const QString &dayText, const QHash<int, QList<Line>> &before,
                                 const QHash<int, QList<Line>> &after) {
    QHash<int, QString> labels;
    for (const WorkLines::PriceItem &item : PriceStore(db).itemsById())
        labels.insert(item.id, itemLabel(item));
    const QHash<int, QString> names = ChangeLog(db).workerNames();
    QList<int> ids = after.keys();
    // QHash gives its keys in no fixed order; sorting keeps the entries in order of worker id.
    std::sort(ids.begin(), ids.end());
    QList<ChangeLog::Entry> log;
    for (int id : ids) {
        const QList<Line> &was = before.value(id);
        const QList<Line> &now = after.value(id);
        if (was == now)
            continue;
        ChangeLog::Entry e(ChangeLog::SaveLines, id, names.value(id), dayText);
        for (qsizetype k = 0; k < std::max(was.size(), now.size()); ++k)
            e.fields << ChangeLog::Field{QStringLiteral("工序%1").arg(k + 1),
                                         k < was.size() ? lineText(was[k], labels) : QString(),
                                         k < now.size() ? lineText(now[k], labels) : QString()};
        log << e;
    }
    return log;
}

Line readLine(const QSqlQuery &q) {
    Line l;
    l.itemId = q.value(1).toInt();
    // A number that can't be read as Money counts as zero instead of failing the whole read.
    l.quantity = Money::fromVariant(q.value(2)).value_or(Money());
    l.price = Money::fromVariant(q.value(3)).value_or(Money());
    l.amount = Money::fromVariant(q.value(4)).value_or(Money());
    l.note = q.value(5).isNull() ? QString() : q.value(5).toString();
    // NULL reads as 0, the mark of a worker's own line; replaceLines writes 0 back as NULL.
    l.teamId = q.value(6).toInt();
    return l;
}
} // namespace

QHash<int, QList<Line>> WorkLineStore::dayLines(const QString &dayText, QByteArray *stamp) {
    // One read gives the lines and their fingerprint.
    QHash<int, QList<Line>> byWorker;
    // This query has seq in second place, so the column indexes are one higher than in readLine.
    // Its ORDER BY puts each worker's lines in their entered order and gives the fingerprint a
    // fixed row order.
    const QByteArray got = m_db.stamp(kStampSql, {dayText}, [&](const QSqlQuery &q) {
        Line l;
        l.itemId = q.value(2).toInt();
        l.quantity = Money::fromVariant(q.value(3)).value_or(Money());
        l.price = Money::fromVariant(q.value(4)).value_or(Money());
        l.amount = Money::fromVariant(q.value(5)).value_or(Money());
        l.note = q.value(6).isNull() ? QString() : q.value(6).toString();
        l.teamId = q.value(7).toInt();
        byWorker[q.value(0).toInt()].append(l);
    });
    if (stamp)
        *stamp = got;
    return byWorker;
}

QList<Line> WorkLineStore::lines(int workerId, const QString &dayText) {
    QList<Line> list;
    QSqlQuery q = m_db.exec(kSelect + QStringLiteral(" WHERE id = ? AND day = ? ORDER BY seq"), {workerId, dayText});
    while (q.next())
        list.append(readLine(q));
    // next() returns false at the end of the rows and on an error alike, so the query is checked
    // after the loop.
    m_db.checkRead(q, kSelect);
    return list;
}

QByteArray WorkLineStore::dayStamp(const QString &dayText) {
    return m_db.stamp(kStampSql, {dayText});
}

// Each worker in byWorker ends up with exactly the lines given: an empty list deletes his lines of
// the day, while workers not in the hash keep theirs. `before` serves only the log; passing it
// saves reading the day again, so it should hold the lines as stored.
void WorkLineStore::replaceLines(const QString &dayText, const QHash<int, QList<Line>> &byWorker,
                                 const QHash<int, QList<Line>> *before) {
    if (byWorker.isEmpty())
        return;
    m_db.transaction([&] {
        m_db.lockTable(QStringLiteral("work_line"));
        // Has to be read ahead of the DELETE, or the log would show no earlier lines; the lock
        // comes first so that they are the rows being replaced.
        const QHash<int, QList<Line>> stored = before ? QHash<int, QList<Line>>() : dayLines(dayText);
        // The workers' old lines go in a few statements (each one a round trip on the server).
        const QList<int> ids = byWorker.keys();
        constexpr qsizetype kBatch = 400;
        // 900 workers go in three statements of 400, 400 and 100 ids. The day leads the parameters
        // because its placeholder stands before the IN list.
        for (qsizetype at = 0; at < ids.size(); at += kBatch) {
            const qsizetype n = std::min(kBatch, ids.size() - at);
            QVariantList params{dayText};
            for (qsizetype k = at; k < at + n; ++k)
                params.append(ids[k]);
            m_db.exec(QStringLiteral("DELETE FROM work_line WHERE day = ? AND id IN (%1)")
                          .arg(QStringList(n, QStringLiteral("?")).join(QLatin1Char(','))),
                      params);
        }
        QList<QVariantList> rows;
        for (auto it = byWorker.cbegin(); it != byWorker.cend(); ++it) {
            // seq restarts at 1 for each worker and follows the list, which is how the reads get
            // the order back.
            int seq = 0;
            for (const Line &l : it.value())
                rows.append({it.key(), dayText, ++seq, l.itemId, l.quantity.toDouble(), l.price.toDouble(),
                             l.amount.toDouble(), l.note, l.teamId == 0 ? QVariant() : QVariant(l.teamId)});
        }
        m_db.insertRows(QStringLiteral("work_line"),
                        {QStringLiteral("id"), QStringLiteral("day"), QStringLiteral("seq"), QStringLiteral("item_id"),
                         QStringLiteral("quantity"), QStringLiteral("price"), QStringLiteral("amount"),
                         QStringLiteral("note"), QStringLiteral("team_id")},
                        rows);
        // Recorded within the same transaction, so the log entry stands or falls with the lines it
        // describes. `stored` may hold workers who aren't being changed; linesLog passes over
        // them.
        ChangeLog(m_db).record(linesLog(m_db, dayText, before ? *before : stored, byWorker));
    });
}

// Keyed by the stored team id, the same number the team's share lines carry in team_id.
QHash<int, WorkLines::Team> WorkLineStore::dayTeams(const QString &dayText) {
    QHash<int, WorkLines::Team> teams;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT team_id, item_id, quantity, price, amount, split, remainder_id, note"
                                           " FROM team_work WHERE day = ?"),
                            {dayText});
    while (q.next()) {
        WorkLines::Team t;
        t.teamId = q.value(0).toInt();
        t.itemId = q.value(1).toInt();
        t.quantity = Money::fromVariant(q.value(2)).value_or(Money());
        t.price = Money::fromVariant(q.value(3)).value_or(Money());
        t.amount = Money::fromVariant(q.value(4)).value_or(Money());
        t.split = q.value(5).toString();
        t.remainderId = q.value(6).toInt();
        t.note = q.value(7).isNull() ? QString() : q.value(7).toString();
        teams.insert(t.teamId, t);
    }
    m_db.checkRead(q, QStringLiteral("SELECT team_work"));
    return teams;
}

// Returns the stored id for each id the added teams came with, so the caller can renumber their
// share lines. The incoming ids must differ from one another, or a later team would overwrite an
// earlier one in the result. Only team_work is changed here; the shares in work_line are replaced
// through replaceLines.
QHash<int, int> WorkLineStore::writeTeams(const QString &dayText, const QList<WorkLines::Team> &added,
                                          const QList<int> &removed) {
    QHash<int, int> ids;
    if (added.isEmpty() && removed.isEmpty())
        return ids;
    m_db.transaction([&] {
        // Ids are handed out here: no other desk adds a team meanwhile.
        m_db.lockTable(QStringLiteral("team_work"));
        const QHash<int, WorkLines::PriceItem> items = PriceStore(m_db).itemsById();
        const QHash<int, QString> names = ChangeLog(m_db).workerNames();
        // A removed team fills the old side of each field and leaves the new side empty; an added
        // one does the reverse.
        const auto teamFields = [&](const WorkLines::Team &t, bool gone) {
            const auto it = items.constFind(t.itemId);
            const QList<std::pair<QString, QString>> values{
                {QStringLiteral("工序"), it != items.cend() ? it->title() : QString::number(t.itemId)},
                {QStringLiteral("数量"), t.quantity.general()},
                {QStringLiteral("单价"), t.price.general()},
                {QStringLiteral("金额"), t.amount.general()},
                {QStringLiteral("分配"), t.split},
                {QStringLiteral("尾数给"), names.value(t.remainderId)},
                {QStringLiteral("说明"), t.note}};
            QList<ChangeLog::Field> f;
            for (const auto &[name, value] : values)
                f << ChangeLog::Field{name, gone ? value : QString(), gone ? QString() : value};
            return f;
        };
        QList<ChangeLog::Entry> log;
        // Read before the deletes because the log needs the values of the teams that go; with
        // nothing to remove the read is skipped.
        const QHash<int, WorkLines::Team> stored =
            removed.isEmpty() ? QHash<int, WorkLines::Team>() : dayTeams(dayText);
        for (int id : removed) {
            // An id that isn't among the day's teams gets no log entry. Worker 0 and an empty name
            // are passed because a team work belongs to several workers.
            if (stored.contains(id))
                log << ChangeLog::Entry(ChangeLog::DeleteTeamWork, 0, QString(), dayText,
                                        QStringLiteral("集体计件编号 %1").arg(id), teamFields(stored.value(id), true));
            m_db.exec(QStringLiteral("DELETE FROM team_work WHERE team_id = ?"), {id});
        }
        // max() over an empty table is NULL, which toInt() turns into 0, so numbering starts at 1.
        // If 7 is the highest id left after the deletes, teams that came as -1 and -2 are stored
        // as 8 and 9, and the result maps -1 to 8 and -2 to 9.
        int next = m_db.scalar(QStringLiteral("SELECT max(team_id) FROM team_work")).toInt() + 1;
        for (const WorkLines::Team &t : added) {
            ids.insert(t.teamId, next);
            m_db.exec(QStringLiteral("INSERT INTO team_work (team_id, day, item_id, quantity, price, amount, split,"
                                     " remainder_id, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {next, dayText, t.itemId, t.quantity.toDouble(), t.price.toDouble(), t.amount.toDouble(), t.split,
                       t.remainderId, t.note});
            log << ChangeLog::Entry(ChangeLog::AddTeamWork, 0, QString(), dayText,
                                    QStringLiteral("集体计件编号 %1").arg(next), teamFields(t, false));
            ++next;
        }
        ChangeLog(m_db).record(log);
    });
    return ids;
}
