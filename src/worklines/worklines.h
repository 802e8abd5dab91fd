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

// A number as a clerk types or a spreadsheet holds it (full-width digits,
// thousands separators, spaces around): nothing when it is no number.
std::optional<Money> typedNumber(const QString &text);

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

namespace WorkLines {
// Team work (集体计件): one quantity of one item done by several workers,
// split among them by weights (1 each for an equal split, the shares, or the
// hours). Each share is a line of its own. The quantities are split to
// hundredths and the amounts to cents, each rounded down; what is left over
// goes to the stated worker, so the shares add up to the team's quantity and
// amount exactly.
struct TeamMember {
    int workerId = 0;
    Money weight; // > 0
};
struct TeamShare {
    int workerId = 0;
    Money quantity, amount;
    bool operator==(const TeamShare &) const = default;
};
enum class Split { Equal, Shares, Hours };
QString splitName(Split s); // 平均, 按份数, 按工时
// Empty when a member's weight is not positive or the remainder worker is no
// member: the problem is said by teamProblem().
QList<TeamShare> splitTeam(Money quantity, Money amount, const QList<TeamMember> &members, int remainderWorker);
QString teamProblem(Money quantity, const QList<TeamMember> &members, int remainderWorker);
// The shares of a new team amount in the proportion of the share quantities
// (a final price): amounts to cents rounded down, the rest to remainderWorker.
QList<TeamShare> resplit(const QList<TeamShare> &shares, Money amount, int remainderWorker);
} // namespace WorkLines

namespace WorkLines {
// A team work of a day as stored: the team's item, quantity, price and amount,
// how it was split and who took the remainder. Its shares are the lines with
// its id.
struct Team {
    int teamId = 0; // below 0 until saved
    int itemId = 0;
    Money quantity, price, amount;
    QString split; // splitName()
    int remainderId = 0;
    QString note;
    bool operator==(const Team &) const = default;
};
} // namespace WorkLines
