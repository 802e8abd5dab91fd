/*
 * Turns payroll rows or one person's detail rows into a PreparedReport and hands it to the
 * installed ReportPresenter. Both payroll entry points run through presentPayroll and differ only
 * in the layout shown first. Pages are laid out not here but in the build closures, which the
 * presenter can call again with another page spec; each call takes the current date afresh.
 */
#include "report/reports.h"

#include "data/database.h"
#include "report/payrollsheet.h"
#include "report/payslips.h"
#include "report/reportpresenter.h"
#include "report/statement.h"
#include "widgets/errorguard.h"
#include "widgets/progress.h"

#include <QCoreApplication>

namespace Reports {

namespace {
void pumpEvents() {
    // The bar repaints; clicks wait until the sheet is filled.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
// The payroll rows shown as the sheet or as the slips. temp_ffb gets them too
// where the file can be written; a read-only file still prints.
void presentPayroll(AppContext &ctx, const PayrollInput &in, bool slipsFirst) {
    const QString totals = PayrollSheet::totalsText(PayrollSheet::totals(in.rows));
    const QString title = PayrollSheet::titleText(in.from, in.to);
    QList<PayrollSheet::Line> lines;
    {
        // This block ends the wait cursor and the progress run before present(), which does not
        // return while the modal preview is open.
        WaitCursor wait;
        pumpEvents();
        ProgressRun progress(ctx.progress);
        pumpEvents();
        if (!ctx.db->isReadOnly())
            PayrollSheet::fillTempFfb(*ctx.db, in.rows, [&progress] {
                progress.step();
                pumpEvents();
            });
        // The lines are made once, so the sheet and the slips show the same figures when the
        // preview switches between them.
        lines = PayrollSheet::lines(in.rows, PayrollSheet::jobTypeNames(*ctx.db));
    }
    // Copied out of in because the closures capture by value: a presenter may keep the report and
    // build it after in is gone.
    const QString mark = in.mark;
    const bool net = in.netPay;
    // net chooses the page spec and the builder together, here and for the slips; only the full
    // sheet prints totals.
    const ReportView sheet{QStringLiteral("工资发放表"), title,
                           net ? PayrollSheet::netSpec() : PayrollSheet::defaultSpec(),
                           [lines, totals, title, mark, net](const Report::PageSpec &spec) {
                               if (net)
                                   return PayrollSheet::buildNet(lines, title, QDate::currentDate(), spec, mark);
                               return PayrollSheet::build(lines, totals, title, QDate::currentDate(), spec, mark);
                           }};
    const QString slipTitle = PaySlips::titleText(in.from, in.to);
    const ReportView slips{QStringLiteral("工资条"), slipTitle, PaySlips::defaultSpec(),
                           [lines, slipTitle, mark, net](const Report::PageSpec &spec) {
                               if (net)
                                   return PaySlips::buildNet(lines, slipTitle, QDate::currentDate(), spec, mark);
                               return PaySlips::build(lines, slipTitle, QDate::currentDate(), spec, mark);
                           }};
    // The report repeats the chosen view's caption, by which the preview finds the layout to show
    // first; views keeps the order sheet, slips either way.
    const ReportView &first = slipsFirst ? slips : sheet;
    const PreparedReport report{first.caption, first.title, first.spec, first.build, {sheet, slips}};
    ReportPresenter::get().present(ctx.mainWindow, report);
}
} // namespace

void showPayrollSheet(AppContext &ctx, const PayrollInput &in) {
    presentPayroll(ctx, in, false);
}

void showPaySlips(AppContext &ctx, const PayrollInput &in) {
    presentPayroll(ctx, in, true);
}

void showPersonalStatement(AppContext &ctx, const StatementInput &in) {
    PreparedReport report;
    // The caption is the person's alone, while the title, which names the print job, also carries
    // the date range. views stays empty, so the preview offers no switch.
    report.caption = in.title;
    report.spec = Statement::defaultSpec();
    const QString title = Statement::titleText(in.from, in.to, in.title);
    report.title = title;
    const QList<DetailRow> rows = in.rows;
    const QString mark = in.mark;
    report.build = [rows, title, mark](const Report::PageSpec &spec) {
        return Statement::build(rows, title, QDate::currentDate(), spec, mark);
    };
    ReportPresenter::get().present(ctx.mainWindow, report);
}

} // namespace Reports
