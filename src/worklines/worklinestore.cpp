#include "worklines/worklinestore.h"

#include "data/database.h"

#include <QSqlQuery>

using WorkLines::Line;

namespace {
const QString kSelect = QStringLiteral("SELECT id, item_id, quantity, price, amount, note, team_id FROM work_line");
// A day's lines as its fingerprint takes them.
const QString kStampSql =
    QStringLiteral("SELECT id, seq, item_id, quantity, price, amount, note, team_id FROM work_line"
                   " WHERE day = ? ORDER BY id, seq");

Line readLine(const QSqlQuery &q) {
    Line l;
    l.itemId = q.value(1).toInt();
    l.quantity = Money::fromVariant(q.value(2)).value_or(Money());
    l.price = Money::fromVariant(q.value(3)).value_or(Money());
    l.amount = Money::fromVariant(q.value(4)).value_or(Money());
    l.note = q.value(5).isNull() ? QString() : q.value(5).toString();
    l.teamId = q.value(6).toInt();
    return l;
}
} // namespace

QHash<int, QList<Line>> WorkLineStore::dayLines(const QString &dayText, QByteArray *stamp) {
    // One read gives the lines and their fingerprint.
    QHash<int, QList<Line>> byWorker;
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
    m_db.checkRead(q, kSelect);
    return list;
}

QByteArray WorkLineStore::dayStamp(const QString &dayText) {
    return m_db.stamp(kStampSql, {dayText});
}

void WorkLineStore::replaceLines(const QString &dayText, const QHash<int, QList<Line>> &byWorker) {
    if (byWorker.isEmpty())
        return;
    m_db.transaction([&] {
        m_db.lockTable(QStringLiteral("work_line"));
        // The workers' old lines go in a few statements (each one a round trip on the server).
        const QList<int> ids = byWorker.keys();
        constexpr qsizetype kBatch = 400;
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
    });
}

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

QHash<int, int> WorkLineStore::writeTeams(const QString &dayText, const QList<WorkLines::Team> &added,
                                          const QList<int> &removed) {
    QHash<int, int> ids;
    if (added.isEmpty() && removed.isEmpty())
        return ids;
    m_db.transaction([&] {
        // Ids are handed out here: no other desk adds a team meanwhile.
        m_db.lockTable(QStringLiteral("team_work"));
        for (int id : removed)
            m_db.exec(QStringLiteral("DELETE FROM team_work WHERE team_id = ?"), {id});
        int next = m_db.scalar(QStringLiteral("SELECT max(team_id) FROM team_work")).toInt() + 1;
        for (const WorkLines::Team &t : added) {
            ids.insert(t.teamId, next);
            m_db.exec(QStringLiteral("INSERT INTO team_work (team_id, day, item_id, quantity, price, amount, split,"
                                     " remainder_id, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {next, dayText, t.itemId, t.quantity.toDouble(), t.price.toDouble(), t.amount.toDouble(), t.split,
                       t.remainderId, t.note});
            ++next;
        }
    });
    return ids;
}
