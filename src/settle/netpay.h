#pragma once

#include "data/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// From what an employee earned to what he is handed: the advance taken back
// (借支扣回), the deductions withheld (代扣) and the payout rounding with the
// remainder carried on (尾数). Types and arithmetic without the database.
namespace NetPay {

enum class RoundUnit { None, Jiao, Yuan };
enum class RoundMode { HalfUp, Up };

// The workshop-wide settings both desks share (table pay_setting).
struct Settings {
    RoundUnit unit = RoundUnit::None;
    RoundMode mode = RoundMode::HalfUp;
    std::optional<Money> minimumWage; // a month's; none: not checked
    bool operator==(const Settings &) const = default;
};

// The amount handed over of what is due under the rounding: to 角 or 元, half up
// or up. An amount of zero or below is not rounded (nothing is handed over).
Money roundPayout(Money due, const Settings &s);
// "不取整", "取整到角（四舍五入）", "取整到元（只入不舍）" …
QString roundingText(const Settings &s);

// "yyyy-MM" of a date, the form of the standing deductions' months.
QString monthKey(const QDate &d);
// "2026年11月" of a month key.
QString monthName(const QString &key);
// The months a range shares at least one day with, earliest first; none when
// the start is after the end.
QStringList monthsTouched(const QDate &from, const QDate &to);

// The damage share above which a deduction is pointed out: 20 % of the wage.
constexpr int kDamagePercent = 20;

} // namespace NetPay

// A closed period whose payout remainder and shortfall a settlement carries in, and
// how much of each it takes from there.
struct CarrySource {
    QDate from, to;
    Money remainder, owed;
    bool operator==(const CarrySource &) const = default;
};

// One line between earned and paid, signed as it is added to the pay.
struct NetItem {
    // OwedIn: the shortfall of before, taken first; Owed: what the earned pay
    // cannot cover of the deductions, carried on to be taken next time.
    enum Kind { Repay, Deduction, CarryIn, Remainder, OwedIn, Owed };
    Kind kind = Deduction;
    QString item; // 住宿费 …; 借支扣回, 上期尾数, 本期尾数, 上期欠款, 转下期欠款
    QString when; // the month (2026年11月) or the day (2026/11/5) a deduction is for
    Money amount; // in cents
    bool damage = false;
    int dedId = 0; // the standing deduction it takes
    QString month; // and the month it takes (yyyy-MM); empty for the others
    static NetItem of(Kind kind, const QString &item, Money amount) {
        NetItem i;
        i.kind = kind;
        i.item = item;
        i.amount = amount;
        return i;
    }
    bool operator==(const NetItem &) const = default;
};
