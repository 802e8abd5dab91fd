#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class Database;

// One reward or penalty: a row of JK with the employee's name from worker.
struct JkEntry {
    int jkid = 0;
    int workerId = 0;
    QString name;   // empty when the employee row is gone
    QVariant money; // NULL in entries an older version stored without an amount
    QString jkdate; // day text as stored
    QString expn;
};

// Reads and writes the reward and penalty entries.
class JkStore {
public:
    explicit JkStore(Database &db) : m_db(db) {}

    // The entries of the given employees (all dates), in the order the file
    // holds them: the rows "JK left join worker" gives, kept only for these ids.
    QList<JkEntry> listFor(const QList<int> &workerIds);
    // Every write below refuses, with DbError and nothing written, an entry
    // dated in a closed period.
    // One entry per employee, all in one transaction: every row or none. Each
    // row takes the lowest jkid still free at that point. Returns the jkids.
    QList<int> addBatch(const QList<int> &workerIds, double money, const QString &dayText, const QString &expn);
    // shown: the entry as the list showed it. An entry another desk removed
    // meanwhile, or whose number it gave to another employee's or day's entry,
    // is not changed: DbError.
    void modify(int jkid, double money, const QString &expn, const std::optional<JkEntry> &shown = {});
    // All in one transaction.
    // shown: the entries as the list showed them; one whose number another desk
    // gave to another employee's or day's entry meanwhile is refused: DbError,
    // nothing removed. One already removed is left so.
    void remove(const QList<int> &jkids, const QList<JkEntry> &shown = {});

private:
    void ensureOpenEntry(int jkid);
    Database &m_db;
};

namespace JkRules {
// A positive amount is a reward; zero, negative or missing a penalty.
bool isReward(const QVariant &money);
inline const QString RewardText = QStringLiteral("奖励");
inline const QString PenaltyText = QStringLiteral("扣罚");
inline QString kindText(const QVariant &money) {
    return isReward(money) ? RewardText : PenaltyText;
}
// The amount an edit holds; nothing for empty text, a lone point or anything
// else that is no finite number.
std::optional<double> parseAmount(const QString &text);
// What a new entry stores: a penalty typed as a positive amount is negated.
inline double newEntryAmount(double typed, bool penalty) {
    return penalty && typed > 0 ? -typed : typed;
}
// The lowest `count` ids missing from the ascending list, smallest first: what
// the lowest-gap walk gives when it is repeated after each insert.
QList<int> lowestGaps(const QList<int> &ascendingIds, int count);
} // namespace JkRules
