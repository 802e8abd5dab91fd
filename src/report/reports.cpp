#include "report/reports.h"

#include "app/errorguard.h"
#include "app/progress.h"
#include "data/database.h"
#include "report/payrollsheet.h"
#include "report/reportpresenter.h"
#include "report/statement.h"

#include <QCoreApplication>

namespace Reports {

namespace {
void pumpEvents() {
    // The bar repaints; clicks wait until the sheet is filled.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
} // namespace

void showPayrollSheet(AppContext &ctx, const PayrollInput &in) {
    const QString totals = PayrollSheet::totalsText(PayrollSheet::totals(in.rows));
    const QString title = PayrollSheet::titleText(in.from, in.to);
    QList<PayrollSheet::Line> lines;
    {
        WaitCursor wait;
        pumpEvents();
        ProgressRun progress(ctx.progress);
        pumpEvents();
        // One transaction from the fill to the read: another desk printing at the
        // same time waits instead of mixing its rows into this sheet.
        ctx.db->transaction([&] {
            PayrollSheet::fillTempFfb(*ctx.db, in.rows, [&progress] {
                progress.step();
                pumpEvents();
            });
            lines = PayrollSheet::readTempFfb(*ctx.db, in.rows);
        });
    }
    PreparedReport report;
    report.caption = QStringLiteral("工资发放表");
    report.title = title;
    report.spec = PayrollSheet::defaultSpec();
    report.build = [lines, totals, title](const Report::PageSpec &spec) {
        return PayrollSheet::build(lines, totals, title, QDate::currentDate(), spec);
    };
    ReportPresenter::get().present(ctx.mainWindow, report);
}

void showPersonalStatement(AppContext &ctx, const StatementInput &in) {
    PreparedReport report;
    report.caption = in.title;
    report.spec = Statement::defaultSpec();
    const QString title = Statement::titleText(in.from, in.to, in.title);
    report.title = title;
    const QList<DetailRow> rows = in.rows;
    report.build = [rows, title](const Report::PageSpec &spec) {
        return Statement::build(rows, title, QDate::currentDate(), spec);
    };
    ReportPresenter::get().present(ctx.mainWindow, report);
}

} // namespace Reports
