/*
 * Weaves a worker's stored work lines into the rows of the personal statement. The lines of the
 * range are read inside one snapshot and grouped by the short text of their day; a single pass
 * over the given rows then copies each row and puts the group of its date after it. The two sides
 * meet only through that date text, so both must form it the same way.
 */
#include "worklines/statementlines.h"

#include "data/database.h"
#include "data/datetext.h"
#include "worklines/pricestore.h"
#include "worklines/worklines.h"

#include <QMap>
#include <QSqlQuery>

namespace WorkLines {

QList<DetailRow> withLines(Database &db, int workerId, const QDate &from, const QDate &to,
                           const QList<DetailRow> &detail) {
    QMap<QString, QList<DetailRow>> byDay; // short date text -> its line rows
    db.readSnapshot([&] {
        // The items first: a server reads one statement's rows at a time.
        const QHash<int, PriceItem> items = PriceStore(db).itemsById();
        QSqlQuery q = db.exec(QStringLiteral("SELECT day, item_id, quantity, price, amount, note, team_id"
                                             " FROM work_line WHERE id = ? AND day >= ? AND day <= ?"
                                             " ORDER BY day, seq"),
                              {workerId, DateText::dayText(from), DateText::dayText(to)});
        while (q.next()) {
            const PriceItem item = items.value(q.value(1).toInt());
            const Money qty = Money::fromVariant(q.value(2)).value_or(Money());
            const Money price = Money::fromVariant(q.value(3)).value_or(Money());
            const Money amount = Money::fromVariant(q.value(4)).value_or(Money());
            // The amount is written into the note only, because the day row above already carries
            // it.
            DetailRow r;
            r.kind = QStringLiteral("\u3000") + (item.id ? item.title() : QStringLiteral("（已删除的项目）"));
            r.workNum = qty;
            QStringList note{
                QStringLiteral("%1%2 × %3 = %4").arg(qty.general(), item.unit, price.general(), amount.fixed2())};
            if (q.value(6).toInt() != 0)
                note << QStringLiteral("集体计件");
            if (!q.value(5).toString().isEmpty())
                note << q.value(5).toString();
            r.note = note.join(QStringLiteral("，"));
            const QDate d = DateText::fromDayText(q.value(0).toString());
            // A day text that gives no valid date serves as its own key.
            byDay[d.isValid() ? DateText::shortText(d) : q.value(0).toString()] << r;
        }
        db.checkRead(q, QStringLiteral("SELECT work_line"));
    });
    if (byDay.isEmpty())
        return detail;
    QList<DetailRow> out;
    for (const DetailRow &row : detail) {
        out << row;
        // take() empties the group, so a second row of the same date does not repeat the lines.
        if (!row.total && row.kind == LinesMethod)
            out += byDay.take(row.date);
    }
    return out;
}

} // namespace WorkLines
