/*
 * Turns an imported table into price items to save, plus a checked row for each line of the file
 * that is not blank. plan() works on a copy of the existing list and applies each accepted row to
 * it at once, so later rows are tested against earlier ones as well. It stores nothing itself: the
 * result holds the changed items and the notes or problems of the rows, which summary() counts. A
 * problem with the file as a whole ends the plan before any price row is read.
 */
#include "worklines/priceimport.h"

#include "data/datetext.h"
#include "import/importplan.h"
#include "worklines/pricestore.h"

#include <QHash>

using WorkLines::PriceItem;

namespace {
// Positions in a row's cells, in the order of the titles in columns(). The first five are also the
// column order assumed for a file without a title row.
enum Col { Code, Product, Process, Unit, Price, From, Provisional, ColCount };

// Spaces within a title are ignored, so 单 价 is read as 单价. An unknown title gives -1 and its
// column is skipped.
int columnOf(const QString &title) {
    const QString t = title.simplified().remove(QLatin1Char(' '));
    if (t == QStringLiteral("编号") || t == QStringLiteral("代码") || t == QStringLiteral("代号"))
        return Code;
    if (t == QStringLiteral("款号") || t == QStringLiteral("产品") || t == QStringLiteral("款号/产品") ||
        t == QStringLiteral("款式") || t == QStringLiteral("品名"))
        return Product;
    if (t == QStringLiteral("工序"))
        return Process;
    if (t == QStringLiteral("单位"))
        return Unit;
    if (t == QStringLiteral("单价") || t == QStringLiteral("工价"))
        return Price;
    if (t == QStringLiteral("起用日期") || t == QStringLiteral("日期") || t == QStringLiteral("起始日期"))
        return From;
    if (t == QStringLiteral("待定") || t == QStringLiteral("工价待定"))
        return Provisional;
    return -1;
}

bool yes(const QString &t) {
    return t == QStringLiteral("是") || t == QStringLiteral("待定") || t == QLatin1String("1") ||
           t.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("√");
}

// The separator keeps apart pairs that would otherwise join to one text, such as AB with C and A
// with BC.
QString key(const QString &product, const QString &process) {
    return product + QChar(0x1f) + process;
}
} // namespace

QStringList PriceImport::columns() {
    return {QStringLiteral("编号"), QStringLiteral("款号/产品"), QStringLiteral("工序"), QStringLiteral("单位"),
            QStringLiteral("单价"), QStringLiteral("起用日期"),  QStringLiteral("待定"), QStringLiteral("检查结果")};
}

