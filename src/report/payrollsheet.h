#pragma once

#include "data/money.h"
#include "report/reportdoc.h"
#include "settle/settlementstore.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <optional>

class Database;

// The payroll sheet: the settlement summary's rows through temp_ffb onto A4.
namespace PayrollSheet {

struct Totals {
    Money quantity, base, rewardPenalty, paid;
};
// The four sums of the summary's columns; empty cells count nothing.
Totals totals(const QList<SettleRow> &rows);
// MemoHe's four lines.
QString totalsText(const Totals &t);
// biaoti: "2012.5.1——2012.5.31工资发放表".
QString titleText(const QDate &from, const QDate &to);

// Each employee's job-type name by id, empty for none.
QHash<int, QString> jobTypeNames(Database &db);

// Empties temp_ffb and writes one row per summary row, in one transaction: the
// file keeps the last printed sheet for other programs, the print itself is laid
// out from the rows. The job-type name comes from the employee's id; an empty
// cell stores NULL. onRow runs after each row (the progress bar).
void fillTempFfb(Database &db, const QList<SettleRow> &rows, const std::function<void()> &onRow = {});

// A printed line.
struct Line {
    QString name, className;
    std::optional<Money> quantity, base, reward, penalty, paid; // none: empty cell
    QString note;                                               // 备注: why a pay is missing
    // With net pay: paid is 应发, then what comes off and what is handed over.
    std::optional<Money> repay, deducted, owing, carry, net;
    bool owes = false; // a shortfall taken in or carried on, though the two may cancel out
    QString items;     // the slip's line of deductions and the advance balance
};
// The sums of the net sheet's columns: each the sum of its printed cells.
struct NetTotals {
    Money quantity, base, rewards, penalties, earned, repay, deducted, owing, carry, net;
    bool owes = false; // some line owes: the sheet shows 欠款
};
NetTotals netTotals(const QList<Line> &lines);
// MemoHe's lines on the net sheet.
QString netTotalsText(const NetTotals &t);

// The summary's rows as the sheet prints them, in list order.
QList<Line> lines(const QList<SettleRow> &rows, const QHash<int, QString> &jobTypes);
// temp_ffb in the order written. The quantity is taken from the summary row of the
// same number: the table keeps it only in single precision.
QList<Line> readTempFfb(Database &db, const QList<SettleRow> &rows);

Report::PageSpec defaultSpec(); // A4 portrait, 15 mm all round
// mark (optional) says on every page which figures a closed range shows.
Report::Document build(const QList<Line> &lines, const QString &totals, const QString &title, const QDate &today,
                       const Report::PageSpec &spec = defaultSpec(), const QString &mark = {});
// The net form, when the range has advances, deductions or payout remainders:
// 应发, 借支扣回, 代扣, 尾数 and 实发 after the earned columns (欠款 before 尾数
// where a line owes), a totals line under the rows; A4 landscape, the columns
// following the page's width.
Report::PageSpec netSpec(); // A4 landscape, 15 mm all round
Report::Document buildNet(const QList<Line> &lines, const QString &title, const QDate &today,
                          const Report::PageSpec &spec = netSpec(), const QString &mark = {});
// The mark of a closed range above the column titles, left of the date.
Report::Box markBox(const QString &mark, double top);

} // namespace PayrollSheet
