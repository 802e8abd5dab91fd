/*
 * Turns the rows of a spreadsheet into a checked plan and then stores the good ones. employees()
 * and dayEntries() follow one path: layoutOf() finds the columns, then each row that is not blank
 * gets its cleaned cells and either a problem text or the values to store. A fault of the whole
 * file ends the row loop before it starts, and importCount() and write() then give 0. The row
 * checks look things up in the database, while write() makes the changes in one transaction. It
 * works from the plan's rows, not from the spreadsheet, so preview and import share the same
 * values.
 */
#include "import/importplan.h"

#include "daily/daysheet.h"
#include "daily/daystore.h"
#include "daily/numfilter.h"
#include "data/changelog.h"
#include "data/closedperiods.h"
#include "data/database.h"
#include "data/datetext.h"
#include "staff/staffstore.h"
#include "worklines/worklinestore.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace {

// Column titles a spreadsheet may carry, the first being the one shown.
struct Column {
    // A title must equal one of these exactly once cleaned; the first is also the preview's
    // heading and the name used in a missing-column message.
    QStringList names;
    // A required column must be in the title row if there is one; an optional one may be absent
    // and then reads as empty cells.
    bool required;
};
// The order is fixed by its users: layout.at and Row::cells are indexed by position, 0 for the
// name and 1 for the job type. Files without titles are read in this order too.
const QList<Column> kEmployeeColumns = {
    {{QStringLiteral("姓名"), QStringLiteral("员工姓名"), QStringLiteral("员工"), QStringLiteral("名字")}, true},
    {{QStringLiteral("工种"), QStringLiteral("工种名称")}, false},
};
// Positions 0 to 5 are used as plain indexes in dayEntries(), and write() takes the name from
// cells[1], so a column added or moved here means changing those indexes as well.
const QList<Column> kDayColumns = {
    {{QStringLiteral("日期"), QStringLiteral("操作日期"), QStringLiteral("工作日期")}, true},
    {{QStringLiteral("姓名"), QStringLiteral("员工姓名"), QStringLiteral("员工"), QStringLiteral("名字")}, true},
    {{QStringLiteral("计费方式")}, false},
    {{QStringLiteral("单价")}, false},
    {{QStringLiteral("工作量"), QStringLiteral("数量")}, false},
    {{QStringLiteral("今日工资"), QStringLiteral("日工资"), QStringLiteral("工资")}, false},
};

QString clean(const QString &s) {
    QString t = s.trimmed();
    // Trimming does not take a byte-order mark away, and one left in the first cell would keep its
    // title from matching.
    t.remove(QChar(0xFEFF));
    return t;
}

bool blankRow(const QStringList &row) {
    for (const QString &c : row) {
        if (!clean(c).isEmpty())
            return false;
    }
    return true;
}

// Where each column stands in the table; the first data row. Without a row of
// known titles the columns stand in their usual order from the first row on.
struct Layout {
    // For each column of the list, its index in a table row; -1 for a column the title row does
    // not have.
    QList<int> at;
    int firstRow = 0;
    // Set when a required column is missing; the callers take it as the fault of the whole file.
    QString problem;
};
Layout layoutOf(const QList<QStringList> &table, const QList<Column> &columns) {
    Layout l;
    for (int k = 0; k < columns.size(); ++k)
        l.at << k;
    // The title row is the first row with anything in it.
    int headAt = 0;
    // Leading blank rows are passed over. A table with nothing but blank rows keeps the default
    // layout, yields no rows and is refused by the caller as empty.
    while (headAt < table.size() && blankRow(table.at(headAt)))
        ++headAt;
    if (headAt == table.size())
        return l;
    QList<int> found(columns.size(), -1);
    bool any = false;
    const QStringList &head = table.at(headAt);
    for (int c = 0; c < head.size(); ++c) {
        const QString title = clean(head.at(c));
        for (int k = 0; k < columns.size(); ++k) {
            // Each column takes the first cell that carries one of its titles; a second cell with
            // the same title is ignored, and so are unknown titles.
            if (found[k] < 0 && columns[k].names.contains(title)) {
                found[k] = c;
                any = true;
                break;
            }
        }
    }
    // No known title means this row is already data: firstRow stays 0 and the usual order holds. A
    // single known title is enough to make it the title row.
    if (!any)
        return l;
    l.firstRow = headAt + 1;
    // From here the positions come from the titles alone; an absent optional column keeps -1 and
    // does not fall back to its usual place.
    l.at = found;
    for (int k = 0; k < columns.size(); ++k) {
        if (found[k] < 0 && columns[k].required) {
            l.problem = QStringLiteral("表头缺少「%1」列").arg(columns[k].names.first());
            break;
        }
    }
    return l;
}

