/*
 * Reads the price table into memory, checks items against each other and writes changed ones back
 * with a log entry for each. An item and its dated prices lie in two tables, price_item and
 * price_rate, which items() joins by item id. save() does its work in one transaction: it locks
 * both tables, reads them again, checks each item against the table as it will be, and then writes
 * items, prices and log in that order. The check is the static problem(), which the item dialog
 * also calls before it closes. stamp() covers the columns that items() reads.
 */
#include "worklines/pricestore.h"

#include "data/changelog.h"
#include "data/database.h"
#include "data/datetext.h"
#include "data/dberror.h"

#include <QSet>
#include <QSqlQuery>

using WorkLines::PriceItem;
using WorkLines::Rate;

namespace {
// An item's values as the log shows them, in the price table's words.
QList<ChangeLog::Field> itemFields(const PriceItem *before, const PriceItem *after) {
    // All prices go into one text, so adding, dropping or changing a rate shows up as one changed
    // field. A missing item gives an empty text, which is how the old side of a new item looks.
    const auto rates = [](const PriceItem *i) {
        if (!i)
            return QString();
        QStringList t;
        for (const Rate &r : i->rates)
            t << (r.fromDay.isEmpty() ? r.price.general()
                                      : QStringLiteral("%1起 %2").arg(
                                            DateText::shortText(DateText::fromDayText(r.fromDay)), r.price.general()));
        return t.join(QStringLiteral("；"));
    };
    // A flag that is off and a missing item give the same empty text, so a new item that is not
    // retired shows two equal sides here.
    const auto flag = [](const PriceItem *i, bool PriceItem::*f) {
        return i && i->*f ? QStringLiteral("是") : QString();
    };
    return {{QStringLiteral("编号"), before ? before->code : QString(), after ? after->code : QString()},
            {QStringLiteral("款号"), before ? before->product : QString(), after ? after->product : QString()},
            {QStringLiteral("工序"), before ? before->process : QString(), after ? after->process : QString()},
            {QStringLiteral("单位"), before ? before->unit : QString(), after ? after->unit : QString()},
            {QStringLiteral("单价"), rates(before), rates(after)},
            {QStringLiteral("停用"), flag(before, &PriceItem::retired), flag(after, &PriceItem::retired)},
            {QStringLiteral("工价待定"), flag(before, &PriceItem::provisional), flag(after, &PriceItem::provisional)}};
}

QString textOf(const QVariant &v) {
    return v.isNull() ? QString() : v.toString();
}

// The separator keeps the two parts apart: without it "AB" with "C" and "A" with "BC" would give
// the same key and be refused as duplicates.
QString pairKey(const PriceItem &i) {
    return i.product.trimmed() + QChar(0x1f) + i.process.trimmed();
}
} // namespace

// Two queries instead of a join: an item without prices still appears, with empty rates. Sorting
// by from_day puts the empty day, the price from the start, ahead of the dated ones.
QList<PriceItem> PriceStore::items() {
    QList<PriceItem> list;
    QHash<int, qsizetype> at;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT item_id, code, product, process, unit, retired, provisional"
                                           " FROM price_item ORDER BY item_id"));
    while (q.next()) {
        PriceItem i;
        i.id = q.value(0).toInt();
        i.code = textOf(q.value(1));
        i.product = textOf(q.value(2));
        i.process = textOf(q.value(3));
        i.unit = textOf(q.value(4));
        i.retired = q.value(5).toInt() != 0;
        i.provisional = q.value(6).toInt() != 0;
        // Taken before the append, so the size is the index the item is about to get.
        at.insert(i.id, list.size());
        list.append(i);
    }
    q = m_db.exec(QStringLiteral("SELECT item_id, from_day, price FROM price_rate ORDER BY item_id, from_day"));
    while (q.next()) {
        // Prices whose item was not read by the first query are skipped.
        const auto it = at.constFind(q.value(0).toInt());
        if (it != at.constEnd())
            list[*it].rates.append({textOf(q.value(1)), Money::fromVariant(q.value(2)).value_or(Money())});
    }
    return list;
}

QHash<int, PriceItem> PriceStore::itemsById() {
    QHash<int, PriceItem> byId;
    for (const PriceItem &i : items())
        byId.insert(i.id, i);
    return byId;
}

// Returns the first problem found, so the order of the checks decides which message the user sees.
// A price of zero passes; a negative one does not.
QString PriceStore::problem(const PriceItem &item, const QList<PriceItem> &others) {
    if (item.product.trimmed().isEmpty())
        return QStringLiteral("款号/产品不能为空");
    if (item.process.trimmed().isEmpty())
        return QStringLiteral("工序不能为空");
    if (item.rates.isEmpty())
        return QStringLiteral("没有单价");
    QSet<QString> days;
    for (const Rate &r : item.rates) {
        if (r.price < Money())
            return QStringLiteral("单价不能为负数");
        if (days.contains(r.fromDay))
            return QStringLiteral("同一天起有两个单价");
        days.insert(r.fromDay);
    }
    for (const PriceItem &o : others) {
        // The list may contain the item itself, which is recognised by its id. Id 0 means not
        // stored yet, so two items with id 0 are still compared with each other.
        if (o.id != 0 && o.id == item.id)
            continue;
        // Items without a code never clash over it; their product and process must still differ.
        if (!item.code.trimmed().isEmpty() && o.code.trimmed() == item.code.trimmed())
            return QStringLiteral("编号 %1 已经用于 %2").arg(item.code.trimmed(), o.title());
        if (pairKey(o) == pairKey(item))
            return QStringLiteral("%1 已在工价表中").arg(item.title());
    }
    return QString();
}

