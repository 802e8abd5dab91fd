#include "generator.h"

#include "data/database.h"
#include "data/datetext.h"
#include "worklines/worklines.h"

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
    const char *name;
    double priceLo, priceHi;       // yuan per unit
    double quantityLo, quantityHi; // units a day
};
const Unit kUnits[] = {{"件", 0.8, 2.5, 100, 220}, {"米", 0.4, 1.2, 200, 450}, {"小时", 18, 28, 8, 11},
                       {"个", 0.3, 0.9, 250, 600}, {"箱", 3, 6, 35, 70},       {"打", 2, 4, 50, 110}};
const char *const kStyles[] = {"T恤", "衬衫", "裤子", "外套", "裙子", "卫衣", "马甲", "夹克", "童装", "工装"};
const char *const kProcesses[] = {"裁片", "上领", "上袖", "锁边", "钉扣", "绣花",
                                  "整烫", "包装", "车缝", "打枣", "上腰", "质检"};
const char *const kRewardTexts[] = {"全勤奖", "加班补贴", "质量奖", "节日慰问", "超产奖"};
const char *const kPenaltyTexts[] = {"迟到", "返工", "损坏工具", "早退", "违反安全规定"};

double cents(double v) {
    return std::round(v * 100.0) / 100.0;
}

void run(QSqlQuery &q, const QVariantList &values) {
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw DbError(Database::errorText(q.lastError()));
}

} // namespace

