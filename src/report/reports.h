#pragma once

#include "settle/settlementstore.h"
#include "widgets/appcontext.h"

#include <QDate>
#include <QList>

// The two printed reports, opened in the modal preview.
namespace Reports {

struct PayrollInput {
    QDate from, to;        // dtp2, dtp3
    QList<SettleRow> rows; // the summary's rows in list order
    QString mark;          // which figures they are in a closed range ("已结账：…"); empty otherwise
    bool netPay = false;   // the rows carry net pay: the sheets' net form
};
// "导出 / 打印" above the summary: shows the payroll sheet of the rows (and refills
// temp_ffb with them where the file can be written).
void showPayrollSheet(AppContext &ctx, const PayrollInput &in);
// The same rows as pay slips (工资条), one strip per employee; the preview
// switches between both.
void showPaySlips(AppContext &ctx, const PayrollInput &in);

struct StatementInput {
    QDate from, to;        // dtp2, dtp3
    QString title;         // lblMxName's caption: name + "明细表"
    QList<DetailRow> rows; // the detail's rows in list order
    QString mark;          // which figures they are in a closed range; empty otherwise
};
// "导出 / 打印" above the detail: shows the personal statement.
void showPersonalStatement(AppContext &ctx, const StatementInput &in);

} // namespace Reports
