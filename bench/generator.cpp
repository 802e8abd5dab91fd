/*
 * Fills a database with a synthetic workshop from one seeded random generator. Inside one
 * transaction it inserts job types, employees with a drawn pay profile, an optional price table,
 * the wage rows day by day, and the rewards and penalties, then removes the surplus employees
 * again. Wage rows and rewards that fall in the logged range also pass through a log writer, which
 * adds the matching change log entries. All random choices share one generator, so an added,
 * removed or reordered draw changes everything generated after it.
 */
#include "generator.h"

#include "data/changelog.h"
#include "data/database.h"
#include "data/datetext.h"
#include "data/numtext.h"
#include "worklines/worklines.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cmath>
#include <random>

namespace {

const char *const kJobTypes[] = {"车工", "钳工", "焊工", "包装", "质检", "装配",
                                 "喷漆", "搬运", "缝纫", "熨烫", "裁剪", "木工"};
const char *const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
const char *const kGiven[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊",   "军",
                              "洋", "勇", "艳", "杰",   "娟", "涛", "明", "超", "秀兰", "霞"};
// Billing methods with the unit prices and the day's quantities a small workshop
// sees: a day's piece work pays about what a day's hours do (150 to 350 yuan).
struct Unit {
    // The name is stored as the wage row's billing method, so it is data and not only a label.
    const char *name;
    double priceLo, priceHi;       // yuan per unit
    double quantityLo, quantityHi; // units a day
};
// The hours entry is the only one whose upper quantity is 12 or less, and the day loop uses that
// bound to choose half steps. A new unit with such a low bound would get halves too.
const Unit kUnits[] = {{"件", 0.8, 2.5, 100, 220}, {"米", 0.4, 1.2, 200, 450}, {"小时", 18, 28, 8, 11},
                       {"个", 0.3, 0.9, 250, 600}, {"箱", 3, 6, 35, 70},       {"打", 2, 4, 50, 110}};
const char *const kStyles[] = {"T恤", "衬衫", "裤子", "外套", "裙子", "卫衣", "马甲", "夹克", "童装", "工装"};
const char *const kProcesses[] = {"裁片", "上领", "上袖", "锁边", "钉扣", "绣花",
                                  "整烫", "包装", "车缝", "打枣", "上腰", "质检"};
const char *const kRewardTexts[] = {"全勤奖", "加班补贴", "质量奖", "节日慰问", "超产奖"};
const char *const kPenaltyTexts[] = {"迟到", "返工", "损坏工具", "早退", "违反安全规定"};

// Rounds to two decimals, halves away from zero: 4900 / 26 = 188.4615 becomes 188.46.
double cents(double v) {
    return std::round(v * 100.0) / 100.0;
}

// Desks and users are parallel: one index picks both. Index 1 saves the day's wages; index 0
// writes corrections, rewards and monthly closings.
const char *const kDesks[] = {"办公室", "车间"};
const char *const kUsers[] = {"kuaiji", "jigongyuan"};

// The change log's entries of the generated writes, in the order written.
class LogWriter {
public:
    // The statement is prepared once and reused for each entry. Its ten columns must stay in the
    // order in which add() lists its values.
    explicit LogWriter(Database &db) : m_q(db.handle()) {
        m_q.prepare(QStringLiteral("insert into change_log (log_time, desk, user_name, action, worker_id, worker_name,"
                                   " day, row_ref, fields, note) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    }
    // Entries of one save: written at 17:30 on `when` (a desk's local time),
    // a millisecond apart.
    void add(const QDate &when, int desk, const ChangeLog::Entry &e);
    int rows = 0;

private:
    QSqlQuery m_q;
    // The day of the preceding entry and the number of consecutive entries written for it; the
    // null date at the start makes the first call set both.
    QDate m_day;
    int m_ms = 0;
};

// The order billing method, price, quantity, wage is shared with the field names in dayFields(),
// and the correction step relies on the quantity being at index 2.
QStringList dayTexts(const QString &unt, double price, double qty, double wage) {
    return {unt, NumText::general(price), NumText::general(qty), NumText::general(wage)};
}

// Pairs old and new texts by position. value(i) yields an empty string past the end of a list, so
// an empty `before` describes a newly saved row.
QList<ChangeLog::Field> dayFields(const QStringList &before, const QStringList &after) {
    static const QStringList names{QStringLiteral("计费方式"), QStringLiteral("单价"), QStringLiteral("工作量"),
                                   QStringLiteral("今日工资")};
    QList<ChangeLog::Field> out;
    for (int i = 0; i < names.size(); ++i)
        out << ChangeLog::Field{names[i], before.value(i), after.value(i)};
    return out;
}

// Binds by position to a statement the caller has already prepared, so one query serves many rows.
// The list must have as many values as the statement has placeholders. A failed insert or delete
// throws, which leaves the surrounding transaction's function at once.
void run(QSqlQuery &q, const QVariantList &values) {
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw DbError(Database::errorText(q.lastError()));
}

// The time is the earlier of 17:30 on the given day and one hour before now, plus the running
// milliseconds. Generated at 14:00 for the same day, the first entry gets 13:00.
void LogWriter::add(const QDate &when, int desk, const ChangeLog::Entry &e) {
    if (when != m_day) {
        m_day = when;
        m_ms = 0;
    }
    // A workshop generated today saved today's wages before now, never after.
    const QDateTime at =
        std::min(QDateTime(when, QTime(17, 30)), QDateTime::currentDateTime().addSecs(-3600)).addMSecs(m_ms++);
    // Empty texts are bound as SQL NULL and not as empty strings. The action and the worker id
    // bypass this, so a closing entry, which concerns no employee, stores id 0.
    const auto text = [](const QString &s) {
        return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
    };
    run(m_q, {ChangeLog::timeText(at), QString::fromUtf8(kDesks[desk]), QString::fromUtf8(kUsers[desk]), e.action,
              e.workerId, text(e.workerName), text(e.day), text(e.rowRef), text(ChangeLog::encodeFields(e.fields)),
              text(e.note)});
    ++rows;
}

} // namespace

WorkshopSize generateWorkshop(Database &db, const WorkshopSpec &spec) {
    std::mt19937 rng(spec.seed);
    // Both helpers advance the shared generator by reference. pick(n) returns 0 to n - 1 and needs
    // n to be at least 1, hence the checks for zero job types and an empty price table before it
    // is called.
    auto uniform = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    // Working days: Sundays off, counted back from the last day.
    QList<QDate> days;
    // Prepending leaves the list in ascending order, which the day loop and the "last n days"
    // calculations depend on. Three days ending on a Monday give Friday, Saturday, Monday.
    for (QDate d = spec.lastDay; int(days.size()) < spec.days; d = d.addDays(-1))
        if (d.dayOfWeek() != Qt::Sunday)
            days.prepend(d);

    // Capped at the number of names in the table, so a larger request cannot index past its end.
    const int jobTypes = std::min<int>(spec.jobTypes, int(std::size(kJobTypes)));
    // 500 employees give 10 deleted ones by default; 20 employees give 20 / 50 = 0, raised to 1.
    // An explicit 0 deletes none. The deleted come on top of the requested employees, so the first
    // case creates 510.
    const int deleted = spec.deleted >= 0 ? spec.deleted : std::max(1, spec.employees / 50);
    const int total = spec.employees + deleted;

    // An employee's pay profile, drawn once so that method, price and quantity range stay the same
    // over all days. Fixed employees use only `unit` and `monthly`; the others ignore `monthly`.
    struct Person {
        int id;
        bool fixed;
        QString unit;
        double price;
        double quantityLo, quantityHi;
        double monthly;
    };
    QList<Person> people;
    WorkshopSize size;
    // Counts the employees who remain, not the ones deleted at the end.
    size.employees = spec.employees;
    if (!days.isEmpty()) {
        size.firstDay = days.first();
        size.lastDay = days.last();
    }

    QHash<int, QString> names;
    db.transaction([&] {
        QSqlQuery cls(db.handle());
        cls.prepare(QStringLiteral("insert into worker_class (class_id, class_name) values (?, ?)"));
        // Class ids start at 1, which leaves 0 to mean "no job type" in the worker rows.
        for (int c = 0; c < jobTypes; ++c)
            run(cls, {c + 1, QString::fromUtf8(kJobTypes[c])});

        QSqlQuery w(db.handle());
        w.prepare(QStringLiteral("insert into worker (id, name_worker, class_worker) values (?, ?, ?)"));
        for (int i = 0; i < total; ++i) {
            // 20 surnames and 20 given names make 400 combinations, so namesakes occur; only the
            // id tells employees apart.
            const QString name = QString::fromUtf8(kSurnames[pick(int(std::size(kSurnames)))]) +
                                 QString::fromUtf8(kGiven[pick(int(std::size(kGiven)))]);
            // About one in ten has no job type.
            const int cls = (jobTypes == 0 || pick(10) == 0) ? 0 : 1 + pick(jobTypes);
            run(w, {i + 1, name, cls});
            names.insert(i + 1, name);
            Person p;
            p.id = i + 1;
            // About one in four has a fixed monthly wage. The unit, price and monthly wage are
            // drawn for everyone, whichever kind of pay applies.
            p.fixed = pick(4) == 0;
            const Unit &u = kUnits[pick(int(std::size(kUnits)))];
            p.unit = p.fixed ? QStringLiteral("月固定工资") : QString::fromUtf8(u.name);
            p.price = cents(uniform(u.priceLo, u.priceHi));
            p.quantityLo = u.quantityLo;
            p.quantityHi = u.quantityHi;
            // Rounded to whole hundreds: 4871 becomes 4900.
            p.monthly = std::round(uniform(3800, 6500) / 100.0) * 100.0;
            people << p;
        }

        LogWriter log(db);
        // With 1095 days and 313 log days the first logged index is 782, leaving exactly 313 days.
        // When more log days are asked for than there are days, the index is held at 0 and the
        // whole range is logged.
        const QDate logFrom = days.isEmpty() ? QDate() : days.at(std::max<int>(0, int(days.size()) - spec.logDays));
        const auto logged = [&](const QDate &d) { return spec.logDays > 0 && logFrom.isValid() && d >= logFrom; };
        // The price table: each style's processes at prices of a few jiao.
        struct Item {
            int id;
            WorkLines::Rate rate;
        };
        // Stays empty when no work lines are asked for, and the day loop then falls back to plain
        // wage rows.
        QList<Item> items;
        if (spec.linesPerDay > 0) {
            QSqlQuery it(db.handle());
            it.prepare(QStringLiteral("insert into price_item (item_id, code, product, process, unit, retired,"
                                      " provisional) values (?, ?, ?, ?, ?, 0, 0)"));
            QSqlQuery rate(db.handle());
            rate.prepare(QStringLiteral("insert into price_rate (item_id, from_day, price) values (?, '', ?)"));
            const int styles = std::min<int>(spec.styles, int(std::size(kStyles)));
            const int processes = std::min<int>(spec.processes, int(std::size(kProcesses)));
            for (int st = 0; st < styles; ++st)
                for (int pr = 0; pr < processes; ++pr) {
                    // Ids run from 1 without gaps across all styles, so item id n sits at index n
                    // - 1.
                    const int id = int(items.size()) + 1;
                    // Money is built from millionths: 10'000 of them are 0.01 yuan, so 5 to 64
                    // steps give 0.05 to 0.64 yuan.
                    const Money price = Money::fromMillionths(std::int64_t(5 + pick(60)) * 10'000);
                    // The second style's third process gets the code B3 and the product 衬衫8802.
                    run(it, {id, QStringLiteral("%1%2").arg(QChar(u'A' + st)).arg(pr + 1),
                             QString::fromUtf8(kStyles[st]) + QString::number(8801 + st),
                             QString::fromUtf8(kProcesses[pr]), QStringLiteral("件")});
                    run(rate, {id, price.toDouble()});
                    // The price is kept as Money, so line amounts are computed from it and not
                    // from the double written to the table.
                    items << Item{id, {QString(), price}};
                }
            size.priceItems = int(items.size());
        }
        // Index of the first day with work lines. Without lines it is one past the last day, so no
        // day qualifies; a negative lineDays means from the start; otherwise 1095 days with 100
        // line days give 995.
        const int firstLineDay = spec.linesPerDay <= 0 ? int(days.size())
                                 : spec.lineDays < 0   ? 0
                                                       : std::max(0, int(days.size()) - spec.lineDays);
        QSqlQuery line(db.handle());
        line.prepare(
            QStringLiteral("insert into work_line (id, day, seq, item_id, quantity, price, amount, note, team_id)"
                           " values (?, ?, ?, ?, ?, ?, ?, '', NULL)"));

        // `ord` receives the numeric day key and `day` the text of the same date, so both must
        // come from the same `d`.
        QSqlQuery s(db.handle());
        s.prepare(QStringLiteral("insert into salary (ord, id, unt, salary_unt, worknum, salary_day, day)"
                                 " values (?, ?, ?, ?, ?, ?, ?)"));
        // Holds the working day before the current one. It is invalid on the first day, so no
        // closing is logged for a month that has no generated rows.
        QDate lastClosed;
        for (int dayIndex = 0; dayIndex < days.size(); ++dayIndex) {
            const QDate &d = days[dayIndex];
            const QString dayText = DateText::dayText(d);
            const int key = DateText::dayKey(d);
            // The month before is closed on the first working day of a month.
            if (logged(d) && lastClosed.isValid() && d.month() != lastClosed.month()) {
                const QDate from(lastClosed.year(), lastClosed.month(), 1);
                // With 30 April followed by 2 May, the entry is dated 2 May, names April as the
                // period and carries number 5. Only the log entry is written here, no closed
                // period.
                log.add(d, 0,
                        {ChangeLog::Close,
                         0,
                         QString(),
                         QString(),
                         QStringLiteral("结账编号 %1").arg(d.month()),
                         {{QStringLiteral("结账期间"), QString(),
                           QStringLiteral("%1年%2月").arg(from.year()).arg(from.month())},
                          {QStringLiteral("人数"), QString(), QString::number(people.size())}}});
            }
            // Updated on unlogged days too, so the first logged day already knows which month
            // preceded it.
            lastClosed = d;
            // Includes the employees who are deleted at the end; this is where their orphaned wage
            // rows come from.
            for (const Person &p : people) {
                if (pick(10) == 0) // a day off now and then
                    continue;
                QStringList texts;
                // Work lines take precedence over both other kinds of pay. Fixed employees reach
                // this branch only with linesForAll; on days before firstLineDay the pay profile
                // decides.
                if (dayIndex >= firstLineDay && !items.isEmpty() && (!p.fixed || spec.linesForAll)) {
                    // A day of work lines: several operations, the day row their sum.
                    QList<WorkLines::Line> lines;
                    // The same item may be drawn twice in a day; the sequence number k + 1 keeps
                    // the lines distinct.
                    for (int k = 0; k < spec.linesPerDay; ++k) {
                        const Item &item = items.at(pick(int(items.size())));
                        // 10 to 79 whole pieces. 45 pieces at 0.30 yuan make a line of 13.50.
                        const Money qty = Money::fromMillionths(std::int64_t(10 + pick(70)) * 1'000'000);
                        lines << WorkLines::Line{
                            item.id, qty, item.rate.price, WorkLines::amountOf(item.rate.price, qty), QString(), 0};
                        run(line, {p.id, dayText, k + 1, item.id, qty.toDouble(), item.rate.price.toDouble(),
                                   lines.last().amount.toDouble()});
                        ++size.lineRows;
                    }
                    // The day row is derived from the same line values that were just stored, so
                    // it must be computed after the loop has collected them all.
                    const WorkLines::DaySum sum = WorkLines::daySum(lines);
                    run(s, {key, p.id, WorkLines::LinesMethod, sum.price.toDouble(), sum.quantity.toDouble(),
                            sum.wage.toDouble(), dayText});
                    texts = dayTexts(WorkLines::LinesMethod, sum.price.toDouble(), sum.quantity.toDouble(),
                                     sum.wage.toDouble());
                } else if (p.fixed) {
                    // A fixed employee's row has no price or quantity, only a 26th of the monthly
                    // wage: 5200 gives 200.00 a day.
                    run(s, {key, p.id, p.unit, 0.0, 0.0, cents(p.monthly / 26.0), dayText});
                    texts = dayTexts(p.unit, 0, 0, cents(p.monthly / 26.0));
                } else {
                    // Hours in halves, other units whole.
                    const double qty = p.quantityHi <= 12 ? std::round(uniform(p.quantityLo, p.quantityHi) * 2) / 2
                                                          : std::round(uniform(p.quantityLo, p.quantityHi));
                    // 9.3 drawn hours are doubled to 18.6, rounded to 19 and halved to 9.5; at
                    // 22.40 yuan the wage is 212.80.
                    run(s, {key, p.id, p.unit, p.price, qty, cents(p.price * qty), dayText});
                    texts = dayTexts(p.unit, p.price, qty, cents(p.price * qty));
                }
                ++size.salaryRows;
                if (logged(d)) {
                    log.add(d, 1,
                            {ChangeLog::SaveDay, p.id, names.value(p.id), dayText, QString(), dayFields({}, texts)});
                    // One row in fifty is corrected at the office the next day.
                    if (pick(50) == 0) {
                        // The correction raises only the quantity text, for example from 143 to
                        // 144; the other three fields are logged with equal old and new values.
                        QStringList fixed = texts;
                        fixed[2] = NumText::general(NumText::value(texts[2]) + 1);
                        // The min() keeps a correction of the last day from being dated after the
                        // generated range.
                        log.add(
                            std::min(d.addDays(1), spec.lastDay), 0,
                            {ChangeLog::SaveDay, p.id, names.value(p.id), dayText, QString(), dayFields(texts, fixed)});
                    }
                }
            }
        }

        QSqlQuery j(db.handle());
        j.prepare(QStringLiteral("insert into JK (jkid, id, money, jkdate, expn) values (?, ?, ?, ?, ?)"));
        // Without working days there is no date to give a reward, so none are written.
        for (int k = 0; k < spec.rewards && !days.isEmpty(); ++k) {
            const Person &p = people.at(pick(int(people.size())));
            // Three in five are rewards. The sign of the stored amount carries the kind: a penalty
            // of 50 yuan is stored as -50.
            const bool reward = pick(5) < 3;
            const double amount = std::round(uniform(5, 200));
            const QString text = reward ? QString::fromUtf8(kRewardTexts[pick(int(std::size(kRewardTexts)))])
                                        : QString::fromUtf8(kPenaltyTexts[pick(int(std::size(kPenaltyTexts)))]);
            const QDate day = days.at(pick(int(days.size())));
            run(j, {k + 1, p.id, reward ? amount : -amount, DateText::dayText(day), text});
            ++size.jkRows;
            // These entries are inserted after those of all wage rows, so insertion order in the
            // log is not date order.
            if (logged(day))
                log.add(day, 0,
                        {ChangeLog::AddReward,
                         p.id,
                         names.value(p.id),
                         DateText::dayText(day),
                         QStringLiteral("奖扣编号 %1").arg(k + 1),
                         {{QStringLiteral("金额"), QString(), NumText::general(reward ? amount : -amount)},
                          {QStringLiteral("说明"), QString(), text}}});
        }
        // Read only after the last log.add(), since the writer counts as it goes.
        size.logRows = log.rows;

        // The deleted employees leave their wage rows and entries behind.
        QSqlQuery del(db.handle());
        del.prepare(QStringLiteral("delete from worker where id = ?"));
        // With 500 employees and 10 deleted, this removes ids 501 to 510. It must follow the wage
        // and reward loops, which still write rows for these people.
        for (int i = spec.employees; i < total; ++i)
            run(del, {i + 1});
    });
    return size;
}