PriceImport PriceImport::plan(const QList<QStringList> &table, const QList<PriceItem> &existing) {
    PriceImport p;
    int map[ColCount];
    for (int c = 0; c < ColCount; ++c)
        map[c] = -1;
    int first = 0;
    bool named = false;
    if (!table.isEmpty()) {
        for (int c = 0; c < table[0].size(); ++c) {
            const int col = columnOf(table[0][c]);
            // The first of two columns with the same meaning wins. One known title is enough to
            // make the first row a title row.
            if (col >= 0 && map[col] < 0) {
                map[col] = c;
                named = true;
            }
        }
    }
    if (named) {
        first = 1;
        if (map[Product] < 0 || map[Process] < 0 || map[Price] < 0) {
            p.m_fileProblem = QStringLiteral("第一行缺少“款号”“工序”或“单价”列。");
            return p;
        }
    } else {
        // The start date and the provisional mark stay at -1 and so read as blank in each row.
        for (int c = 0; c < 5; ++c)
            map[c] = c;
    }
    if (table.size() <= first) {
        p.m_fileProblem = QStringLiteral("文件中没有工价。");
        return p;
    }

    QList<PriceItem> items = existing;
    // Positions in items, looked up by product and process or by code. items only grows at its
    // end, so they stay valid.
    QHash<QString, qsizetype> byPair, byCode;
    for (qsizetype k = 0; k < items.size(); ++k) {
        byPair.insert(key(items[k].product, items[k].process), k);
        if (!items[k].code.isEmpty())
            byCode.insert(items[k].code, k);
    }
    QHash<QString, int> seenPair; // line of the file that named it first
    QList<qsizetype> touched;
    for (int r = first; r < table.size(); ++r) {
        Row row;
        row.line = r + 1;
        // value() gives an empty text where a row is shorter than the mapped column, so ragged
        // rows do not fail.
        for (int c = 0; c < ColCount; ++c)
            row.cells << (map[c] >= 0 ? table[r].value(map[c]).trimmed() : QString());
        bool blank = true;
        for (const QString &c : std::as_const(row.cells))
            blank = blank && c.isEmpty();
        // Blank rows leave no result, but they still count in row.line, which follows the table's
        // own numbering.
        if (blank)
            continue;
        const QString code = row.cells[Code], product = row.cells[Product], process = row.cells[Process];
        const std::optional<Money> price = WorkLines::typedNumber(row.cells[Price]);
        QString fromDay;
        if (!row.cells[From].isEmpty()) {
            const QDate d = ImportPlan::dateOf(row.cells[From]);
            if (d.isValid())
                fromDay = DateText::dayText(d);
            else
                row.problem = QStringLiteral("起用日期无法识别：%1").arg(row.cells[From].left(24));
        }
        const QString pair = key(product, process);
        // The first problem found is the one reported; this empty branch keeps a date problem set
        // above. A price of zero passes, as only negative ones are refused.
        if (!row.problem.isEmpty()) {
        } else if (product.isEmpty()) {
            row.problem = QStringLiteral("款号/产品为空");
        } else if (process.isEmpty()) {
            row.problem = QStringLiteral("工序为空");
        } else if (!price) {
            row.problem = row.cells[Price].isEmpty()
                              ? QStringLiteral("单价为空")
                              : QStringLiteral("单价不是数字：%1").arg(row.cells[Price].left(24));
        } else if (*price < Money()) {
            row.problem = QStringLiteral("单价为负数");
        } else if (seenPair.contains(pair)) {
            row.problem = QStringLiteral("与第 %1 行重复").arg(seenPair.value(pair));
        }
        if (row.problem.isEmpty()) {
            // A pair is claimed once its row has passed the checks above, so a row rejected there
            // does not turn a later good one into a duplicate.
            seenPair.insert(pair, row.line);
            const auto at = byPair.constFind(pair);
            if (at == byPair.constEnd()) {
                if (!code.isEmpty() && byCode.contains(code)) {
                    row.problem = QStringLiteral("编号 %1 已经用于 %2").arg(code, items[byCode.value(code)].title());
                } else {
                    PriceItem item;
                    item.code = code;
                    item.product = product;
                    item.process = process;
                    item.unit = row.cells[Unit].isEmpty() ? QStringLiteral("件") : row.cells[Unit];
                    item.provisional = yes(row.cells[Provisional]);
                    item.rates = {{fromDay.isEmpty() ? QStringLiteral("") : fromDay, *price}};
                    // Tested against items, which by now holds the new items of earlier rows too.
                    const QString why = PriceStore::problem(item, items);
                    if (!why.isEmpty()) {
                        row.problem = why;
                    } else {
                        if (!code.isEmpty())
                            byCode.insert(code, items.size());
                        byPair.insert(pair, items.size());
                        touched << items.size();
                        items << item;
                        row.note = QStringLiteral("新增");
                        row.changes = true;
                    }
                }
            } else {
                // For a pair already listed just the rates can change; the row's code, unit and
                // provisional mark are not taken over.
                PriceItem &item = items[*at];
                // Without a start date the row is compared with the price on 9999-12-31; it may
                // repeat that price but not change it.
                const std::optional<Money> current =
                    item.priceOn(fromDay.isEmpty() ? QStringLiteral("9999-12-31") : fromDay);
                if (fromDay.isEmpty()) {
                    if (current == price)
                        row.note = QStringLiteral("已在工价表中，单价相同，不变");
                    else
                        row.problem = QStringLiteral("已在工价表中（单价 %1）；新单价请写明起用日期")
                                          .arg(current ? current->general() : QString());
                } else if (current == price) {
                    row.note = QStringLiteral("单价相同，不变");
                } else {
                    bool replaced = false;
                    for (WorkLines::Rate &rate : item.rates)
                        if (rate.fromDay == fromDay) {
                            rate.price = *price;
                            replaced = true;
                        }
                    if (!replaced) {
                        item.rates.append({fromDay, *price});
                        // Puts the added rate in its place by start day; yyyy-MM-dd texts sort
                        // like dates.
                        std::sort(
                            item.rates.begin(), item.rates.end(),
                            [](const WorkLines::Rate &a, const WorkLines::Rate &b) { return a.fromDay < b.fromDay; });
                    }
                    if (!touched.contains(*at))
                        touched << *at;
                    row.note = QStringLiteral("%1 起单价 %2")
                                   .arg(DateText::shortText(QDate::fromString(fromDay, Qt::ISODate)), price->general());
                    row.changes = true;
                }
            }
        }
        p.m_rows << row;
    }
    // Copied after the last row, in the order first touched, so the items carry their final rates.
    for (qsizetype k : std::as_const(touched))
        p.m_items << items[k];
    return p;
}

int PriceImport::problemCount() const {
    int n = 0;
    for (const Row &r : m_rows)
        n += r.problem.isEmpty() ? 0 : 1;
    return n;
}

// Rows that change nothing appear in the first number alone: 10 rows with 6 changes and 1 problem
// leave 3 unchanged.
QString PriceImport::summary() const {
    if (!m_fileProblem.isEmpty())
        return m_fileProblem;
    int changes = 0;
    for (const Row &r : m_rows)
        changes += r.changes ? 1 : 0;
    return QStringLiteral("共 %1 行：%2 行将写入工价表，%3 行有问题不导入。")
        .arg(m_rows.size())
        .arg(changes)
        .arg(problemCount());
}