// Gives empty text for the -1 of an absent column and for rows shorter than the title row, so
// callers need no bounds check.
QString cellAt(const QStringList &row, int c) {
    return c >= 0 && c < row.size() ? clean(row.at(c)) : QString();
}

const QString kNoJobType = QStringLiteral("未分类");

// A date as spreadsheets write it: 2026-11-03, 2026/11/3, 2026.11.3, 2026年11月3日
// (a time after it is ignored), 20261103, or a spreadsheet's day number.
QDate parseDate(const QString &text) {
    // At most six digits, so an eight-digit date such as 20261103 cannot be taken for a day
    // number; 46329 and 46329.5 both give 2026-11-03.
    static const QRegularExpression serial(QStringLiteral("^(\\d{1,6})(\\.\\d*)?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression written(
        QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?(?:[ T].*)?$"));
    // The patterns are matched on this converted text, so full-width digits pass as well. Text
    // that fits none of them, or names an impossible day such as 20261340, gives an invalid QDate,
    // which the caller reports.
    const QString t = NumFilter::asciiDigits(text);
    QRegularExpressionMatch m = compact.match(t);
    if (m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    m = serial.match(t);
    if (m.hasMatch()) { // a time of day after the point is dropped
        const int n = m.captured(1).toInt();
        // Day 1 is 1900-01-01 in the spreadsheets' count, which takes 1900 for a leap year.
        return n >= 61 ? QDate(1899, 12, 30).addDays(n) : QDate();
    }
    m = written.match(t);
    if (m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return QDate();
}

// A number cell as the day grid would take it: digits with at most one point,
// full-width digits and thousands separators allowed. Sets *problem when it is
// none, or is beyond what an amount holds.
Money parseNumber(const QString &column, const QString &text, QString *problem) {
    // Commas are dropped only where they group by thousands: 1,234.5 becomes 1234.5, while 12,34
    // keeps its comma and is left for Money::parse() to judge.
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    QString t = NumFilter::asciiDigits(text);
    if (grouped.match(t).hasMatch())
        t.remove(QLatin1Char(','));
    // An empty cell is zero without a problem; a caller that must tell it from a typed 0 looks at
    // the cell text.
    if (t.isEmpty())
        return Money();
    std::optional<Money> m;
    try {
        // Money throws for a value beyond its range; caught here, it becomes the fault of one row
        // and does not end the whole check.
        m = Money::parse(t);
    } catch (const std::overflow_error &) {
        *problem = NumFilter::rangeRefusal(column, t);
        return Money();
    }
    if (!m) {
        *problem = QStringLiteral("%1不是有效的数字：%2").arg(column, text.left(24));
        return Money();
    }
    // Money::parse() accepts a minus sign, so negative amounts have to be turned away separately.
    if (*m < Money()) {
        *problem = QStringLiteral("%1不能是负数：%2").arg(column, text.left(24));
        return Money();
    }
    return *m;
}

// Joins two texts with "；" and adds no separator when either is empty. Day rows use it to show
// several faults at once, and for notes too.
QString joinProblem(const QString &a, const QString &b) {
    if (a.isEmpty())
        return b;
    return b.isEmpty() ? a : a + QStringLiteral("；") + b;
}

} // namespace

QStringList ImportPlan::columns() const {
    QStringList c{QStringLiteral("行")};
    // The headings follow the order in which the row cells are filled, so the two stay aligned in
    // the preview.
    for (const Column &col : (m_kind == Kind::Employees ? kEmployeeColumns : kDayColumns))
        c << col.names.first();
    c << QStringLiteral("检查结果");
    return c;
}

ImportPlan ImportPlan::employees(Database &db, const QList<QStringList> &table) {
    ImportPlan plan;
    plan.m_kind = Kind::Employees;
    const Layout layout = layoutOf(table, kEmployeeColumns);
    plan.m_fileProblem = layout.problem;
    StaffStore store(db);
    QSet<QString> known;
    for (const StaffMember &s : store.staff())
        known.insert(s.name);
    QSet<QString> types;
    for (const JobType &t : store.jobTypes())
        types.insert(t.name);
    // Holds the names accepted so far; a repeated name is refused with a pointer to the line that
    // was accepted first.
    QHash<QString, int> seen; // name -> line
    for (int r = layout.firstRow; r < table.size() && plan.m_fileProblem.isEmpty(); ++r) {
        if (blankRow(table.at(r)))
            continue;
        Row row;
        row.line = r + 1;
        const QString name = cellAt(table.at(r), layout.at[0]);
        QString type = cellAt(table.at(r), layout.at[1]);
        row.cells = {name, type};
        // Both texts mean "no job type". Clearing type after the cells are set keeps the clerk's
        // wording in the preview but creates no job type of that name.
        if (type == kNoJobType || type == QStringLiteral("不分类"))
            type.clear();
        row.unt = type; // the job type's name travels in unt
        if (name.isEmpty())
            row.problem = QStringLiteral("姓名为空");
        else if (known.contains(name))
            row.problem = QStringLiteral("已有同名员工");
        else if (seen.contains(name))
            row.problem = QStringLiteral("与第 %1 行同名").arg(seen.value(name));
        else
            seen.insert(name, row.line);
        // The first row of a job type not yet in the register says it is created.
        if (row.problem.isEmpty() && !type.isEmpty() && !types.contains(type) && !plan.m_newJobTypes.contains(type)) {
            plan.m_newJobTypes << type;
            row.note = QStringLiteral("新建工种「%1」").arg(type);
        }
        plan.m_rows << row;
    }
    if (plan.m_fileProblem.isEmpty() && plan.m_rows.isEmpty())
        plan.m_fileProblem = QStringLiteral("文件中没有员工");
    return plan;
}

ImportPlan ImportPlan::dayEntries(Database &db, const QList<QStringList> &table) {
    ImportPlan plan;
    plan.m_kind = Kind::DayEntries;
    const Layout layout = layoutOf(table, kDayColumns);
    plan.m_fileProblem = layout.problem;
    const QList<StaffMember> staff = StaffStore(db).staff();
    // Maps a name to all employees bearing it, since names may repeat. The pointers lead into
    // staff, which must stay alive and unchanged while the map is used.
    QHash<QString, QList<const StaffMember *>> byName;
    for (const StaffMember &s : staff)
        byName[s.name].append(&s);
    const QList<ClosedPeriods::Period> closed = ClosedPeriods::all(db);
    DayStore days(db);
    QHash<QDate, QSet<int>> enteredOn;     // the days looked at: the employees with a row
    QHash<QDate, QHash<int, int>> linesOn; // ... and the number of work lines each has
    QHash<QPair<QDate, int>, int> seen;    // (day, employee) -> line
    for (int r = layout.firstRow; r < table.size() && plan.m_fileProblem.isEmpty(); ++r) {
        const QStringList &cells = table.at(r);
        if (blankRow(cells))
            continue;
        Row row;
        row.line = r + 1;
        for (int k = 0; k < kDayColumns.size(); ++k)
            row.cells << cellAt(cells, layout.at[k]);
        const QString &dateText = row.cells[0], &name = row.cells[1];
        QString problem;
        // Date, name, numbers and closed range are checked independently, so one pass can report
        // several faults of a row.
        row.day = parseDate(dateText);
        if (dateText.isEmpty())
            problem = QStringLiteral("日期为空");
        else if (!row.day.isValid())
            problem = QStringLiteral("日期无法识别：%1").arg(dateText.left(24));
        else
            row.cells[0] = DateText::shortText(row.day);
        if (name.isEmpty()) {
            problem = joinProblem(problem, QStringLiteral("姓名为空"));
        } else {
            const QList<const StaffMember *> found = byName.value(name);
            if (found.isEmpty())
                problem = joinProblem(problem, QStringLiteral("没有这名员工"));
            else if (found.size() > 1)
                problem = joinProblem(problem, QStringLiteral("有 %1 名员工同名，无法区分").arg(found.size()));
            else if (row.day.isValid() && found.first()->hasLeft() && row.day > found.first()->leftDay)
                problem = joinProblem(problem,
                                      QStringLiteral("已于 %1 离职").arg(DateText::shortText(found.first()->leftDay)));
            else
                row.workerId = found.first()->id;
        }
        row.unt = row.cells[2];
        // Of the three numbers the first fault is kept and the rest are not read, so a row shows
        // one number fault at a time.
        QString numbers;
        row.price = parseNumber(QStringLiteral("单价"), row.cells[3], &numbers);
        if (numbers.isEmpty())
            row.quantity = parseNumber(QStringLiteral("工作量"), row.cells[4], &numbers);
        if (numbers.isEmpty())
            row.wage = parseNumber(QStringLiteral("今日工资"), row.cells[5], &numbers);
        Money product;
        if (numbers.isEmpty()) {
            // Asked before multiplying, because Money throws on a product beyond its range; after
            // a refusal product stays zero and the row has a problem.
            numbers = NumFilter::productRefusal(row.price.general(), row.quantity.general());
            if (numbers.isEmpty())
                product = row.price.times(row.quantity);
        }
        problem = joinProblem(problem, numbers);
        // Looks at the cell texts, not the values: a row with a typed 0 has something to enter,
        // one with all four cells empty does not.
        if (numbers.isEmpty() && row.unt.isEmpty() && row.cells[3].isEmpty() && row.cells[4].isEmpty() &&
            row.cells[5].isEmpty())
            problem = joinProblem(problem, QStringLiteral("没有要录入的数值"));
        if (row.day.isValid()) {
            // Both ends of a closed range count as closed; the first range that holds the day is
            // the one named.
            for (const ClosedPeriods::Period &p : closed) {
                if (row.day >= p.from && row.day <= p.to) {
                    problem = joinProblem(problem, ClosedPeriods::refusalText(p));
                    break;
                }
            }
        }
        if (problem.isEmpty()) {
            const auto key = qMakePair(row.day, row.workerId);
            if (seen.contains(key))
                problem = QStringLiteral("与第 %1 行同一天同一人").arg(seen.value(key));
            else
                seen.insert(key, row.line);
        }
        row.problem = problem;
        if (problem.isEmpty()) {
            // The first good row of a day reads that day from the database; later rows of the same
            // day use the two hashes.
            if (!enteredOn.contains(row.day)) {
                QSet<int> ids;
                for (const DayStore::DayValues &v : days.dayRows(DateText::dayText(row.day)))
                    ids.insert(v.id);
                enteredOn.insert(row.day, ids);
                QHash<int, int> counts;
                const auto lines = WorkLineStore(db).dayLines(DateText::dayText(row.day));
                for (auto it = lines.cbegin(); it != lines.cend(); ++it)
                    counts.insert(it.key(), int(it.value().size()));
                linesOn.insert(row.day, counts);
            }
            row.entered = enteredOn.value(row.day).contains(row.workerId);
            // His day row is the sum of his work lines: a replacement takes them away with it.
            if (const int n = linesOn.value(row.day).value(row.workerId); row.entered && n > 0)
                row.note = QStringLiteral("当天的 %1 条计件明细一并删除").arg(n);
            // A piece-rate row without its day wage gets what 单价×工作量 would write.
            if (row.cells[5].isEmpty() && !row.unt.isEmpty() && row.unt != DaySheet::FixedWage && !row.price.isZero() &&
                !row.quantity.isZero()) {
                row.wage = product;
                row.note =
                    joinProblem(QStringLiteral("今日工资按单价×工作量算出：%1").arg(product.general()), row.note);
            }
        }
        plan.m_rows << row;
    }
    if (plan.m_fileProblem.isEmpty() && plan.m_rows.isEmpty())
        plan.m_fileProblem = QStringLiteral("文件中没有工资记录");
    return plan;
}

int ImportPlan::problemCount() const {
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &r) { return !r.problem.isEmpty(); }));
}

