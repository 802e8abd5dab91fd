#include "adjust/jkstore.h"

#include "data/changelog.h"
#include "data/closedperiods.h"
#include "data/database.h"
#include "data/numtext.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {
// Beyond this many employees one pass over each table beats the index lookups,
// and the statements stay far below the engine's parameter limit.
constexpr int kIndexedLookupLimit = 500;

QString nonNull(const QString &s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// " where <column> in (?, ...)" for the wanted ids, or nothing for a whole-table pass.
QString idFilter(const char *column, const QSet<int> &wanted, QVariantList *params) {
    if (wanted.size() > kIndexedLookupLimit)
        return QString();
    QStringList marks;
    for (int id : wanted) {
        marks << QStringLiteral("?");
        *params << id;
    }
    return QStringLiteral(" where %1 in (%2)").arg(QLatin1String(column), marks.join(QLatin1Char(',')));
}

struct JkRow {
    qint64 rowid;
    JkEntry entry;
};

const QString kAmount = QStringLiteral("金额");
const QString kNote = QStringLiteral("说明");

QString jkRef(int jkid) {
    return QStringLiteral("奖扣编号 %1").arg(jkid);
}

QString workerName(Database &db, int id) {
    return db.scalar(QStringLiteral("select name_worker from worker where id = ? order by rowid limit 1"), {id})
        .toString();
}

// The stored rows of one jkid, with the employee's name, as the log describes them.
QList<ChangeLog::Entry> storedEntries(Database &db, const QString &action, int jkid) {
    QList<ChangeLog::Entry> out;
    QSqlQuery q =
        db.exec(QStringLiteral("select id, money, jkdate, expn from JK where jkid = ? order by rowid"), {jkid});
    while (q.next())
        out << ChangeLog::Entry{
            action,
            q.value(0).toInt(),
            QString(),
            q.value(2).toString(),
            jkRef(jkid),
            {{kAmount, NumText::general(q.value(1)), QString()}, {kNote, q.value(3).toString(), QString()}}};
    q.finish();
    for (ChangeLog::Entry &e : out)
        e.workerName = workerName(db, e.workerId);
    return out;
}
} // namespace

QList<JkEntry> JkStore::listFor(const QList<int> &workerIds) {
    QList<JkEntry> out;
    if (workerIds.isEmpty())
        return out;
    const QSet<int> wanted(workerIds.cbegin(), workerIds.cend());

    // The rows "JK left join worker on JK.id=worker.id" gives for these employees,
    // put together here: the JK rows through the JK(id) index, sorted into file
    // order, each with every worker row of its id (none: an empty name).
    QVariantList params;
    QSqlQuery q = m_db.exec(QStringLiteral("select rowid, jkid, id, money, jkdate, expn from JK") +
                                idFilter("id", wanted, &params),
                            params);
    QList<JkRow> rows;
    while (q.next()) {
        JkRow r;
        r.entry.workerId = q.value(2).toInt();
        if (!wanted.contains(r.entry.workerId))
            continue;
        r.rowid = q.value(0).toLongLong();
        r.entry.jkid = q.value(1).toInt();
        r.entry.money = q.value(3);
        r.entry.jkdate = q.value(4).toString();
        r.entry.expn = q.value(5).toString();
        rows << r;
    }
    std::sort(rows.begin(), rows.end(), [](const JkRow &a, const JkRow &b) { return a.rowid < b.rowid; });

    params.clear();
    QHash<int, QStringList> names;
    QSqlQuery w = m_db.exec(QStringLiteral("select id, name_worker from worker") + idFilter("id", wanted, &params) +
                                QStringLiteral(" order by rowid"),
                            params);
    while (w.next())
        names[w.value(0).toInt()] << w.value(1).toString();

    out.reserve(rows.size());
    for (JkRow &r : rows) {
        const QStringList &match = names.value(r.entry.workerId);
        if (match.isEmpty()) {
            out << std::move(r.entry);
            continue;
        }
        for (const QString &name : match) {
            JkEntry e = r.entry;
            e.name = name;
            out << std::move(e);
        }
    }
    return out;
}

