#pragma once

#include "data/money.h"

#include <QDate>
#include <QList>
#include <QString>

class Database;

// 定价: the final price of a provisional item over a range of days. Every line
// of the item in the range takes the price (a team's shares are split again
// in the proportion of their quantities), and the day rows they sum to follow.
namespace FinalPrice {

struct WorkerChange {
    int workerId = 0;
    QString name;
    Money quantity, oldAmount, newAmount;
    Money difference() const { return newAmount - oldAmount; }
};
struct Preview {
    QList<WorkerChange> workers; // in worker id order
    int lines = 0;
    Money oldTotal, newTotal;
};

// What the price would change, nothing written.
Preview preview(Database &db, int itemId, const QDate &from, const QDate &to, Money price);
// Writes it in one transaction: the lines, the team works and the day rows.
// A range that shares a day with a closed period is refused with DbError
// before anything is written. Returns the preview of what was written.
Preview apply(Database &db, int itemId, const QDate &from, const QDate &to, Money price);

} // namespace FinalPrice
