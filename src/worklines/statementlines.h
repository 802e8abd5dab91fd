#pragma once

#include "settle/settlementstore.h"

#include <QDate>
#include <QList>

class Database;

namespace WorkLines {
// The personal statement's rows with each day's work lines under the day row
// they sum to: the item in the type column, the quantity in the quantity
// column, and price × quantity = amount in the note, so that the amount column
// still adds up to the totals under it. A worker without lines gets `detail` as
// it is.
QList<DetailRow> withLines(Database &db, int workerId, const QDate &from, const QDate &to,
                           const QList<DetailRow> &detail);
} // namespace WorkLines