QList<int> JkStore::addBatch(const QList<int> &workerIds, double money, const QString &dayText, const QString &expn) {
    QList<int> jkids;
    if (workerIds.isEmpty())
        return jkids;
    m_db.transaction([&] {
        // Nothing else writes inside the transaction (another desk's batch waits
        // for the lock), so one read of the taken ids gives what a fresh walk
        // before each insert would. The closed-period check comes after the
        // lock: a month closed by another desk while this one waited is seen.
        m_db.lockTable(QStringLiteral("JK"));
        ClosedPeriods::ensureOpen(m_db, dayText);
        QList<int> taken;
        QSqlQuery q = m_db.exec(QStringLiteral("select distinct jkid from JK where jkid >= 1 order by jkid"));
        while (q.next())
            taken << q.value(0).toInt();
        jkids = JkRules::lowestGaps(taken, int(workerIds.size()));
        QList<ChangeLog::Entry> log;
        const QHash<int, QString> names = ChangeLog(m_db).workerNames();
        for (int i = 0; i < workerIds.size(); ++i) {
            m_db.exec(QStringLiteral("insert into JK (jkid, id, money, jkdate, expn) values (?, ?, ?, ?, ?)"),
                      {jkids.at(i), workerIds.at(i), money, dayText, nonNull(expn)});
            log << ChangeLog::Entry{ChangeLog::AddReward,
                                    workerIds.at(i),
                                    names.value(workerIds.at(i)),
                                    dayText,
                                    jkRef(jkids.at(i)),
                                    {{kAmount, QString(), NumText::general(money)}, {kNote, QString(), nonNull(expn)}}};
        }
        ChangeLog(m_db).record(log);
    });
    return jkids;
}

void JkStore::modify(int jkid, double money, const QString &expn, const std::optional<JkEntry> &shown) {
    m_db.transaction([&] {
        m_db.lockTable(QStringLiteral("JK"));
        ensureOpenEntry(jkid);
        QList<ChangeLog::Entry> log = storedEntries(m_db, ChangeLog::EditReward, jkid);
        // Numbers are given again: the change goes to the entry the clerk saw or to none.
        if (shown && (log.size() != 1 || log[0].workerId != shown->workerId || log[0].day != shown->jkdate))
            throw DbError(QStringLiteral("这条奖扣在本页载入之后已被另一台电脑删除或改动，这次的修改没有保存。"
                                         "请重新查看后再修改。"));
        m_db.exec(QStringLiteral("update JK set money = ?, expn = ? where jkid = ?"), {money, nonNull(expn), jkid});
        for (ChangeLog::Entry &e : log) {
            e.fields[0].after = NumText::general(money);
            e.fields[1].after = nonNull(expn);
        }
        ChangeLog(m_db).record(log);
    });
}

void JkStore::ensureOpenEntry(int jkid) {
    // Read to the end first: on the server a statement run while rows are
    // still coming drops the rest of them.
    QStringList days;
    QSqlQuery q = m_db.exec(QStringLiteral("select jkdate from JK where jkid = ?"), {jkid});
    while (q.next())
        days << q.value(0).toString();
    q.finish();
    for (const QString &day : std::as_const(days))
        ClosedPeriods::ensureOpen(m_db, day);
}

void JkStore::remove(const QList<int> &jkids, const QList<JkEntry> &shown) {
    if (jkids.isEmpty())
        return;
    m_db.transaction([&] {
        m_db.lockTable(QStringLiteral("JK"));
        for (const JkEntry &e : shown)
            for (const ChangeLog::Entry &now : storedEntries(m_db, ChangeLog::DeleteReward, e.jkid))
                if (now.workerId != e.workerId || now.day != e.jkdate)
                    throw DbError(
                        QStringLiteral("所选的奖扣中有的在本页载入之后已被另一台电脑删除，编号已给了别的奖扣，"
                                       "这次没有删除。请重新查看后再删除。"));
        QList<ChangeLog::Entry> log;
        for (int jkid : jkids) {
            ensureOpenEntry(jkid);
            log << storedEntries(m_db, ChangeLog::DeleteReward, jkid);
            m_db.exec(QStringLiteral("delete from JK where jkid = ?"), {jkid});
        }
        ChangeLog(m_db).record(log);
    });
}

namespace JkRules {

bool isReward(const QVariant &money) {
    if (money.isNull() || !money.isValid())
        return false;
    return money.toDouble() > 0;
}

std::optional<double> parseAmount(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("."))
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QList<int> lowestGaps(const QList<int> &ascendingIds, int count) {
    QList<int> out;
    int candidate = 1;
    qsizetype i = 0;
    while (out.size() < count) {
        if (i < ascendingIds.size() && ascendingIds.at(i) < candidate) {
            ++i; // repeated or non-positive ids
        } else if (i < ascendingIds.size() && ascendingIds.at(i) == candidate) {
            ++i;
            ++candidate;
        } else {
            out << candidate++;
        }
    }
    return out;
}

} // namespace JkRules