WorkshopSize generateWorkshop(Database &db, const WorkshopSpec &spec) {
    std::mt19937 rng(spec.seed);
    auto uniform = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    // Working days: Sundays off, counted back from the last day.
    QList<QDate> days;
    for (QDate d = spec.lastDay; int(days.size()) < spec.days; d = d.addDays(-1))
        if (d.dayOfWeek() != Qt::Sunday)
            days.prepend(d);

    const int jobTypes = std::min<int>(spec.jobTypes, int(std::size(kJobTypes)));
    const int deleted = spec.deleted >= 0 ? spec.deleted : std::max(1, spec.employees / 50);
    const int total = spec.employees + deleted;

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
    size.employees = spec.employees;
    if (!days.isEmpty()) {
        size.firstDay = days.first();
        size.lastDay = days.last();
    }

    db.transaction([&] {
        QSqlQuery cls(db.handle());
        cls.prepare(QStringLiteral("insert into worker_class (class_id, class_name) values (?, ?)"));
        for (int c = 0; c < jobTypes; ++c)
            run(cls, {c + 1, QString::fromUtf8(kJobTypes[c])});

        QSqlQuery w(db.handle());
        w.prepare(QStringLiteral("insert into worker (id, name_worker, class_worker) values (?, ?, ?)"));
        for (int i = 0; i < total; ++i) {
            const QString name = QString::fromUtf8(kSurnames[pick(int(std::size(kSurnames)))]) +
                                 QString::fromUtf8(kGiven[pick(int(std::size(kGiven)))]);
            // About one in ten has no job type.
            const int cls = (jobTypes == 0 || pick(10) == 0) ? 0 : 1 + pick(jobTypes);
            run(w, {i + 1, name, cls});
            Person p;
            p.id = i + 1;
            p.fixed = pick(4) == 0;
            const Unit &u = kUnits[pick(int(std::size(kUnits)))];
            p.unit = p.fixed ? QStringLiteral("月固定工资") : QString::fromUtf8(u.name);
            p.price = cents(uniform(u.priceLo, u.priceHi));
            p.quantityLo = u.quantityLo;
            p.quantityHi = u.quantityHi;
            p.monthly = std::round(uniform(3800, 6500) / 100.0) * 100.0;
            people << p;
        }

        // The price table: each style's processes at prices of a few jiao.
        struct Item {
            int id;
            WorkLines::Rate rate;
        };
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
                    const int id = int(items.size()) + 1;
                    const Money price = Money::fromMillionths(std::int64_t(5 + pick(60)) * 10'000);
                    run(it, {id, QStringLiteral("%1%2").arg(QChar(u'A' + st)).arg(pr + 1),
                             QString::fromUtf8(kStyles[st]) + QString::number(8801 + st),
                             QString::fromUtf8(kProcesses[pr]), QStringLiteral("件")});
                    run(rate, {id, price.toDouble()});
                    items << Item{id, {QString(), price}};
                }
            size.priceItems = int(items.size());
        }
        const int firstLineDay = spec.linesPerDay <= 0 ? int(days.size())
                                 : spec.lineDays < 0   ? 0
                                                       : std::max(0, int(days.size()) - spec.lineDays);
        QSqlQuery line(db.handle());
        line.prepare(
            QStringLiteral("insert into work_line (id, day, seq, item_id, quantity, price, amount, note, team_id)"
                           " values (?, ?, ?, ?, ?, ?, ?, '', NULL)"));

        QSqlQuery s(db.handle());
        s.prepare(QStringLiteral("insert into salary (ord, id, unt, salary_unt, worknum, salary_day, day)"
                                 " values (?, ?, ?, ?, ?, ?, ?)"));
        for (int dayIndex = 0; dayIndex < days.size(); ++dayIndex) {
            const QDate &d = days[dayIndex];
            const QString dayText = DateText::dayText(d);
            const int key = DateText::dayKey(d);
            for (const Person &p : people) {
                if (pick(10) == 0) // a day off now and then
                    continue;
                if (dayIndex >= firstLineDay && !items.isEmpty() && (!p.fixed || spec.linesForAll)) {
                    // A day of work lines: several operations, the day row their sum.
                    QList<WorkLines::Line> lines;
                    for (int k = 0; k < spec.linesPerDay; ++k) {
                        const Item &item = items.at(pick(int(items.size())));
                        const Money qty = Money::fromMillionths(std::int64_t(10 + pick(70)) * 1'000'000);
                        lines << WorkLines::Line{
                            item.id, qty, item.rate.price, WorkLines::amountOf(item.rate.price, qty), QString(), 0};
                        run(line, {p.id, dayText, k + 1, item.id, qty.toDouble(), item.rate.price.toDouble(),
                                   lines.last().amount.toDouble()});
                        ++size.lineRows;
                    }
                    const WorkLines::DaySum sum = WorkLines::daySum(lines);
                    run(s, {key, p.id, WorkLines::LinesMethod, sum.price.toDouble(), sum.quantity.toDouble(),
                            sum.wage.toDouble(), dayText});
                } else if (p.fixed) {
                    run(s, {key, p.id, p.unit, 0.0, 0.0, cents(p.monthly / 26.0), dayText});
                } else {
                    // Hours in halves, other units whole.
                    const double qty = p.quantityHi <= 12 ? std::round(uniform(p.quantityLo, p.quantityHi) * 2) / 2
                                                          : std::round(uniform(p.quantityLo, p.quantityHi));
                    run(s, {key, p.id, p.unit, p.price, qty, cents(p.price * qty), dayText});
                }
                ++size.salaryRows;
            }
        }

        QSqlQuery j(db.handle());
        j.prepare(QStringLiteral("insert into JK (jkid, id, money, jkdate, expn) values (?, ?, ?, ?, ?)"));
        for (int k = 0; k < spec.rewards && !days.isEmpty(); ++k) {
            const Person &p = people.at(pick(int(people.size())));
            const bool reward = pick(5) < 3;
            const double amount = std::round(uniform(5, 200));
            const QString text = reward ? QString::fromUtf8(kRewardTexts[pick(int(std::size(kRewardTexts)))])
                                        : QString::fromUtf8(kPenaltyTexts[pick(int(std::size(kPenaltyTexts)))]);
            run(j, {k + 1, p.id, reward ? amount : -amount, DateText::dayText(days.at(pick(int(days.size())))), text});
            ++size.jkRows;
        }

        // The deleted employees leave their wage rows and entries behind.
        QSqlQuery del(db.handle());
        del.prepare(QStringLiteral("delete from worker where id = ?"));
        for (int i = spec.employees; i < total; ++i)
            run(del, {i + 1});
    });
    return size;
}