QList<PriceItem> PriceStore::save(const QList<PriceItem> &changed) {
    QList<PriceItem> saved = changed;
    m_db.transaction([&] {
        // Ids are handed out here: no other desk may add an item meanwhile.
        m_db.lockTable(QStringLiteral("price_item"));
        m_db.lockTable(QStringLiteral("price_rate"));
        // Read under the locks, so ids and checks rest on the table as it is now and not on what
        // the caller loaded earlier.
        const QList<PriceItem> stored = items();
        QSet<int> known;
        // One above the highest id in use: ids 1, 2 and 5 give 6, and an empty table gives 1. Gaps
        // are not filled.
        int nextId = 1;
        for (const PriceItem &s : stored) {
            known.insert(s.id);
            nextId = std::max(nextId, s.id + 1);
        }
        // Each item is checked against the table as it will be.
        QList<PriceItem> after;
        // Stored versions of the changed items are left out of the comparison, so two items may
        // swap their codes in one call.
        QSet<int> changedIds;
        for (const PriceItem &c : changed)
            if (c.id != 0)
                changedIds.insert(c.id);
        for (const PriceItem &s : stored)
            if (!changedIds.contains(s.id))
                after.append(s);
        for (qsizetype k = 0; k < saved.size(); ++k) {
            PriceItem &item = saved[k];
            item.code = item.code.trimmed();
            item.product = item.product.trimmed();
            item.process = item.process.trimmed();
            item.unit = item.unit.trimmed();
            std::sort(item.rates.begin(), item.rates.end(),
                      [](const Rate &a, const Rate &b) { return a.fromDay < b.fromDay; });
            const QString why = problem(item, after);
            if (!why.isEmpty())
                throw DbError(QStringLiteral("第 %1 项：%2，工价表没有保存。").arg(k + 1).arg(why));
            if (item.id == 0)
                item.id = nextId++;
            // Later items of the same call are checked against this one too, so two new items with
            // the same code are caught at the second.
            after.append(item);
        }
        QList<QVariantList> rates;
        for (const PriceItem &item : std::as_const(saved)) {
            const QVariantList values{item.code, item.product,      item.process,
                                      item.unit, int(item.retired), int(item.provisional)};
            if (known.contains(item.id)) {
                m_db.exec(QStringLiteral("UPDATE price_item SET code = ?, product = ?, process = ?, unit = ?,"
                                         " retired = ?, provisional = ? WHERE item_id = ?"),
                          values + QVariantList{item.id});
                // The old prices are removed and the given ones inserted below, so a price missing
                // from the item disappears from the table.
                m_db.exec(QStringLiteral("DELETE FROM price_rate WHERE item_id = ?"), {item.id});
            } else {
                m_db.exec(QStringLiteral("INSERT INTO price_item (item_id, code, product, process, unit, retired,"
                                         " provisional) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          QVariantList{item.id} + values);
            }
            for (const Rate &r : item.rates)
                // "From the start" is empty text, never NULL: NULLs sort first in one store, last in the other.
                rates.append({item.id, r.fromDay.isNull() ? QStringLiteral("") : r.fromDay, r.price.toDouble()});
        }
        m_db.insertRows(QStringLiteral("price_rate"),
                        {QStringLiteral("item_id"), QStringLiteral("from_day"), QStringLiteral("price")}, rates);
        // The pointers refer into stored, which must stay unchanged until the log entries are
        // built.
        QHash<int, const PriceItem *> was;
        for (const PriceItem &item : stored)
            was.insert(item.id, &item);
        QList<ChangeLog::Entry> log;
        for (const PriceItem &item : std::as_const(saved)) {
            const PriceItem *before = was.value(item.id);
            log << ChangeLog::Entry(before ? ChangeLog::EditPrice : ChangeLog::AddPrice, 0, QString(), QString(),
                                    QStringLiteral("工价编号 %1").arg(item.id), itemFields(before, &item));
        }
        // Recorded inside the transaction, so that the log and the prices are kept or dropped
        // together.
        ChangeLog(m_db).record(log);
    });
    return saved;
}

// The left join keeps items without prices in the result, and the fixed order makes equal contents
// give rows in an equal order.
QByteArray PriceStore::stamp() {
    return m_db.stamp(QStringLiteral("SELECT i.item_id, i.code, i.product, i.process, i.unit, i.retired,"
                                     " i.provisional, r.from_day, r.price FROM price_item i LEFT JOIN price_rate r"
                                     " ON r.item_id = i.item_id ORDER BY i.item_id, r.from_day"));
}
