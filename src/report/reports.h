#pragma once

#include "app/appcontext.h"

#include <QDate>
#include <QList>
#include <QStringList>

// The two printed reports, opened in the modal preview.
namespace Reports {

struct PayrollInput {
    QDate from, to;          // dtp2, dtp3
    QList<int> workerIds;    // one per summary row, in row order
    QList<QStringList> rows; // the summary's texts: 序号, 姓名, 工作量, 基本工资, 奖励, 扣罚, 实发工资
};
// "导出 / 打印" above the summary: refills temp_ffb and shows the payroll sheet.
void showPayrollSheet(AppContext &ctx, const PayrollInput &in);

struct StatementInput {
    QDate from, to;          // dtp2, dtp3
    QString title;           // lblMxName's caption: name + "明细表"
    QList<QStringList> rows; // the detail's texts: 日期, 类型, 工作量, 金额, 说明
};
// "导出 / 打印" above the detail: shows the personal statement.
void showPersonalStatement(AppContext &ctx, const StatementInput &in);

} // namespace Reports
