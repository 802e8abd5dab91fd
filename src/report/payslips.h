#pragma once

#include "report/payrollsheet.h"

#include <QDate>
#include <QList>

// Pay slips (工资条): the payroll sheet's lines again, one strip per employee with
// its own header line, the range and the date, cut lines between the strips.
namespace PaySlips {

// "2012.5.1——2012.5.31工资条".
QString titleText(const QDate &from, const QDate &to);

Report::PageSpec defaultSpec(); // A4 portrait, 15 mm all round
// mark (optional) follows the title of every strip: which figures a closed range shows.
// An employee with nothing to pay gets no slip; a pay of exactly 0 shows 0.00.
Report::Document build(const QList<PayrollSheet::Line> &lines, const QString &title, const QDate &today,
                       const Report::PageSpec &spec = defaultSpec(), const QString &mark = {});

// The net form: 应发, 借支扣回, 代扣, 尾数 and 实发 after the earned columns (欠款
// before 尾数 where a slip of the range owes), and a line under each strip naming
// the deductions, the advance balance, the amounts carried and what a leaver leaves open.
Report::Document buildNet(const QList<PayrollSheet::Line> &lines, const QString &title, const QDate &today,
                          const Report::PageSpec &spec = defaultSpec(), const QString &mark = {});

} // namespace PaySlips
