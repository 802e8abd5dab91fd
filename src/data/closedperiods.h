#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Database;

// Paid periods that were closed (结账): their days can no longer change. Every
// store that writes wage rows asks here, inside its own transaction, before it
// writes anything.
namespace ClosedPeriods {

struct Period {
    int id = 0;
    QDate from, to;
    bool operator==(const Period &) const = default;
};

// "2026年11月" for a whole month, "2026年10月至2026年12月" for whole months,
// otherwise the two short dates "2026/11/3至2026/11/20".
QString name(const QDate &from, const QDate &to);
inline QString name(const Period &p) {
    return name(p.from, p.to);
}
// "2026年11月已结账，不能修改。如需修改请先反结账。"
QString refusalText(const Period &p);

// Every closed period, earliest first.
QList<Period> all(Database &db);
// The closed period holding the day (day text), if any.
std::optional<Period> covering(Database &db, const QString &dayText);
// Throws DbError with the refusal text when the day lies in a closed period.
void ensureOpen(Database &db, const QString &dayText);
// The first closed period holding a salary or JK row of the employee.
std::optional<Period> touchingWorker(Database &db, int workerId);
// The closed periods stored in another database file (a backup); none when the
// file has no such table or cannot be read.
QList<Period> inFile(const QString &file);

} // namespace ClosedPeriods
