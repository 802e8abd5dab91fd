#include "adjust/jkstore.h"

#include "data/database.h"

#include <QSet>
#include <cmath>

namespace {
const QString kListSql = QStringLiteral("select JK.jkid, JK.id, JK.money, JK.jkdate, JK.expn, worker.name_worker"
                                        " from JK left join worker on JK.id = worker.id");
// Insertion order, and for an id that two worker rows share, their order too.
const QString kListOrder = QStringLiteral(" order by JK.rowid, worker.rowid");
// Beyond this many employees one pass over the whole table beats the index
// lookups, and the statement stays far below the engine's parameter limit.
constexpr int kIndexedLookupLimit = 500;

JkEntry readEntry(const QSqlQuery &q) {
    JkEntry e;
    e.jkid = q.value(0).toInt();
    e.workerId = q.value(1).toInt();
    e.money = q.value(2);
    e.jkdate = q.value(3).toString();
    e.expn = q.value(4).toString();
    e.name = q.value(5).toString();
    return e;
}

QString nonNull(const QString &s) {
    return s.isNull() ? QStringLiteral("") : s;
}
} // namespace

QList<JkEntry> JkStore::listFor(const QList<int> &workerIds) {
    QList<JkEntry> out;
    if (workerIds.isEmpty())
        return out;
    const QSet<int> wanted(workerIds.cbegin(), workerIds.cend());
    if (wanted.size() > kIndexedLookupLimit) {
        QSqlQuery q = m_db.exec(kListSql + kListOrder);
        while (q.next()) {
            if (wanted.contains(q.value(1).toInt()))
                out << readEntry(q);
        }
        return out;
    }
    QStringList marks;
    QVariantList params;
    for (int id : wanted) {
        marks << QStringLiteral("?");
        params << id;
    }
    QSqlQuery q = m_db.exec(
        kListSql + QStringLiteral(" where JK.id in (%1)").arg(marks.join(QLatin1Char(','))) + kListOrder, params);
    while (q.next())
        out << readEntry(q);
    return out;
}

QList<int> JkStore::addBatch(const QList<int> &workerIds, double money, const QString &dayText, const QString &expn) {
    QList<int> jkids;
    if (workerIds.isEmpty())
        return jkids;
    m_db.transaction([&] {
        // Nothing else writes inside the transaction, so one read of the taken
        // ids gives what a fresh walk before each insert would.
        QList<int> taken;
        QSqlQuery q = m_db.exec(QStringLiteral("select distinct jkid from JK where jkid >= 1 order by jkid"));
        while (q.next())
            taken << q.value(0).toInt();
        jkids = JkRules::lowestGaps(taken, int(workerIds.size()));
        for (int i = 0; i < workerIds.size(); ++i) {
            m_db.exec(QStringLiteral("insert into JK (jkid, id, money, jkdate, expn) values (?, ?, ?, ?, ?)"),
                      {jkids.at(i), workerIds.at(i), money, dayText, nonNull(expn)});
        }
    });
    return jkids;
}

void JkStore::modify(int jkid, double money, const QString &expn) {
    m_db.exec(QStringLiteral("update JK set money = ?, expn = ? where jkid = ?"), {money, nonNull(expn), jkid});
}

void JkStore::remove(const QList<int> &jkids) {
    if (jkids.isEmpty())
        return;
    m_db.transaction([&] {
        for (int jkid : jkids)
            m_db.exec(QStringLiteral("delete from JK where jkid = ?"), {jkid});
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
