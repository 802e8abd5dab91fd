#pragma once

#include "worklines/worklines.h"

#include <QByteArray>
#include <QHash>
#include <QList>

class Database;

// The statements of the price table (工价表): its items and their prices.
class PriceStore {
public:
    explicit PriceStore(Database &db) : m_db(db) {}

    // Every item with its prices, in the order the items were added.
    QList<WorkLines::PriceItem> items();
    // The same, by id.
    QHash<int, WorkLines::PriceItem> itemsById();
    // Writes new items (id 0, given ids in place) and changed ones in one
    // transaction; an item's prices become exactly the ones given. No two items
    // may share a code, nor a product and process: refused with DbError before
    // anything is written. Returns the items as stored.
    QList<WorkLines::PriceItem> save(const QList<WorkLines::PriceItem> &changed);
    // A fingerprint of the whole table, to tell whether another desk changed it.
    QByteArray stamp();

    // The problem of an item in words ("款号不能为空"), empty when it has none.
    // others: the other items of the table, for duplicate codes and pairs.
    static QString problem(const WorkLines::PriceItem &item, const QList<WorkLines::PriceItem> &others);

private:
    Database &m_db;
};
