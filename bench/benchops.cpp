#include "benchops.h"

#include "adjust/jkstore.h"
#include "changelog/changelogwindow.h"
#include "daily/celleditors.h"
#include "daily/daypage.h"
#include "daily/daysheet.h"
#include "daily/daywarnings.h"
#include "data/changelog.h"
#include "data/database.h"
#include "data/datetext.h"
#include "data/numtext.h"
#include "report/payrollsheet.h"
#include "settle/settlementstore.h"
#include "staff/jobtypenodes.h"
#include "staff/staffpage.h"
#include "widgets/appcontext.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <memory>

namespace {

// The day sheet as the plain plan reads it: count, employees, the day's rows, every
// salary row ever written walked for the defaults, the distinct billing methods.
void literalDayLoad(Database &db, const QString &dayText) {
    const int n = db.scalar(QStringLiteral("select count(*) from worker")).toInt();
    QList<int> ids;
    QStringList names, classes, unt(n), def(n), defPrice(n);
    {
        QSqlQuery q = db.exec(QStringLiteral(
            "SELECT * FROM worker LEFT JOIN worker_class ON worker.class_worker = worker_class.class_id"));
        while (q.next() && ids.size() < n) {
            ids << q.value(0).toInt();
            names << q.value(1).toString();
            classes << q.value(4).toString();
        }
    }
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM (worker LEFT JOIN salary ON worker.id = salary.id)"
                                             " WHERE day=?"),
                              {dayText});
        while (q.next()) {
            const int id = q.value(0).toInt();
            for (int i = 0; i < ids.size(); ++i)
                if (ids[i] == id) {
                    unt[i] = q.value(5).toString();
                    break;
                }
        }
    }
    {
        QSqlQuery q = db.exec(QStringLiteral("select * from salary order by ord"));
        while (q.next()) {
            const int id = q.value(1).toInt();
            for (int i = 0; i < ids.size(); ++i)
                if (ids[i] == id) {
                    def[i] = q.value(2).toString();
                    defPrice[i] = NumText::general(q.value(3));
                }
        }
    }
    QSqlQuery q = db.exec(QStringLiteral("select distinct unt from salary"));
    while (q.next()) {
    }
}

// The reward list as the plain plan reads it: every entry joined, matched in memory.
int literalRewardList(Database &db, const QList<int> &selected) {
    int rows = 0;
    QSqlQuery q = db.exec(QStringLiteral("select * from JK left join worker on JK.id=worker.id"));
    while (q.next()) {
        const int id = q.value(1).toInt();
        for (int s : selected)
            if (s == id) {
                ++rows;
                break;
            }
    }
    return rows;
}

// The change log window on the last year: the count, the first page and the
// desks of the filter; then the same narrowed to one employee and to one action.
void addChangeLogOps(std::vector<BenchOp> &ops, BenchContext &ctx, const std::shared_ptr<Database> &db) {
    const QDate last = ctx.size.lastDay;
    ChangeLog::Filter year{last.addYears(-1).addDays(1), last, std::nullopt, {}, {}};
    const auto open = [db](const ChangeLog::Filter &f, bool desks) {
        return [db, f, desks] {
            ChangeLog log(*db);
            log.count(f);
            log.find(f, ChangeLog::kPage);
            if (desks)
                log.desks();
        };
    };
    {
        ChangeLog log(*db);
        std::printf("# change log: %lld entries in the last year\n", static_cast<long long>(log.count(year)));
        if (!db->isServer()) {
            // The pages of the log and of its index, as SQLite counts them.
            const double mb = db->scalar(QStringLiteral("select sum(pgsize) from dbstat where name in (?, ?)"),
                                         {QStringLiteral("change_log"), QStringLiteral("change_log_time_idx")})
                                  .toDouble() /
                              1048576.0;
            std::printf("# change log: %.1f MB of the file\n", mb);
        }
    }
    ops.push_back({"changelog_open_year", open(year, true), {}});
    // The window itself, as the tool bar opens it: its choices filled, the
    // last year's first page listed.
    auto logCtx = std::make_shared<AppContext>();
    logCtx->db = db.get();
    ops.push_back({"changelog_window_open", [logCtx] { ChangeLogWindow w(*logCtx); }, {}});
    ChangeLog::Filter worker = year;
    worker.workerId = 17;
    ops.push_back({"changelog_worker_year", open(worker, false), {}});
    ChangeLog::Filter action = year;
    action.action = ChangeLog::Close;
    ops.push_back({"changelog_action_year", open(action, false), {}});
}

} // namespace

