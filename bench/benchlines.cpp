#include "benchops.h"

#include "daily/daysheet.h"
#include "data/database.h"
#include "data/datetext.h"
#include "worklines/outputreport.h"
#include "worklines/pricestore.h"
#include "worklines/worklinepanel.h"

#include <QDateTime>

// The work lines' operations, on a workshop generated with lines: a day of
// every employee's lines saved, one worker's lines opened, a year's output.
void addLineOps(std::vector<BenchOp> &ops, BenchContext &ctx, const std::shared_ptr<Database> &db) {
    if (ctx.size.lineRows == 0)
        return;
    const QDate last = ctx.size.lastDay;
    const QDate yearStart = last.addYears(-1).addDays(1);

    // Every employee's lines of the day changed (one more piece on each), all written.
    auto sheet = std::make_shared<DaySheet>(*db);
    auto round = std::make_shared<int>(0);
    ops.push_back({"lines_day_save",
                   [sheet, round] {
                       const Money step = Money::fromMillionths((++*round % 2 ? 1 : -1) * 1'000'000);
                       for (int i = 0; i < sheet->workerNum(); ++i) {
                           QList<WorkLines::Line> lines = sheet->lines(i);
                           for (WorkLines::Line &l : lines) {
                               l.quantity += step;
                               l.amount = WorkLines::amountOf(l.price, l.quantity);
                           }
                           if (!lines.isEmpty())
                               sheet->setLines(i, lines);
                       }
                       sheet->save();
                   },
                   {},
                   0,
                   [sheet, last] { sheet->load(QDateTime(last, QTime(9, 0))); }});

    // F3 on a worker's row: his lines listed with their items, and painted.
    auto panel = std::make_shared<std::unique_ptr<WorkLinePanel>>();
    auto shown = std::make_shared<DaySheet>(*db);
    auto who = std::make_shared<int>(0);
    ops.push_back({"lines_open",
                   [panel, who] {
                       (*panel)->openFor(*who, false);
                       (*panel)->grab();
                   },
                   {},
                   0,
                   [panel, shown, who, db, last] {
                       shown->load(QDateTime(last, QTime(9, 0)));
                       while (*who + 1 < shown->workerNum() && !shown->hasLines(*who))
                           ++*who;
                       *panel = std::make_unique<WorkLinePanel>(*shown);
                       (*panel)->resize(800, 230);
                       (*panel)->setItems(PriceStore(*db).items());
                   },
                   [panel] { panel->reset(); }});

    ops.push_back({"output_year",
                   [db, yearStart, last] { OutputReport::compute(*db, yearStart, last, OutputReport::By::Worker); },
                   {}});
    ops.push_back({"output_year_by_job",
                   [db, yearStart, last] { OutputReport::compute(*db, yearStart, last, OutputReport::By::JobType); },
                   {}});
}