// Faulty rows are left out, so this count and problemCount() do not overlap and importCount() may
// subtract both.
int ImportPlan::enteredCount() const {
    return int(
        std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &r) { return r.problem.isEmpty() && r.entered; }));
}

int ImportPlan::importCount(bool replaceEntered) const {
    if (!m_fileProblem.isEmpty())
        return 0;
    // With 10 rows, 2 faulty and 3 already entered, skipping imports 5 and replacing imports 8.
    return int(m_rows.size()) - problemCount() - (replaceEntered ? 0 : enteredCount());
}

QString ImportPlan::summary(bool replaceEntered) const {
    if (!m_fileProblem.isEmpty())
        return m_fileProblem + QStringLiteral("，不能导入。");
    QString s = QStringLiteral("共 %1 行，将导入 %2 行").arg(m_rows.size()).arg(importCount(replaceEntered));
    if (problemCount() > 0)
        s += QStringLiteral("，%1 行有错误不导入").arg(problemCount());
    if (enteredCount() > 0)
        s += replaceEntered ? QStringLiteral("，%1 行替换当天已录入的记录").arg(enteredCount())
                            : QStringLiteral("，%1 行当天已录入，跳过").arg(enteredCount());
    if (!m_newJobTypes.isEmpty())
        s += QStringLiteral("，新建工种：%1").arg(m_newJobTypes.join(QStringLiteral("、")));
    return s + QStringLiteral("。");
}

