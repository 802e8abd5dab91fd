#pragma once

#include "data/money.h"
#include "report/reportdoc.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class Database;

// 产量统计: the quantities and amounts of the work lines over a range of days,
// by product × process and within each by worker or by job type, with a
// subtotal per product × process and a grand total. Each amount printed is the
// exact sum of its lines in cents (half up); every subtotal and total is the
// sum of the cents printed above it.
namespace OutputReport {

enum class By { Worker, JobType };

struct Row {
    enum Kind { Detail, Subtotal, Total };
    Kind kind = Detail;
    QString product, process, unit, group; // group: the worker's name or his job type
    Money quantity, amount;                // the amount in cents
    bool quantityShown = true;             // a total over different units has none
};

struct Result {
    QDate from, to;
    By by = By::Worker;
    QList<Row> rows;
    // The chart's figures: the amounts (cents) per month ("2026年3月") and per
    // product × process, in order.
    QList<QPair<QString, Money>> byMonth, byProcess;
    int lines = 0;
};

Result compute(Database &db, const QDate &from, const QDate &to, By by);

QString titleText(const QDate &from, const QDate &to);
QStringList headers(By by);
// A row's six texts as the table shows them.
QStringList texts(const Row &row);
Report::PageSpec defaultSpec(); // A4 portrait
Report::Document build(const Result &result, const QDate &today, const Report::PageSpec &spec = defaultSpec());

} // namespace OutputReport
