#pragma once

#include <QList>

class Database;

namespace IdAlloc {
// The lowest-gap walk: ids ascending; the candidate starts at 1 and grows while
// the ids match it. {} -> 1, {1,2,4} -> 3, {2,3} -> 1, {1,2,3} -> 4.
int lowestGap(const QList<int> &ascendingIds);

// A new employee id: the lowest id that is free in worker and that no other row
// still carries (wages, rewards, advances, deductions, a bank account, what a
// closed period recorded), so a new employee never inherits a deleted one's rows:
// his advance would be taken back from the newcomer, and the newcomer's pay sent
// to his account.
int nextWorkerId(Database &db);
// A new reward/penalty id: the lowest free jkid.
int nextJkId(Database &db);

// Job-type ids live in 1..1000. Returns the lowest clear mark, or 0 when all are taken.
class ClassIdMarks {
public:
    void mark(int id);
    int takeLowest();

private:
    bool m_used[1001] = {};
};
} // namespace IdAlloc
