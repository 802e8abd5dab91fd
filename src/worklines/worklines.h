#pragma once

#include "data/money.h"

#include <QList>
#include <QString>

// Piece work counted line by line: the items of the price table (a product or
// style × a process, with its unit and its prices, each from a day on) and the
// work lines of a worker's day. A worker who has lines on a day is paid their
// sum through his day row, which the lines write.
namespace WorkLines {

// The billing method of a day row that is the sum of the worker's lines.
inline const QString LinesMethod = QStringLiteral("计件明细");

// One price of an item and the first day it holds ("" for the item's first
// price: it holds from the start).
struct Rate {
    QString fromDay;
    Money price;
    bool operator==(const Rate &) const = default;
};

struct PriceItem {
    int id = 0; // 0 until stored
    QString code, product, process, unit;
    bool retired = false;     // hidden from entry, kept for the lines that name it
    bool provisional = false; // 工价待定: the price is set later over a range of days
    QList<Rate> rates;        // earliest first
    bool operator==(const PriceItem &) const = default;

    // The price holding on dayText: the rate with the latest from-day not after it.
    std::optional<Money> priceOn(const QString &dayText) const;
    // "款号 工序", how lists name the item.
    QString title() const;
};

// One line of a worker's day. The price is the one taken when the line was
// entered (or typed over it): a later price of the table never changes it.
struct Line {
    int itemId = 0;
    Money quantity, price, amount; // amount = price × quantity
    QString note;
    int teamId = 0; // the team work the line is a share of, 0 for the worker's own
    bool operator==(const Line &) const = default;
};

// The exact amount of a quantity at a price (half up beyond millionths).
inline Money amountOf(Money price, Money quantity) {
    return price.times(quantity);
}

// The day row a worker's lines write: the method, the quantities summed, the
// amounts summed, and as unit price the amount per piece (the wage over the
// quantity, half up to four decimals; 0 without a quantity). Summed quantities
// may be of different units: the row's quantity is only their count.
struct DaySum {
    Money quantity, wage, price;
};
DaySum daySum(const QList<Line> &lines);

} // namespace WorkLines

namespace WorkLines {
// The items a clerk means by `needle`, best first: the item whose code is the
// needle, codes starting with it, then titles holding it, then titles it spells
// in pinyin ("tx sl" or "txsl" for T恤 上领). Retired items only when asked.
// Returns indexes into items.
QList<int> matchItems(const QList<PriceItem> &items, const QString &needle, bool withRetired = false);
} // namespace WorkLines