QDate ImportPlan::dateOf(const QString &text) {
    // The date patterns are anchored at both ends, so outer blanks must go first.
    return parseDate(text.trimmed());
}

QString ImportPlan::resultText(const Row &row, bool replaceEntered) {
    if (!row.problem.isEmpty())
        return QStringLiteral("错误：") + row.problem;
    // Returns before the note is added: a skipped row must not announce that its work lines will
    // be deleted.
    if (row.entered && !replaceEntered)
        return QStringLiteral("当天已录入，跳过");
    QString t = row.entered ? QStringLiteral("当天已录入，替换") : QStringLiteral("导入");
    if (!row.note.isEmpty())
        t += QStringLiteral("（%1）").arg(row.note);
    return t;
}

int ImportPlan::write(Database &db, bool replaceEntered, const QString &source) const {
    if (!m_fileProblem.isEmpty())
        return 0;
    int written = 0;
    QString note = m_kind == Kind::Employees ? QStringLiteral("导入员工") : QStringLiteral("导入工资记录");
    if (!source.isEmpty())
        note += QStringLiteral("：%1").arg(QFileInfo(source).fileName());
    // Named and created before the transaction, so it stays in force until write() returns; a
    // temporary would end at once.
    const ChangeLog::Acting acting(db, ChangeLog::Import, note);
    db.transaction([&] {
        // Set inside the body, so the count would start afresh if the body were run again.
        written = 0;
        if (m_kind == Kind::Employees) {
            StaffStore store(db);
            QHash<QString, int> typeIds;
            // New job types go in before the list is read, so that their ids are found along with
            // the old ones.
            if (!m_newJobTypes.isEmpty())
                store.addJobTypes(m_newJobTypes);
            // Every job type by name, the new ones included (the first of two of one name, as the dialog lists it).
            for (const JobType &t : store.jobTypes()) {
                if (!typeIds.contains(t.name))
                    typeIds.insert(t.name, t.id);
            }
            for (const Row &r : m_rows) {
                if (!r.problem.isEmpty())
                    continue;
                // Id 0 stands for no job type.
                store.addWorker(r.cells[0], r.unt.isEmpty() ? 0 : typeIds.value(r.unt));
                ++written;
            }
            return;
        }
        // Day by day, in the order of the file's first row of each day.
        std::map<QDate, QList<const Row *>> byDay;
        // The map keeps the days in date order, and the rows of each day stay in file order.
        for (const Row &r : m_rows) {
            if (r.problem.isEmpty())
                byDay[r.day].append(&r);
        }
        DayStore store(db);
        for (const auto &[day, rows] : byDay) {
            const QString dayText = DateText::dayText(day);
            QSet<int> entered;
            // Read again and not taken from the plan: a day row entered since the preview is
            // skipped too, so fewer rows may be written than importCount() said. When replacing,
            // the set stays empty and every good row goes through.
            if (!replaceEntered) {
                for (const DayStore::DayValues &v : store.dayRows(dayText))
                    entered.insert(v.id);
            }
            QList<DayStore::SalaryRow> salary;
            QList<int> ids;
            for (const Row *r : rows) {
                if (entered.contains(r->workerId))
                    continue;
                salary.append({r->workerId, r->unt, r->price.toDouble(), r->quantity.toDouble(), r->wage.toDouble()});
                ids.append(r->workerId);
            }
            // With all rows of a day skipped, saveDay() is not called for it.
            if (salary.isEmpty())
                continue;
            // A replaced day row was the sum of the work lines it leaves: they go with it,
            // or the output report would count work the payroll no longer pays. A team's
            // share cannot go alone (the other shares would no longer add up to the team's).
            const auto dropLines = [&] {
                WorkLineStore lines(db);
                const QHash<int, QList<WorkLines::Line>> had = lines.dayLines(dayText);
                QHash<int, QList<WorkLines::Line>> dropped;
                for (const Row *r : rows) {
                    // Rows skipped above are not in ids, so their work lines stay; employees
                    // without lines need nothing dropped.
                    if (!ids.contains(r->workerId) || !had.contains(r->workerId))
                        continue;
                    // One team line is enough to refuse. The exception leaves the transaction
                    // body, so the import stops as a whole, not just for this row.
                    for (const WorkLines::Line &l : had.value(r->workerId))
                        if (l.teamId != 0)
                            throw DbError(QStringLiteral("第 %1 行：%2 在 %3 有集体计件，不能用导入替换。"
                                                         "请先在他的计件明细中删除集体计件，再导入。")
                                              .arg(r->line)
                                              .arg(r->cells[1], DateText::shortText(day)));
                    // An empty list replaces the employee's lines for the day. Others with lines
                    // that day are not in the map.
                    dropped.insert(r->workerId, {});
                }
                lines.replaceLines(dayText, dropped);
            };
            // dropLines is handed over to be run as part of saving the day, so the day rows and
            // their work lines change in the same transaction.
            store.saveDay(dayText, DateText::dayKey(day), salary, QByteArray(), ids, dropLines);
            written += int(salary.size());
        }
    });
    return written;
}
