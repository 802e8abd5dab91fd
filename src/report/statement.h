#pragma once

#include "report/reportdoc.h"
#include "settle/settlementstore.h"

#include <QDate>
#include <QStringList>

// The personal statement: the detail list's rows as a table on A4, columns as
// wide as their widest text (up to a cap), the header on every page, pages
// across first, then down.
namespace Statement {

// The five column headers, with their ideographic spaces.
QStringList headers();
// Memo1: "2012.5.1——2012.5.31" followed by the caption ("张三明细表").
QString titleText(const QDate &from, const QDate &to, const QString &caption);

constexpr double kMaxColumnMm = 132.29; // 500 units
constexpr double kGapMm = 0.79;         // 3 units each side of a text
constexpr double kCellFontPx = 16;

// A detail row's five texts as the list shows them (totals with two decimals).
QStringList texts(const DetailRow &row);
// Column widths (mm, gaps included) for rows of these texts.
QList<double> columnWidths(const QList<QStringList> &rows);

Report::PageSpec defaultSpec(); // A4 portrait, 20 mm left and right, 15 mm top and bottom
// Builds the statement afresh from the rows: nothing carries over from an earlier build.
// mark (optional) says on every page which figures a closed range shows.
Report::Document build(const QList<DetailRow> &rows, const QString &title, const QDate &today,
                       const Report::PageSpec &spec = defaultSpec(), const QString &mark = {});

} // namespace Statement