std::vector<BenchOp> benchOps(BenchContext &ctx) {
    auto db = std::make_shared<Database>(ctx.file);
    db->open();
    const QDate last = ctx.size.lastDay;
    const QDate monthStart(last.year(), last.month(), 1);
    const QDate yearStart = last.addYears(-1).addDays(1);
    std::vector<BenchOp> ops;

    // Open + staff list, as at start-up.
    auto appCtx = std::make_shared<AppContext>();
    auto staffPage = std::make_shared<std::unique_ptr<StaffPage>>();
    ops.push_back({"startup_staff_list",
                   [ctx, appCtx, staffPage] {
                       auto local = std::make_shared<Database>(ctx.file);
                       local->open();
                       appCtx->db = local.get();
                       appCtx->setStatus = [](const QString &) {};
                       StaffPage page(*appCtx);
                       page.loadWorker();
                       appCtx->db = nullptr;
                   },
                   {}});

    auto dayCtx = std::make_shared<AppContext>();
    dayCtx->db = db.get();
    dayCtx->setStatus = [](const QString &) {};
    auto dayPage = std::make_shared<DayPage>(*dayCtx);
    dayPage->dtp1()->setDateTime(QDateTime(last, QTime(9, 0)));
    ops.push_back({"day_page_enter", [dayPage, dayCtx] { dayPage->enterPage(); },
                   [db, last] { literalDayLoad(*db, DateText::dayText(last)); }, 3});

    // The first cell editor opened on a freshly loaded day waits for the billing-method choices.
    {
        BenchOp open{"editor_first_open", [dayPage] { dayPage->editors()->openOn(0, DayGridModel::ColQuantity); },
                     [db] {
                         QSqlQuery q = db->exec(QStringLiteral("select distinct unt from salary"));
                         QStringList methods;
                         while (q.next())
                             methods << q.value(0).toString();
                     },
                     0};
        open.setup = [dayPage] { dayPage->enterPage(); };
        open.beforeEach = [dayPage] {
            dayPage->commitEditors();
            dayPage->actLoadDayArrExecute();
        };
        ops.push_back(open);
    }

    // A day of all employees written again, every row changed each time.
    auto sheet = std::make_shared<DaySheet>(*db);
    auto round = std::make_shared<int>(0);
    auto changeAll = [sheet, round] {
        const QString qty = QString::number(100 + (++*round % 50));
        for (int i = 0; i < sheet->workerNum(); ++i)
            sheet->setDayValues(i, QStringLiteral("件"), QStringLiteral("1.5"), qty, QStringLiteral("150"));
        sheet->markUnsaved();
    };
    ops.push_back({"day_save",
                   [sheet, changeAll] {
                       changeAll();
                       sheet->save();
                   },
                   [db, sheet, changeAll] {
                       changeAll();
                       const QList<DayStore::SalaryRow> rows = sheet->rowsToSave();
                       db->exec(QStringLiteral("delete from salary where day=?"), {sheet->dayText()});
                       for (const DayStore::SalaryRow &r : rows)
                           db->exec(
                               QStringLiteral("insert into salary values (?, ?, ?, ?, ?, ?, ?)"),
                               {sheet->dayKey(), r.id, r.unt, r.salaryUnt, r.workNum, r.salaryDay, sheet->dayText()});
                   },
                   1, [sheet, last] { sheet->load(QDateTime(last, QTime(9, 0))); }});

    // 复制上一工作日 into a day nobody has entered yet: every employee's latest
    // earlier row read and filled in. The plain plan walks every row before the day.
    auto copySheet = std::make_shared<DaySheet>(*db);
    const QDateTime nextDay(last.addDays(1), QTime(9, 0));
    ops.push_back({"copy_previous_day",
                   [copySheet] {
                       QList<int> all;
                       for (int i = 0; i < copySheet->workerNum(); ++i)
                           all << i;
                       copySheet->copyPreviousDay(all);
                   },
                   [db, nextDay] {
                       QHash<int, QStringList> latest;
                       QSqlQuery q = db->exec(QStringLiteral("select * from salary where ord < ? order by ord"),
                                              {DateText::dayKey(nextDay.date())});
                       while (q.next())
                           latest[q.value(1).toInt()] = {q.value(2).toString(), q.value(3).toString(),
                                                         q.value(4).toString(), q.value(5).toString()};
                   },
                   1,
                   {},
                   {},
                   [copySheet, nextDay] { copySheet->load(nextDay); }});

    // The warnings of an entered day, with its employees' last 30 working days
    // read first (as on loading the day), and again after a change (as on every
    // commit). The plain plan reads every row before the day for the same 30 each.
    auto warnSheet = std::make_shared<DaySheet>(*db);
    const QDateTime lastDay(last, QTime(9, 0));
    ops.push_back({"day_warnings",
                   [warnSheet] { dayWarnings(*warnSheet); },
                   [db, last] {
                       QHash<int, QList<double>> recent;
                       QSqlQuery q = db->exec(QStringLiteral("select id, worknum from salary where ord < ?"
                                                             " order by id, ord desc"),
                                              {DateText::dayKey(last)});
                       while (q.next()) {
                           QList<double> &mine = recent[q.value(0).toInt()];
                           if (mine.size() < DaySheet::HistoryDays)
                               mine << q.value(1).toDouble();
                       }
                   },
                   1,
                   {},
                   {},
                   [warnSheet, lastDay] { warnSheet->load(lastDay); }});
    ops.push_back({"day_warnings_again",
                   [warnSheet] { dayWarnings(*warnSheet); },
                   {},
                   0,
                   [warnSheet, lastDay] {
                       warnSheet->load(lastDay);
                       dayWarnings(*warnSheet);
                   }});

    const QList<int> three{3, 17, 42};
    ops.push_back(
        {"reward_list", [db, three] { JkStore(*db).listFor(three); }, [db, three] { literalRewardList(*db, three); }});

    const QString all = JobTypeNodes::All;
    ops.push_back({"settle_month", [db, all, monthStart, last] { SettlementStore(*db).summary(all, monthStart, last); },
                   [db, all, monthStart, last] { SettlementStore(*db).summaryStatementwise(all, monthStart, last); },
                   1});
    ops.push_back({"settle_year", [db, all, yearStart, last] { SettlementStore(*db).summary(all, yearStart, last); },
                   [db, all, yearStart, last] { SettlementStore(*db).summaryStatementwise(all, yearStart, last); }, 1});
    {
        SettlementStore store(*db);
        const bool same =
            store.summary(all, monthStart, last).rows == store.summaryStatementwise(all, monthStart, last).rows &&
            store.summary(all, yearStart, last).rows == store.summaryStatementwise(all, yearStart, last).rows;
        std::printf("# settlement equals the statement-per-sum plan: %s\n", same ? "yes" : "NO");
    }
    ops.push_back({"detail_month", [db, monthStart, last] { SettlementStore(*db).detail(17, monthStart, last); }, {}});

    // The payroll sheet of all employees for the month: temp_ffb refilled, read back, all pages laid out.
    auto payroll = std::make_shared<QList<SettleRow>>();
    ops.push_back({"payroll_sheet",
                   [db, payroll, monthStart, last] {
                       PayrollSheet::fillTempFfb(*db, *payroll);
                       const auto lines = PayrollSheet::readTempFfb(*db, *payroll);
                       PayrollSheet::build(lines, PayrollSheet::totalsText(PayrollSheet::totals(*payroll)),
                                           PayrollSheet::titleText(monthStart, last), QDate::currentDate());
                   },
                   {},
                   0,
                   [db, payroll, all, monthStart, last] {
                       *payroll = SettlementStore(*db).summary(all, monthStart, last).rows;
                   }});
    addLineOps(ops, ctx, db);
    addChangeLogOps(ops, ctx, db);
    addImportOps(ops, ctx, db);
    addMaintenanceOps(ops, ctx, db);
    return ops;
}
