#pragma once

#include "report/reportdoc.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

class Database;

// The payroll sheet: the settlement summary's rows through temp_ffb onto A4.
namespace PayrollSheet {

// Columns of a summary row.
enum Column { Xu, Name, Quantity, Base, Reward, Penalty, Paid };

struct Totals {
    double quantity = 0, base = 0, rewardPenalty = 0, paid = 0;
};
// The four sums of the summary's columns; empty texts count nothing.
Totals totals(const QList<QStringList> &rows);
// MemoHe's four lines.
QString totalsText(const Totals &t);
// biaoti: "2012.5.1——2012.5.31工资发放表".
QString titleText(const QDate &from, const QDate &to);

// Empties temp_ffb and writes one row per summary row, in one transaction.
// The job-type name comes from the employee's id; an empty text stores NULL.
// onRow runs after each row (the progress bar).
void fillTempFfb(Database &db, const QList<int> &workerIds, const QList<QStringList> &rows,
                 const std::function<void()> &onRow = {});

// A printed line, read back from temp_ffb.
struct Line {
    QString name, className;
    QString quantity;                     // as the summary shows it
    QVariant base, reward, penalty, paid; // NULL: empty cell
};
// temp_ffb in the order written. The quantity is taken from the summary's text
// of the same row: the table keeps it only in single precision.
QList<Line> readTempFfb(Database &db, const QList<QStringList> &rows);

Report::PageSpec defaultSpec(); // A4 portrait, 15 mm all round
Report::Document build(const QList<Line> &lines, const QString &totals, const QString &title, const QDate &today,
                       const Report::PageSpec &spec = defaultSpec());

} // namespace PayrollSheet
